/*
 * Builds four report windows for insured patients on top of ReportWindow and registers each with
 * its statistic. Two of them put tabs over a single grid: the rows carry a PAGE number, and the
 * current m_page decides through the description's lambdas which rows, columns and titles apply.
 * Changing a tab therefore sets m_page first and then filters again, or hands the grid a separate
 * list. Column rules are applied in two steps, first visibility and captions, then the order in
 * the header. The fee window instead fills a template file that a preparation step copies into the
 * workstation folder.
 */
#include "InsuredPatientWindows.h"

#include "common/engine/MoneyConversions.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/registry/Registry.h"
#include "platform/report/Preview.h"
#include "platform/report/Template.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/Widgets.h"
#include "receipts/ui/InvoiceListWindows.h"
#include "reports/engine/InsuredPatientReports.h"
#include "reports/engine/InsuredSettlementReport.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "slips/ui/ReportLayout.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QTimeEdit>
#include <algorithm>

// Stands outside the namespace because Q_INIT_RESOURCE declares an external function that would
// otherwise be looked up inside his::reports and fail to link.
static void initInsuredFeeTemplates() { Q_INIT_RESOURCE(report_templates); }

namespace his::reports {

// A template already in the folder is left alone, so local changes to it survive. The copy runs
// only when the target is missing, and the permissions are set only when the copy succeeded: a
// file copied out of Qt resources starts read-only, and the owner must be able to edit it.
void InstallInsuredFeeTemplate(const QString& folder)
{
    initInsuredFeeTemplates();
    const QString target = QDir(folder).filePath(TFrmMZSF_YBBRYBB::TemplateFileName());
    if (!QFileInfo::exists(target) && QFile::copy(S(":/reports/templates/insured_fees.fr3"), target))
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

TFrmMZSF_YBBRYBB::TFrmMZSF_YBBRYBB(const ReportDescription& d, QWidget* parent) : ReportWindow(d, parent)
{
    setWindowState(Qt::WindowMaximized);
    BtnTSDY = printing::namedButton(BtnExit->parentWidget(), "BtnTSDY", "打印(&T)");
    // The button goes into the row just before BtnExit; with another kind of layout the cast gives
    // null and the button is not placed in the row.
    if (auto* row = qobject_cast<QHBoxLayout*>(BtnExit->parentWidget()->layout()))
        row->insertWidget(row->indexOf(BtnExit), BtnTSDY);
    connect(BtnTSDY, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnTSDYClick(); }); });
    auto* panel = new QWidget(this);
    panel->setObjectName(S("Panel3"));
    auto* row = new QHBoxLayout(panel);
    LBzjedx = new QLabel(panel);
    LBzjedx->setObjectName(S("LBzjedx"));
    row->addWidget(LBzjedx);
    row->addStretch();
    if (auto* column = qobject_cast<QVBoxLayout*>(layout()))
        column->addWidget(panel);
}

void TFrmMZSF_YBBRYBB::afterShow()
{
    // A whole day by default.
    edFromTime->setTime(QTime(0, 0));
    edToTime->setTime(QTime(23, 59, 59));
}

void TFrmMZSF_YBBRYBB::afterStatistic()
{
    // The total covers the rows of the statistic just run. When the conversion to capitals gives
    // no value the capitals stay empty and the figures are still shown.
    const Money total = feeReportTotal(result());
    LBzjedx->setText(S(" 总金额：") + common::MoneyToChinese(total).value_or(QString()) + S(" ￥:") + total.plainText());
}

