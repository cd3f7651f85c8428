/*
 * Runs three windows that look up day lists, visits or invoices, show what was found in a grid and
 * hand the chosen row to a print or preview. The constructors only lay out and connect widgets;
 * the first show event sets both dates to the server's day and loads a setting or the patient
 * classes. Each query copies the edits into criteria, replaces m_rows and refills the grid from
 * it, so a grid row number is also the index into m_rows, and printing relies on that match.
 * Queries and prints run inside ui::guard, and the helpers at the top carry the behaviour the
 * windows share.
 */
#include "DayListWindows.h"

#include "DayListLayouts.h"
#include "DayListPrinting.h"
#include "cards/engine/HospitalCardChecks.h"
#include "interfaces/ui/CardEntryControls.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/Widgets.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <functional>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::slips {

namespace {

// The card-number edit's keys: each goes through the magnetic card routine (state "1", output
// "1"; a failure empties the edit), so a swiped card lands as a number; a blank edit keeps the
// focus and Enter on a number runs the window's query.
class DayListCardKeys : public QObject {
public:
    // The filter is made a child of the edit, so it is destroyed with it; that is why the windows
    // create it with new and keep no pointer.
    DayListCardKeys(QLineEdit* edit, QWidget* owner, std::function<void()> query)
        : QObject(edit), m_edit(edit), m_owner(owner), m_query(std::move(query))
    {
        // A filter sees each key before the edit does, so the text examined in eventFilter does
        // not yet hold the character being typed.
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_edit || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        try {
            // The routine may throw, and an exception must not leave a Qt event handler, so it is
            // caught here instead of running under ui::guard. Clearing the edit also stops Enter
            // from querying with a half-read number.
            interfaces::MagneticCardKeyPress(S("1"), S("1"), m_edit, key);
        } catch (...) {
            m_edit->clear();
        }
        // The text is tested after the card routine has run. With an empty edit and Enter, nothing
        // is queried and the focus stays; with a number and Enter, the query runs under the owning
        // window's guard.
        if (m_edit->text().trimmed().isEmpty())
            m_edit->setFocus();
        else if (enter)
            ui::guard(m_owner, [this] { m_query(); });
        // Enter is swallowed, so the edit emits no returnPressed and the window's keyPressEvent
        // does not see it; this is why the card edit is not in the queryOnReturn lists. Other keys
        // go on to the edit as usual.
        return enter;
    }

private:
    QLineEdit* m_edit;
    QWidget* m_owner;
    std::function<void()> m_query;
};


using ColumnList = std::vector<std::pair<const char*, const char*>>;

// Each pair in `columns` is a field name and its title. The same list must be passed to fillGrid
// later, because cells are filled by position. The grid is read-only and selects one whole row, so
// currentRow() names the chosen record.
QTableWidget* dayListGrid(QWidget* parent, const char* name, const ColumnList& columns)
{
    auto* t = new QTableWidget(0, int(columns.size()), parent);
    t->setObjectName(QLatin1String(name));
    QStringList titles;
    for (const auto& c : columns)
        titles << QString::fromUtf8(c.second);
    t->setHorizontalHeaderLabels(titles);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    return t;
}

void fillGrid(QTableWidget* t, const db::ResultSet& rows, const ColumnList& columns)
{
    // Changing the row count can move the current cell, and currentCellChanged would then start a
    // detail lookup against a half-filled grid. The signals are held back until the fill is done,
    // so a caller that depends on the change must act on it itself.
    const QSignalBlocker block(t);
    t->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < int(columns.size()); ++c) {
            const QString column = QString::fromLatin1(columns[size_t(c)].first);
            const db::Row& row = rows[r];
            // The format follows the field name, whatever grid it appears in: amounts in HJJE00
            // get 2 places, unit prices in XMDJ00 get 4, and quantities in XMSL00 are shown
            // plainly. Other fields are shown as trimmed text.
            const QString text = column == u"HJJE00"   ? row.money(column).toString(2)
                                 : column == u"XMDJ00" ? row.money(column).toString(4)
                                 : column == u"XMSL00" ? row.money(column).plainText()
                                                       : row.str(column).trimmed();
            t->setItem(r, c, new QTableWidgetItem(text));
        }
}

