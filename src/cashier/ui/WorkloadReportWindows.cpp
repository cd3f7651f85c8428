/*
 * Builds four report windows on one pattern: the cashiers' workload, the charging staff's
 * workload, cash registrations by cashier and the departments' labour fees. Each presets its
 * period on the first show, turns the pickers into a ReportPeriod when a query is asked for, hands
 * it to an engine function and shows the rows through a ResultSetModel. Printing reads the grid,
 * not the database, so the print buttons start disabled and are enabled by a query that found
 * rows. The first and third windows also tie their times to the day's cut-off, and the labour fee
 * window opens the lines behind an amount with the filter of the last successful query.
 */
#include "WorkloadReportWindows.h"

#include "ReportWidgets.h"

#include "accounts/ui/SettlementDetailWindows.h"
#include "cashier/engine/LabourFeeAccounting.h"
#include "cashier/engine/WorkloadReports.h"
#include "platform/core/Ask.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridLayouts.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/LoginValues.h"
#include "widgets/ui/WindowHost.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::cashier {

using namespace reportui;

namespace {

// A date changed later: the time picker beside it moves to that day's cut-off (plus one second
// for the from-time) when the day has one.
void followCutOff(QDateEdit* date, QTimeEdit* time, bool fromTime)
{
    // A day without a cut-off leaves the time picker as it stands. The text has to be in HH:mm:ss:
    // anything else parses to an invalid QTime, which setTime ignores.
    if (const std::optional<QString> t = cutOffTimeOf(date->date(), fromTime))
        time->setTime(QTime::fromString(*t, S("HH:mm:ss")));
}

// Either date changed: its time follows the day's cut-off and the shown result may no longer be printed.
void followCutOffs(QWidget* window, widgets::PeriodPickers& period, QPushButton* print)
{
    // The slots hold period by reference, so it must live as long as the window; the callers pass
    // their own member, never a local. The window is the context object, which ends the
    // connections when it is destroyed.
    QObject::connect(period.fromDate, &QDateEdit::dateChanged, window, [&period, print] {
        followCutOff(period.fromDate, period.fromTime, true);
        print->setEnabled(false);
    });
    QObject::connect(period.toDate, &QDateEdit::dateChanged, window, [&period, print] {
        followCutOff(period.toDate, period.toTime, false);
        print->setEnabled(false);
    });
}

// The statistics times and, where the counted kind has cut-off times, the cut-off period.
ReportPeriod workloadStartPeriod(const char* kind)
{
    // The day is taken from the server, and the session's statistics times go in trimmed. kind is
    // handed on as it is; the callers below use "1" for the workload and "0" for the
    // registrations.
    return cutOffPeriod(hisDb(), hisDb().serverNow().date(), S(kind), session::gStatStartTime.trimmed(), session::gStatEndTime.trimmed());
}

QString workloadFooterDate() { return hisDb().serverNow().date().toString(S("yyyy-MM-dd")); }

} // namespace

// ---- The cashier workload.