report::Document TFrmMZSF_YBBRYBB::templateDocument() const
{
    report::Template t = report::Template::load(QDir(workstation::folder()).filePath(TemplateFileName()));
    // Once a statistic has run, its own inputs are used rather than the current filters, so the
    // printed period and category match the printed rows even if the operator has changed a filter
    // since.
    const ReportInputs in = resultOpen() ? statisticInputs() : inputs();
    const QString type = in.text(S("edYBLB00"));
    const std::pair<const char*, QString> memos[] = {
        {"Memo50", S("统计时间：") + in.fromDate.toString(S("yyyy-MM-dd")) + S(" 至") + in.toDate.toString(S("yyyy-MM-dd"))},
        {"Memotblb", type == u"全部" ? S("医保类别(全部)") : type},
        {"Memo6", LBzjedx->text()}};
    // A memo that the template does not contain is skipped, so a locally changed template may
    // leave some out.
    for (const auto& [name, text] : memos)
        if (report::TemplateObject* o = t.find(S(name)))
            o->text = text;
    // The file names its fields after the data set: [MZQDMX."XMHJ00"].
    static const QRegularExpression dataSetField(S("\\[MZQDMX\\.\"([A-Za-z0-9_]+)\"\\]"));
    // Strips the data set's name from each field reference, so [MZQDMX."XMHJ00"] becomes [XMHJ00],
    // a plain column of the result rows. Without a statistic the document is built over an empty
    // row set.
    for (report::TemplateObject& o : t.objects())
        o.text.replace(dataSetField, S("[\\1]"));
    return slips::buildReportDocument(t, windowTitle(), resultOpen() ? result().rows : db::ResultSet(), {});
}

void TFrmMZSF_YBBRYBB::BtnTSDYClick()
{
    // Asked before loading, because templateDocument throws on a file it cannot read; a missing
    // template gets a plain message instead.
    if (!QFileInfo::exists(QDir(workstation::folder()).filePath(TemplateFileName()))) {
        ui::message(this, QString(), S("医保病人费用统计打印模板不存在，请和管理员联系！"), ui::Icon::Information);
        return;
    }
    report::showPreview(templateDocument(), {}, this);
}

TFrmZYSF_YBBRJS_RBBNEW::TFrmZYSF_YBBRJS_RBBNEW(const ReportDescription& d, QWidget* parent) : ReportWindow(d, parent)
{
    BtnQuery->setObjectName(S("btnQuery"));
    BtnPrint->setObjectName(S("btn2"));
    btnTSPrint->setObjectName(S("btn1"));
    BtnExit->setObjectName(S("btn3"));
    pgc1 = new QTabBar(this);
    pgc1->setObjectName(S("pgc1"));
    for (const char* caption : {"按操作员汇总", "显示明细信息", "按中心汇总统计", "按独立分中心汇总", "按农合汇总统计", "按异地医保统计"})
        pgc1->addTab(S(caption));
    // Hidden rather than left out, so that a tab's index stays equal to the PAGE value of its
    // rows.
    pgc1->setTabVisible(0, false);
    if (auto* column = qobject_cast<QVBoxLayout*>(layout()))
        column->insertWidget(column->indexOf(DBGridEh1), pgc1);
    ReportDescription& m = mutableDescription();
    // The lambdas read m_page when they are called, not when they are set up, so one description
    // serves each tab.
    m.rowFilter = [this](const db::Row& row, const ReportInputs&) { return row.integer(u"PAGE") == m_page; };
    m.adjustColumns = [this](const ReportInputs&, const StatisticResult&, std::vector<ResultColumn>& columns) {
        applyPageColumns(insuredPatientPageColumns(m_page), columns);
    };
    // The list print names the centre on the patients' and the centres' pages only.
    const auto title = m.title;
    // Takes the copy made before m.title is replaced below, so the special print keeps the
    // description's own title.
    m.specialTitle = title;
    m.title = [this](const ReportInputs& in) {
        return branchTitlePart(in) + (m_page <= 2 ? in.text(S("edYBZXMC")).trimmed() : QString()) + S("门诊医保病人结算统计表");
    };
    // Connected only after the tabs are built: adding the first tab and hiding it already move the
    // current index, which would overwrite the starting m_page of 3.
    connect(pgc1, &QTabBar::currentChanged, this, [this](int i) { ui::guard(this, [&] { pgc1Change(i); }); });
}

