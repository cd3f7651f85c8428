/*
 * Implements five enquiry windows for receipts: books issued, cashier hand-ins, voids, the
 * settlement statement and the POS journal. In all of them a query click gathers the input fields
 * into a filter, passes it with hisDb() to an engine function and shows the returned rows in a
 * grid through a RowsModel. Three windows build on PeriodQueryWindow, whose constructor makes the
 * period fields; the derived constructor then adds its own filters and ends with finishBody.
 * Default values are loaded at the first show, not at construction. Four of the windows can print,
 * and they print from the grid rather than running the query again.
 */
#include "ReceiptQueryWindows.h"

#include "ReceiptWidgets.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/Guard.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "receipts/engine/ReceiptQueries.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/LoginDepartment.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace his::receipts {

namespace {

// Takes the date from the database server, so default periods and print dates do not depend on the
// workstation's clock.
QDate serverToday() { return hisDb().serverNow().date(); }

QDateEdit* dayEdit(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(S(name));
    d->setDisplayFormat(S("yyyy-MM-dd"));
    return d;
}

QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    return e;
}

// Wraps a click handler so that it runs inside ui::guard with its window. The callable is copied
// into the returned closure because it runs long after this call has ended. The window is kept as
// a bare pointer, so connect must also be given it as context: Qt then drops the connection when
// the window is destroyed.
template <class F>
auto guardedSlot(QWidget* w, F f)
{
    return [w, f] { ui::guard(w, [&] { f(); }); };
}

// Filters above, the grid below, the buttons in the filter row.
void queryLayout(QWidget* window, QGridLayout* filters, QWidget* grid, QWidget* below = nullptr)
{
    // Constructing the layout with the window installs it there. A widget holds a single layout,
    // so this runs once per window, after the filter row has been put together.
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(filters);
    layout->addWidget(grid);
    if (below)
        layout->addWidget(below);
}

} // namespace

// Builds the part shared by the period windows. The period takes columns 0 to 5 of row 0, and
// finishBody puts the buttons in columns 6 and 7, which leaves columns 0 to 5 from row 1 down to
// the derived class. The filter grid is not attached to the window until finishBody runs.
PeriodQueryWindow::PeriodQueryWindow(const PeriodQueryPolicy& policy, QWidget* parent)
    : QWidget(parent), m_policy(policy)
{
    setObjectName(S(policy.objectName));
    setWindowTitle(S(policy.title));
    // Closing destroys the window, so a pointer kept elsewhere is dead after that, and opening it
    // again means a new object with its first-show set-up still to come.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(policy.size);
    edFromDate = dayEdit(this, "edFromDate");
    edToDate = dayEdit(this, "edToDate");
    edFromTime = lineEdit(this, "edFromTime");
    edToTime = lineEdit(this, "edToTime");
    m_model = new widgets::RowsModel(this);
    m_filters = new QGridLayout;
    m_filters->addWidget(new QLabel(S(policy.periodCaption), this), 0, 0);
    m_filters->addWidget(edFromDate, 0, 1);
    m_filters->addWidget(edFromTime, 0, 2);
    m_filters->addWidget(new QLabel(S("至"), this), 0, 3);
    m_filters->addWidget(edToDate, 0, 4);
    m_filters->addWidget(edToTime, 0, 5);
}