TfrmMZSF_SFYGZL_TJ0000::TfrmMZSF_SFYGZL_TJ0000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_SFYGZL_TJ0000"));
    setWindowTitle(S("收费员工作量统计表"));
    // Closing destroys the window, so its pointer must not be used after that. A window opened
    // again is a new one and presets its filter afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(980, 560);
    auto* group = new QGroupBox(S("查询(&S)"), this);
    period.create(group);
    edSFY000 = new widgets::TInputEditBDE(group);
    edSFY000->setObjectName(S("edSFY000"));
    edSFY000->setDataBaseName(S("His_DB"));
    // FieldList is flat, four strings to a field: column, heading, width and whether it is shown.
    // mid(4) drops the lookup's own first field, and the name and staff number take its place.
    // FieldNumber has to be counted again afterwards: a list of 20 strings becomes 8 + 16 = 24, so
    // 6 fields.
    widgets::TQueryOption q = widgets::StaffLookup(S("VW_SF_YGBM00"));
    // The staff number rides, hidden, as the row's second value.
    q.FieldList = QStringList{S("ZWXM00"), S("姓名"), S("80"), S("是"), S("YGBH00"), S("员工编号"), S("60"), S("否")} + q.FieldList.mid(4);
    q.FieldNumber = int(q.FieldList.size() / 4);
    edSFY000->QueryOption = q;
    edYYJC00 = new ui::TExpandComboBox(group);
    edYYJC00->setObjectName(S("edYYJC00"));
    BtnQuery = reportButton(group, "BtnQuery", "统计(&U)");
    BtnPrint = reportButton(group, "BtnPrint", "打印(&P)");
    BtnTSPrint = reportButton(group, "BtnTSPrint", "特殊打印(&T)");
    BtnExit = reportButton(group, "BtnExit", "退出(&X)");
    auto* row1 = new QHBoxLayout;
    period.addTo(*row1, group, "操作日期");
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(S("收费员"), group));
    row2->addWidget(edSFY000);
    row2->addWidget(new QLabel(S("分院简称"), group));
    row2->addWidget(edYYJC00);
    for (QPushButton* b : {BtnQuery, BtnPrint, BtnTSPrint, BtnExit})
        row2->addWidget(b);
    auto* g = new QVBoxLayout(group);
    g->addLayout(row1);
    g->addLayout(row2);
    m_model = new printing::ResultSetModel(this);
    DBGrid1 = reportGrid(this, "DBGrid1", m_model);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(DBGrid1, 1);

    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connectQuery(this, BtnQuery, [this] { BtnQueryClick(); });
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(BtnTSPrint, &QPushButton::clicked, this, guarded([this] { BtnTSPrintClick(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    followCutOffs(this, period, BtnPrint);
    // The printed title is built from the branch box, so figures of the branch chosen before must
    // not stay under a new one. An empty result clears the grid and disables both print buttons
    // until the next query.
    connect(edYYJC00, &QComboBox::currentIndexChanged, this, [this] { showResult({}); });
    BtnPrint->setEnabled(false);
    BtnTSPrint->setEnabled(false);
}

// Runs its presets once; m_shown is set before the guard, so neither a later show nor a failed
// first attempt runs them again.
void TfrmMZSF_SFYGZL_TJ0000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        showPeriod(period, workloadStartPeriod("1"));
        // Holds back currentIndexChanged while the branches are filled in, which would otherwise
        // run the showResult slot. The block lasts to the end of the lambda.
        const QSignalBlocker block(edYYJC00);
        fillBranches(*edYYJC00, "全部");
        copyLookupSettings(*edSFY000);
        edSFY000->setText(session::gOperatorName);
    });
}

// Puts the rows under fixed headings and lets both print buttons follow whether there are any. It
// is also called with an empty set to clear the window when the branch changes.
void TfrmMZSF_SFYGZL_TJ0000::showResult(const db::ResultSet& rows)
{
    showColumns(*m_model, rows,
                {{"SRLX00", "类型"}, {"SFRC00", "收费人次"}, {"CFSL00", "处方数量"}, {"ZLXMSL", "诊疗项目数"}, {"YBRS00", "医保人数"},
                 {"YBCFS0", "医保方数"}, {"YBZLXM", "医保诊疗项数"}, {"CYS000", "中药"}, {"XYS000", "西药"}, {"ZYS000", "中成药"},
                 {"BZ0000", "备注"}});
    BtnPrint->setEnabled(!rows.empty());
    BtnTSPrint->setEnabled(!rows.empty());
}