void TFrmZYSF_YBBRJS_RBBNEW::afterShow()
{
    // Selects the starting tab without running pgc1Change, which would filter again.
    const QSignalBlocker quiet(pgc1);
    pgc1->setCurrentIndex(m_page);
}

void TFrmZYSF_YBBRJS_RBBNEW::pgc1Change(int page)
{
    // Must be set before the filter is applied again, since the row filter and the column rules
    // read it.
    m_page = page;
    reapplyRowFilter();
}

void TFrmZYSF_YBBRJS_RBBNEW::afterStatistic()
{
    // The column rules applied earlier only show and name columns; their order lives in the grid's
    // header and is set here.
    arrangePageColumns(*DBGridEh1, insuredPatientPageColumns(m_page));
}

// Each column is hidden first and shown again only if a rule names its field, ignoring case. A
// rule whose field is not among the columns has no effect, and if two rules name one field the
// later one wins.
void applyPageColumns(const std::vector<ColumnRule>& rules, std::vector<ResultColumn>& columns)
{
    for (ResultColumn& c : columns) {
        c.visible = false;
        for (const ColumnRule& r : rules)
            if (r.field.compare(c.field, Qt::CaseInsensitive) == 0) {
                c.visible = true;
                c.caption = r.caption;
                c.widthChars = r.widthChars;
                if (r.count) {
                    // A whole count, whatever type the database gave the figure.
                    c.amount = true;
                    c.count = true;
                }
            }
    }
}

// Goes through the rules in order and moves each matching column to the next visual place; logical
// indexes do not change. With columns A, X, B and rules B, A, column B moves to place 0, then A to
// place 1, giving B, A, X. The visual index is read anew for each move because earlier moves shift
// it, and a rule without a column uses up no place. The grid's model must be a ReportResultModel.
void arrangePageColumns(QTableView& grid, const std::vector<ColumnRule>& rules)
{
    QHeaderView* header = grid.horizontalHeader();
    const std::vector<ResultColumn>& columns = static_cast<const ReportResultModel*>(grid.model())->columns();
    int at = 0;
    for (const ColumnRule& r : rules)
        for (int logical = 0; logical < int(columns.size()); ++logical)
            if (columns[size_t(logical)].field.compare(r.field, Qt::CaseInsensitive) == 0)
                header->moveSection(header->visualIndex(logical), at++);
}

// The options are read once, when the window is built, and the same copy is used later for the
// pages, the settlement list and the column rules.
TfrmZYSF_YBBRJS_RBB000::TfrmZYSF_YBBRJS_RBB000(const ReportDescription& d, QWidget* parent)
    : ReportWindow(d, parent), m_options(SettlementReportOptions::fromParameters())
{
    ReportDescription& m = mutableDescription();
    readSettlementPages(m, m_options);
    m.rowFilter = [this](const db::Row& row, const ReportInputs&) { return row.integer(u"PAGE") == m_page; };
    m.adjustColumns = [this](const ReportInputs&, const StatisticResult&, std::vector<ResultColumn>& columns) {
        applyPageColumns(pageRules(fullResult()), columns);
    };
    m.title = [this](const ReportInputs& in) {
        return branchTitlePart(in) + (m_page == 4 ? S("门诊工伤生育病人结算统计表") : S("门诊医保病人结算统计表"));
    };
    PageControl1 = new QTabBar(this);
    PageControl1->setObjectName(S("PageControl1"));
    for (const char* caption : {"显示汇总信息(&H)", "显示明细信息(&M)", "显示医保分中心信息(&Y)", "按病人信息显示(&B)", "其中:工伤生育信息(&G)",
                                "病人结算汇总表", "病人结算按发票项目统计", "按挂号科室汇总"})
        PageControl1->addTab(S(caption));
    // The maternity and work-injury page is filled everywhere, shown at one site only.
    PageControl1->setTabVisible(4, false);
    PageControl1->setTabEnabled(4, false);   // and the arrow keys pass it by
    listFooter = new QLabel(this);
    listFooter->setObjectName(S("listFooter"));
    if (auto* column = qobject_cast<QVBoxLayout*>(layout())) {
        // The tabs take the grid's place and push it down by one, so the grid's index is looked up
        // again before the footer goes in right below it.
        column->insertWidget(column->indexOf(DBGridEh1), PageControl1);
        column->insertWidget(column->indexOf(DBGridEh1) + 1, listFooter);
    }
    // Connected after the tabs are added, so building them does not call PageControl1Change.
    connect(PageControl1, &QTabBar::currentChanged, this, [this](int i) { ui::guard(this, [&] { PageControl1Change(i); }); });
    Btn_DYQD = printing::namedButton(BtnExit->parentWidget(), "Btn_DYQD", "打印清单");
    Btn_DYQD->setEnabled(false);
    if (auto* row = qobject_cast<QHBoxLayout*>(BtnExit->parentWidget()->layout()))
        row->insertWidget(row->indexOf(BtnExit), Btn_DYQD);
    connect(Btn_DYQD, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { Btn_DYQDClick(); }); });
}