// Completes the window and must be the last building step of a derived constructor, called once.
// Widgets get their default tab order from the order of creation, so filters made after this call
// would come behind the buttons. A widget passed as below is placed under the grid, as the POS
// window does with its total.
QTableView* PeriodQueryWindow::finishBody(const char* gridName, QWidget* below)
{
    // The buttons come after the window's filters in the focus order.
    BtnQuery = widgets::button(this, "BtnQuery", m_policy.queryCaption);
    BtnPrint = widgets::button(this, "BtnPrint", m_policy.printCaption);
    BtnClose = widgets::button(this, "BtnClose", "退出(&X)");
    // There is nothing to print until a query has filled the grid; the query handlers of the
    // derived windows enable the button.
    BtnPrint->setEnabled(false);
    m_filters->addWidget(BtnQuery, 0, 6);
    m_filters->addWidget(BtnPrint, 1, 6);
    m_filters->addWidget(BtnClose, 1, 7);
    connect(BtnQuery, &QPushButton::clicked, this, guardedSlot(this, [this] { BtnQueryClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guardedSlot(this, [this] { BtnPrintClick(); }));
    connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
    QTableView* grid = widgets::gridView(this, gridName, m_model);
    queryLayout(this, m_filters, grid, below);
    return grid;
}

// Sets the default period and calls loadFilters at the first show, and leaves the user's entries
// alone when the window is shown again.
void PeriodQueryWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    ui::guard(this, [this] {
        // The server date is read once and used for both ends, so the default period is a single
        // day even if midnight passes meanwhile.
        const QDate today = serverToday();
        edFromDate->setDate(today);
        edToDate->setDate(today);
        // With wholeDays set, as in the hand-in window, the day runs from 00:00:00 to 23:59:59.
        // Otherwise both times come from the charge parameters.
        edFromTime->setText(m_policy.wholeDays ? S("00:00:00") : session::chargeParameters.lists.statStartTime);
        edToTime->setText(m_policy.wholeDays ? S("23:59:59") : session::chargeParameters.lists.statEndTime);
        loadFilters();
    });
    // Set only after loadFilters has run. The POS window's combo handler tests this flag, so
    // defaults being filled in do not start a query.
    m_shown = true;
}

// ---- receipt books ----

TFrmMZSF_MZPJLYCX::TFrmMZSF_MZPJLYCX(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("FrmMZSF_MZPJLYCX"));
    setWindowTitle(S("门诊票据领用查询"));
    resize(960, 540);
    edYYJC00 = new ui::TExpandComboBox(this);
    edYYJC00->setObjectName(S("edYYJC00"));
    edPJLXMC = new ui::TExpandComboBox(this);
    edPJLXMC->setObjectName(S("edPJLXMC"));
    edPJZT00 = new QComboBox(this);
    edPJZT00->setObjectName(S("edPJZT00"));
    // The chosen label itself goes into the filter as the state, so changing a text here changes
    // what queryBooks receives.
    edPJZT00->addItems({S("所有"), S("已用"), S("在用"), S("未用")});
    edPJSYR0 = widgets::staffLookup(this, "edPJSYR0", S("VW_SF_SFY000"));
    UMEdtQspjh = lineEdit(this, "UMEdtQspjh");
    UMEdtZzpjh = lineEdit(this, "UMEdtZzpjh");
    // Digits only for both serial limits. The pattern also accepts an empty field, so a limit can
    // be left blank.
    for (QLineEdit* e : {UMEdtQspjh, UMEdtZzpjh})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9]*")), e));
    BtnQuery = widgets::button(this, "BtnQuery", "查询(&U)");
    BtnPrint = widgets::button(this, "BtnPrint", "打印(&P)");
    BtnClose = widgets::button(this, "BtnClose", "退出(&X)");
    BtnPrint->setEnabled(false);
    m_model = new widgets::RowsModel(this);
    DBGrid1 = widgets::gridView(this, "DBGrid1", m_model);
    auto* f = new QGridLayout;
    f->addWidget(new QLabel(S("院部"), this), 0, 0);
    f->addWidget(edYYJC00, 0, 1);
    f->addWidget(new QLabel(S("票据类型"), this), 0, 2);
    f->addWidget(edPJLXMC, 0, 3);
    f->addWidget(new QLabel(S("状态"), this), 0, 4);
    f->addWidget(edPJZT00, 0, 5);
    f->addWidget(new QLabel(S("领用人"), this), 1, 0);
    f->addWidget(edPJSYR0, 1, 1);
    f->addWidget(new QLabel(S("起始号"), this), 1, 2);
    f->addWidget(UMEdtQspjh, 1, 3);
    f->addWidget(new QLabel(S("终止号"), this), 1, 4);
    f->addWidget(UMEdtZzpjh, 1, 5);
    f->addWidget(BtnQuery, 0, 6);
    f->addWidget(BtnPrint, 1, 6);
    f->addWidget(BtnClose, 1, 7);
    queryLayout(this, f, DBGrid1);
    connect(BtnQuery, &QPushButton::clicked, this, guardedSlot(this, [this] { BtnQueryClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guardedSlot(this, [this] { BtnPrintClick(); }));
    connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TFrmMZSF_MZPJLYCX::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Marked before the loading starts, so a later show does not repeat it even if the first
    // attempt stopped partway.
    m_shown = true;
    ui::guard(this, [this] {
        // Both lists get an extra "all" entry with the code -1. BtnPrintClick compares the
        // hospital code with the same text, so the two must change together.
        widgets::fillCodes(*edYYJC00, bookHospitals(hisDb()), "YYJC00", "YYID00", S("全 部"), S("-1"));
        widgets::fillCodes(*edPJLXMC, bookTypes(hisDb()), "PLMC00", "PLBH00", S("全 部"), S("-1"));
        edPJZT00->setCurrentIndex(0);
        widgets::applyLookupSettings(*edPJSYR0);
        // Starts with the logged-in operator as holder, so an unchanged query asks for that
        // person's own books.
        edPJSYR0->setText(session::gOperatorName.trimmed());
    });
}

// Collects the filter and lets queryBooks judge it. A refusal comes back as a text instead of
// rows: it is shown as a warning, the focus moves to the end number, and the grid keeps its
// earlier contents.
void TFrmMZSF_MZPJLYCX::BtnQueryClick()
{
    BookFilter f;
    f.state = edPJZT00->currentText();
    f.typeNo = edPJLXMC->currentValue();
    f.hospitalId = edYYJC00->currentValue();
    f.holderName = edPJSYR0->text();
    f.start = UMEdtQspjh->text();
    f.end = UMEdtZzpjh->text();
    const BookResult r = queryBooks(hisDb(), f);
    if (r.refusal) {
        his::widgets::ShowWarningBox(*r.refusal);
        UMEdtZzpjh->setFocus();
        return;
    }
    widgets::showColumns(*m_model, r.rows,
                         {{"SLPJID", "申领单号"}, {"PJLXMC", "票据类别"}, {"PJQZMC", "票据前缀"}, {"PJQSH0", "起始号"},
                          {"PJZZH0", "终止号"}, {"PJDQH0", "当前号"}, {"PJFFRQ", "发放日期"}, {"PJTZRQ", "停止日期"},
                          {"SYRXM0", "领用人"}, {"CZYXM0", "保管员"}, {"PJZT00", "是否使用"}});
    if (!r.rows.empty())
        BtnPrint->setEnabled(true);
}

void TFrmMZSF_MZPJLYCX::BtnPrintClick()
{
    // The second argument tells the heading builder whether all hospitals are selected, worked out
    // from the code -1 and not from the caption.
    const PrintTexts t = bookPrintTexts(edYYJC00->currentText(), edYYJC00->currentValue() == u"-1", session::gHospitalShortName,
                                        edPJLXMC->currentText(), edPJSYR0->text(), edPJZT00->currentText(), session::gOperatorName,
                                        serverToday());
    printing::PrintGridSheet(printing::sourceOf(*DBGrid1), t.title, t.subtitle, t.footer);
}

// ---- hand-in confirmations ----

TFrmMZSF_JKQRCX::TFrmMZSF_JKQRCX(QWidget* parent)
    : PeriodQueryWindow({"FrmMZSF_JKQRCX", "收费员缴款票据确认查询", QSize(960, 540), "缴款时间", "查询(&U)", "打印(&P)", true}, parent)
{
    Cbqrzt = new QComboBox(this);
    Cbqrzt->setObjectName(S("Cbqrzt"));
    Cbqrzt->addItems({S("全部"), S("已确认"), S("未确认"), S("已取消")});
    edSFY000 = widgets::staffLookup(this, "edSFY000", S("VW_SF_SFY000"));
    filters()->addWidget(new QLabel(S("收费员"), this), 1, 0);
    filters()->addWidget(edSFY000, 1, 1);
    filters()->addWidget(new QLabel(S("确认状态"), this), 1, 2);
    filters()->addWidget(Cbqrzt, 1, 3);
    DBGrid1 = finishBody("DBGrid1");
}

void TFrmMZSF_JKQRCX::loadFilters()
{
    Cbqrzt->setCurrentIndex(0);
    widgets::applyLookupSettings(*edSFY000);
}

namespace {
HandInFilter handInFilterOf(const TFrmMZSF_JKQRCX& w)
{
    HandInFilter f;
    f.from = w.edFromDate->date();
    f.to = w.edToDate->date();
    f.fromTime = w.edFromTime->text().trimmed();
    f.toTime = w.edToTime->text().trimmed();
    f.cashierName = w.edSFY000->text();
    f.state = w.Cbqrzt->currentText();
    f.siteHospitalId = session::gSiteHospitalId;
    f.deptHospitalId = session::gDeptHospitalId;
    return f;
}
} // namespace

// Shows the hand-ins found and moves the focus to the grid for keyboard use. With no match it
// tells the user, empties the model and disables printing.
void TFrmMZSF_JKQRCX::BtnQueryClick()
{
    const db::ResultSet rows = queryHandIns(hisDb(), handInFilterOf(*this));
    widgets::showColumns(*m_model, rows,
                         {{"QRZT00", "确认状态"}, {"JKDH00", "缴款单号"}, {"JKRQ00", "缴款日期"}, {"JKSJ00", "缴款时间"},
                          {"SFYXM0", "收费员"}, {"CZYXM0", "收款员"}, {"JKJE00", "应缴现金"}, {"PJMC00", "票据名称"},
                          {"PJQSH0", "起始号"}, {"PJZZH0", "终止号"}, {"PJZFH0", "作废数"}, {"QRRYXM", "确认人员"},
                          {"QRRQ00", "确认日期"}, {"QRSJ00", "确认时间"}});
    // Runs after the rows are in the model, because the widths are measured from the cell
    // contents.
    DBGrid1->resizeColumnsToContents();
    if (rows.empty()) {
        ui::message(this, S("提示"), S("系统查找不到满足条件的收费员缴款的记录！"), Icon::Information);
        m_model->setRows(db::ResultSet());
        BtnPrint->setEnabled(false);
        return;
    }
    BtnPrint->setEnabled(true);
    DBGrid1->setFocus();
}

void TFrmMZSF_JKQRCX::BtnPrintClick()
{
    const PrintTexts t = handInPrintTexts(handInFilterOf(*this), session::gHospitalShortName, session::gOperatorName, serverToday());
    printing::PrintGridSheet(printing::sourceOf(*DBGrid1), t.title, t.subtitle, t.footer);
}

// ---- void log ----

TFrmMZSF_PJZFCZCX::TFrmMZSF_PJZFCZCX(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("FrmMZSF_PJZFCZCX"));
    setWindowTitle(S("票据作废操作日志查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(860, 500);
    edPJLXMC = new QComboBox(this);
    edPJLXMC->setObjectName(S("edPJLXMC"));
    edCZY000 = widgets::staffLookup(this, "edCZY000", S("VW_SF_YGBM00"));
    edtPJXH = lineEdit(this, "edtPJXH");
    cbCZRQ = new QCheckBox(S("操作日期"), this);
    cbCZRQ->setObjectName(S("cbCZRQ"));
    edFromDate = dayEdit(this, "edFromDate");
    edToDate = dayEdit(this, "edToDate");
    BtnQuery = widgets::button(this, "BtnQuery", "查询(&U)");
    BtnClose = widgets::button(this, "BtnClose", "退出(&X)");
    m_model = new widgets::RowsModel(this);
    DBGrid1 = widgets::gridView(this, "DBGrid1", m_model);
    auto* f = new QGridLayout;
    f->addWidget(new QLabel(S("票据类型"), this), 0, 0);
    f->addWidget(edPJLXMC, 0, 1);
    f->addWidget(new QLabel(S("操作员"), this), 0, 2);
    f->addWidget(edCZY000, 0, 3);
    f->addWidget(new QLabel(S("票据序号"), this), 0, 4);
    f->addWidget(edtPJXH, 0, 5);
    f->addWidget(cbCZRQ, 1, 0);
    f->addWidget(edFromDate, 1, 1);
    f->addWidget(new QLabel(S("至"), this), 1, 2);
    f->addWidget(edToDate, 1, 3);
    f->addWidget(BtnQuery, 0, 6);
    f->addWidget(BtnClose, 1, 6);
    queryLayout(this, f, DBGrid1);
    connect(BtnQuery, &QPushButton::clicked, this, guardedSlot(this, [this] { BtnQueryClick(); }));
    connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TFrmMZSF_PJZFCZCX::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        edPJLXMC->clear();
        for (const db::Row& r : voidTypes(hisDb()))
            edPJLXMC->addItem(r.str(u"PLMC00").trimmed());
        // A combo box selects its first entry as soon as one is added, so the selection is removed
        // here to start without a type filter.
        edPJLXMC->setCurrentIndex(-1);
        cbCZRQ->setChecked(false);
        const QDate today = serverToday();
        edFromDate->setDate(today);
        edToDate->setDate(today);
        widgets::applyLookupSettings(*edCZY000);
    });
}

