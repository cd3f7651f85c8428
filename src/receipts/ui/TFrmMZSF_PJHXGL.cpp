/*
 * Lists receipt write-offs between two days and lets the user add, change or delete one in a modal
 * dialog. The list window keeps the queried rows in m_rows, shows them through m_model, and passes
 * the current row's PJLYID and PJHXID to the dialog with an operation code. The dialog fills its
 * fields on first show, gathers them into a WriteOffEntry on OK, and closes as accepted only when
 * checkWriteOff and then saveWriteOff raise no objection. The list is queried again after the
 * dialog closes, whatever its result.
 */
#include "TFrmMZSF_PJHXGL.h"

#include "ReceiptWidgets.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/Guard.h"
#include "session/LoginValues.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace his::receipts {

namespace {

// Reads a day stored as yyyyMMdd, so "20240309" gives 9 March 2024. Blank text or an impossible
// day such as "20240231" parses to an invalid date, and today is used instead.
QDate writeOffDay(const QString& ymd, const QDate& today)
{
    const QDate d = QDate::fromString(ymd.trimmed(), S("yyyyMMdd"));
    return d.isValid() ? d : today;
}

// The cashiers a write-off may name: employees of the charging kind still working.
his::widgets::TQueryOption writeOffCashiers()
{
    his::widgets::TQueryOption q;
    q.TableName = S("BM_YGBM00");
    // YGBH00 stands fifth, at index 4, the index BtnOKClick reads from ResultValues. Keep the two
    // in step when a field is added or moved.
    const std::pair<const char*, const char*> fields[] = {{"ZWXM00", "姓名"}, {"XKH000", "胸卡号"}, {"PYSM00", "拼音码"},
                                                          {"WBSM00", "五笔"}, {"YGBH00", "员工编号"}};
    // Each field adds four strings to the flat list: column, title, "80" and a yes/no word, which
    // is 否 for YGBH00 alone.
    for (const auto& [name, title] : fields)
        q.FieldList << S(name) << S(title) << S("80") << (QLatin1String(name) == QLatin1String("YGBH00") ? S("否") : S("是"));
    // Derived from the list so that it follows the table above: 5 fields give 20 strings, and 20 /
    // 4 is 5.
    q.FieldNumber = int(q.FieldList.size() / 4);
    // The LIKE finds a 3 anywhere in YGXZ00, so both "3" and "13" pass, while CZBZ00 has to be
    // exactly '1'.
    q.FilterStr = S("YGXZ00 LIKE '%3%' AND CZBZ00 = '1'");
    q.InputFieldBM = S("XKH000");
    q.InputFieldMC = S("ZWXM00");
    q.InputFieldPYM = S("PYSM00");
    q.InputFieldWBM = S("WBSM00");
    return q;
}

} // namespace