void TfrmMZSF_SFYGZL_TJ0000::BtnQueryClick()
{
    // Settles whom to count from the typed text, the row picked in the lookup and the operator's
    // own id and name. No value means the text could not be tied to a cashier: the user is told,
    // the focus goes back to the field and no query runs.
    const std::optional<QString> cashier =
        workloadCashier(edSFY000->text(), edSFY000->ResultValues, session::gOperatorId, session::gOperatorName);
    if (!cashier) {
        operatorAsk().message(UnchosenCashier.caption, UnchosenCashier.text, Icon::Information);
        edSFY000->setFocus();
        return;
    }
    // A run that fails is reported and leaves the grid with its earlier rows, since showResult is
    // reached only on success.
    const BatchRun run = cashierWorkload(hisDb(), reportPeriod(period), *cashier, edYYJC00->currentValue());
    if (!run.ok()) {
        widgets::ShowMessageForm(S("收费员工作量统计表!"), run.message, run.detail);
        return;
    }
    showResult(run.rows);
    DBGrid1->resizeColumnsToContents();
}

// Index 0 is the "全部" entry and -1 an empty box; both count as no particular branch, and the
// hospital's short name is passed along for the title.
QString TfrmMZSF_SFYGZL_TJ0000::titlePrefix() const
{
    return branchTitlePrefix(edYYJC00->currentIndex() <= 0, edYYJC00->currentText(), session::gHospitalShortName);
}

// The cashier part of the printed subtitle, led in by the caller's separator. A field holding only
// blanks prints as "全部"; otherwise the text is printed as typed.
QString TfrmMZSF_SFYGZL_TJ0000::cashierLine(const char* separator) const
{
    const QString who = edSFY000->text().trimmed();
    return who.isEmpty() ? S(separator) + S("收费员:全部") : S(separator) + S("收费员:") + edSFY000->text();
}

void TfrmMZSF_SFYGZL_TJ0000::BtnPrintClick()
{
    // Starts from the operator's list settings and then sets the title, preparer, subtitle and
    // grid for this report.
    printing::TPrintParam param = printing::OperatorListParam(QString());
    param.Title = titlePrefix() + windowTitle();
    param.PreparerName = session::gOperatorName;
    param.SubTitle = S("统计时间:") + period.text() + cashierLine("            ");
    param.Grid = printing::sourceOf(*DBGrid1);
    printing::PrintGridReport(param, this);
}

void TfrmMZSF_SFYGZL_TJ0000::BtnTSPrintClick()
{
    const QString who = edSFY000->text().trimmed();
    // Unlike BtnPrintClick this goes through PrintGridSheet, which takes the footer as one text,
    // so the auditor's blank, the preparer and the server's date are put together here.
    printing::PrintGridSheet(printing::sourceOf(*DBGrid1), titlePrefix() + windowTitle(),
                             S("统计时间:") + period.text() + (who.isEmpty() ? S("    收费员:全部") : S("   收费员:") + edSFY000->text()),
                             S("审核人:_________         制表人: ") + session::gOperatorName + S("   制表时间:") + workloadFooterDate(), {}, {},
                             {}, this);
}

// ---- The charging-staff workload.