// Keeps the base class's texts and replaces the title and footer. The page is clamped to 0 to 7 to
// stay inside the names; pages 1 and 2 have a preparer's line of their own, the others use the
// first. The date comes from the database server, not from the workstation's clock.
SplitTexts TfrmZYSF_YBBRJS_RBB000::specialTexts() const
{
    static const char* const names[] = {"门诊医保病人结算汇总统计表", "门诊医保病人结算明细统计表", "门诊医保病人结算医保分中心统计表",
                                        "门诊医保病人结算病人信息统计表", "门诊医保病人结算工伤生育统计表", "门诊医保病人结算结账明细表",
                                        "门诊病人结算明细按发票项目统计", "门诊病人结算按挂号科室统计"};
    static const char* const preparers[] = {"制单:______   审核:______   制表时间:", "制单:______    审核:______   制表时间:",
                                            "制单:______  审核:______   制表时间:"};
    SplitTexts t = ReportWindow::specialTexts();
    t.title = branchTitlePart(resultOpen() ? statisticInputs() : inputs()) + S(names[std::clamp(m_page, 0, 7)]);
    t.footer = S(preparers[m_page == 1 || m_page == 2 ? m_page : 0]) + hisDb().serverNow().date().toString(S("yyyy-MM-dd"));
    return t;
}

void TfrmZYSF_YBBRJS_RBB000::Btn_DYQDClick()
{
    // The rows on page 5 are those of m_shownList, which showListPage gave to the grid, so the
    // grid's row number indexes that list. The check for an empty list must come first, because
    // without a current row the index falls back to 0.
    if (m_page != 5 || m_shownList.rows.empty())
        return;
    const int at = std::max(DBGridEh1->currentIndex().row(), 0);
    const db::Row& row = m_shownList.rows[at];
    receipts::PrintTemplateDayList(this, row.integer(u"BRID00"), row.integer(u"JZDH00"));
}

// The fixed columns come before the invoice items, and arrangePageColumns puts them on the screen
// in this same order.
std::vector<ColumnRule> TfrmZYSF_YBBRJS_RBB000::pageRules(const StatisticResult& rows) const
{
    std::vector<ColumnRule> rules = settlementPageColumns(m_page, m_options);
    for (ColumnRule& item : settlementItemColumns(rows, m_page, m_options, m_itemNames))
        rules.push_back(std::move(item));
    return rules;
}

// The item names are loaded before the base class runs the statistic, because the column rules
// read them during that run. m_fresh tells afterStatistic that this is a new query, and it is
// cleared again afterwards in case the hook was not reached. A page with rows of its own is then
// filled from the list.
void TfrmZYSF_YBBRJS_RBB000::BtnQueryClick()
{
    m_itemNames = invoiceItemCaptions(hisDb());
    m_fresh = true;
    ReportWindow::BtnQueryClick();
    m_fresh = false;
    if (listShown())
        showListPage();
}