// Only builds and connects the controls. Code lists, dates and a stored write-off's values are
// read in showEvent, so the fields hold nothing useful before the first show.
TFrmMZSF_PJHX00::TFrmMZSF_PJHX00(QString operation, qint64 bookId, qint64 writeOffId, QWidget* parent)
    : QDialog(parent), m_operation(std::move(operation)), m_bookId(bookId), m_writeOffId(writeOffId)
{
    setObjectName(S("FrmMZSF_PJHX00"));
    setWindowTitle(m_operation == u"2" ? S("删除确认") : S("票据核销"));
    ExpComPJLX = new ui::TExpandComboBox(this);
    ExpComPJLX->setObjectName(S("ExpComPJLX"));
    edSFY = new his::widgets::TInputEditBDE(this);
    edSFY->setObjectName(S("edSFY"));
    edSFY->setDataBaseName(S("His_DB"));
    edSFY->QueryOption = writeOffCashiers();
    edSFY->EnterBh = true;
    // Each line edit made here gets the dialog's event filter, which is what makes Enter move on
    // to the next field.
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(S(name));
        e->installEventFilter(this);
        return e;
    };
    EditPJQZ = edit("EditPJQZ");
    EditPJQZ->setMaxLength(6);
    EditQSH = edit("EditQSH");
    EditZZH = edit("EditZZH");
    EditPJZJE = edit("EditPJZJE");
    EditPJZS = edit("EditPJZS");
    EditYXPJS = edit("EditYXPJS");
    EditYXPJJE = edit("EditYXPJJE");
    EditZFPJS = edit("EditZFPJS");
    EditZFPJJE = edit("EditZFPJJE");
    // The pattern keeps signs, spaces and letters from being typed. It has to match empty text as
    // well, because QLineEdit sends editingFinished only while its validator accepts the content.
    for (QLineEdit* e : {EditQSH, EditZZH, EditPJZJE, EditPJZS, EditYXPJS, EditYXPJJE, EditZFPJS, EditZFPJJE})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9.]*")), e));
    edFromDate = new QDateEdit(this);
    edFromDate->setObjectName(S("edFromDate"));
    edToDate = new QDateEdit(this);
    edToDate->setObjectName(S("edToDate"));
    for (QDateEdit* d : {edFromDate, edToDate})
        d->setDisplayFormat(S("yyyy-MM-dd"));
    BtnOK = widgets::button(this, "BtnOK", "核销");
    BtnClose = widgets::button(this, "BtnClose", "退出");
    auto* form = new QGridLayout;
    const std::pair<const char*, QWidget*> rows[] = {
        {"票据类型", ExpComPJLX}, {"收费员", edSFY},       {"票据前缀", EditPJQZ},     {"起始号", EditQSH},
        {"终止号", EditZZH},      {"总金额", EditPJZJE},   {"票据张数", EditPJZS},     {"有效票据数", EditYXPJS},
        {"有效金额", EditYXPJJE}, {"作废票据数", EditZFPJS}, {"作废金额", EditZFPJJE}, {"使用开始日", edFromDate},
        {"使用结束日日", edToDate}};
    // Lays the pairs out two to a grid row, with captions in columns 0 and 2 and fields in 1 and
    // 3. Item 5 (总金额) lands in row 5 / 2 = 2, its caption in column 2 and its field in column 3.
    int i = 0;
    for (const auto& [caption, w] : rows) {
        form->addWidget(new QLabel(S(caption), this), i / 2, (i % 2) * 2);
        form->addWidget(w, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    ExpComPJLX->installEventFilter(this);
    // The look-up takes Enter itself (a typed badge is looked up), then hands it on.
    connect(edSFY, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    for (QDateEdit* d : {edFromDate, edToDate})
        d->installEventFilter(this);
    connect(BtnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnOKClick(); }); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    // eventFilter swallows Enter before these edits see it, so the signal comes when they lose
    // focus, by Tab, mouse or focusNextChild.
    for (QLineEdit* e : {EditQSH, EditZZH})
        connect(e, &QLineEdit::editingFinished, this, [this] { countFromNumbers(); });
}

// Prepares the form once. Qt sends further show events, for instance when a minimised window is
// restored, and m_shown keeps those from wiping what the user has typed.
void TFrmMZSF_PJHX00::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Set before the loading starts, so a load that fails is not tried again at the next show
    // event.
    m_shown = true;
    ui::guard(this, [this] {
        for (QLineEdit* e : {EditPJQZ, EditQSH, EditZZH, EditPJZJE, EditPJZS, EditYXPJS, EditYXPJJE})
            e->clear();
        // The void fields start at "0" and not blank, so a run without voided receipts needs no
        // typing here.
        EditZFPJS->setText(S("0"));
        EditZFPJJE->setText(S("0"));
        // The day comes from the database server, so a wrong clock on the workstation does not
        // shift the default dates.
        const QDate today = hisDb().serverNow().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
        widgets::applyLookupSettings(*edSFY);
        BtnOK->setText(m_operation == u"0" ? S("核销确认") : m_operation == u"1" ? S("修改确认") : S("删除确认"));
        widgets::fillCodes(*ExpComPJLX, writeOffTypes(hisDb()), "PLMC00", "PLBH00", {}, {});
        // Leaves no type chosen, and BtnOKClick then sends an empty typeNo until the user picks
        // one.
        ExpComPJLX->setCurrentIndex(-1);
        // An added write-off stops here with the cleared form; a change or a deletion goes on to
        // load the stored record.
        if (m_writeOffId == 0 || m_operation == u"0")
            return;
        const auto row = loadWriteOff(hisDb(), m_writeOffId);
        if (!row)
            return;
        // indexOf gives -1 for a type that is not in the list, which leaves the box without a
        // selection.
        ExpComPJLX->setCurrentIndex(int(ExpComPJLX->Values.indexOf(row->str(u"PJLXBM").trimmed())));
        const std::pair<QLineEdit*, const char16_t*> fields[] = {
            {EditPJQZ, u"PJQZMC"}, {EditQSH, u"PJQSH0"},   {EditZZH, u"PJZZH0"},    {EditPJZS, u"PJZS00"},   {EditPJZJE, u"ZJE000"},
            {EditYXPJS, u"YXPJZS"}, {EditYXPJJE, u"YXPJJE"}, {EditZFPJS, u"ZFPJZS"}, {EditZFPJJE, u"ZFPJJE"}};
        for (const auto& [e, field] : fields)
            e->setText(row->str(QStringView(field)).trimmed());
        edSFY->setText(row->str(u"SYRXM0").trimmed());
        const QString cashier = row->str(u"PJSYR0").trimmed();
        // The name was set as plain text and no look-up has run, so the result is filled by hand.
        // The number is repeated five times because BtnOKClick takes index 4.
        edSFY->ResultValues = {cashier, cashier, cashier, cashier, cashier};
        edFromDate->setDate(writeOffDay(row->str(u"SYKSRQ"), today));
        edToDate->setDate(writeOffDay(row->str(u"SYJSRQ"), today));
    });
}