TFrmMZSF_BB_SFYGZLTJ::TFrmMZSF_BB_SFYGZLTJ(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("FrmMZSF_BB_SFYGZLTJ"));
    setWindowTitle(S("收费人员工作量统计"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(980, 560);
    period.create(this);
    BtnQuery = reportButton(this, "BtnQuery", "统计(&U)");
    BtnPrint = reportButton(this, "BtnPrint", "打印(&P)");
    BtnSetup = reportButton(this, "BtnSetup", "显示设置(&O)");
    BtnExit = reportButton(this, "BtnExit", "退出(&X)");
    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = reportGrid(this, "DBGridEh1", m_model);
    DBGridEh1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // No filter group here: the period and the buttons share one row, as this report is narrowed
    // by nothing but the period.
    auto* top = new QHBoxLayout;
    period.addTo(*top, this, "操作日期");
    for (QPushButton* b : {BtnQuery, BtnPrint, BtnSetup, BtnExit})
        top->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { BtnQueryClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(BtnSetup, &QPushButton::clicked, this, guarded([this] { BtnSetupClick(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    BtnPrint->setEnabled(false);
    BtnSetup->setEnabled(false);
}

void TFrmMZSF_BB_SFYGZLTJ::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        period.preset();
        // The format decides in BtnQueryClick which report is run. It is read on the first show
        // and not again for each query, so a changed setting is picked up by a newly opened
        // window.
        ReportFormat = staffWorkloadFormat(hisDb());
    });
}

// The two formats have different columns, so the caller passes them with the rows. The column
// chooser is tied to the rows in the same way as printing: both buttons are off while the grid is
// empty.
void TFrmMZSF_BB_SFYGZLTJ::showResult(const db::ResultSet& rows, const std::vector<std::pair<const char*, const char*>>& columns)
{
    showColumns(*m_model, rows, columns);
    BtnPrint->setEnabled(!rows.empty());
    BtnSetup->setEnabled(!rows.empty());
}

void TFrmMZSF_BB_SFYGZLTJ::BtnQueryClick()
{
    // The "PT" format takes a separate query with nine columns of counts and amounts. It returns
    // plain rows and has no status to test; an exception goes to the guard around the click. Any
    // other format value falls through to the batch below, which reports failure through ok() and
    // fills eight columns.
    if (ReportFormat == u"PT") {
        showResult(staffWorkloadPlain(hisDb(), reportPeriod(period)),
                   {{"SFY000", "收费员"}, {"GHCS00", "挂号次数"}, {"JSCS00", "结算次数"}, {"JSJE00", "结算金额"},
                    {"YJSKPS", "预交金收款票据数"}, {"YJSKJE", "预交金收款金额"}, {"YJTKPS", "预交金退款票据数"},
                    {"YJTKJE", "预交金退款金额"}, {"JKCS00", "建卡次数"}});
        return;
    }
    const BatchRun run = staffWorkload(hisDb(), reportPeriod(period));
    if (!run.ok()) {
        widgets::ShowMessageForm(S("收费人员工作量统计失败,请稍侯再试!"), run.message, run.detail);
        return;
    }
    showResult(run.rows, {{"SFY000", "收费员"}, {"XMHJ00", "合计金额"}, {"GHKS02", "发票项目数"}, {"GHKS03", "票据张数"},
                          {"GHKS04", "办卡量"}, {"GHKS05", "病历本数"}, {"GHKS06", "医保支付金额"}, {"GHKS07", "银行卡金额"}});
}

void TFrmMZSF_BB_SFYGZLTJ::BtnPrintClick()
{
    // GridKind::Extended is passed for this grid, where the windows with a DBGrid1 leave the kind
    // at its default.
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1, printing::GridKind::Extended),
                             session::gHospitalShortName + S("门诊收费人员工作量统计"), S("统计时间:") + period.text(),
                             S("会计：        审核:         制表人: ") + session::gOperatorName + S("   打印时间:") + workloadFooterDate(), {},
                             {}, {}, this);
}

void TFrmMZSF_BB_SFYGZLTJ::BtnSetupClick()
{
    // The agent lives only for this click; AgentCreate has to come before the chooser is shown.
    printing::TDBgridEhAgent agent(*DBGridEh1);
    agent.AgentCreate();
    agent.ShowColumnChooser();
}

// ---- The cash registrations.

TFrmBB_SFYXJGHTJ::TFrmBB_SFYXJGHTJ(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("FrmBB_SFYXJGHTJ"));
    setWindowTitle(S("收费员现金挂号统计表"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(980, 560);
    period.create(this);
    BtnQuery = reportButton(this, "BtnQuery", "统计(&U)");
    BtnPrint = reportButton(this, "BtnPrint", "打印(&P)");
    BtnExit = reportButton(this, "BtnExit", "退出(&X)");
    m_model = new printing::ResultSetModel(this);
    DBGrid1 = reportGrid(this, "DBGrid1", m_model);
    auto* top = new QHBoxLayout;
    period.addTo(*top, this, "操作日期");
    for (QPushButton* b : {BtnQuery, BtnPrint, BtnExit})
        top->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { BtnQueryClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    followCutOffs(this, period, BtnPrint);
    BtnPrint->setEnabled(false);
}

void TFrmBB_SFYXJGHTJ::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] { showPeriod(period, workloadStartPeriod("0")); });
}