// A special print's found rows: the first is chosen and printed by a double click. False when none was found.
bool showFound(QTableWidget* grid, const db::ResultSet& rows, const ColumnList& columns, QPushButton* print)
{
    // The button is set on every query, found or not, so a search without result also closes the
    // printing left open by an earlier one. The caller must have assigned the same rows to its
    // m_rows first, since the print looks the row up there.
    fillGrid(grid, rows, columns);
    print->setEnabled(!rows.empty());
    grid->setToolTip(rows.empty() ? QString() : S("双击可打印汇总日清单"));
    if (rows.empty())
        return false;
    grid->setCurrentCell(0, 0);
    grid->setFocus();
    return true;
}

// Until showToday runs, the edit holds Qt's own default date, so it must not be queried before the
// window's first show.
QDateEdit* dayListDate(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(S("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// The bottom row of a special print's query: the days, then the query and exit buttons.
void placeDays(QGridLayout& g, QWidget* parent, QDateEdit* from, QDateEdit* to, QPushButton* query, QPushButton* exit)
{
    // The row is fixed at 2, so a window using this keeps its own edits in rows 0 and 1.
    printing::placeRow(g, 2, 0, parent, {{"操作日期", from}, {"至", to}, {nullptr, query}, {nullptr, exit}});
}

// The field names here must exist in the rows of the query that feeds the grid, and fillGrid
// chooses the number format by them. Reordering the pairs moves title and value together.
const ColumnList ListColumns = {{"QDH000", "清单号"}, {"BRBLH0", "病历号"}, {"XM0000", "姓名"},   {"XB0000", "性别"},
                                {"CSRQ00", "出生日期"}, {"HJJE00", "合计金额"}, {"CZRQ00", "操作日期"}, {"CZYXM0", "操作员"}};
const ColumnList DetailColumns = {{"QDH000", "清单号"}, {"XMBH00", "编码"}, {"XMMC00", "名称"}, {"XMGG00", "规格"},
                                  {"XMDW00", "单位"},   {"XMDJ00", "单价"}, {"XMSL00", "数量"}, {"HJJE00", "金额"}};
const ColumnList VisitColumns = {{"MZH000", "门诊号"}, {"BRBLH0", "病历号"}, {"XM0000", "姓名"},   {"XB0000", "性别"},
                                 {"CSRQ00", "出生日期"}, {"HJJE00", "合计金额"}, {"QSRQ00", "起始日期"}, {"ZZRQ00", "终止日期"}};
const ColumnList InvoiceColumns = {{"GHH000", "挂号号"}, {"BRBLH0", "病历号"}, {"BRXM00", "姓名"},   {"BRXB00", "性别"},
                                   {"HJJE00", "合计金额"}, {"FPDYRQ", "操作日期"}, {"FPDYSJ", "操作日期"}};

// Adding the first item to an empty combo box already makes it current and emits
// currentIndexChanged. A window that queries on that signal must hold it off while this runs, as
// the day-list special print does with m_shown.
void fillClasses(QComboBox* box)
{
    box->clear();
    for (const db::Row& r : PatientClasses(hisDb()))
        box->addItem(r.str(u"BRLBMC").trimmed(), r.str(u"YBZXLB"));
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

// The operator's list paper on a special-print layout; a paper setting that is not a number is
// an error and nothing prints.
void specialPaper(DayListForm& form)
{
    // Both flags start true because a blank setting skips the conversion and counts as 0. For
    // example, a blank width with length "297" gives 0 and 297, while "21cm" fails the conversion
    // and throws before setPage is reached.
    bool okW = true, okL = true;
    const double w = session::chargeParameters.operatorPrinting.userPageWidth.trimmed().isEmpty() ? 0 : session::chargeParameters.operatorPrinting.userPageWidth.trimmed().toDouble(&okW);
    const double l = session::chargeParameters.operatorPrinting.userPageHeight.trimmed().isEmpty() ? 0 : session::chargeParameters.operatorPrinting.userPageHeight.trimmed().toDouble(&okL);
    if (!okW || !okL)
        throw std::runtime_error("纸张宽度或长度设置不是数字");
    form.setPage(w, l, session::chargeParameters.operatorPrinting.userPageOrientation.trimmed() == u"0");
}

// Enter in any of the edits queries when it holds something.
void queryOnReturn(QWidget* window, std::initializer_list<QLineEdit*> edits, const std::function<void()>& query)
{
    // The query is copied into each connection, because the reference passed in ends with this
    // call. The window is the context object, so the connections end when it is destroyed.
    for (QLineEdit* e : edits)
        QObject::connect(e, &QLineEdit::returnPressed, window, [window, e, query] {
            if (!e->text().trimmed().isEmpty())
                ui::guard(window, [&] { query(); });
        });
}

// The reader button: the card read and checked goes into the card number, a card read queries.
void readCardOnClick(QWidget* window, QPushButton* reader, QLineEdit* cardNo, const std::function<void()>& query)
{
    QObject::connect(reader, &QPushButton::clicked, window, [window, cardNo, query] {
        ui::guard(window, [&] {
            // Emptied before the read, so that a read that throws leaves no earlier card number
            // behind for the next query to use.
            cardNo->clear();
            const cards::ReadCard card = cards::ReadAndCheckIcCard(S("1"));
            cardNo->setText(card.cardNo);
            if (!card.cardNo.trimmed().isEmpty())
                query();
        });
    });
}

// A double click on a row prints it while printing is open.
// Both days at the server's today.
void showToday(QDateEdit* from, QDateEdit* to)
{
    // The server's clock is used rather than the workstation's, and it is read once so both edits
    // get the same day even around midnight.
    const QDate today = hisDb().serverNow().date();
    from->setDate(today);
    to->setDate(today);
}

// Clicking the button, rather than calling the print directly, sends the double click through the
// same guarded slot. The button's enabled state is thus the one switch for both ways of printing.
void printOnDoubleClick(QTableWidget* grid, QPushButton* print)
{
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, print, [print] {
        if (print->isEnabled())
            print->click();
    });
}

} // namespace

// ---- The day-list query window ----

TfrmMZSF_MZRiQingDanCir::TfrmMZSF_MZRiQingDanCir(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_MZRiQingDanCir"));
    setWindowTitle(S("门诊日清单查询"));
    // Closing the window deletes it, so it must be created with new, and pointers to it are
    // invalid after the exit button.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    top->addWidget(new QLabel(S("查询门诊日清单信息(&S)"), this));
    edQDH = printing::namedEdit(this, "edQDH");
    edXM = printing::namedEdit(this, "edXM");
    edFPH = printing::namedEdit(this, "edFPH");
    edICKH00 = printing::namedEdit(this, "edICKH00");
    edCZYXM = printing::namedEdit(this, "edCZYXM");
    edFromCZRQ = dayListDate(this, "edFromCZRQ");
    edEndCZRQ = dayListDate(this, "edEndCZRQ");
    BitBtn1 = printing::namedButton(this, "BitBtn1", "读卡(&R)");
    BtnQuery = printing::namedButton(this, "BtnQuery", "查询(&U)");
    BtnExit = printing::namedButton(this, "BtnExit", "退出(&X)");
    g->addWidget(new QLabel(S("清单号"), this), 0, 0);
    g->addWidget(edQDH, 0, 1);
    g->addWidget(new QLabel(S("姓名"), this), 0, 2);
    g->addWidget(edXM, 0, 3);
    g->addWidget(new QLabel(S("病历号"), this), 0, 4);
    g->addWidget(edFPH, 0, 5);
    g->addWidget(new QLabel(S("就诊卡号"), this), 1, 0);
    g->addWidget(edICKH00, 1, 1);
    g->addWidget(BitBtn1, 1, 2);
    g->addWidget(new QLabel(S("操作员"), this), 1, 3);
    g->addWidget(edCZYXM, 1, 4);
    g->addWidget(new QLabel(S("操作日期"), this), 2, 0);
    g->addWidget(edFromCZRQ, 2, 1);
    g->addWidget(new QLabel(S("至"), this), 2, 2);
    g->addWidget(edEndCZRQ, 2, 3);
    g->addWidget(BtnQuery, 2, 4);
    g->addWidget(BtnExit, 2, 5);
    top->addLayout(g);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(S("查询结果列表:"), this));
    CBShowDetail = new QCheckBox(S("显示明细信息(&S)"), this);
    CBShowDetail->setObjectName(S("CBShowDetail"));
    btnPrintZYRQD = printing::namedButton(this, "btnPrintZYRQD", "打印清单(&P)");
    btnAll = printing::namedButton(this, "btnAll", "全部打印(&A)");
    btnHZPrint = printing::namedButton(this, "btnHZPrint", "打印汇总清单(&Z)");
    // Nothing can be printed before a query has found rows; currentChanged switches the three
    // buttons from then on.
    for (QPushButton* b : {btnPrintZYRQD, btnAll, btnHZPrint})
        b->setEnabled(false);
    bar->addWidget(CBShowDetail);
    bar->addWidget(btnPrintZYRQD);
    bar->addWidget(btnAll);
    bar->addWidget(btnHZPrint);
    top->addLayout(bar);
    DBGridEh1 = dayListGrid(this, "DBGridEh1", ListColumns);
    top->addWidget(DBGridEh1, 2);
    PLShowDetailInfo = new QWidget(this);
    PLShowDetailInfo->setObjectName(S("PLShowDetailInfo"));
    auto* dl = new QVBoxLayout(PLShowDetailInfo);
    dl->addWidget(new QLabel(S("该门诊日清单对应的明细信息:"), PLShowDetailInfo));
    DBGrid1 = dayListGrid(PLShowDetailInfo, "DBGrid1", DetailColumns);
    dl->addWidget(DBGrid1);
    // Hidden to match the unchecked box; from here on the toggled slot keeps the two in step.
    PLShowDetailInfo->hide();
    top->addWidget(PLShowDetailInfo, 1);

    // Wraps a slot body so that it runs under this window's guard. The wrapper takes no arguments,
    // so it fits signals that carry some, such as toggled and currentCellChanged.
    const auto on = [this](auto f) { return [this, f] { ui::guard(this, f); }; };
    queryOnReturn(this, {edQDH, edXM, edFPH}, [this] { QueryDayLists(); });
    // Connected apart from the other edits because Enter on the operator's name has to pass the
    // refusal check in runQuery, which queryOnReturn's direct query would skip.
    connect(edCZYXM, &QLineEdit::returnPressed, this, [this] {
        if (!edCZYXM->text().trimmed().isEmpty())
            ui::guard(this, [this] { runQuery(false, true); });
    });
    new DayListCardKeys(edICKH00, this, [this] { QueryDayLists(); });
    // The button searches by the other fields: the card number is emptied first, so one left from
    // an earlier swipe does not narrow the result.
    connect(BtnQuery, &QPushButton::clicked, this, on([this] {
                edICKH00->clear();
                runQuery(true, false);
            }));
    readCardOnClick(this, BitBtn1, edICKH00, [this] { QueryDayLists(); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(CBShowDetail, &QCheckBox::toggled, this, on([this] {
                PLShowDetailInfo->setVisible(CBShowDetail->isChecked());
                if (CBShowDetail->isChecked())
                    ShowListDetail();
            }));
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, on([this] { currentChanged(); }));
    // The pointer from current() leads into m_rows and holds only until the next query replaces
    // those rows, so it is fetched afresh at each click and never kept.
    connect(btnPrintZYRQD, &QPushButton::clicked, this, on([this] {
                if (const db::Row* r = current())
                    PrintCurrentDayList(*r, this);
            }));
    // Uses the condition stored by the last query, so edits changed since then do not alter what
    // is printed. Without a current row the patient id passed is 0.
    connect(btnAll, &QPushButton::clicked, this, on([this] {
                const db::Row* r = current();
                PrintAllDayLists(m_condition, r ? r->integer(u"MZID00") : 0, this);
            }));
    // Unlike printing all, the days are taken from the date edits as they stand at the click, not
    // from the stored condition.
    connect(btnHZPrint, &QPushButton::clicked, this, on([this] {
                if (const db::Row* r = current())
                    PrintSummaryDayList(*r, edFromCZRQ->date(), edEndCZRQ->date(), this);
            }));
}

void TfrmMZSF_MZRiQingDanCir::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before the work, so the setup runs on the first show only; hiding and showing the window
    // again keeps the dates the user chose.
    m_shown = true;
    ui::guard(this, [this] {
        showToday(edFromCZRQ, edEndCZRQ);
        // "N" is the default when the parameter is not set; only an exact "Y" turns on `exact` in
        // criteria().
        m_restriction = session::parameterValue(S("SF_RQDCXXZCXDGBRXX"), S("N"));
        edQDH->setFocus();
    });
}

void TfrmMZSF_MZRiQingDanCir::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F12 && event->modifiers() & Qt::ControlModifier) {
        // The templates are files an administrator edits; there is no designer for them here.
        ui::guard(this, [] { widgets::ShowNotBuilt(S("MZFYRQD.fr3 报表设计")); });
        return;
    }
    // The date edits have no returnPressed connection, so Enter on them is caught here when it
    // reaches the window. It queries directly, without the refusal check.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (edFromCZRQ->hasFocus() || edEndCZRQ->hasFocus())) {
        ui::guard(this, [this] { QueryDayLists(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

// Takes a snapshot of the edits with their text untrimmed. The refusal check and the query both
// build their input here, so a new search field needs adding in this one place.
DayListCriteria TfrmMZSF_MZRiQingDanCir::criteria() const
{
    DayListCriteria c;
    c.listNo = edQDH->text();
    c.name = edXM->text();
    c.recordNo = edFPH->text();
    c.operatorName = edCZYXM->text();
    c.cardNo = edICKH00->text();
    c.from = edFromCZRQ->date();
    c.to = edEndCZRQ->date();
    c.exact = m_restriction == u"Y";
    return c;
}

// Only the query button and Enter on the operator's name are checked for refusal; a refused query
// leaves the grid and the stored condition as they were. Called with both flags false, it queries
// at once.
void TfrmMZSF_MZRiQingDanCir::runQuery(bool fromButton, bool fromOperatorEdit)
{
    if (fromButton || fromOperatorEdit) {
        const QString refusal = DayListQueryRefusal(criteria(), fromOperatorEdit);
        if (!refusal.isEmpty()) {
            ui::message(this, QString(), refusal, ui::Icon::Warning);
            return;
        }
    }
    QueryDayLists();
}

void TfrmMZSF_MZRiQingDanCir::QueryDayLists()
{
    // Kept as a member because printing all lists later works from this condition, not from the
    // rows in the grid.
    m_condition = DayListConditionOf(criteria());
    // The qualification is needed: inside the class the plain name finds this member function,
    // which hides the free one.
    m_rows = slips::QueryDayLists(hisDb(), m_condition);
    fillGrid(DBGridEh1, m_rows, ListColumns);
    if (m_rows.empty()) {
        // Called before the message, so the buttons are already off and the old detail is gone
        // while the message is open.
        currentChanged();
        ui::message(this, S("系统提示"), S("系统没有查找到满足条件的记录!"), ui::Icon::Question);
        edQDH->setFocus();
        return;
    }
    DBGridEh1->setCurrentCell(0, 0);
    // Called explicitly because setCurrentCell emits no signal when the current cell was already
    // 0,0. Without it a new result could leave the buttons and the detail grid at their earlier
    // state.
    currentChanged();
    DBGridEh1->setFocus();
}

const db::Row* TfrmMZSF_MZRiQingDanCir::current() const
{
    const int row = DBGridEh1->currentRow();
    // currentRow() is -1 when no cell is current, and callers get null for that. The result
    // belongs to m_rows.
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

// The buttons follow whether rows exist, not whether one is current, so the slots that need a row
// still test current() themselves. The detail is read from the database only while its panel is
// shown.
void TfrmMZSF_MZRiQingDanCir::currentChanged()
{
    const bool any = !m_rows.empty();
    for (QPushButton* b : {btnPrintZYRQD, btnAll, btnHZPrint})
        b->setEnabled(any);
    if (CBShowDetail->isChecked())
        ShowListDetail();
}

void TfrmMZSF_MZRiQingDanCir::ShowListDetail()
{
    const db::Row* r = current();
    if (!r) {
        DBGrid1->setRowCount(0);
        return;
    }
    fillGrid(DBGrid1, DayListDetail(hisDb(), *r), DetailColumns);
}

// ---- The day-list special print ----

TfrmMZSF_MZRiQingDanTSDY::TfrmMZSF_MZRiQingDanTSDY(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_MZRiQingDanTSDY"));
    setWindowTitle(S("门诊日清单特殊打印"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(S("查询门诊日清单信息(&S)"), this));
    auto* g = new QGridLayout;
    edXM = printing::namedEdit(this, "edXM");
    edBRBLH0 = printing::namedEdit(this, "edBRBLH0");
    edMZH000 = printing::namedEdit(this, "edMZH000");
    edICKH00 = printing::namedEdit(this, "edICKH00");
    edFromCZRQ = dayListDate(this, "edFromCZRQ");
    edEndCZRQ = dayListDate(this, "edEndCZRQ");
    BitBtn1 = printing::namedButton(this, "BitBtn1", "读卡(&R)");
    BtnQuery = printing::namedButton(this, "BtnQuery", "查询(&U)");
    BtnExit = printing::namedButton(this, "BtnExit", "退出(&X)");
    printing::placeRow(*g, 0, 0, this, {{"姓  名", edXM}, {"病历号", edBRBLH0}, {"门诊号", edMZH000}});
    printing::placeRow(*g, 1, 0, this, {{"就诊卡号", edICKH00}, {nullptr, BitBtn1}});
    placeDays(*g, this, edFromCZRQ, edEndCZRQ, BtnQuery, BtnExit);
    top->addLayout(g);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(S("门诊日清单查询结果列表:"), this));
    EcboxYBLB = new QComboBox(this);
    EcboxYBLB->setObjectName(S("EcboxYBLB"));
    CheckBox1 = new QCheckBox(S("打印其他医保中心的自付比例"), this);
    CheckBox1->setObjectName(S("CheckBox1"));
    btnPrint = printing::namedButton(this, "btnPrint", "打印清单(&V)");
    btnPrint->setEnabled(false);
    bar->addWidget(EcboxYBLB);
    bar->addWidget(CheckBox1);
    bar->addWidget(btnPrint);
    top->addLayout(bar);
    DBGridEh1 = dayListGrid(this, "DBGridEh1", VisitColumns);
    top->addWidget(DBGridEh1, 1);

    queryOnReturn(this, {edXM, edBRBLH0, edMZH000}, [this] { QueryDayLists(); });
    new DayListCardKeys(edICKH00, this, [this] { QueryDayLists(); });
    // As in the query window, the button drops the card number first and searches by the remaining
    // fields.
    connect(BtnQuery, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            edICKH00->clear();
            QueryDayLists();
        });
    });
    readCardOnClick(this, BitBtn1, edICKH00, [this] { QueryDayLists(); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
    // m_shown is still false while the first show fills the box, so that filling starts no query.
    // Later a change of class queries again, which moves the choice back to the first row; the
    // class itself is used when the list is printed.
    connect(EcboxYBLB, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown)
            ui::guard(this, [this] { QueryDayLists(); });
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { PrintList(); }); });
    printOnDoubleClick(DBGridEh1, btnPrint);
}