// Fills the receipt count from the start and end numbers by way of runCount. While either number
// is blank the count stays as it is, so it can be typed by hand.
void TFrmMZSF_PJHX00::countFromNumbers()
{
    if (EditQSH->text().trimmed().isEmpty() || EditZZH->text().trimmed().isEmpty())
        return;
    EditPJZS->setText(runCount(EditQSH->text(), EditZZH->text()));
}

// Collects the form, has it checked, then saves it. A refusal or a failed save returns with the
// dialog still open and the input intact, so the user can correct it and press OK again.
void TFrmMZSF_PJHX00::BtnOKClick()
{
    // Counts once more, so that with both numbers given a count typed by hand is replaced before
    // the entry is read.
    countFromNumbers();
    WriteOffEntry e;
    e.operation = m_operation;
    e.bookId = m_bookId;
    e.writeOffId = m_writeOffId;
    e.typeNo = ExpComPJLX->currentIndex() >= 0 ? ExpComPJLX->currentValue().trimmed() : QString();
    e.typeName = ExpComPJLX->currentText();
    // Without a look-up result, or when the text is not a number, the cashier goes into the entry
    // as 0.
    e.cashier = edSFY->ResultValues.size() >= 2 ? edSFY->ResultValues.value(4).trimmed().toLongLong() : 0;
    e.prefix = EditPJQZ->text();
    e.start = EditQSH->text();
    e.end = EditZZH->text();
    e.count = EditPJZS->text();
    e.total = EditPJZJE->text();
    e.validCount = EditYXPJS->text();
    e.validAmount = EditYXPJJE->text();
    e.voidCount = EditZFPJS->text();
    e.voidAmount = EditZFPJJE->text();
    e.firstDay = edFromDate->date();
    e.lastDay = edToDate->date();
    // The check comes before the save, so a refused entry does not reach saveWriteOff. This path
    // serves all three operations, deletion included.
    if (const auto refusal = checkWriteOff(e)) {
        his::widgets::ShowWarningBox(*refusal);
        return;
    }
    const WriteOffSaved saved = saveWriteOff(hisDb(), e, session::gOperatorId);
    if (!saved.ok) {
        his::widgets::ShowMessageForm(S("操作失败"), S("失败!"), saved.message);
        return;
    }
    his::widgets::ShowWarningBox(saved.message);
    accept();
}