// Unlike the other reports, the columns are not fixed: they are worked out from the columns the
// run returned, so registration classes can differ from one query to the next.
void TFrmBB_SFYXJGHTJ::BtnQueryClick()
{
    const BatchRun run = cashRegistrations(hisDb(), reportPeriod(period));
    if (!run.ok()) {
        widgets::ShowMessageForm(S("门诊收入分类汇总统计失败,请稍侯再试!"), run.message, run.detail);
        return;
    }
    // The cashier, every registration class that has a name, the totals.
    std::vector<std::pair<QByteArray, QByteArray>> columns{{"ZWXM00", "收费员"}};
    // Columns keep the order of the result set, after the cashier, who is put first by hand. Names
    // are compared in upper case, whatever case the database returns. A column that is neither a
    // total nor a class with a caption is left out, and the count() test also keeps at() from
    // throwing.
    for (const QString& c : run.rows.columns()) {
        const QString upper = c.toUpper();
        if (upper == u"XMHJ00")
            columns.emplace_back("XMHJ00", "合计金额");
        else if (upper == u"YPHJ00")
            columns.emplace_back("YPHJ00", "合计数量");
        else if (registrationClassOf(upper) && run.captions.count(upper))
            columns.emplace_back(upper.toUtf8(), run.captions.at(upper).toUtf8());
    }
    // showColumns takes bare char pointers, and these point into the byte arrays held in columns.
    // That vector must therefore stay alive and unchanged until showColumns has returned; building
    // the pointers straight from toUtf8() would leave them dangling.
    std::vector<std::pair<const char*, const char*>> shown;
    for (const auto& [c, t] : columns)
        shown.emplace_back(c.constData(), t.constData());
    showColumns(*m_model, run.rows, shown);
    DBGrid1->resizeColumnsToContents();
    BtnPrint->setEnabled(!run.rows.empty());
}

void TFrmBB_SFYXJGHTJ::BtnPrintClick()
{
    printing::PrintGridSheet(printing::sourceOf(*DBGrid1), session::gHospitalShortName + S("门诊收费员现金挂号统计表"),
                             S("统计时间:") + period.text(),
                             S("会计：        审核:         制表人: ") + session::gOperatorName + S("   打印时间:") + workloadFooterDate(), {},
                             {}, {}, this);
}

// ---- The departments' labour fees.