void TfrmMZSF_MZRiQingDanTSDY::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    ui::guard(this, [this] {
        showToday(edFromCZRQ, edEndCZRQ);
        fillClasses(EcboxYBLB);
    });
    // Set after the setup, not before it as in the other two windows, because fillClasses triggers
    // the combo box signal and that slot queries as soon as m_shown is true.
    m_shown = true;
    edXM->setFocus();
}

// An empty result gives no message here; the grid is emptied and the print button switched off by
// showFound.
void TfrmMZSF_MZRiQingDanTSDY::QueryDayLists()
{
    SpecialListCriteria c;
    c.name = edXM->text();
    c.recordNo = edBRBLH0->text();
    c.outpatientNo = edMZH000->text();
    c.cardNo = edICKH00->text();
    c.from = edFromCZRQ->date();
    c.to = edEndCZRQ->date();
    m_rows = QuerySpecialDayLists(hisDb(), c);
    showFound(DBGridEh1, m_rows, VisitColumns, btnPrint);
}

void TfrmMZSF_MZRiQingDanTSDY::PrintList()
{
    const int at = DBGridEh1->currentRow();
    if (at < 0 || at >= m_rows.size())
        return;
    const db::Row& v = m_rows[at];
    // The setting picks layout and report: "NY" the small fee layout, "YN" the day layout with
    // QuickRep, "RASKEN" the day layout with QuickRep1, and other values the standard fee layout.
    // The comparison is case-sensitive, so "yn" gets the standard layout.
    const QString setup = session::chargeParameters.slips.rqdzz0Setup0.trimmed();
    const bool dayLayout = setup == u"YN" || setup == u"RASKEN";
    DayListForm form(setup == u"NY" ? S("TfrmMZSF_HZFYMX_Preview_small") : dayLayout ? S("TfrmMZSF_PreviewRQD_new") : S("TfrmMZSF_HZFYMX_Preview"),
                     setup == u"RASKEN" ? S("QuickRep1") : S("QuickRep"));
    specialPaper(form);
    const db::ResultSet lines = SpecialListLines(hisDb(), v, CheckBox1->isChecked(), EcboxYBLB->currentText());
    if (dayLayout) {
        form.setItems(lines);
    } else {
        // The price column shows the price and the ratio in brackets.
        form.setItems(PriceTextShown(lines));
    }
    // Summed from the lines as queried, not from the copy whose price column was turned into text
    // for display.
    const DayListTotals t = DayListTotalsOf(lines);
    // The labels of QuickRep1 carry a trailing 1, so with "RASKEN" the name goes to "qrlbName1"
    // and otherwise to "qrlbName". Labels set without this suffix belong to a single branch below.
    const QString n = setup == u"RASKEN" ? S("1") : QString();
    form.setLabel(S("qrlbName") + n, v.str(u"XM0000").trimmed());
    form.setLabel(S("qrlbMZH") + n, v.str(u"BRBLH0").trimmed());
    const QString period = DayListRangeText(v.str(u"QSRQ00"), v.str(u"ZZRQ00"));
    form.setLabel(S("qrlbCZYXM") + n, session::gLoginUserName);
    form.setLabel(S("qrlbSumAmount") + n, t.total.toString(2) + S("元"));
    if (setup == u"YN") {
        form.setLabel(S("QRLabel1"), session::gHospitalFullName.trimmed() + S("门诊费用清单"));
        // For this hospital id the date caption and the date are both blanked, so no caption is
        // left standing without its value.
        if (session::gHospitalId.trimmed() == u"970641") {
            form.setLabel(S("QRLabel4"), {});
            form.setLabel(S("qrlbDate"), {});
        } else {
            form.setLabel(S("qrlbDate"), period);
        }
    } else if (setup == u"RASKEN") {
        form.setLabel(S("QRLabel17"), S("芸台") + session::gHospitalFullName.trimmed() + S("门诊费用日清单"));
        // This layout shows the server's current day, not the visit's period that the other
        // layouts use.
        form.setLabel(S("qrlbDate1"), hisDb().serverNow().date().toString(S("yyyy年MM月dd日")));
    } else {
        form.setLabel(S("qrlbBRXB"), v.str(u"XB0000").trimmed());
        form.setLabel(S("qrlbDate"), period);
        form.setLabel(S("qrlbYYMC"), session::gHospitalFullName);
        form.setLabel(S("QRLabel8"), S("单价(元)/自付"));
        form.setLabel(S("QRLabel14"), S("项目编号"));
        form.setLabel(S("qrlbzfje00"), S("自付金额：") + t.selfPay.toString(2) + S("元"));
    }
    form.preview(this);
}

