/*
 * Manages the number books handed out to cashiers: a list window, an edit dialog for adding,
 * changing and deleting, and a password dialog in which the holder confirms. The list keeps its
 * rows in m_rows and opens the dialog through runEdit, which calls SetMode first and LoadBook
 * second, because loading depends on the mode. On OK the dialog collects its fields into a form,
 * shows the count text, asks for the holder's confirmation where the rules require it and saves
 * through BookIssue. After a successful change the list is queried again, so what it shows comes
 * from the database.
 */
#include "ReceiptBookWindows.h"

#include "ReceiptWidgets.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "receipts/engine/BookIssue.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "widgets/ui/Authentication.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace his::receipts {

namespace {

QLineEdit* bookField(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    return e;
}

QDateEdit* bookDay(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(S(name));
    d->setDisplayFormat(S("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// Each call builds a new rules object for the operator now logged in. btnOKClick keeps one for its
// whole run, so the count and the save go through the same object.
BookIssue bookRules() { return BookIssue(hisDb(), operatorAsk(), session::loggedInOperator()); }

// The operator's department's hospital, where a new book belongs.
db::ResultSet loginHospital()
{
    // The hospital is found through the operator's department. If the department has none the
    // result is empty, and SetMode then leaves both hospital fields blank.
    return hisDb().query(S("SELECT y.YYID00, y.YYQC00 FROM XT_YYXX00 y JOIN BM_BMBM00 b ON b.YYID00 = y.YYID00 WHERE b.BMBH00 = :dept"),
                         {{S("dept"), session::gDepartmentId}});
}

} // namespace

// ---- the edit dialog ----

TfrmZYSF_PJGL00_Edit00::TfrmZYSF_PJGL00_Edit00(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmZYSF_PJGL00_Edit00"));
    setWindowTitle(S("票据领用情况维护"));
    edPJLXMC = new QComboBox(this);
    edPJLXMC->setObjectName(S("edPJLXMC"));
    edPJQZMC = bookField(this, "edPJQZMC");
    edPJQZMC->setMaxLength(30);
    edPJQSH0 = bookField(this, "edPJQSH0");
    edPJZZH0 = bookField(this, "edPJZZH0");
    edPJDQH0 = bookField(this, "edPJDQH0");
    // The number fields accept digits and dots only, so "1001" and "10.5" can be typed but "A1001"
    // cannot. An empty text also passes the pattern, which is why checkOk tests for it separately.
    for (QLineEdit* e : {edPJQSH0, edPJZZH0, edPJDQH0})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9.]*")), e));
    edPJSYR0 = widgets::staffLookup(this, "edPJSYR0", S("VW_SF_SFY000"));
    // This hidden field holds the holder's employee id, while edPJSYR0 shows the name. The id is
    // what gets saved, so both have to be kept in step.
    edZWXM00 = bookField(this, "edZWXM00");
    edZWXM00->hide();
    edPJSSFY = new his::widgets::TInputEditBDE(this);
    edPJSSFY->setObjectName(S("edPJSSFY"));
    edPJSSFY->setDataBaseName(S("His_DB"));
    edPJSSFY->QueryOption.TableName = S("XT_YYXX00");
    // Four entries describe each field, and there are two fields, matching FieldNumber below. The
    // order matters elsewhere: YYID00 is second, so eventFilter reads the chosen id from
    // ResultValues[1].
    edPJSSFY->QueryOption.FieldList = {S("YYQC00"), S("分院全称"), S("120"), S("是"), S("YYID00"), S("分院id"), S("60"), S("是")};
    edPJSSFY->QueryOption.FieldNumber = 2;
    edPJSSFY->QueryOption.InputFieldBM = S("YYID00");
    edPJSSFY->QueryOption.InputFieldMC = S("YYQC00");
    Edt_YYID00 = bookField(this, "Edt_YYID00");
    // The hospital id is filled by code only, either from the lookup or from the loaded book, and
    // cannot be typed.
    Edt_YYID00->setEnabled(false);
    edLYRQ00 = bookDay(this, "edLYRQ00");
    btnOK = widgets::button(this, "btnOK", "添加(&A)");
    btnExit = widgets::button(this, "btnExit", "退出(&X)");
    auto* g = new QGridLayout(this);
    const std::pair<const char*, QWidget*> rows[] = {{"票据类别", edPJLXMC}, {"票据前缀", edPJQZMC}, {"起 始 号", edPJQSH0},
                                                     {"终 止 号", edPJZZH0}, {"当 前 号", edPJDQH0}, {"收 费 员", edPJSYR0},
                                                     {"所属分院", edPJSSFY}, {"发放日期", edLYRQ00}};
    int row = 0;
    for (const auto& [caption, w] : rows) {
        g->addWidget(new QLabel(S(caption), this), row, 0);
        g->addWidget(w, row++, 1);
    }
    // Row 6 is the line of the hospital field, counted from 0 in the list above, so the id sits
    // beside the name. Inserting a caption before it means changing this number.
    g->addWidget(Edt_YYID00, 6, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    g->addLayout(buttons, row, 1);
    for (QWidget* w : {static_cast<QWidget*>(edPJLXMC), static_cast<QWidget*>(edPJQZMC), static_cast<QWidget*>(edPJQSH0),
                       static_cast<QWidget*>(edPJZZH0), static_cast<QWidget*>(edPJDQH0), static_cast<QWidget*>(edLYRQ00)})
        w->installEventFilter(this);
    edPJQSH0->installEventFilter(this);
    edPJSYR0->installEventFilter(this);
    edPJSSFY->installEventFilter(this);
    // The hidden id field is watched as well, because a holder's name without an id must not
    // enable the button.
    for (QLineEdit* e : {edPJQSH0, edPJZZH0, edPJDQH0, static_cast<QLineEdit*>(edPJSYR0), edZWXM00})
        connect(e, &QLineEdit::textChanged, this, [this] { checkOk(); });
    connect(edPJLXMC, &QComboBox::currentTextChanged, this, [this] { checkOk(); });
    // Enter in the holder field takes over the id at once; leaving the field by mouse or Tab does
    // the same through eventFilter.
    connect(edPJSYR0, &QLineEdit::returnPressed, this, [this] { takeHolder(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnOKClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    widgets::applyLookupSettings(*edPJSYR0);
    // Sets the starting state: with the required fields still empty the OK button is disabled.
    checkOk();
}

// Has to run before LoadBook, which tests m_flag and needs the type list to be filled. Everything
// that is neither adding nor changing counts as deleting, so a misspelt mode would open the dialog
// for deletion.
void TfrmZYSF_PJGL00_Edit00::SetMode(const QString& mode)
{
    m_mode = mode;
    m_flag = mode == u"添加" ? S("1") : mode == u"修改" ? S("2") : S("3");
    btnOK->setText(mode == u"添加" ? S("添加(&A)") : mode == u"修改" ? S("修改(&E)") : S("删除(&D)"));
    // For a deletion the type list is left alone here; LoadBook puts in just the type of the book
    // concerned.
    if (m_flag != u"3") {
        edPJLXMC->clear();
        edPJLXMC->addItems(bookRules().outpatientTypeNames());
    }
    // A new book has id 0, belongs to the hospital of the operator's department and is dated by
    // the server's clock. The hospital field is locked so that this default cannot be changed.
    if (m_flag == u"1") {
        BookId = 0;
        const db::ResultSet h = loginHospital();
        edPJSSFY->setText(h.empty() ? QString() : h.first().str(u"YYQC00").trimmed());
        Edt_YYID00->setText(h.empty() ? QString() : h.first().str(u"YYID00").trimmed());
        edPJSSFY->setEnabled(false);
        edLYRQ00->setDate(hisDb().serverNow().date());
    }
    // In a deletion these fields only show what will be removed, so they are locked.
    if (m_flag == u"3")
        for (QWidget* w : {static_cast<QWidget*>(edPJLXMC), static_cast<QWidget*>(edPJQZMC), static_cast<QWidget*>(edPJQSH0),
                           static_cast<QWidget*>(edPJZZH0), static_cast<QWidget*>(edPJDQH0), static_cast<QWidget*>(edPJSYR0),
                           static_cast<QWidget*>(edZWXM00)})
            w->setEnabled(false);
}

// Fills the dialog from a list row. The hospital is read separately through the book's id, and the
// fields stay blank if no hospital is found.
void TfrmZYSF_PJGL00_Edit00::LoadBook(const db::Row& book)
{
    const db::ResultSet h = hisDb().query(S("SELECT a.YYID00, a.YYQC00 FROM XT_YYXX00 a JOIN BM_PJLYQK b ON a.YYID00 = b.YYID00 "
                                            "WHERE b.PJLYID = :id"),
                                          {{S("id"), book.integer(u"PJLYID")}});
    Edt_YYID00->setText(h.empty() ? QString() : h.first().str(u"YYID00").trimmed());
    edPJSSFY->setText(h.empty() ? QString() : h.first().str(u"YYQC00").trimmed());
    if (m_flag == u"3") {
        edPJSSFY->setEnabled(false);
        // The list gets just this book's type, so the selection further down finds it even if the
        // type is not among those offered for new books.
        edPJLXMC->clear();
        edPJLXMC->addItem(book.str(u"PJLXMC").trimmed());
    }
    BookId = book.integer(u"PJLYID");
    CashierId = book.str(u"PJSYR0").trimmed();
    // A combo box that is not editable can only select a text it already contains, so the list has
    // to be filled before this line.
    edPJLXMC->setCurrentText(book.str(u"PJLXMC").trimmed());
    edPJQZMC->setText(book.str(u"PJQZMC").trimmed());
    edPJQSH0->setText(book.str(u"PJQSH0").trimmed());
    edPJZZH0->setText(book.str(u"PJZZH0").trimmed());
    edPJDQH0->setText(book.str(u"PJDQH0").trimmed());
    edPJSYR0->setText(book.str(u"SYRXM0").trimmed());
    // Stores the id next to the name, so a book whose holder is not changed keeps its holder when
    // saved.
    edZWXM00->setText(CashierId);
    const QString day = book.str(u"PJFFRQ").trimmed();
    // The day is stored as eight digits: the first four are the year, the next two the month and
    // the last two the day.
    edLYRQ00->setDate(QDate(day.left(4).toInt(), day.mid(4, 2).toInt(), day.mid(6, 2).toInt()));
    // The setters above trigger the check only when a text really changes, so it is run once more
    // on the final values.
    checkOk();
}

// Six values are required: type, first, last and current number, and the holder's name and id. The
// prefix and the hospital may stay empty. Texts of spaces count as empty.
void TfrmZYSF_PJGL00_Edit00::checkOk()
{
    btnOK->setEnabled(!edPJLXMC->currentText().trimmed().isEmpty() && !edPJQSH0->text().trimmed().isEmpty() &&
                      !edPJZZH0->text().trimmed().isEmpty() && !edPJDQH0->text().trimmed().isEmpty() &&
                      !edPJSYR0->text().trimmed().isEmpty() && !edZWXM00->text().trimmed().isEmpty());
}

// Proposes the first number as the current one. For a new book it always overwrites: with 1001 as
// the first number the current one becomes 1001, even if 1050 had been entered before. For an
// existing book it fills only an empty field, so the progress of a book in use is kept.
void TfrmZYSF_PJGL00_Edit00::leaveFirstNumber()
{
    if (m_flag == u"1" || (edPJDQH0->text().trimmed().isEmpty() && !edPJQSH0->text().trimmed().isEmpty()))
        edPJDQH0->setText(edPJQSH0->text());
}

// The sixth value of the lookup result is the employee id. Without a result that long the id
// already stored stays, which keeps the loaded holder when nobody new was looked up.
void TfrmZYSF_PJGL00_Edit00::takeHolder()
{
    if (edPJSYR0->ResultValues.size() > 5)
        edZWXM00->setText(edPJSYR0->ResultValues[5]);
}

bool TfrmZYSF_PJGL00_Edit00::eventFilter(QObject* watched, QEvent* event)
{
    // Values are taken over when a field loses the focus, but the event is not consumed, so the
    // fields still finish their own handling of it.
    if (event->type() == QEvent::FocusOut) {
        if (watched == edPJQSH0)
            leaveFirstNumber();
        else if (watched == edPJSYR0 && !edPJSYR0->text().trimmed().isEmpty())
            takeHolder();
        else if (watched == edPJSSFY && edPJSSFY->ResultValues.size() > 1)
            Edt_YYID00->setText(edPJSSFY->ResultValues[1]);
    }
    // The two lookup fields are left out because they need Enter for themselves. In the other
    // fields Enter moves to the next one and is consumed; passed on, it would reach the dialog and
    // could press its default button.
    if (event->type() == QEvent::KeyPress && watched != edPJSYR0 && watched != edPJSSFY) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmZYSF_PJGL00_Edit00::btnOKClick()
{
    // Repeated here so that the id matches the latest lookup result before the form is built from
    // the fields.
    takeHolder();
    BookIssue rules = bookRules();
    BookIssue::Form f{m_flag, edPJLXMC->currentText(), edPJQZMC->text(), edPJQSH0->text(), edPJZZH0->text(),
                      edPJDQH0->text(), edZWXM00->text(), Edt_YYID00->text(), edLYRQ00->date(), BookId};
    if (f.holderId.trimmed().isEmpty()) {
        rules.Save(f);   // tells the operator
        edPJSYR0->setFocus();
        return;
    }
    // No text means the numbers were not accepted, so nothing is confirmed or saved and the dialog
    // stays open for correction.
    const auto count = rules.CountText(f);
    if (!count)
        return;
    ui::message(this, S("提示"), *count, Icon::Information);
    CashierId = f.holderId.trimmed();
    qint64 confirmedBy = 0;
    // Deleting never asks the holder; adding and changing do so only if the rules demand it.
    // Without this step confirmedBy stays 0.
    if (m_flag != u"3" && BookIssue::needsHolderConfirmation()) {
        TfrmZYSF_CZYQR0 confirm(this);
        confirm.setCashier(CashierId.toLongLong(), edPJSYR0->text().trimmed());
        if (ui::runModal(confirm) != QDialog::Accepted)
            return;
        confirmedBy = confirm.confirmedBy();
    }
    // The dialog closes only after a successful save. Otherwise it stays open with all entries,
    // and runEdit does not query the list again.
    if (rules.Save(f, confirmedBy))
        accept();
}

// ---- the holder's confirmation ----

TfrmZYSF_CZYQR0::TfrmZYSF_CZYQR0(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmZYSF_CZYQR0"));
    setWindowTitle(S("操作员确认"));
    edUserName = bookField(this, "edUserName");
    // Name and id are only displayed, so the password entered always applies to the holder passed
    // in through setCashier.
    edUserName->setReadOnly(true);
    edYGBH00 = bookField(this, "edYGBH00");
    edYGBH00->setEnabled(false);
    edPassword = bookField(this, "edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    btnOK = widgets::button(this, "btnOK", "确定(&Q)");
    btnCancel = widgets::button(this, "btnCancel", "取消(&C)");
    btnOK->setDefault(true);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(S("收费员"), this), 0, 0);
    g->addWidget(edUserName, 0, 1);
    g->addWidget(edYGBH00, 0, 2);
    g->addWidget(new QLabel(S("口  令"), this), 1, 0);
    g->addWidget(edPassword, 1, 1);
    g->addWidget(btnOK, 2, 1);
    g->addWidget(btnCancel, 2, 2);
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnOKClick(); }); });
    connect(edPassword, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Must be called before the dialog is shown: btnOKClick reads the employee id back from this field
// and would otherwise check against 0.
void TfrmZYSF_CZYQR0::setCashier(qint64 employeeId, const QString& name)
{
    edUserName->setText(name);
    edYGBH00->setText(QString::number(employeeId));
}

// Looks up the badge number for the displayed employee and verifies it with the password. An
// employee without a badge number is treated like a wrong password.
void TfrmZYSF_CZYQR0::btnOKClick()
{
    const QString badge =
        hisDb().queryValue(S("SELECT XKH000 FROM BM_YGBM00 WHERE YGBH00 = :id"), {{S("id"), edYGBH00->text().toLongLong()}}).toString().trimmed();
    const int who = badge.isEmpty() ? -1
                                    : his::widgets::VerifyUser(hisDb(), session::gSystemCode, badge, edPassword->text().trimmed(),
                                                        his::widgets::NameSource::Typed);
    // It is not enough that the login is valid; it must belong to the displayed employee. If 210
    // is displayed, a result of 210 confirms, while -1 or 305 brings the message and another try.
    if (who < 0 || who != edYGBH00->text().toLongLong()) {
        ui::message(this, S("提示"), S("您所输入的口令不对,请重新输入!"), Icon::Information);
        edPassword->setFocus();
        return;
    }
    // Kept so that the caller can pass it to Save once the dialog has been accepted; it is set on
    // no other path.
    m_confirmed = who;
    accept();
}

// ---- the book list ----

TfrmMZSF_PJGL00::TfrmMZSF_PJGL00(QWidget* parent) : QWidget(parent)
{
    // Sets up the list window without reading data; the lists and the first query follow in
    // showEvent.
    setObjectName(S("frmMZSF_PJGL00"));
    setWindowTitle(S("门诊票据领用管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 600);
    edPJLXMC = new QComboBox(this);
    edPJLXMC->setObjectName(S("edPJLXMC"));
    edPJSYR0 = widgets::staffLookup(this, "edPJSYR0", S("VW_SF_SFY000"));
    edCZY000 = widgets::staffLookup(this, "edCZY000", S("VW_SF_YGBM00"));
    edPJZT00 = new QComboBox(this);
    edPJZT00->setObjectName(S("edPJZT00"));
    // These texts are passed to the rules as they are, and showEvent selects one by its text, so a
    // changed wording has to be changed in each of those places.
    edPJZT00->addItems({S("所有"), S("已用"), S("在用"), S("未用")});
    edFromDate = bookDay(this, "edFromDate");
    edToDate = bookDay(this, "edToDate");
    btnQuery = widgets::button(this, "btnQuery", "查询(&U)");
    btnExit = widgets::button(this, "btnExit", "退出(&X)");
    btnAdd = widgets::button(this, "btnAdd", "添加(&A)");
    btnEdit = widgets::button(this, "btnEdit", "修改(&E)");
    btnDelete = widgets::button(this, "btnDelete", "删除(&D)");
    cbShowUsage = new QCheckBox(S("显示票据使用情况(&I)"), this);
    cbShowUsage->setObjectName(S("cbShowUsage"));
    btnSave = widgets::button(this, "btnSave", "启用(&F)");
    btnPrint = widgets::button(this, "btnPrint", "特殊打印(&T)");
    btnPush = widgets::button(this, "btnPush", "下发");
    btnRecall = widgets::button(this, "btnRecall", "回退");
    m_books = new widgets::RowsModel(this);
    // Only books marked "N" are coloured: blue while the stop date is blank, red once there is
    // one. A book marked "Y" keeps the normal colour whatever its stop date.
    m_books->foreground = [](const db::Row& r) {
        if (r.str(u"SYBZ00").trimmed() != u"N")
            return QColor();
        return r.str(u"PJTZRQ").trimmed().isEmpty() ? QColor(Qt::blue) : QColor(Qt::red);
    };
    DBGridEh1 = widgets::gridView(this, "DBGridEh1", m_books);
    m_usage = new widgets::RowsModel(this);
    DBGridEh2 = widgets::gridView(this, "DBGridEh2", m_usage);
    // Hidden until cbShowUsage is ticked, in line with the unticked box at the start.
    DBGridEh2->hide();
    pnlPush = new QWidget(this);
    pnlPush->setObjectName(S("pnlPush"));
    auto* push = new QVBoxLayout(pnlPush);
    push->addWidget(btnPush);
    push->addWidget(btnRecall);
    push->addStretch();

    auto* f = new QGridLayout;
    f->addWidget(new QLabel(S("票据类别"), this), 0, 0);
    f->addWidget(edPJLXMC, 0, 1);
    f->addWidget(new QLabel(S("领用人"), this), 0, 2);
    f->addWidget(edPJSYR0, 0, 3);
    f->addWidget(new QLabel(S("保管员"), this), 0, 4);
    f->addWidget(edCZY000, 0, 5);
    f->addWidget(new QLabel(S("状态"), this), 1, 0);
    f->addWidget(edPJZT00, 1, 1);
    f->addWidget(new QLabel(S("发放日期"), this), 1, 2);
    f->addWidget(edFromDate, 1, 3);
    f->addWidget(new QLabel(S("至"), this), 1, 4);
    f->addWidget(edToDate, 1, 5);
    f->addWidget(btnQuery, 0, 6);
    f->addWidget(btnExit, 1, 6);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(S("领用情况列表:"), this));
    for (QWidget* w : {static_cast<QWidget*>(btnAdd), static_cast<QWidget*>(btnEdit), static_cast<QWidget*>(btnDelete),
                       static_cast<QWidget*>(cbShowUsage), static_cast<QWidget*>(btnSave), static_cast<QWidget*>(btnPrint)})
        bar->addWidget(w);
    bar->addStretch();
    auto* grids = new QVBoxLayout;
    grids->addWidget(DBGridEh1, 3);
    grids->addWidget(DBGridEh2, 2);
    auto* middle = new QHBoxLayout;
    middle->addLayout(grids, 1);
    middle->addWidget(pnlPush);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addLayout(bar);
    layout->addLayout(middle);

    // The handler is copied into the connected function because it is called long after this
    // constructor has returned.
    const auto guarded = [this](auto fn) { return [this, fn] { ui::guard(this, [&] { fn(); }); }; };
    connect(btnQuery, &QPushButton::clicked, this, guarded([this] {
                QueryBooks();
                DBGridEh1->setFocus();
            }));
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(btnAdd, &QPushButton::clicked, this, guarded([this] { btnAddClick(); }));
    connect(btnEdit, &QPushButton::clicked, this, guarded([this] { btnEditClick(); }));
    connect(btnDelete, &QPushButton::clicked, this, guarded([this] { btnDeleteClick(); }));
    connect(btnSave, &QPushButton::clicked, this, guarded([this] { ToggleBookInUse(); }));
    connect(btnPrint, &QPushButton::clicked, this, guarded([this] { btnPrintClick(); }));
    // Both buttons share one method, and the code tells the directions apart: 8 for pushing and 9
    // for recalling.
    connect(btnPush, &QPushButton::clicked, this, guarded([this] { PushOrRecall(8); }));
    connect(btnRecall, &QPushButton::clicked, this, guarded([this] { PushOrRecall(9); }));
    connect(cbShowUsage, &QCheckBox::toggled, DBGridEh2, &QWidget::setVisible);
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ui::guard(this, [this] { bookChanged(); }); });
    // Only a choice made by the user starts a query, so setting the state in showEvent does not
    // cause an extra one.
    connect(edPJLXMC, &QComboBox::activated, this, guarded([this] { QueryBooks(); }));
    connect(edPJZT00, &QComboBox::activated, this, guarded([this] { QueryBooks(); }));
    for (QWidget* w : {static_cast<QWidget*>(edPJLXMC), static_cast<QWidget*>(edPJSYR0), static_cast<QWidget*>(edCZY000),
                       static_cast<QWidget*>(edPJZT00), static_cast<QWidget*>(edFromDate), static_cast<QWidget*>(edToDate),
                       static_cast<QWidget*>(DBGridEh1)})
        w->installEventFilter(this);
}

// Loads the filter lists and runs the first query once. m_shown is set before the loading, so
// neither a repeated show nor an earlier failure starts it again.
void TfrmMZSF_PJGL00::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        // The blank first entry stands for no choice of type, and it is selected at the start
        // because it is added to an empty list.
        edPJLXMC->addItem(QString());
        edPJLXMC->addItems(bookRules().outpatientTypeNames());
        const QDate today = hisDb().serverNow().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
        // The dates and the state have to be set before QueryBooks below, which reads them from
        // the fields.
        edPJZT00->setCurrentText(S("在用"));
        widgets::applyLookupSettings(*edPJSYR0);
        widgets::applyLookupSettings(*edCZY000);
        pnlPush->setVisible(QString(session::chargeParameters.numberBooks.useNewBillInterface) != u"N");
        QueryBooks();
    });
}

// Enter in the grid leads back to the first filter field. In a filled type, holder or keeper field
// it also runs the query, while in an empty one it does not.
bool TfrmMZSF_PJGL00::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == DBGridEh1) {
                edPJLXMC->setFocus();
                return true;
            }
            if ((watched == edPJLXMC && !edPJLXMC->currentText().trimmed().isEmpty()) ||
                ((watched == edPJSYR0 || watched == edCZY000) && !static_cast<QLineEdit*>(watched)->text().trimmed().isEmpty()))
                ui::guard(this, [this] { QueryBooks(); });
            // The lookup fields receive Enter themselves, so the key is passed on and the focus is
            // not moved for them.
            if (watched == edPJSYR0 || watched == edCZY000)
                return QWidget::eventFilter(watched, event);
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Reads the books for the filter, shows them and selects the first one. Everything working on a
// selected book uses m_rows, so the model and m_rows are always replaced together here.
void TfrmMZSF_PJGL00::QueryBooks()
{
    BookIssue::Filter f{edPJLXMC->currentText(), edPJSYR0->text(), edCZY000->text(),
                        edPJZT00->currentText().trimmed().isEmpty() ? S("所有") : edPJZT00->currentText(), edFromDate->date(),
                        edToDate->date()};
    m_rows = bookRules().QueryBooks(f);
    widgets::showColumns(*m_books, m_rows,
                         {{"FSJKMC", "是否发送"}, {"SLPJID", "申领单号"}, {"PJLXMC", "票据类别"}, {"PJQZMC", "票据前缀"},
                          {"PJQSH0", "起始号"}, {"PJZZH0", "终止号"}, {"PJFFRQ", "发放日期"}, {"PJTZRQ", "停止日期"},
                          {"SYRXM0", "领用人"}, {"CZYXM0", "保管员"}, {"PJDQH0", "当前号"}, {"SYBZ00", "是否使用"},
                          {"PJZT00", "是否使用"}});
    if (!m_rows.empty())
        DBGridEh1->selectRow(0);
    // Called directly so that an empty result also clears the usage grid and disables the buttons,
    // since no row change is signalled then.
    bookChanged();
}