TfrmMZSF_KSGZL0_TJ0000::TfrmMZSF_KSGZL0_TJ0000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_KSGZL0_TJ0000"));
    setWindowTitle(S("门诊科室劳务费核算"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1100, 600);
    auto* group = new QGroupBox(S("查询(&S)"), this);
    period.create(group);
    edYYJC00 = new ui::TExpandComboBox(group);
    edYYJC00->setObjectName(S("edYYJC00"));
    edZXKSMC = new ui::TExpandComboBox(group);
    edZXKSMC->setObjectName(S("edZXKSMC"));
    InpEdtSFXM = new widgets::TInputEditBDE(group);
    InpEdtSFXM->setObjectName(S("InpEdtSFXM"));
    InpEdtSFXM->setDataBaseName(S("His_DB"));
    // Six fields of four strings each, 24 in all, so FieldNumber becomes 6. chosenItem reads the
    // picked row by position: the name first and the hidden SFXMID sixth. A field added or moved
    // here has to be matched there.
    widgets::TQueryOption q;
    q.TableName = S("BM_YYSFXM");
    q.FilterStr = S("BMGZID='1'");
    q.FieldList = QStringList{S("XMMC00"), S("名称"), S("160"), S("是"), S("BH0000"), S("编号"), S("80"), S("是"),
                              S("SFJE00"), S("单价"), S("70"), S("是"), S("WBSM00"), S("五笔首码"), S("70"), S("是"),
                              S("PYSM00"), S("拼音首码"), S("70"), S("是"), S("SFXMID"), S("SFXMID"), S("60"), S("否")};
    q.FieldNumber = int(q.FieldList.size() / 4);
    q.InputFieldBM = S("BH0000");
    q.InputFieldMC = S("XMMC00");
    q.InputFieldPYM = S("PYSM00");
    q.InputFieldWBM = S("WBSM00");
    InpEdtSFXM->QueryOption = q;
    BtnQuery = reportButton(group, "BtnQuery", "统计(&U)");
    BtnExit = reportButton(group, "BtnExit", "退出(&X)");
    BtnSetup = reportButton(group, "BtnSetup", "设  置");
    BtnTSPrint = reportButton(group, "BtnTSPrint", "特殊打印(&T)");
    BtnPrint = reportButton(group, "BtnPrint", "打印(&P)");
    auto* row1 = new QHBoxLayout;
    period.addTo(*row1, group, "操作时间");
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(S("分院简称"), group));
    row2->addWidget(edYYJC00);
    row2->addWidget(new QLabel(S("科室"), group));
    row2->addWidget(edZXKSMC);
    row2->addWidget(new QLabel(S("收费项目"), group));
    row2->addWidget(InpEdtSFXM);
    for (QPushButton* b : {BtnQuery, BtnExit, BtnSetup, BtnTSPrint, BtnPrint})
        row2->addWidget(b);
    auto* g = new QVBoxLayout(group);
    g->addLayout(row1);
    g->addLayout(row2);
    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = reportGrid(this, "DBGridEh1", m_model);
    m_filter = new printing::TDbGridEhFilter(*DBGridEh1);
    // A double click opens the filter only off the money cells: the window decides (GridDoubleClick).
    disconnect(DBGridEh1, &QTableView::doubleClicked, m_filter, nullptr);
    StatusBar1 = new QLabel(S("双点鼠标,显示明细信息"), this);
    StatusBar1->setObjectName(S("StatusBar1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(StatusBar1);

    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connectQuery(this, BtnQuery, [this] { BtnQueryClick(); });
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(BtnTSPrint, &QPushButton::clicked, this, guarded([this] { BtnTSPrintClick(); }));
    // Not wrapped in guarded like its neighbours, because BtnSetupClick catches std::exception
    // itself and shows no message.
    connect(BtnSetup, &QPushButton::clicked, this, [this] { BtnSetupClick(); });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(edYYJC00, &QComboBox::currentIndexChanged, this, guarded([this] { BranchChanged(); }));
    connect(DBGridEh1, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { ui::guard(this, [&] { GridDoubleClick(i); }); });
    setPrintsEnabled(false);
}

// The column setup is switched together with the two print buttons: all three need rows in the
// grid.
void TfrmMZSF_KSGZL0_TJ0000::setPrintsEnabled(bool on)
{
    for (QPushButton* b : {BtnSetup, BtnTSPrint, BtnPrint})
        b->setEnabled(on);
}

void TfrmMZSF_KSGZL0_TJ0000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        period.preset();
        // Keeps BranchChanged from running while the branches are filled in; the department box
        // gets its own start just below, with "全部" as its only entry until a branch is picked.
        const QSignalBlocker block(edYYJC00);
        fillBranches(*edYYJC00, "全 部", "%");
        fillNames(*edZXKSMC, S("全部"), S("0"), {}, {}, {});
        copyLookupSettings(*InpEdtSFXM);
    });
}