// Queries the log of voids. The two dates are always handed over, and byDate tells queryVoids
// whether the user ticked the date condition.
void TFrmMZSF_PJZFCZCX::BtnQueryClick()
{
    VoidFilter f;
    f.byDate = cbCZRQ->isChecked();
    f.first = edFromDate->date();
    f.second = edToDate->date();
    f.operatorName = edCZY000->text();
    f.serial = edtPJXH->text();
    // With no entry selected the index is -1 and an empty name is passed, which is the state the
    // window starts in.
    f.typeName = edPJLXMC->currentIndex() >= 0 ? edPJLXMC->currentText() : QString();
    widgets::showColumns(*m_model, queryVoids(hisDb(), f),
                         {{"PJH000", "票据号"}, {"PJXH00", "票据序号"}, {"PLMC00", "票据类型"}, {"CZYXM0", "操作员姓名"},
                          {"DYRQ00", "操作日期"}, {"DYSJ00", "操作时间"}});
}

// ---- settlement statement ----

TFrmMZSF_SFJSD0::TFrmMZSF_SFJSD0(QWidget* parent)
    : PeriodQueryWindow({"FrmMZSF_SFJSD0", "门诊结算单查询", QSize(960, 560), "统计时间", "统计(&U)", "特殊打印(&V)"}, parent)
{
    edYYJC00 = new ui::TExpandComboBox(this);
    edYYJC00->setObjectName(S("edYYJC00"));
    edSFY000 = widgets::staffLookup(this, "edSFY000", S("VW_ZY_SFY000"));
    // This lookup uses a different view from the two windows above that list cashiers or holders,
    // so its name field is switched to ZWMC00 in both places. It is done in the constructor, ahead
    // of applyLookupSettings in loadFilters.
    edSFY000->QueryOption.InputFieldMC = S("ZWMC00");
    edSFY000->QueryOption.FieldList[0] = S("ZWMC00");
    // Heading rows are part of the result data and are picked out in cyan. Other rows get a
    // default-constructed QColor, which Qt treats as invalid, meaning no colour was chosen.
    m_model->background = [](const db::Row& r) { return isHeadingRow(r) ? QColor(Qt::cyan) : QColor(); };
    filters()->addWidget(new QLabel(S("分院"), this), 1, 0);
    filters()->addWidget(edYYJC00, 1, 1);
    filters()->addWidget(new QLabel(S("收费员"), this), 1, 2);
    filters()->addWidget(edSFY000, 1, 3);
    DBGrid1 = finishBody("DBGrid1");
}