// Makes Enter act like Tab on the filtered controls. Returning true matters: an Enter passed on to
// QDialog would press its default button instead of moving to the next field.
bool TFrmMZSF_PJHX00::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Counts at once, so the receipt count is already filled in when the focus moves on.
            if (watched == EditQSH || watched == EditZZH)
                countFromNumbers();
            focusNextChild();
            return true;
        }
        // The type list is chosen by arrows or the mouse, never typed into.
        if (watched == ExpComPJLX && !k->text().isEmpty() && k->text().at(0).isPrint())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

TFrmMZSF_PJHXGL::TFrmMZSF_PJHXGL(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("FrmMZSF_PJHXGL"));
    setWindowTitle(S("票据核销管理"));
    // Closing the window destroys it, so a caller must not use its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(980, 560);
    auto* query = new QGroupBox(S("查询(&S)"), this);
    edPJLXMC = new ui::TExpandComboBox(query);
    edPJLXMC->setObjectName(S("edPJLXMC"));
    edPJSYR0 = widgets::staffLookup(query, "edPJSYR0", S("VW_SF_SFY000"));
    edFromDate = new QDateEdit(query);
    edFromDate->setObjectName(S("edFromDate"));
    edToDate = new QDateEdit(query);
    edToDate->setObjectName(S("edToDate"));
    for (QDateEdit* d : {edFromDate, edToDate})
        d->setDisplayFormat(S("yyyy-MM-dd"));
    BtnQuery = widgets::button(query, "BtnQuery", "查询(&U)");
    BtnClose = widgets::button(query, "BtnClose", "退出(&X)");
    auto* filters = new QHBoxLayout(query);
    filters->addWidget(new QLabel(S("票据类别"), query));
    filters->addWidget(edPJLXMC);
    filters->addWidget(new QLabel(S("收费员"), query));
    filters->addWidget(edPJSYR0);
    filters->addWidget(new QLabel(S("核销日期"), query));
    filters->addWidget(edFromDate);
    filters->addWidget(new QLabel(S("至"), query));
    filters->addWidget(edToDate);
    filters->addWidget(BtnQuery);
    filters->addWidget(BtnClose);
    auto* records = new QGroupBox(S("票据核销记录"), this);
    BtnAdd = widgets::button(records, "BtnAdd", "增加");
    BtnEdit = widgets::button(records, "BtnEdit", "修改");
    BtnDelete = widgets::button(records, "BtnDelete", "删除");
    m_model = new widgets::RowsModel(this);
    DBGridEhHX = widgets::gridView(records, "DBGridEhHX", m_model);
    auto* recordButtons = new QHBoxLayout;
    for (QPushButton* b : {BtnAdd, BtnEdit, BtnDelete})
        recordButtons->addWidget(b);
    recordButtons->addStretch();
    auto* recordLayout = new QVBoxLayout(records);
    recordLayout->addLayout(recordButtons);
    recordLayout->addWidget(DBGridEhHX);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(query);
    layout->addWidget(records);
    connect(BtnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnQueryClick(); }); });
    connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(BtnAdd, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { openEntry(S("0")); }); });
    connect(BtnEdit, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { openEntry(S("1")); }); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { openEntry(S("2")); }); });
    // Has to follow the creation of the view with its model. Setting another model on the view
    // later would bring a new selection model and drop this connection.
    connect(DBGridEhHX->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { rowChanged(); });
    // A model reset clears the current row without sending currentRowChanged, so the buttons need
    // this second trigger.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { rowChanged(); });
}