void TfrmMZSF_KSGZL0_TJ0000::BranchChanged()
{
    // "全 部" keeps the department list of the branch chosen before.
    if (edYYJC00->currentIndex() <= 0)
        return;
    // The list is rebuilt for the branch with "0" as the value of its first entry, so a department
    // chosen under the previous branch does not carry over.
    fillNames(*edZXKSMC, S("全 部"), S("0"), labourDepartments(hisDb(), edYYJC00->currentValue()), S("BMMC00"), S("BMBH00"));
}

// Id of the charge item picked in the lookup, or 0 for none. The picked row counts only while the
// field still shows its name: pick an item and then type over it, and the old row no longer
// matches, so the result is 0 and not the earlier item. A row with fewer than six values gives 0
// as well, and so does an id that is not a number.
qint64 TfrmMZSF_KSGZL0_TJ0000::chosenItem() const
{
    const QStringList& row = InpEdtSFXM->ResultValues;
    if (InpEdtSFXM->text().trimmed().isEmpty() || row.size() < 6 || row.first().trimmed() != InpEdtSFXM->text().trimmed())
        return 0;
    return row[5].trimmed().toLongLong();
}

void TfrmMZSF_KSGZL0_TJ0000::BtnQueryClick()
{
    // A filter set on the old rows is taken off first, so the new result is shown whole.
    m_filter->ClearFilter();
    LabourFeeFilter f;
    f.period = reportPeriod(period);
    // The first entry, or no entry, becomes "%", the same value fillBranches was given for it. For
    // the department that case becomes 0.
    f.branch = edYYJC00->currentIndex() > 0 ? edYYJC00->currentValue() : S("%");
    f.item = chosenItem();
    f.department = edZXKSMC->currentIndex() > 0 ? edZXKSMC->currentValue().toLongLong() : 0;
    PeriodText = labourPeriodText(f.period);
    const BatchRun run = labourFees(hisDb(), f);
    if (!run.ok()) {
        widgets::ShowMessageForm(windowTitle(), run.message, run.detail);
        return;
    }
    // Kept only once the run has succeeded, so m_run describes the rows on screen. GridDoubleClick
    // uses it instead of the fields, which the user may have changed since.
    m_run = f;
    showColumns(*m_model, run.rows,
                {{"BMBH00", "BMBH00"}, {"YYJC00", "分院"}, {"BMMC00", "科室"}, {"SFXM01", "治疗费A1"}, {"SFXM02", "治疗费A2"},
                 {"SFXM03", "治疗费A3"}, {"SFXM04", "治疗费A4"}, {"SFXM11", "功能检查B1"}, {"SFXM12", "功能检查B2"},
                 {"SFXM13", "功能检查B3"}, {"SFXM14", "功能检查B4"}, {"XMHJ00", "汇总"}});
    // The department number stays in the model though it is hidden: GridDoubleClick needs it to
    // find the lines and to know the total row.
    DBGridEh1->setColumnHidden(0, true);
    // Widths follow the grid's font, measured by the digit 0, plus 8 pixels of margin. With digits
    // 8 pixels wide the branch gets 88, the department 128 and each amount column 112.
    const int chars = DBGridEh1->fontMetrics().horizontalAdvance(u'0');
    DBGridEh1->setColumnWidth(1, 10 * chars + 8);
    DBGridEh1->setColumnWidth(2, 15 * chars + 8);
    for (int c = 3; c < m_model->columnCount(); ++c)
        DBGridEh1->setColumnWidth(c, 13 * chars + 8);
    setPrintsEnabled(!run.rows.empty());
}