void TFrmMZSF_SFJSD0::loadFilters()
{
    // The "all" entry has the code 0 here, unlike the -1 in the books window, so the two codes are
    // not interchangeable.
    widgets::fillCodes(*edYYJC00, bookHospitals(hisDb()), "YYJC00", "YYID00", S("全 部"), S("0"));
    widgets::applyLookupSettings(*edSFY000);
}

namespace {
StatementFilter statementFilterOf(const TFrmMZSF_SFJSD0& w)
{
    StatementFilter f;
    f.from = w.edFromDate->date();
    f.to = w.edToDate->date();
    f.fromTime = w.edFromTime->text().trimmed();
    f.toTime = w.edToTime->text().trimmed();
    f.cashierName = w.edSFY000->text();
    f.hospitalId = w.edYYJC00->currentValue().trimmed();
    return f;
}
} // namespace

// Runs the statement and shows its eight text columns under blank titles, since the headings are
// rows of the result. On failure the message and detail are shown and the method returns early,
// leaving the grid and the print button as they were.
void TFrmMZSF_SFJSD0::BtnQueryClick()
{
    const StatementResult r = runStatement(hisDb(), statementFilterOf(*this));
    if (!r.ok) {
        his::widgets::ShowMessageForm(S("门诊结算单统计失败!"), r.message, r.detail);
        return;
    }
    widgets::showColumns(*m_model, r.rows,
                         {{"BZSM01", " "}, {"BZSM02", " "}, {"BZSM03", " "}, {"BZSM04", " "}, {"BZSM05", " "}, {"BZSM06", " "},
                          {"BZSM07", " "}, {"BZSM08", " "}});
    BtnPrint->setEnabled(!r.rows.empty());
    DBGrid1->resizeColumnsToContents();
}