// Falls back to the first book when the grid has no current row, and returns nothing only if the
// list is empty or the position is out of range. The result is a copy that survives a new query.
std::optional<db::Row> TfrmMZSF_PJGL00::selectedBook() const
{
    const int row = DBGridEh1->currentIndex().isValid() ? DBGridEh1->currentIndex().row() : (m_rows.empty() ? -1 : 0);
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows[row];
}

void TfrmMZSF_PJGL00::bookChanged()
{
    const auto book = selectedBook();
    if (!book) {
        m_usage->setRows(db::ResultSet());
        for (QPushButton* b : {btnEdit, btnDelete, btnSave, btnPrint, btnPush, btnRecall})
            b->setEnabled(false);
        return;
    }
    for (QPushButton* b : {btnEdit, btnDelete, btnSave, btnPrint})
        b->setEnabled(true);
    // Only books of type "1" can be sent. One not yet marked as sent offers pushing, one marked
    // "1" offers recalling, so the two buttons are never enabled together.
    if (QString(session::chargeParameters.numberBooks.useNewBillInterface) != u"N") {
        const bool invoice = book->str(u"PJLXBM").trimmed() == u"1";
        const bool pushed = book->str(u"FSJKBZ").trimmed() == u"1";
        btnPush->setEnabled(invoice && !pushed);
        btnRecall->setEnabled(invoice && pushed);
    }
    // The caption names the action a click will take, so a book in use shows the text for stopping
    // it.
    btnSave->setText(book->str(u"SYBZ00").trimmed() == u"Y" ? S("停用(&F)") : S("启用(&F)"));
    // The usage is read only while the box is ticked, which saves a query on each row change when
    // the grid is hidden.
    if (cbShowUsage->isChecked())
        widgets::showColumns(*m_usage, bookRules().QueryUsage(*book),
                             {{"PLMC00", "票据类别"}, {"PJXH00", "票据序号"}, {"CZYXM0", "操作员"}, {"DYRQ00", "操作日期"},
                              {"DYSJ00", "操作时间"}, {"XM0000", "姓名"}, {"XB0000", "性别"}, {"XJJE00", "现金金额"},
                              {"ZZJE00", "转账金额"}, {"YHKJE0", "银行卡"}, {"JKDID0", "上缴标志"}});
}