// Fills the filters once, on the first show. It runs no query, so the grid stays empty until the
// user asks for one.
void TFrmMZSF_PJHXGL::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        widgets::fillCodes(*edPJLXMC, writeOffTypes(hisDb()), "PLMC00", "PLBH00", {}, {});
        // No selection means every type: BtnQueryClick then leaves typeNo unset.
        edPJLXMC->setCurrentIndex(-1);
        const QDate today = hisDb().serverNow().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
        BtnEdit->setEnabled(false);
        BtnDelete->setEnabled(false);
        widgets::applyLookupSettings(*edPJSYR0);
    });
}

// Reads the filters and replaces the list. The two days are passed each time, the type and the
// cashier only when they are filled in.
void TFrmMZSF_PJHXGL::BtnQueryClick()
{
    WriteOffFilter f;
    f.from = edFromDate->date();
    f.to = edToDate->date();
    if (edPJLXMC->currentIndex() >= 0 && !edPJLXMC->currentText().isEmpty())
        f.typeNo = edPJLXMC->currentValue();
    // The visible text is tested too, so clearing the field drops the cashier filter whatever
    // ResultValues still holds.
    if (!edPJSYR0->text().trimmed().isEmpty() && edPJSYR0->ResultValues.size() > 1)
        f.cashier = edPJSYR0->ResultValues.value(5).trimmed().toLongLong();
    // Assigned before the model is filled, because a model reset leads to rowChanged, which looks
    // the current row up in m_rows.
    m_rows = listWriteOffs(hisDb(), f);
    widgets::showColumns(*m_model, m_rows,
                         {{"PJHXID", "核销ID"}, {"PJLXMC", "票据类别"}, {"PJQZMC", "票据前缀"}, {"PJQSH0", "起始号"},
                          {"PJZZH0", "终止号"}, {"PJZS00", "票据总数"}, {"ZJE000", "总金额"}, {"YXPJZS", "有效票据数"},
                          {"YXPJJE", "有效金额"}, {"ZFPJZS", "作废票据数"}, {"ZFPJJE", "作废金额"}, {"SYRXM0", "收费员"},
                          {"CZRXM0", "核销员"}, {"CZRQ00", "核销日期"}});
    if (!m_rows.empty())
        DBGridEhHX->selectRow(0);
    // Called directly as well, so the buttons are also right when no row change was signalled, as
    // with an empty result.
    rowChanged();
}

// Maps the grid's current row straight onto m_rows, which holds only while both keep the same
// order; sorting the view alone would return the wrong record. The result is null without a
// current row, and the pointer is good only until the next query replaces m_rows.
const db::Row* TFrmMZSF_PJHXGL::currentRow() const
{
    const QModelIndex i = DBGridEhHX->currentIndex();
    return i.isValid() && i.row() < m_rows.size() ? &m_rows[i.row()] : nullptr;
}

// Allows change and deletion only for a row with a real id: "57" enables both buttons, while a
// blank id, "0" or no row disables them.
void TFrmMZSF_PJHXGL::rowChanged()
{
    const db::Row* row = currentRow();
    const QString id = row ? row->str(u"PJHXID").trimmed() : QString();
    const bool kept = !id.isEmpty() && id != u"0";
    BtnEdit->setEnabled(kept);
    BtnDelete->setEnabled(kept);
}

// Opens the dialog for "0" add, "1" change or "2" delete. Adding needs no current row; the other
// two do nothing without one.
void TFrmMZSF_PJHXGL::openEntry(const QString& operation)
{
    const db::Row* row = currentRow();
    if (operation != u"0" && !row)
        return;
    // The ids are copied into the dialog here, and row is not used again, since the query below
    // replaces the rows it points into.
    TFrmMZSF_PJHX00 entry(operation, operation == u"0" ? 0 : row->integer(u"PJLYID"), operation == u"0" ? 0 : row->integer(u"PJHXID"),
                          this);
    ui::runModal(entry);
    // Runs after a cancel too, which also picks up what other users have changed in the meantime.
    BtnQueryClick();
}

} // namespace his::receipts