// Decides what a double click means: nothing on the total row, the filter dialog on a row without
// a branch or on a column that holds no labour fee, and otherwise the lines behind the amount. The
// total row has to be tested first, or it could reach the filter dialog.
void TfrmMZSF_KSGZL0_TJ0000::GridDoubleClick(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= m_model->rows().size())
        return;
    const db::Row& r = m_model->rows()[index.row()];
    // The view's column number is turned into the field name of the result set, in upper case;
    // value() gives an empty name when the number is out of range.
    const QString column = m_model->rows().columns().value(index.column()).toUpper();
    if (r.integer(u"BMBH00") == -1)
        return;   // the total row: nothing behind it
    if (r.str(u"YYJC00").trimmed().isEmpty() || !isLabourFeeColumn(column)) {
        m_filter->ShowFilterDialog();
        return;
    }
    // Uses the period and item of the query that filled the grid, so the lines belong to the
    // amount clicked even if the pickers have moved on.
    const db::ResultSet lines = labourFeeLines(hisDb(), column, r.integer(u"BMBH00"), m_run.period, m_run.item);
    auto* detail = new accounts::TfrmMZSF_FYMX00_SHOW00(widgets::mainWindowWidget());
    detail->showLines(lines, PeriodText);
    // The registration number heads the first column.
    if (auto* model = qobject_cast<printing::ResultSetModel*>(detail->DBGridEh2->model())) {
        // setRows takes rows and headings together, so changing one heading means giving both
        // back. The present headings are read from the model, the first is replaced, and the rows
        // are copied before the model is set anew. This has to follow showLines, which fills the
        // model.
        QStringList titles;
        for (int c = 0; c < model->columnCount(); ++c)
            titles << model->headerData(c, Qt::Horizontal).toString();
        if (!titles.isEmpty())
            titles[0] = S("挂号号");
        db::ResultSet shown = model->rows();
        model->setRows(std::move(shown), titles);
    }
    detail->DBGridEh2->resizeColumnsToContents();
    m_detail = detail;
    widgets::showChildWindow(detail);
}

QString TfrmMZSF_KSGZL0_TJ0000::reportTitle() const
{
    // Both print buttons share this title. It names the branch chosen in the box, or is built with
    // the hospital's short name when none is chosen.
    return branchTitlePrefix(edYYJC00->currentIndex() <= 0, edYYJC00->currentText(), session::gHospitalShortName) + S("门诊科室劳务费核算表");
}

void TfrmMZSF_KSGZL0_TJ0000::BtnPrintClick()
{
    printing::TPrintParam param = printing::OperatorListParam(QString());
    param.Title = reportTitle();
    param.PreparerName = session::gOperatorName;
    // PeriodText was fixed by BtnQueryClick, so moving the pickers after a query does not change
    // the period printed.
    param.SubTitle = S("统计时间:") + PeriodText;
    param.TotalCaption = S("分管领导:       科主任:       ");
    param.Grid = printing::sourceOf(*DBGridEh1, printing::GridKind::Extended);
    printing::PrintGridReport(param, this);
}

void TfrmMZSF_KSGZL0_TJ0000::BtnTSPrintClick()
{
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1, printing::GridKind::Extended), reportTitle(), S("统计时间:") + PeriodText,
                             S("分管领导:       科主任:       审核人:        制表人:") + session::gOperatorName + S(" 制表时间:") +
                                 workloadFooterDate(),
                             {}, {}, {}, this);
}

void TfrmMZSF_KSGZL0_TJ0000::BtnSetupClick()
{
    // A failure of the column chooser changes nothing.
    try {
        printing::TDBgridEhAgent agent(*DBGridEh1);
        agent.AgentCreate();
        agent.ShowColumnChooser();
    } catch (const std::exception&) {
    }
}

void TfrmMZSF_KSGZL0_TJ0000::closeEvent(QCloseEvent* event)
{
    // The filter is reset before the close goes on, while the grid and its model still exist;
    // WA_DeleteOnClose destroys them afterwards.
    m_filter->ClearFilter();
    QWidget::closeEvent(event);
}

} // namespace his::cashier