void TFrmMZSF_SFJSD0::BtnPrintClick()
{
    const PrintTexts t = statementPrintTexts(statementFilterOf(*this), edYYJC00->currentText(), session::gHospitalShortName,
                                             session::gOperatorName, serverToday());
    printing::PrintGridSheet(printing::sourceOf(*DBGrid1), t.title, t.subtitle, t.footer);
}

// ---- POS journal ----

TFrmMZSF_POSLSZCX::TFrmMZSF_POSLSZCX(QWidget* parent)
    : PeriodQueryWindow({"FrmMZSF_POSLSZCX", "POS刷卡流水账查询", QSize(980, 560), "交费时间", "统计(&U)", "特殊打印(&V)"}, parent)
{
    edYYJC00 = new ui::TExpandComboBox(this);
    edYYJC00->setObjectName(S("edYYJC00"));
    edSFY000 = widgets::staffLookup(this, "edSFY000", S("VW_ZY_SFY000"));
    edSFY000->QueryOption.InputFieldMC = S("ZWMC00");
    edSFY000->QueryOption.FieldList[0] = S("ZWMC00");
    CB_JYLX00 = new QComboBox(this);
    CB_JYLX00->setObjectName(S("CB_JYLX00"));
    // The user may type a transaction type that is not in the list. The filter reads the current
    // text, not the index, so typed text is passed on too.
    CB_JYLX00->setEditable(true);
    CB_JYLX00->addItems(posChoices());
    // Colours a row by its trimmed state code: "2" gives red, "0" gives blue, and anything else,
    // an empty code included, gives black. The legend built below uses the same colours and has to
    // be kept in step.
    m_model->foreground = [](const db::Row& r) {
        const QString state = r.str(u"ZT0000").trimmed();
        return state == u"2" ? QColor(Qt::red) : state == u"0" ? QColor(Qt::blue) : QColor(Qt::black);
    };
    lbTotal = new QLabel(this);
    lbTotal->setObjectName(S("lbTotal"));
    QGridLayout* f = filters();
    f->addWidget(new QLabel(S("分院"), this), 1, 0);
    f->addWidget(edYYJC00, 1, 1);
    f->addWidget(new QLabel(S("收费员"), this), 1, 2);
    f->addWidget(edSFY000, 1, 3);
    f->addWidget(new QLabel(S("交易类型"), this), 1, 4);
    f->addWidget(CB_JYLX00, 1, 5);
    auto* legend = new QHBoxLayout;
    // Black and blue each appear twice because payments and refunds share the same colours.
    // Writing std::pair in the first entry fixes the type for the braced ones after it.
    for (const auto& [colour, word] : {std::pair{"black", "已交款"}, {"blue", "未交款"}, {"black", "已退款"}, {"blue", "未退款"}, {"red", "已撤销"}}) {
        auto* l = new QLabel(S(word), this);
        l->setStyleSheet(S("color:") + S(colour));
        legend->addWidget(l);
    }
    legend->addStretch();
    f->addLayout(legend, 2, 0, 1, 6);
    DBGridEh1 = finishBody("DBGridEh1", lbTotal);
    // In an editable combo this signal comes for typed changes as well as for picks, so the
    // journal is queried again at each change of text. The m_shown test holds it back until the
    // first-show set-up is done.
    connect(CB_JYLX00, &QComboBox::currentTextChanged, this, guardedSlot(this, [this] {
                if (m_shown)
                    BtnQueryClick();
            }));
}