// Runs the dialog for all three modes. The mode is set before the book is loaded, and a new book
// skips the loading. A cancelled dialog leaves the list and its selection untouched.
void TfrmMZSF_PJGL00::runEdit(const QString& mode)
{
    TfrmZYSF_PJGL00_Edit00 dialog(this);
    dialog.SetMode(mode);
    if (mode != u"添加") {
        const auto book = selectedBook();
        if (!book)
            return;
        dialog.LoadBook(*book);
    }
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    QueryBooks();
    // QueryBooks has just selected the first row; after an addition the selection moves to the
    // last one, row 11 in a list of 12.
    if (mode == u"添加" && !m_rows.empty())
        DBGridEh1->selectRow(m_rows.size() - 1);
}

void TfrmMZSF_PJGL00::btnAddClick() { runEdit(S("添加")); }

void TfrmMZSF_PJGL00::btnEditClick()
{
    const auto book = selectedBook();
    if (!book)
        return;
    // A book with a stop date is closed and can no longer be changed. The check comes before the
    // dialog, so the operator does not fill in anything in vain.
    if (!book->str(u"PJTZRQ").trimmed().isEmpty()) {
        ui::message(this, S("系统提示"), S("该票据已停止使用,不能进行修改操作!"), Icon::Information);
        return;
    }
    runEdit(S("修改"));
}