// ---- The invoice day-list special print ----

TfrmMZSF_MZFPQingDanTSDY::TfrmMZSF_MZFPQingDanTSDY(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_MZFPQingDanTSDY"));
    setWindowTitle(S("门诊发票日清单特殊打印"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(S("查询门诊发票日清单信息(&S)"), this));
    auto* g = new QGridLayout;
    edICKH00 = printing::namedEdit(this, "edICKH00");
    edPJH000 = printing::namedEdit(this, "edPJH000");
    edBRBLH0 = printing::namedEdit(this, "edBRBLH0");
    edGHH000 = printing::namedEdit(this, "edGHH000");
    edCZYXM = printing::namedEdit(this, "edCZYXM");
    edFromCZRQ = dayListDate(this, "edFromCZRQ");
    edEndCZRQ = dayListDate(this, "edEndCZRQ");
    BitBtn1 = printing::namedButton(this, "BitBtn1", "读卡(&R)");
    BtnQuery = printing::namedButton(this, "BtnQuery", "查询(&U)");
    BtnExit = printing::namedButton(this, "BtnExit", "退出(&X)");
    printing::placeRow(*g, 0, 0, this, {{"就诊卡号", edICKH00}, {nullptr, BitBtn1}, {"票据号", edPJH000}});
    printing::placeRow(*g, 1, 0, this, {{"病历号", edBRBLH0}, {"挂号号", edGHH000}, {"操作员", edCZYXM}});
    placeDays(*g, this, edFromCZRQ, edEndCZRQ, BtnQuery, BtnExit);
    top->addLayout(g);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(S("门诊发票日清单查询结果列表:"), this));
    bar->addWidget(new QLabel(S("费  别:"), this));
    EcboxYBLB = new QComboBox(this);
    EcboxYBLB->setObjectName(S("EcboxYBLB"));
    btnPrint = printing::namedButton(this, "btnPrint", "打印门诊发票清单(&V)");
    btnPrint->setEnabled(false);
    bar->addWidget(EcboxYBLB);
    bar->addWidget(btnPrint);
    top->addLayout(bar);
    DBGridEh1 = dayListGrid(this, "DBGridEh1", InvoiceColumns);
    top->addWidget(DBGridEh1, 1);

    queryOnReturn(this, {edPJH000, edBRBLH0, edGHH000, edCZYXM}, [this] { QueryInvoices(); });
    new DayListCardKeys(edICKH00, this, [this] { QueryInvoices(); });
    // The card number is not cleared here, unlike in the other two windows, so a number still in
    // the edit takes part in the button's query.
    connect(BtnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { QueryInvoices(); }); });
    readCardOnClick(this, BitBtn1, edICKH00, [this] { QueryInvoices(); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { PrintList(); }); });
    printOnDoubleClick(DBGridEh1, btnPrint);
}