void TFrmMZSF_POSLSZCX::loadFilters()
{
    widgets::fillCodes(*edYYJC00, bookHospitals(hisDb()), "YYJC00", "YYID00", S("全 部"), S("0"));
    widgets::applyLookupSettings(*edSFY000);
    edSFY000->setText(session::gOperatorName.trimmed());
    CB_JYLX00->setCurrentIndex(0);
}

namespace {
// Used by the query and by the print heading. Times are trimmed here, while the cashier name and
// the transaction type are passed as they stand in the fields.
PosFilter posFilterOf(const TFrmMZSF_POSLSZCX& w)
{
    PosFilter f;
    f.from = w.edFromDate->date();
    f.to = w.edToDate->date();
    f.fromTime = w.edFromTime->text().trimmed();
    f.toTime = w.edToTime->text().trimmed();
    f.cashierName = w.edSFY000->text();
    f.choice = w.CB_JYLX00->currentText();
    return f;
}
} // namespace

void TFrmMZSF_POSLSZCX::BtnQueryClick()
{
    const db::ResultSet rows = queryPosJournal(hisDb(), posFilterOf(*this));
    widgets::showColumns(*m_model, rows,
                         {{"CZRQ00", "操作日期"}, {"CZSJ00", "操作时间"}, {"CZYXM0", "操作员"}, {"BRXM00", "病人姓名"},
                          {"JYLXMC", "交易类型"}, {"FKHMC0", "发卡行名称"}, {"JYJE00", "交易金额"}, {"MISLSH", "MIS流水号"},
                          {"ZDLSH0", "终端流水号"}, {"XTCKH0", "系统参考号"}, {"DJH000", "收费单据号"}, {"ZTMCOO", "交款状态"},
                          {"JYMC00", "交易名称"}, {"JYRQ00", "交易日期"}, {"JYSJ00", "交易时间"}, {"KLX000", "卡类型"},
                          {"SQM000", "授权码"}, {"ZDH000", "终端号"}, {"KHH000", "客户号"}, {"ZDPCH0", "终端批次号"},
                          {"ICKXLH", "IC卡序列号"}, {"PBHKH0", "屏蔽后的卡号"}, {"ZT0000", "ZT0000"}});
    // ZT0000 is hidden by position, so it must stay the last of the 23 columns, at index 22. A
    // column added behind it would be hidden in its place.
    DBGridEh1->setColumnHidden(m_model->columnCount() - 1, true);
    // The total is computed from the rows just fetched, so it always matches the grid above it.
    lbTotal->setText(S("合 计  ") + posTotal(rows).toString());
    BtnPrint->setEnabled(!rows.empty());
}