// Pages 0, 2 and 3 are filtered from the first batch, and so is page 1 unless the options ask for
// one row per settlement.
bool TfrmZYSF_YBBRJS_RBB000::listShown() const { return m_page >= 4 || (m_page == 1 && m_options.perSettlement); }

void TfrmZYSF_YBBRJS_RBB000::afterStatistic()
{
    // Only a new query runs the second statistic and the maternity query; other calls of this hook
    // just put the columns back in order.
    if (m_fresh) {
        // The settlement list comes from a statistic of its own; a refusal keeps the previous list.
        m_fresh = false;
        const ReportDescription list = insuredSettlementList(m_options);
        StatisticRun run(hisDb(), list);
        // Runs over the inputs of the first statistic, so both batches cover the same period and
        // filters.
        StatisticResult r = run.run(statisticInputs());
        if (r.ok)
            m_list = std::move(r);
        else
            ui::ShowMessageForm(list.failureText, r.message, r.detail);
        // After a refusal m_list is still the previous one, so the footer goes on matching it;
        // with no earlier list the footer is empty.
        listFooter->setText(m_list.ok ? settlementListFooter(m_list) : QString());
        m_injuries.rows = maternityWorkInjury(hisDb(), statisticInputs());
        // Marks the rows as usable, since showListPage passes over a source that is not ok.
        m_injuries.ok = true;
    }
    arrangePageColumns(*DBGridEh1, pageRules(fullResult()));
}

void TfrmZYSF_YBBRJS_RBB000::afterShow()
{
    // The site is the lowest YYID00 in the table; the tab is both shown and enabled only when it
    // matches.
    const QString site = hisDb().queryValue(S("SELECT YYID00 FROM XT_YYXX00 ORDER BY YYID00 LIMIT 1")).toString().trimmed();
    PageControl1->setTabVisible(4, site == u"970114");
    PageControl1->setTabEnabled(4, site == u"970114");
    LoadPatientCategoryChoices();
    if (QCheckBox* c = check(S("CBGFBR"))) {
        // Only the value -1 hides and unticks the box. Another value, or none at all, shows it
        // ticked.
        const bool shown = session::chargeParameters.reports.zySfbkgfbr.trimmed() != u"-1";
        c->setVisible(shown);
        c->setChecked(shown);
    }
}

void TfrmZYSF_YBBRJS_RBB000::filterChanged(const QString& name)
{
    if (name == u"edYBZXMC")
        LoadPatientCategoryChoices();
}

void TfrmZYSF_YBBRJS_RBB000::LoadPatientCategoryChoices()
{
    QComboBox* centre = combo(S("edYBZXMC"));
    QComboBox* category = combo(S("edbrlbmc"));
    if (!centre || !category)
        return;
    // Refilling the box would otherwise report a change of category for each step. The old choice
    // is dropped, since it may not exist at the new centre, and the first entry is selected.
    const QSignalBlocker quiet(category);
    category->clear();
    for (const FilterEntry& e : patientCategoryChoices(hisDb(), centre->currentData().toString()))
        category->addItem(e.text, e.value);
    category->setCurrentIndex(0);
}

void TfrmZYSF_YBBRJS_RBB000::PageControl1Change(int page)
{
    // Set first, because listShown, the row filter and the column rules all depend on it.
    m_page = page;
    if (BtnPrint)
        BtnPrint->setEnabled(page <= 4 && resultOpen() && !result().empty());
    // Pages 5 to 7 switch BtnPrint off above, and page 5 alone switches this button on.
    Btn_DYQD->setEnabled(page == 5);
    if (listShown())
        showListPage();
    else
        reapplyRowFilter();
}