void TfrmMZSF_PJGL00::btnDeleteClick()
{
    const auto book = selectedBook();
    if (!book)
        return;
    // A stopped book is kept as well, so deleting is refused on the same condition as changing.
    if (!book->str(u"PJTZRQ").trimmed().isEmpty()) {
        ui::message(this, S("系统提示"), S("该票据已停止使用,不能进行删除操作!"), Icon::Information);
        return;
    }
    runEdit(S("删除"));
}

void TfrmMZSF_PJGL00::ToggleBookInUse()
{
    const auto book = selectedBook();
    if (!book)
        return;
    // The position is noted before the query, which moves the selection to the first row. It is -1
    // when selectedBook() fell back to the first book.
    const int row = DBGridEh1->currentIndex().row();
    // The present state is passed along with the id, and the rules do the switching. If they
    // decline, the list is not read again.
    if (!bookRules().ToggleBookInUse(book->integer(u"PJLYID"), book->str(u"SYBZ00").trimmed() == u"Y"))
        return;
    QueryBooks();
    // The list can be shorter now, since a book whose state changed may no longer match the state
    // filter, so the old position is checked against the new size.
    if (row >= 0 && row < m_rows.size())
        DBGridEh1->selectRow(row);
}

void TfrmMZSF_PJGL00::PushOrRecall(int code)
{
    const auto book = selectedBook();
    if (!book)
        return;
    // The list is read again only after a success, which brings the new sent mark and with it the
    // right button.
    if (bookRules().PushOrRecall(book->integer(u"PJLYID"), code))
        QueryBooks();
}

void TfrmMZSF_PJGL00::btnPrintClick()
{
    // The sheet is dated by the server, while the period in its heading comes from the filter
    // fields as they stand, even if they were changed after the last query.
    const QString today = hisDb().serverNow().date().toString(S("yyyy-MM-dd"));
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1), session::gHospitalShortName + windowTitle(),
                             S("发放日期") + S(":") + edFromDate->date().toString(S("yyyy-MM-dd")) + S(" 至 ") +
                                 edToDate->date().toString(S("yyyy-MM-dd")),
                             S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") + today);
}

} // namespace his::receipts