// Prints the journal with a total line, which is why it builds its own grid source where the other
// windows use sourceOf. The total is taken from the model's rows before the source is made.
void TFrmMZSF_POSLSZCX::BtnPrintClick()
{
    const PrintTexts t = posPrintTexts(posFilterOf(*this), session::gHospitalShortName, session::gOperatorName, serverToday());
    QTableView* grid = DBGridEh1;
    const Money total = posTotal(m_model->rows());
    // The source is a callable that builds the data when it is invoked. It holds the grid pointer
    // and the total by value, so it does not refer to this method's local variables.
    const printing::GridSource source = [grid, total] {
        printing::GridData data = printing::gridOf(*grid, printing::GridKind::Extended);
        data.sumListActive = true;
        if (!data.columns.empty()) {
            data.columns[0].footer = {printing::GridFooter::Kind::Static, std::nullopt, S("合 计")};
            const int amount = data.columnIndex(S("JYJE00"));
            // columnIndex gives a negative number when the amount column is not among the printed
            // ones. The total is then left out, because the index is about to be cast to an
            // unsigned type.
            if (amount >= 0)
                data.columns[size_t(amount)].footer = {printing::GridFooter::Kind::Sum, total, {}};
        }
        return data;
    };
    printing::PrintGridSheet(source, t.title, t.subtitle, t.footer);
}

} // namespace his::receipts