// Replaces the grid's rows with those of the settlement list or the maternity query. Until a query
// has filled the source, the grid is left as it is.
void TfrmZYSF_YBBRJS_RBB000::showListPage()
{
    const StatisticResult& source = m_page == 4 ? m_injuries : m_list;
    if (!source.ok)
        return;
    // Page 6 shows the rows of page 5 under other columns, so it filters on 5.
    const int rowsOf = m_page == 6 ? 5 : m_page;
    // Kept in a member, not a local, because the model is handed its address below and
    // Btn_DYQDClick reads the same rows later.
    m_shownList = m_page == 4 ? m_injuries : filteredResult(m_list, [rowsOf](const db::Row& row) { return row.integer(u"PAGE") == rowsOf; });
    std::vector<ResultColumn> columns = resultColumns(insuredSettlementList(m_options), m_shownList);
    applyPageColumns(settlementPageColumns(m_page, m_options), columns);
    if (m_page == 6) {
        // The invoice items by their names; an item without a name stays hidden.
        for (ResultColumn& c : columns) {
            // The number after the four letters gives the item: GHKS21 is item 1 and GHKS49 is
            // item 29. A field without a number there gives 0 and fails the range check.
            const int n = c.field.mid(4).toInt();
            if (c.field.startsWith(u"GHKS", Qt::CaseInsensitive) && n >= 21 && n <= 49 && m_itemNames.count(n - 20)
                && !m_itemNames.at(n - 20).isEmpty()) {
                c.visible = true;
                c.caption = m_itemNames.at(n - 20);
            }
        }
    }
    static_cast<ReportResultModel*>(DBGridEh1->model())->setResult(&m_shownList, columns);
    // The view keeps hidden sections by itself, so each column's visibility is set again after the
    // model has changed.
    for (int i = 0; i < int(columns.size()); ++i)
        DBGridEh1->setColumnHidden(i, !columns[size_t(i)].visible);
    // Only the fixed columns are moved to the front; the invoice items shown above have no rule
    // here and are not moved.
    arrangePageColumns(*DBGridEh1, settlementPageColumns(m_page, m_options));
}

TFrmMZSF_YBBRFY::TFrmMZSF_YBBRFY(const ReportDescription& d, QWidget* parent) : ReportWindow(d, parent)
{
    setWindowState(Qt::WindowMaximized);
    DBGridEh1->setObjectName(S("DBGridEhCfmx"));
    BtnQuery->setObjectName(S("BtnQuery"));
    btnTSPrint->setObjectName(S("BtnTSDY"));
}

SplitTexts TFrmMZSF_YBBRFY::specialTexts() const
{
    SplitTexts t = ReportWindow::specialTexts();
    // Replaces the base class's whole footer with the signature line, the logged-in operator and
    // the server's date.
    t.footer = S("单位负责人:            财务负责人:            审核:             制表人: ") + session::gOperatorName + S("        打印日期:")
               + hisDb().serverNow().date().toString(S("yyyy-MM-dd"));
    return t;
}

void registerInsuredPatientReports(Registry& r)
{
    // Registered with default options; the window reads the actual ones from the parameters when
    // it is built.
    registerReport(r, insuredSettlementReport(SettlementReportOptions{}),
                   [](const ReportDescription& d, QWidget* parent) { return new TfrmZYSF_YBBRJS_RBB000(d, parent); });
    registerReport(r, insuredPatientReport(),
                   [](const ReportDescription& d, QWidget* parent) { return new TFrmZYSF_YBBRJS_RBBNEW(d, parent); });
    registerReport(r, insuredFeeReport(), [](const ReportDescription& d, QWidget* parent) { return new TFrmMZSF_YBBRYBB(d, parent); });
    registerReport(r, insuredMonthlyAverages(), [](const ReportDescription& d, QWidget* parent) { return new TFrmMZSF_YBBRFY(d, parent); });
    // Lets the template be put into the folder while a workstation is prepared, before the fee
    // window needs it for printing.
    r.workstationPreparation(QStringLiteral("insured_fees"), [](const QString& folder) { InstallInsuredFeeTemplate(folder); });
}

} // namespace his::reports