void TfrmMZSF_MZFPQingDanTSDY::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        showToday(edFromCZRQ, edEndCZRQ);
        // The session's operator is filled in as a starting value and goes into the criteria as
        // the cashier; the user can change it before querying.
        edCZYXM->setText(session::gOperatorName);
        fillClasses(EcboxYBLB);
    });
    edICKH00->setFocus();
}

void TfrmMZSF_MZFPQingDanTSDY::QueryInvoices()
{
    InvoiceListCriteria c;
    c.cardNo = edICKH00->text();
    c.receiptNo = edPJH000->text();
    c.recordNo = edBRBLH0->text();
    c.regNo = edGHH000->text();
    c.cashier = edCZYXM->text();
    c.from = edFromCZRQ->date();
    c.to = edEndCZRQ->date();
    m_rows = QueryListInvoices(hisDb(), c);
    // showFound has already emptied the grid and switched off printing when the message appears;
    // afterwards the focus goes to the registration number for another try.
    if (!showFound(DBGridEh1, m_rows, InvoiceColumns, btnPrint)) {
        ui::message(this, S("提示"), S("系统查找不到满足条件的发票记录！"), ui::Icon::Question);
        edGHH000->setFocus();
    }
}

void TfrmMZSF_MZFPQingDanTSDY::PrintList()
{
    const int at = DBGridEh1->currentRow();
    // Checked even though the button is off without rows, because the grid can have rows but no
    // current cell.
    if (at < 0 || at >= m_rows.size())
        return;
    const db::Row& inv = m_rows[at];
    db::Connection& db = hisDb();
    DayListForm form(S("TfrmMZSF_PreviewRQD"));
    specialPaper(form);
    const qint64 settlementNo = inv.integer(u"JZDH00");
    // The split setting is trimmed and upper-cased first, so " y " counts as "Y"; other values,
    // blank included, pass false. The class goes in as the text shown in the box.
    const db::ResultSet lines = InvoiceListLines(db, settlementNo, session::chargeParameters.invoicePaper.splitInvoices.trimmed().toUpper() == u"Y",
                                                 EcboxYBLB->currentText());
    form.setItems(PriceTextShown(lines));
    form.setLabel(S("QRLabel1"), session::gHospitalFullName.trimmed() + S("门诊费用结算清单"));
    form.setLabel(S("QRLabel4"), S("结算日期:"));
    form.setLabel(S("qrlbYYMC"), session::gHospitalFullName);
    form.setLabel(S("qrlbCZYXM"), inv.str(u"CZYXM0"));
    form.setLabel(S("qrlbName"), inv.str(u"BRXM00"));
    form.setLabel(S("qrlbBRXB"), inv.str(u"BRXB00"));
    form.setLabel(S("qrlbMZH"), inv.str(u"BRBLH0"));
    form.setLabel(S("qrlbDate"), DayListDateText(inv.str(u"FPDYRQ")));
    // The total is read from the invoice row, not added up from the lines as in the other special
    // print.
    form.setLabel(S("qrlbSumAmount"), inv.money(u"BRZJE0").toString(2) + S(" 元"));
    form.setLabel(S("qrlbzfje00"), {});
    // The same hospital id as in the day-list special print: the caption and the period are
    // blanked together. Elsewhere the period takes two lookups, the one with false before the
    // separator and the one with true after it.
    if (session::gHospitalId.trimmed() == u"970641") {
        form.setLabel(S("qrlb1"), {});
        form.setLabel(S("qrlbSJD"), {});
    } else {
        // A date that cannot be read stays empty rather than printing a code.
        form.setLabel(S("qrlbSJD"), SettlementFeeDate(db, settlementNo, false) + S(" 至 ") + SettlementFeeDate(db, settlementNo, true));
    }
    form.preview(this);
}

} // namespace his::slips
