/*
 * Lets the user pick a patient's prescriptions or order slips and adds the chosen ones to the bill
 * in the fee window. pickPrescriptions and pickOrders collect the numbers already on the bill,
 * pass them with the patient and filters to a modal dialog, and after an accept hand the returned
 * numbers to AddPrescriptionsAndOrders. In both dialogs a change of the current row in the upper
 * list reloads the lines in the lower grid. A confirm leaves either one current number or an array
 * of marked ones, never both. Exclusions and filter texts must be set before the load call, which
 * reads them at once.
 */
#include "ImportDialogs.h"

#include "charge/engine/FeeImport.h"
#include "charge/engine/OrderDesk.h"
#include "OrderLineEditor.h"
#include "TfrmMZSF_FYXX00_REG000.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "widgets/ui/Messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <set>

namespace his::charge {

namespace {

// Buttons that need a row to work on are created with enabled set to false; the refresh and
// showLines methods switch them on once there is data.
QPushButton* importButton(QWidget* parent, QLayout* layout, const char* name, const QString& text, bool enabled = true)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setEnabled(enabled);
    layout->addWidget(b);
    return b;
}

// With multi set, a click toggles the mark on a row and leaves the other marks alone. Marks and
// current row are therefore two separate things in the upper lists, and the confirm methods read
// them separately.
QTableWidget* importGrid(QWidget* parent, const char* name, const QStringList& titles, bool multi)
{
    auto* g = new QTableWidget(0, int(titles.size()), parent);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(multi ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    return g;
}

// Column k of the grid gets the k-th name in the list, so the names must stand in the order of the
// grid's titles. Setting the row count first also drops rows left from a longer result.
void fill(QTableWidget* g, const db::ResultSet& rows, const std::vector<const char16_t*>& columns)
{
    g->setRowCount(rows.size());
    int i = 0;
    for (const db::Row& r : rows) {
        for (int k = 0; k < int(columns.size()); ++k)
            g->setItem(i, k, new QTableWidgetItem(r.str(columns[size_t(k)])));
        ++i;
    }
}

// A position that holds no item, such as one outside the grid, reads as an empty text, so callers
// need no null test.
QString cell(const QTableWidget* g, int row, int column)
{
    const QTableWidgetItem* item = g->item(row, column);
    return item ? item->text() : QString();
}

// The marked rows in the order of the list.
std::vector<int> markedRows(const QTableWidget* g)
{
    // The set sorts the row numbers and removes doubles: rows marked in the order 5, 2 come back
    // as 2, 5. The numbers are thus imported in list order, not in click order.
    std::set<int> rows;
    for (const QModelIndex& i : g->selectionModel()->selectedRows())
        rows.insert(i.row());
    return {rows.begin(), rows.end()};
}

// Borrowed pointers to the filter row's parts. The dialog owns the widgets through Qt's parent
// links, and the constructors append their buttons to the same row.
struct TopPanel {
    QLineEdit *reg, *prefix;
    QHBoxLayout* buttons;
};

// Both dialogs get the same object names. edCFH000 therefore holds a prescription number in one
// dialog and a slip number in the other, in each case as a prefix to search by.
TopPanel topPanel(QDialog* d, QVBoxLayout* layout, const QString& regLabel, const QString& prefixLabel)
{
    auto* row = new QHBoxLayout;
    TopPanel t;
    row->addWidget(new QLabel(regLabel, d));
    t.reg = new QLineEdit(d);
    t.reg->setObjectName(QStringLiteral("edGHH000"));
    row->addWidget(t.reg);
    row->addWidget(new QLabel(prefixLabel, d));
    t.prefix = new QLineEdit(d);
    t.prefix->setObjectName(QStringLiteral("edCFH000"));
    row->addWidget(t.prefix);
    t.buttons = row;
    layout->addLayout(row);
    return t;
}

// Moves the list's current row by one, keeping the marks.
void moveRow(QTableWidget* g, int step)
{
    // With no current row the value is -1, so a step down lands on row 0, while a step up gives -2
    // and is refused below. At either end of the list the current row stays where it is.
    const int row = g->currentRow() + step;
    if (row >= 0 && row < g->rowCount())
        g->setCurrentCell(row, 0, QItemSelectionModel::NoUpdate);
}

// The field starts read-only. For the quantity, BtnEditClick lifts this and btnSaveClick sets it
// again.
QLineEdit* bottomEdit(QDialog* d, QHBoxLayout* row, const QString& label, const char* name)
{
    row->addWidget(new QLabel(label, d));
    auto* e = new QLineEdit(d);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    row->addWidget(e);
    return e;
}

} // namespace

// Builds the window and connects its signals but reads no prescriptions; the list stays empty
// until LoadPrescriptions supplies the patient.
TfrmZYSF_YFCFXX_ADD000::TfrmZYSF_YFCFXX_ADD000(db::Connection& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmZYSF_YFCFXX_ADD000"));
    setWindowTitle(QStringLiteral("添加病人处方信息"));
    auto* layout = new QVBoxLayout(this);
    const TopPanel t = topPanel(this, layout, QStringLiteral("挂号号(2)"), QStringLiteral("处方号(1)"));
    edGHH000 = t.reg;
    edCFH000 = t.prefix;
    BtnConfirm = importButton(this, t.buttons, "BtnConfirm", QStringLiteral("刷新(&R)"));
    BtnCancel = importButton(this, t.buttons, "BtnCancel", QStringLiteral("取消(&C)"));
    btnSelect = importButton(this, t.buttons, "btnSelect", QStringLiteral("确定(&Q)"), false);
    btnAll = importButton(this, t.buttons, "btnAll", QStringLiteral("全选(&S)"), false);
    DBGridEh1 = importGrid(this, "DBGridEh1",
                     {QStringLiteral("处方号"), QStringLiteral("挂号号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                      QStringLiteral("操作日期"), QStringLiteral("科室名称"), QStringLiteral("医生"), QStringLiteral("项目名称"),
                      QStringLiteral("处方金额"), QStringLiteral("附加费")},
                     true);
    DBGrid2 = importGrid(this, "DBGrid2",
                   {QStringLiteral("处方流水号"), QStringLiteral("药品名称"), QStringLiteral("收费标准"), QStringLiteral("规格"),
                    QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("金额")},
                   false);
    layout->addWidget(DBGridEh1, 2);
    footer = new QLabel(this);
    footer->setObjectName(QStringLiteral("footer"));
    layout->addWidget(footer);
    layout->addWidget(DBGrid2, 1);
    auto* bottom = new QHBoxLayout;
    edYPMC00 = bottomEdit(this, bottom, QStringLiteral("药品名称"), "edYPMC00");
    edSL0000 = bottomEdit(this, bottom, QStringLiteral("数量"), "edSL0000");
    BtnEdit = importButton(this, bottom, "BtnEdit", QStringLiteral("修改(&E)"), false);
    btnSave = importButton(this, bottom, "btnSave", QStringLiteral("保存(&S)"), false);
    layout->addLayout(bottom);
    // Buttons in a QDialog are auto-default unless told otherwise, so Enter in an edit could press
    // one of them. Here Enter belongs to eventFilter, which confirms the choice with it.
    for (QPushButton* b : {BtnConfirm, BtnCancel, btnSelect, btnAll, BtnEdit, btnSave})
        b->setAutoDefault(false);
    const db::ResultSet parameter = m_db.query(
        QStringLiteral("SELECT TRIM(VALUE0) AS VALUE0 FROM XT_XTCS00 WHERE NAME00 = :name"), {{QStringLiteral("name"), QStringLiteral("SF_SFYXWHXM")}});
    // Only a stored value of exactly "N" takes quantity editing away. A missing parameter row or
    // any other value leaves both buttons in place.
    if (!parameter.empty() && parameter.first().str(u"VALUE0") == u"N") {
        BtnEdit->hide();
        btnSave->hide();
    }
    BtnCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(BtnEdit, &QPushButton::clicked, this, [this] { BtnEditClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(DBGrid2, &QTableWidget::currentCellChanged, this, [this] { showLine(); });
    // eventFilter sees keys only from the widgets listed here, so a new input that should react to
    // Alt+1 and Alt+2 must be added to the list.
    for (QWidget* w : std::initializer_list<QWidget*>{edGHH000, edCFH000, edSL0000, DBGridEh1, DBGrid2})
        w->installEventFilter(this);
    connect(BtnConfirm, &QPushButton::clicked, this, [this] { RefreshPrescriptions(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    connect(btnAll, &QPushButton::clicked, this, [this] { btnAllClick(); });
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, [this] { showLines(); });
    // textEdited fires for typing but not for setText. pickPrescriptions can therefore preset the
    // registration number without starting a query before the patient is known.
    for (QLineEdit* e : {edGHH000, edCFH000})
        connect(e, &QLineEdit::textEdited, this, [this] { RefreshPrescriptions(); });
}

void TfrmZYSF_YFCFXX_ADD000::LoadPrescriptions(qint64 patientId)
{
    PatientId = patientId;
    RefreshPrescriptions();
}

// Rebuilds the list, the footer total and the button states from the two filter edits. With both
// edits blank no query is run, so the list is empty and nothing can be confirmed.
void TfrmZYSF_YFCFXX_ADD000::RefreshPrescriptions()
{
    const QString reg = edGHH000->text().trimmed(), prefix = edCFH000->text().trimmed();
    BtnConfirm->setEnabled(!reg.isEmpty() || !prefix.isEmpty());
    // Removing the rows also removes their marks, so a choice made before a refresh does not carry
    // over to the new list.
    DBGridEh1->setRowCount(0);
    Money total;
    // Prescriptions that an order names in ZLDCCF are left out, since the slip dialog brings them
    // in together with their slip. The IS NOT NULL inside that subquery is needed: a single null
    // in a NOT IN list would make the test unknown and leave no rows. A null :reg or :prefix
    // switches its own condition off.
    if (!reg.isEmpty() || !prefix.isEmpty()) {
        // The excluded numbers are filtered here: a list of bound values has no portable form.
        const db::ResultSet rows = m_db.query(
            QStringLiteral("SELECT a.* FROM VW_SF_YFMZCF a WHERE a.BCCFH0 IS NULL AND a.CFZT00 = '0' AND a.BRID00 = :brid "
                           "AND NOT EXISTS (SELECT '1' FROM YF_MZCFMX WHERE CFLSH0 = a.CFLSH0 AND THBZ00 <> '0') "
                           "AND (CAST(:reg AS TEXT) IS NULL OR a.GHH000 = :reg) "
                           "AND (CAST(:prefix AS TEXT) IS NULL OR a.CFLSH0 LIKE CAST(:prefix AS TEXT) || '%') "
                           "AND a.CFLSH0 NOT IN (SELECT ZLDCCF FROM YJ_YW0000 WHERE MZZYBZ = '0' AND ZLDCCF IS NOT NULL "
                           "AND BRID00 = :brid AND (CAST(:reg AS TEXT) IS NULL OR ZYHGHH = :reg)) ORDER BY a.CFLSH0"),
            {{QStringLiteral("brid"), PatientId}, {QStringLiteral("reg"), reg}, {QStringLiteral("prefix"), prefix}});
        // The number from the database is trimmed before the comparison, so the entries in
        // ExcludedPrescriptionNos must be trimmed too. A stored "1001 " is then recognised as the
        // excluded "1001".
        std::vector<db::Row> list;
        for (const db::Row& r : rows)
            if (!ExcludedPrescriptionNos.contains(r.str(u"CFLSH0").trimmed()))
                list.push_back(r);
        DBGridEh1->setRowCount(int(list.size()));
        // The order must match the titles set in the constructor, and the prescription number must
        // stay first: showLines and both confirm methods read it from column 0.
        const std::vector<const char16_t*> cols{u"CFLSH0", u"GHH000", u"BRXM00", u"XB0000", u"SRRQ00",
                                                u"YFBMMC", u"YSXM00", u"SFXMMC", u"CFZJE0", u"ZYDJFY"};
        for (int i = 0; i < int(list.size()); ++i)
            for (int k = 0; k < int(cols.size()); ++k)
                DBGridEh1->setItem(i, k, new QTableWidgetItem(list[size_t(i)].str(cols[size_t(k)])));
        // The sum runs over the filtered list, so prescriptions already on the bill do not count.
        // Two listed ones of 12.50 and 7.50 give 20.00.
        for (const db::Row& r : list)
            total += r.money(u"CFZJE0");
    }
    footer->setText(QStringLiteral("合计: ") + total.toString(2));
    const bool any = DBGridEh1->rowCount() > 0;
    btnSelect->setEnabled(any);
    btnAll->setEnabled(any);
    // The first row becomes current without being marked. Confirming at once therefore returns
    // that row through CurrentPrescriptionNo, and a later mark on another row does not drag the
    // first one along.
    if (any)
        DBGridEh1->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
    // Called directly because currentCellChanged does not cover every case: an empty list still
    // has to clear the lower grid and the edits.
    showLines();
}

// Loads the lines of the current prescription and rebuilds m_lineIds with them. Entry n of
// m_lineIds is the key of row n in the lower grid, so both must come from the same result in the
// same order; btnSaveClick uses the entry to know what to update.
void TfrmZYSF_YFCFXX_ADD000::showLines()
{
    const int row = DBGridEh1->currentRow();
    m_lineIds.clear();
    if (row < 0 || row >= DBGridEh1->rowCount()) {
        DBGrid2->setRowCount(0);
    } else {
        const db::ResultSet lines = m_db.query(QStringLiteral("SELECT * FROM VW_SF_CFMX00 WHERE CFLSH0 = :rx ORDER BY CFID00"),
                                               {{QStringLiteral("rx"), cell(DBGridEh1, row, 0)}});
        for (const db::Row& r : lines)
            m_lineIds.push_back(r.integer(u"CFID00"));
        // showLine reads the drug name from column 1 and the quantity from column 5, so moving a
        // column here means changing those numbers as well.
        fill(DBGrid2, lines, {u"CFLSH0", u"YPMC00", u"LSDJ00", u"YPGG00", u"CFDW00", u"YPZSL0", u"AMOUNT"});
        if (DBGrid2->rowCount() > 0)
            DBGrid2->setCurrentCell(0, 0);
    }
    BtnEdit->setEnabled(DBGrid2->rowCount() > 0);
    showLine();
}

// Copies the name and quantity of the current line into the bottom edits, or clears them when
// there is no line. It also overwrites a quantity that was typed but not saved when the current
// line changes.
void TfrmZYSF_YFCFXX_ADD000::showLine()
{
    const int row = DBGrid2->currentRow();
    const bool valid = row >= 0 && row < DBGrid2->rowCount();
    edYPMC00->setText(valid ? cell(DBGrid2, row, 1) : QString());
    edSL0000->setText(valid ? cell(DBGrid2, row, 5) : QString());
}

void TfrmZYSF_YFCFXX_ADD000::BtnEditClick()
{
    // isHidden tells whether the button was hidden on purpose, as the parameter in the constructor
    // does. isVisible would also be false while the dialog itself is not yet shown.
    if (!BtnEdit->isEnabled() || BtnEdit->isHidden())
        return;
    edSL0000->setReadOnly(false);
    edSL0000->setFocus();
    btnSave->setEnabled(true);
}

void TfrmZYSF_YFCFXX_ADD000::btnSaveClick()
{
    if (!btnSave->isEnabled() || btnSave->isHidden())
        return;
    // The row is checked against m_lineIds rather than the grid, since that is what gets indexed
    // in the update.
    const int row = DBGrid2->currentRow();
    if (row < 0 || row >= int(m_lineIds.size()))
        return;
    try {
        // A quantity below zero is refused like a text that is not a number.
        if (!changePrescriptionQuantity(m_db, m_lineIds[size_t(row)], edSL0000->text())) {
            // After a refused text the field is emptied but stays open for input with the save
            // button enabled, so the user can type again at once.
            ui::message(this, QStringLiteral("提示"), QStringLiteral("非法数值,请重新输入!"), ui::Icon::Information);
            edSL0000->clear();
            edSL0000->setFocus();
            return;
        }
    } catch (const db::DbError& e) {
        widgets::ShowMessageForm(QStringLiteral("操作失败"), QStringLiteral("修改病人处方数量出现错误！"),
                               QStringLiteral("update yf_mzcfmx出错！") + e.text());
    }
    // Reached after a stored change and also after the database error form. The field is locked
    // and everything is read again, so the amounts and the quantity show what the database holds.
    // The refresh also clears the marks and makes the first prescription current.
    edSL0000->setReadOnly(true);
    RefreshPrescriptions();
    btnSave->setEnabled(false);
}

bool TfrmZYSF_YFCFXX_ADD000::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Key preview: Alt+1 and Alt+2 reach the dialog first wherever the focus is.
        if ((key->modifiers() & Qt::AltModifier) && (key->key() == Qt::Key_1 || key->key() == Qt::Key_2)) {
            // The key is given to the dialog's own handler and then swallowed, so a grid or edit
            // does not act on it as well.
            keyPressEvent(key);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == edGHH000 || watched == edCFH000)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter, Space and the arrows are taken over only while something can be confirmed. Space
        // thus confirms instead of being typed into a filter; with an empty list the keys reach
        // the edit as usual.
        if (btnSelect->isEnabled()) {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                btnSelectClick();
                return true;
            case Qt::Key_Down:
                moveRow(DBGridEh1, 1);
                return true;
            case Qt::Key_Up:
                moveRow(DBGridEh1, -1);
                return true;
            default:
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmZYSF_YFCFXX_ADD000::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::AltModifier) {
        // The digits follow the labels: (1) is the prescription number and (2) the registration
        // number. Any other key with Alt is ignored here and does not reach QDialog's own
        // handling.
        QLineEdit* target = event->key() == Qt::Key_1 ? edCFH000 : event->key() == Qt::Key_2 ? edGHH000 : nullptr;
        if (target) {
            target->setFocus();
            target->selectAll();
            event->accept();
            return;
        }
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Marked rows take precedence, and the current row counts only when nothing is marked. With rows 0
// and 2 marked, slots 0 and 1 of SelectedPrescriptionNos are filled and CurrentPrescriptionNo
// stays empty. Both results are cleared first so that an earlier choice cannot be imported again.
void TfrmZYSF_YFCFXX_ADD000::btnSelectClick()
{
    SelectedPrescriptionNos.fill(QString());
    CurrentPrescriptionNo.clear();
    const std::vector<int> marked = markedRows(DBGridEh1);
    if (marked.empty() && DBGridEh1->currentRow() >= 0)
        CurrentPrescriptionNo = cell(DBGridEh1, DBGridEh1->currentRow(), 0);
    for (size_t k = 0; k < marked.size() && k < SelectedPrescriptionNos.size(); ++k)
        SelectedPrescriptionNos[k] = cell(DBGridEh1, marked[k], 0);
    accept();
}

// Takes the rows from the top regardless of marks, up to MaxLines. CurrentPrescriptionNo is left
// empty, otherwise the current row would be imported a second time beside its entry in the array.
void TfrmZYSF_YFCFXX_ADD000::btnAllClick()
{
    SelectedPrescriptionNos.fill(QString());
    CurrentPrescriptionNo.clear();
    for (int i = 0; i < DBGridEh1->rowCount() && i < MaxLines; ++i)
        SelectedPrescriptionNos[size_t(i)] = cell(DBGridEh1, i, 0).trimmed();
    accept();
}

// Has the same layout as the prescription dialog, but the lower grid's lines can be added, changed
// and deleted through a separate editor. No slips are read until LoadSlips is called.
TfrmZYSF_YJDJXX_ADD000::TfrmZYSF_YJDJXX_ADD000(db::Connection& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmZYSF_YJDJXX_ADD000"));
    setWindowTitle(QStringLiteral("添加病人医技单信息"));
    auto* layout = new QVBoxLayout(this);
    const TopPanel t = topPanel(this, layout, QStringLiteral("挂号号"), QStringLiteral("医技单据号"));
    edGHH000 = t.reg;
    edCFH000 = t.prefix;
    BtnConfirm = importButton(this, t.buttons, "BtnConfirm", QStringLiteral("刷新(&R)"));
    BtnCancel = importButton(this, t.buttons, "BtnCancel", QStringLiteral("取消(&C)"));
    btnSelect = importButton(this, t.buttons, "btnSelect", QStringLiteral("确定(&Q)"), false);
    btnAll = importButton(this, t.buttons, "btnAll", QStringLiteral("全选(&S)"), false);
    DBGridEh1 = importGrid(this, "DBGridEh1",
                     {QStringLiteral("医技单号"), QStringLiteral("同组号"), QStringLiteral("挂号号"), QStringLiteral("姓名"),
                      QStringLiteral("性别"), QStringLiteral("诊疗项目简称"), QStringLiteral("备注"), QStringLiteral("总金额"),
                      QStringLiteral("开单日期"), QStringLiteral("开单时间"), QStringLiteral("开单医生"), QStringLiteral("开单科室"),
                      QStringLiteral("医技科室"), QStringLiteral("执行医生")},
                     true);
    DBGrid2 = importGrid(this, "DBGrid2",
                   {QStringLiteral("收费项目"), QStringLiteral("收费标准"), QStringLiteral("数量"), QStringLiteral("金额"),
                    QStringLiteral("自付比例"), QStringLiteral("自付金额"), QStringLiteral("记账金额"), QStringLiteral("其它金额"),
                    QStringLiteral("减免金额"), QStringLiteral("冲销标志")},
                   false);
    layout->addWidget(DBGridEh1, 2);
    footer = new QLabel(this);
    footer->setObjectName(QStringLiteral("footer"));
    layout->addWidget(footer);
    layout->addWidget(DBGrid2, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("说明: 若医技单是同组的医技单,系统自动按同组号来记账!"), this));
    // Adding starts enabled and is not switched by showLines, because a new line needs no existing
    // one. Delete and edit wait until the current slip has lines.
    BtnAdd = importButton(this, bottom, "BtnAdd", QStringLiteral("增加(&A)"));
    BtnDelete = importButton(this, bottom, "BtnDelete", QStringLiteral("删除(&D)"), false);
    BtnEdit = importButton(this, bottom, "BtnEdit", QStringLiteral("修改(&E)"), false);
    layout->addLayout(bottom);
    for (QPushButton* b : {BtnConfirm, BtnCancel, btnSelect, btnAll, BtnAdd, BtnDelete, BtnEdit})
        b->setAutoDefault(false);
    // These three edits are never shown. They carry the visit's insurance and fee class values
    // from pickOrders to editLine, which copies them into the line editor.
    edYJJJ00_YBLB00 = new QLineEdit(this);
    edYJJJ00_YBZXLB = new QLineEdit(this);
    edYJJJ00_FBBH00 = new QLineEdit(this);
    edYJJJ00_YBLB00->setObjectName(QStringLiteral("edYJJJ00_YBLB00"));
    edYJJJ00_YBZXLB->setObjectName(QStringLiteral("edYJJJ00_YBZXLB"));
    edYJJJ00_FBBH00->setObjectName(QStringLiteral("edYJJJ00_FBBH00"));
    for (QLineEdit* e : {edYJJJ00_YBLB00, edYJJJ00_YBZXLB, edYJJJ00_FBBH00})
        e->hide();
    edCFH000->installEventFilter(this);
    connect(BtnAdd, &QPushButton::clicked, this, [this] { BtnAddClick(); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteClick(); });
    connect(BtnEdit, &QPushButton::clicked, this, [this] { BtnEditClick(); });
    BtnCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(BtnConfirm, &QPushButton::clicked, this, [this] { RefreshSlips(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    connect(btnAll, &QPushButton::clicked, this, [this] { btnAllClick(); });
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, [this] { showLines(); });
    connect(edCFH000, &QLineEdit::textEdited, this, [this] { showLines(); });
}

// Sets the patient and reads the list at once, so ExcludedSlipNos and the registration number must
// already be in place.
void TfrmZYSF_YJDJXX_ADD000::LoadSlips(qint64 patientId)
{
    PatientId = patientId;
    RefreshSlips();
}

// Runs its query whatever the filters hold, and leaves the button states to showLines.
// OpenOrderCondition supplies the first part of the WHERE clause, which the patient and filter
// conditions extend with AND. The slip number is compared as text, so the prefix 12 finds 12, 120
// and 1234.
void TfrmZYSF_YJDJXX_ADD000::RefreshSlips()
{
    const QString reg = edGHH000->text().trimmed(), prefix = edCFH000->text().trimmed();
    const db::ResultSet rows = m_db.query(
        QStringLiteral("SELECT * FROM VW_SF_YJYW00 WHERE ") + OpenOrderCondition() +
            QStringLiteral(" AND BRID00 = :brid AND (CAST(:reg AS TEXT) IS NULL OR GHH000 = :reg) "
                       "AND (CAST(:prefix AS TEXT) IS NULL OR CAST(YJDJH0 AS TEXT) LIKE CAST(:prefix AS TEXT) || '%') ORDER BY YJDJH0"),
        {{QStringLiteral("brid"), PatientId}, {QStringLiteral("reg"), reg}, {QStringLiteral("prefix"), prefix}});
    std::vector<db::Row> list;
    for (const db::Row& r : rows)
        if (!ExcludedSlipNos.contains(r.str(u"YJDJH0").trimmed()))
            list.push_back(r);
    const std::vector<const char16_t*> cols{u"YJDJH0", u"YJFZH0", u"GHH000", u"BRXM00", u"XB0000", u"ZLXMJC", u"BWMCBZ",
                                            u"ZJE000", u"KDRQ00", u"KDSJ00", u"KDYSXM", u"KDKSMC", u"YJKSMC", u"ZXRXM0"};
    DBGridEh1->setRowCount(int(list.size()));
    // m_linked runs parallel to the rows: entry i is the prescription tied to the slip in row i,
    // or empty. It is not shown in the grid, so the confirm methods depend on this order, and
    // sorting the grid alone would pair slips with the wrong prescriptions.
    m_linked.clear();
    for (int i = 0; i < int(list.size()); ++i) {
        for (int k = 0; k < int(cols.size()); ++k)
            DBGridEh1->setItem(i, k, new QTableWidgetItem(list[size_t(i)].str(cols[size_t(k)])));
        m_linked << list[size_t(i)].str(u"ZLDCCF").trimmed();
    }
    // Count and total cover only the slips left after the exclusions: two slips of 30.00 and 12.50
    // show the count 2 and the sum 42.50.
    Money total;
    for (const db::Row& r : list)
        total += r.money(u"ZJE000");
    footer->setText(QStringLiteral("数量: %1    合计: %2").arg(list.size()).arg(total.toString(2)));
    if (!list.empty())
        DBGridEh1->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
    // When row 0 was already current, setting it again raises no signal, so the lines of the new
    // first slip are loaded by this direct call.
    showLines();
}

// Keeps the complete result in m_lines instead of just filling the grid, because editLine needs
// columns that are not displayed, such as the line's key and its item code. Row n of the grid is
// row n of m_lines.
void TfrmZYSF_YJDJXX_ADD000::showLines()
{
    const int row = DBGridEh1->currentRow();
    if (row < 0 || row >= DBGridEh1->rowCount()) {
        // Without a current slip the old lines are dropped, so editLine cannot pick up a line of a
        // slip that is no longer listed.
        m_lines = db::ResultSet();
    } else {
        m_lines = m_db.query(QStringLiteral("SELECT * FROM VW_SF_YJYWMX WHERE YJDJH0 = :no ORDER BY ID0000"),
                             {{QStringLiteral("no"), cell(DBGridEh1, row, 0).toLongLong()}});
    }
    fill(DBGrid2, m_lines,
         {u"SFXMMC", u"XMDJ00", u"XMSL00", u"AMOUNT", u"ZFBL00", u"ZFJE00", u"JZJE00", u"GFJE00", u"JMJE00", u"CXBZ00"});
    if (DBGrid2->rowCount() > 0)
        DBGrid2->setCurrentCell(0, 0);
    // An order without lines cannot be confirmed or edited.
    const bool any = DBGrid2->rowCount() > 0;
    btnSelect->setEnabled(any);
    btnAll->setEnabled(any);
    BtnDelete->setEnabled(any);
    BtnEdit->setEnabled(any);
}

// The three buttons share editLine, and the word passed is both the mode given to the editor and
// the value compared here. A change to the wording has to be made in each of these places.
void TfrmZYSF_YJDJXX_ADD000::BtnAddClick() { editLine(QStringLiteral("添加")); }
void TfrmZYSF_YJDJXX_ADD000::BtnDeleteClick() { editLine(QStringLiteral("删除")); }
void TfrmZYSF_YJDJXX_ADD000::BtnEditClick() { editLine(QStringLiteral("修改")); }

// Opens the line editor for the current slip and line, prefilled according to the operation.
// Adding works without a line; changing and deleting need one and return quietly if there is none.
void TfrmZYSF_YJDJXX_ADD000::editLine(const QString& operation)
{
    const bool add = operation == u"添加";
    const int slip = DBGridEh1->currentRow();
    const int line = DBGrid2->currentRow();
    const bool haveLine = line >= 0 && line < m_lines.size();
    // Deletion is tested against BtnEdit too, which works because showLines gives both buttons the
    // same state.
    if (add ? !BtnAdd->isEnabled() : (!BtnEdit->isEnabled() || !haveLine))
        return;
    TfrmZYSF_YJJJ00_EDIT00 editor(m_db, this);
    editor.SetInsuredCategory(InsuredCategory);
    editor.SetOperation(operation);
    // The slip number comes from the current line if there is one, otherwise from the upper list,
    // so a first line can be added to an empty slip. With neither, the field is left as the editor
    // made it.
    if (haveLine) {
        const db::Row& r = m_lines[line];
        editor.SlipLineId = r.integer(u"ID0000");
        editor.edYJDJH0->setText(r.str(u"YJDJH0"));
    } else if (slip >= 0 && slip < DBGridEh1->rowCount()) {
        editor.edYJDJH0->setText(cell(DBGridEh1, slip, 0));
    }
    editor.edYBLB00_YJEDIT->setText(edYJJJ00_YBLB00->text());
    editor.edYBZXLB_YJEDIT->setText(edYJJJ00_YBZXLB->text());
    // A new line takes the fee class from the visit. An existing line brings its own item, price
    // and quantity; reading it here is valid because the check at the top let only calls with a
    // line get this far.
    if (add) {
        editor.edFBBH00_YJEDIT->setText(edYJJJ00_FBBH00->text());
    } else {
        const db::Row& r = m_lines[line];
        editor.edSFXM00->setText(r.str(u"SFXMMC"));
        editor.edSFXMID->setText(r.str(u"SFDM00"));
        editor.edSFJE00->setText(r.str(u"XMDJ00"));
        editor.edSFCS00->setText(r.str(u"XMSL00"));
        // An item without a fixed price may have one entered: a null or zero price unlocks the
        // field when changing a line. At 15.00 the field stays as the editor set it up, and
        // deleting never unlocks it.
        if (operation == u"修改" && (r.isNull(u"XMDJ00") || r.money(u"XMDJ00").isZero()))
            editor.edSFJE00->setEnabled(true);
    }
    // An accepted edit can change the slip's amount, so the whole list and its total are read
    // again. After a cancel the list and its marks stay untouched.
    if (ui::runModal(editor) == QDialog::Accepted)
        RefreshSlips();
}

// Up and Down walk through the slips while the cursor stays in the number edit, and each move
// reloads the lines through currentCellChanged. Space confirms only if the current slip has lines;
// otherwise it is typed as text.
bool TfrmZYSF_YJDJXX_ADD000::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == edCFH000) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down) {
            moveRow(DBGridEh1, 1);
            return true;
        }
        if (key->key() == Qt::Key_Up) {
            moveRow(DBGridEh1, -1);
            return true;
        }
        if (key->key() == Qt::Key_Space && btnSelect->isEnabled()) {
            btnSelectClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Works like the prescription dialog's confirm but returns pairs: slot k of LinkedPrescriptionNos
// belongs to slot k of SelectedSlipNos. With rows 1 and 3 marked, slot 0 holds row 1's slip and
// prescription, slot 1 those of row 3.
void TfrmZYSF_YJDJXX_ADD000::btnSelectClick()
{
    SelectedSlipNos.fill(QString());
    LinkedPrescriptionNos.fill(QString());
    CurrentSlipNo.clear();
    CurrentLinkedPrescriptionNo.clear();
    const std::vector<int> marked = markedRows(DBGridEh1);
    const int current = DBGridEh1->currentRow();
    if (marked.empty() && current >= 0) {
        CurrentSlipNo = cell(DBGridEh1, current, 0);
        // value() yields an empty text for a position outside the list, which pickOrders reads as
        // no linked prescription.
        CurrentLinkedPrescriptionNo = m_linked.value(current);
    }
    for (size_t k = 0; k < marked.size() && k < SelectedSlipNos.size(); ++k) {
        SelectedSlipNos[k] = cell(DBGridEh1, marked[k], 0);
        LinkedPrescriptionNos[k] = m_linked.value(marked[k]);
    }
    accept();
}

// Fills both arrays from the top of the list up to MaxLines, without looking at the marks. The two
// current fields stay empty so that no slip is handed over twice.
void TfrmZYSF_YJDJXX_ADD000::btnAllClick()
{
    SelectedSlipNos.fill(QString());
    LinkedPrescriptionNos.fill(QString());
    CurrentSlipNo.clear();
    CurrentLinkedPrescriptionNo.clear();
    for (int i = 0; i < DBGridEh1->rowCount() && i < MaxLines; ++i) {
        SelectedSlipNos[size_t(i)] = cell(DBGridEh1, i, 0).trimmed();
        LinkedPrescriptionNos[size_t(i)] = m_linked.value(i);
    }
    accept();
}

void pickPrescriptions(TfrmMZSF_FYXX00_REG000& w)
{
    QStringList excluded;
    // Blank and "0" entries on the bill stand for no prescription, so they are not worth
    // excluding. The trimming matches the comparison in RefreshPrescriptions.
    for (const QString& no : w.bill().rxNumbers())
        if (!no.trimmed().isEmpty() && no.trimmed() != QLatin1String("0"))
            excluded << no.trimmed();
    TfrmZYSF_YFCFXX_ADD000 dialog(db::connection(QStringLiteral("His_DB")), &w);
    dialog.edGHH000->setText(w.edMZH000->text());
    dialog.ExcludedPrescriptionNos = excluded;
    dialog.LoadPrescriptions(w.visit().PatientId);
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    // At most one of the two results is filled, so a prescription is not added twice. Unused array
    // slots are empty and are skipped in the loop.
    if (!dialog.CurrentPrescriptionNo.trimmed().isEmpty())
        w.AddPrescriptionsAndOrders(dialog.CurrentPrescriptionNo, ImportKindRx);
    for (const QString& no : dialog.SelectedPrescriptionNos)
        if (!no.trimmed().isEmpty() && no.trimmed() != QLatin1String("0"))
            w.AddPrescriptionsAndOrders(no, ImportKindRx);
}

void pickOrders(TfrmMZSF_FYXX00_REG000& w)
{
    // Unlike the prescription list, this one starts with "0", so a slip numbered 0 is never
    // offered for import.
    QStringList excluded{QStringLiteral("0")};
    for (const QString& no : w.bill().orderNumbers())
        if (!no.trimmed().isEmpty())
            excluded << no.trimmed();
    TfrmZYSF_YJDJXX_ADD000 dialog(db::connection(QStringLiteral("His_DB")), &w);
    // The insurance and fee class values must be in the dialog before it runs, since a line can be
    // added or changed while it is open.
    dialog.InsuredCategory = w.visit().current.patientClass;
    dialog.edGHH000->setText(w.edMZH000->text());
    dialog.edYJJJ00_YBLB00->setText(w.visit().current.category);
    dialog.edYJJJ00_YBZXLB->setText(w.visit().current.centreClass);
    dialog.edYJJJ00_FBBH00->setText(w.visit().current.feeClassNo);
    dialog.ExcludedSlipNos = excluded;
    dialog.LoadSlips(w.visit().PatientId);
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    // The slip is added first and its linked prescription right after it, under its own import
    // kind. The prescription dialog leaves such prescriptions out, so this is where they get onto
    // the bill.
    if (!dialog.CurrentSlipNo.trimmed().isEmpty()) {
        w.AddPrescriptionsAndOrders(dialog.CurrentSlipNo, ImportKindOrder);
        if (!dialog.CurrentLinkedPrescriptionNo.trimmed().isEmpty())
            w.AddPrescriptionsAndOrders(dialog.CurrentLinkedPrescriptionNo, ImportKindRx);
    }
    // An index is used because the slip and its prescription sit in two arrays under the same
    // position. An empty slot is skipped rather than ending the loop.
    for (size_t i = 0; i < dialog.SelectedSlipNos.size(); ++i) {
        if (dialog.SelectedSlipNos[i].trimmed().isEmpty())
            continue;
        w.AddPrescriptionsAndOrders(dialog.SelectedSlipNos[i], ImportKindOrder);
        if (!dialog.LinkedPrescriptionNos[i].trimmed().isEmpty())
            w.AddPrescriptionsAndOrders(dialog.LinkedPrescriptionNos[i], ImportKindRx);
    }
}

} // namespace his::charge
