/*
 * Runs the doctors' workload statistic in one of three modes: registrations, amounts or fee
 * classes. options() gathers the controls, the setup contents and the periods into one value,
 * BtnQueryClick passes it to workloadStatistic, and a successful result is kept in m_last. Titles,
 * columns, period lines and double clicks read m_last and not the controls, so they match the grid
 * even after the controls have changed. filterChanged and tabChanged close a result that no longer
 * fits the chosen mode, doctor role or tab.
 */
#include "TfrmMZSF_YSGZL0_TJ0000.h"

#include "RegistrationVolumeWindows.h"
#include "TFormZYSF_SetParams.h"
#include "accounts/ui/SettlementDetailWindows.h"
#include "cashier/engine/RegistrationReport.h"
#include "cashier/ui/RegistrationReportWindows.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridTools.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "printing/ui/Widgets.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/WindowHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::reports {

namespace {

// Heads both failure messages of a query, the thrown one and the one reported in the result.
const char* const Failure = "门诊医生工作量统计失败!";

// Gives "N" when no parameter source exists or the parameter is not set, so a switch compared with
// "Y" or with "N" is off by default.
QString parameter(const char* name)
{
    return session::gParameter ? session::gParameter->GetCS(S(name), S("N")).trimmed() : S("N");
}

void showChild(QWidget* w)
{
    widgets::showChildWindow(w);
}

} // namespace

TfrmMZSF_YSGZL0_TJ0000::TfrmMZSF_YSGZL0_TJ0000(const ReportDescription& description, QWidget* parent) : ReportWindow(description, parent)
{
    btnTSPrint->setObjectName(S("BtnTSDY"));
    btnShow->setObjectName(S("BtnDylbxz"));
    btnSetup = printing::namedButton(GroupBox1, "btnSetup", "设置(&S)..");
    // Inserted at the query button's own position, which places the setup button just before it.
    queryRow->insertWidget(queryRow->indexOf(BtnQuery), btnSetup);
    connect(btnSetup, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnSetupClick(); }); });

    // The tab strip and the accounting levels between the query group and the grid.
    auto* tabs = new QWidget(this);
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabBar(tabs);
    PageControl1->setObjectName(S("PageControl1"));
    PageControl1->addTab(S("按票据项目(&P) "));
    PageControl1->addTab(S("按核算项目(&H) "));
    RadioButton1 = new QRadioButton(S("一级核算项目"), tabs);
    RadioButton1->setObjectName(S("RadioButton1"));
    RadioButton2 = new QRadioButton(S("二级核算项目"), tabs);
    RadioButton2->setObjectName(S("RadioButton2"));
    tabRow->addWidget(PageControl1);
    tabRow->addWidget(RadioButton1);
    tabRow->addWidget(RadioButton2);
    tabRow->addStretch();
    // Position 1 is right below the query group. The cast relies on the base window using a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, tabs);
    // Connected after both tabs are added: the first addTab makes its tab current and emits
    // currentChanged, while tabChanged needs the radio buttons to exist.
    connect(PageControl1, &QTabBar::currentChanged, this, [this] { ui::guard(this, [this] { tabChanged(); }); });
    // Changing the level toggles both buttons; only the one switched on is handled, so the result
    // is closed once and clearing a button closes nothing.
    for (QRadioButton* level : {RadioButton1, RadioButton2})
        connect(level, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                closeAndDisablePrints();
        });

    StatusBar1 = new QLabel(S("双点鼠标,显示明细信息"), this);
    StatusBar1->setObjectName(S("StatusBar1"));
    static_cast<QVBoxLayout*>(layout())->addWidget(StatusBar1);

    connect(DBGridEh1, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { ui::guard(this, [&] { DBGridEh1DblClick(index); }); });
    // These callbacks ignore their arguments and read m_last, so m_last has to be assigned before
    // showStatistic runs.
    mutableDescription().adjustColumns = [this](const ReportInputs&, const StatisticResult&, std::vector<ResultColumn>& columns) {
        workloadColumns(m_last, columns);
    };
    mutableDescription().title = [this](const ReportInputs&) { return workloadTitle(session::gHospitalShortName, m_last.options); };
    mutableDescription().listPeriodText = [this](const ReportInputs&) { return periodLineText(); };
    mutableDescription().periodText = [this](const ReportInputs&) { return periodLineText(); };
}

// Brings the controls to their starting state: no accounting level, the default contents, and row
// one taken from the date pickers.
void TfrmMZSF_YSGZL0_TJ0000::afterShow()
{
    for (QRadioButton* level : {RadioButton1, RadioButton2}) {
        // An exclusive button that is checked refuses to be unchecked, so exclusiveness is lifted
        // while both are cleared.
        level->setAutoExclusive(false);
        level->setChecked(false);
        level->setAutoExclusive(true);
        level->hide();
    }
    writeRowOne();
    m_slot.reset();
    m_contents = defaultWorkloadContents();
    // Relies on the class being the third default item; btnSetupClick and modeChanged look it up
    // by name because the order may have changed by then.
    m_contents[2].enabled = false;   // the class is no level of the amount statistic
    if (QCheckBox* reductions = check(S(WorkloadReductions)))
        reductions->setChecked(session::gHospitalId.trimmed() == u"940288");
    drugRule();
}

QString TfrmMZSF_YSGZL0_TJ0000::periodLineText() const
{
    return S("统计时间:") + m_last.periodText;
}

// Row one of the periods always mirrors the date and time pickers; further rows come from the
// setup dialog and are left alone.
void TfrmMZSF_YSGZL0_TJ0000::writeRowOne()
{
    if (m_periods.empty())
        m_periods.resize(1);
    m_periods[0] = pickerPeriod(edFromDate->date(), edFromTime->time(), edToDate->date(), edToTime->time());
}

bool TfrmMZSF_YSGZL0_TJ0000::amountMode() const
{
    return radio(S("ckJE")) && radio(S("ckJE"))->isChecked();
}

// A snapshot of the controls. It is stored with the result, so later drill-downs repeat the
// conditions of the query that was run.
WorkloadOptions TfrmMZSF_YSGZL0_TJ0000::options() const
{
    WorkloadOptions o;
    const QCheckBox* feeClasses = check(S(WorkloadFeeClasses));
    // The fee class box is tested first and so wins over the amount button when both are checked.
    o.mode = feeClasses && feeClasses->isChecked() ? WorkloadOptions::Mode::FeeClass
             : amountMode()                        ? WorkloadOptions::Mode::Amount
                                                   : WorkloadOptions::Mode::Registration;
    o.executing = radio(S("ckZXYS"))->isChecked();
    o.drugs = check(S(WorkloadDrugs))->isChecked();
    o.reductions = check(S(WorkloadReductions))->isChecked();
    o.byBadge = check(S(WorkloadBadgeOrder))->isChecked();
    o.accountingItems = o.mode == WorkloadOptions::Mode::Amount && PageControl1->currentIndex() == 1;
    // Gives "2" also when neither level is checked, as on the first tab; accountingItems is false
    // there.
    o.level = RadioButton1->isChecked() ? S("1") : S("2");
    const QString cls = combo(S(WorkloadInsurance))->currentText().trimmed();
    o.insuranceClass = cls.isEmpty() ? S(AllPatients) : cls;
    const QComboBox* branch = combo(S(WorkloadBranch));
    // Entry 0, or no entry at all, means no restriction to a branch and gives an empty text.
    o.branch = branch->currentIndex() > 0 ? branch->currentData().toString() : QString();
    // m_slot survives a change to another mode but is passed on only for registrations.
    if (o.mode == WorkloadOptions::Mode::Registration)
        o.slot = m_slot;
    o.contents = m_contents;
    o.periods = m_periods;
    o.fromDate = edFromDate->date();
    o.toDate = edToDate->date();
    o.fromTime = edFromTime->time();
    o.toTime = edToTime->time();
    o.countAllPeriods = parameter("SF_MZYSGZLTJSFAZHTJ") == u"Y";
    // Compared with "N", unlike its neighbours: any other value switches it on.
    o.summedLayout = parameter("SF_YSGZLSFAYSKS") != u"N";
    o.emptyRegistrations = parameter("SF_YSGZLGHTJ") == u"Y";
    o.averageColumns = session::chargeParameters.reports.cjfy.trimmed() == u"Y";
    o.commissionColumn = session::chargeParameters.reports.ghftc;
    return o;
}

void TfrmMZSF_YSGZL0_TJ0000::BtnQueryClick()
{
    writeRowOne();
    if (DbGridEhFilter1)
        DbGridEhFilter1->ClearFilter();
    const WorkloadOptions o = options();
    // The button is disabled while the statistic runs and has to be enabled again on each way out:
    // a declined rebuild, an exception and the normal path.
    BtnQuery->setEnabled(false);
    WorkloadResult r;
    try {
        // Accounting items need their data rebuilt before they are counted; a false result ends
        // the query and leaves the old grid in place.
        if (o.mode == WorkloadOptions::Mode::Amount && o.accountingItems && !RunAccountingItemRebuild()) {
            BtnQuery->setEnabled(true);
            return;
        }
        r = workloadStatistic(hisDb(), o);
    } catch (const std::exception& e) {
        // Shown, not dropped: the grid keeps the previous statistic.
        BtnQuery->setEnabled(true);
        ui::ShowMessageForm(S(Failure), S("统计时发生错误!"), QString::fromUtf8(e.what()));
        return;
    }
    BtnQuery->setEnabled(true);
    if (!r.statistic.ok) {
        ui::ShowMessageForm(S(Failure), r.statistic.message, r.statistic.detail);
        return;
    }
    // Replaced only after success, so a failed query leaves m_last in agreement with the grid
    // still on screen.
    m_last = std::move(r);
    // A double click on an item column drills down; on any other the grid filter opens.
    QStringList filterFields;
    // In amount mode the filter gets the columns that are not items, leaving the item columns to
    // the drill-down. In fee class mode the list stays empty.
    if (m_last.options.mode == WorkloadOptions::Mode::Amount) {
        for (const QString& field : m_last.statistic.rows.columns())
            if (!workloadItemColumn(field))
                filterFields << field;
    } else if (m_last.options.mode == WorkloadOptions::Mode::Registration) {
        filterFields << S("-");   // every double click lists the row's registrations
    }
    if (DbGridEhFilter1)
        DbGridEhFilter1->setFilterFields(filterFields);
    showStatistic(m_last.statistic, inputs());
}

void TfrmMZSF_YSGZL0_TJ0000::DBGridEh1DblClick(const QModelIndex& index)
{
    // Nothing happens on a closed result, outside the rows, or on a row past the end of the
    // statistic.
    if (!resultOpen() || !index.isValid() || index.row() >= result().rows.size())
        return;
    const db::Row& row = result().rows[index.row()];
    if (m_last.options.mode == WorkloadOptions::Mode::Registration) {
        // No cell means the row does not stand for a set of registrations, so there is nothing to
        // list.
        const std::optional<WorkloadRegistrationCell> cell = workloadRegistrationCell(m_last, row);
        if (!cell)
            return;
        cashier::RegistrationFilter f;
        // A period bound is eight digits of date followed directly by the time: "2024030108:00:00"
        // splits into 1 March 2024 and "08:00:00".
        f.period.fromDate = QDate::fromString(cell->period.start.left(8), S("yyyyMMdd"));
        f.period.fromTime = cell->period.start.mid(8);
        f.period.toDate = QDate::fromString(cell->period.end.left(8), S("yyyyMMdd"));
        f.period.toTime = cell->period.end.mid(8);
        f.insuranceKind = cell->insuranceClass;
        f.timeOfDay = cell->slot;
        f.department = cell->department;
        f.doctor = cell->doctor;
        f.registrationClass = cell->registrationClass;
        f.countedOnly = true;
        openRegistrationList(f);
        return;
    }
    if (m_last.options.mode != WorkloadOptions::Mode::Amount)
        return;
    // The field name is kept in the header's UserRole; the visible caption would not identify the
    // column.
    const QString field = DBGridEh1->model()->headerData(index.column(), Qt::Horizontal, Qt::UserRole).toString();
    if (!workloadItemColumn(field))
        return;   // the grid filter opens on this column
    // Read before the window is created, so a failing query leaves no empty window behind.
    const db::ResultSet lines = workloadFeeLines(hisDb(), m_last, row, field);
    // Parented to the main window and not to this one, so it stays open when the statistic is
    // closed.
    auto* detail = new accounts::TfrmMZSF_FYMX00_SHOW00(widgets::mainWindowWidget());
    detail->filter()->ClearFilter();
    detail->showLines(lines, m_last.periodText);
    printing::AutoFitGridColumns(*detail->DBGridEh2);
    lastFeeLines = detail;
    showChild(detail);
}

void TfrmMZSF_YSGZL0_TJ0000::btnSetupClick()
{
    // Lets the dialog open with the pickers' present values in row one.
    writeRowOne();
    cashier::TfrmMZSF_SetupGHTJ0 dialog(this);
    std::vector<cashier::SetupItem> items;
    for (const WorkloadContentItem& i : m_contents)
        items.push_back({i.name, i.ticked, i.enabled});
    dialog.setItems(items);
    std::vector<std::pair<QString, QString>> ranges;
    for (const WorkloadPeriod& p : m_periods)
        ranges.emplace_back(p.start, p.end);
    dialog.setRanges(ranges);
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    std::vector<WorkloadPeriod> periods;
    for (const auto& [start, end] : dialog.ranges())
        periods.push_back({start, end});
    // Drops unused rows at the end but keeps at least one: a filled row and two blank ones become
    // one row. A blank row between filled ones stays and goes to the check below.
    while (periods.size() > 1 && periods.back().start.isEmpty() && periods.back().end.isEmpty())
        periods.pop_back();
    // Every period cell must be a real moment: a row that is not keeps the old rows.
    if (const std::optional<QString> bad = badPeriodRow(periods)) {
        ui::message(this, S("提示"), *bad + S("\n时间格式应为YYYYMMDDHH:NN:SS,请重新设置!"), ui::Icon::Warning);
        return;
    }
    std::vector<WorkloadContentItem> ticked, unticked;
    // Ticked items move to the front, both parts keeping the dialog's order: A off, B on, C on
    // becomes B, C, A.
    for (const cashier::SetupItem& i : dialog.items())
        (i.ticked ? ticked : unticked).push_back({i.name, i.ticked, true});
    ticked.insert(ticked.end(), unticked.begin(), unticked.end());
    // All items were just enabled, so the class has to be disabled again in amount mode.
    if (amountMode())
        for (WorkloadContentItem& i : ticked)
            i.enabled = i.name != S(WorkloadClassItem);
    m_contents = ticked;
    m_periods = periods.empty() ? std::vector<WorkloadPeriod>(1) : periods;
    // The pickers win over whatever the dialog returned for row one. The grid is not queried
    // again; the new settings take effect with the next query.
    writeRowOne();
}

void TfrmMZSF_YSGZL0_TJ0000::btnTSPrintClick()
{
    // A long period text is split over two places of the sheet: 300 characters give 254 in the
    // first and 46 in the second. Text beyond 754 characters is not printed.
    const QString period = S("统计时间:") + m_last.periodText;
    printing::PrintGridSheet(gridSource(), printTitle(), period.left(254),
                             S("分管领导:       科主任:       审核人:        制表人:") + session::gOperatorName + S(" 制表时间:")
                                 + hisDb().serverNow().date().toString(S("yyyy-MM-dd")),
                             {}, period.mid(254, 500), {}, this);
}

// Blanks the two total labels and puts the operator and the signature line in their places.
void TfrmMZSF_YSGZL0_TJ0000::fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form)
{
    form.label(S("qrlbHJJE00_L")).setText(QString());
    form.label(S("qrlbHJJE00_V")).setText(QString());
    form.label(S("lblSFY")).setText(session::gOperatorName);
    form.label(S("qrlbHJ")).setText(S("分管领导:       科主任:       "));
}

// The shared step for a changed condition: without an open result there is nothing to print.
void TfrmMZSF_YSGZL0_TJ0000::closeAndDisablePrints()
{
    closeResult();
    btnTSPrint->setEnabled(false);
    BtnPrint->setEnabled(false);
}

void TfrmMZSF_YSGZL0_TJ0000::filterChanged(const QString& name)
{
    if (name == S(WorkloadModeGroup)) {
        closeAndDisablePrints();
        modeChanged();
    } else if (name == S(WorkloadDoctorGroup)) {
        closeAndDisablePrints();
        // The period applies to the execution time when the executing doctor is chosen, and the
        // caption says so.
        findChild<QLabel*>(S("Label1"))->setText(radio(S("ckZXYS"))->isChecked() ? S("执行时间") : S("操作时间"));
        drugRule();
    } else if (name == S(WorkloadFeeClasses)) {
        const bool feeClasses = check(S(WorkloadFeeClasses))->isChecked();
        const bool amount = amountMode();
        PageControl1->setVisible(!feeClasses && amount);
        for (QRadioButton* level : {RadioButton1, RadioButton2})
            level->setVisible(!feeClasses && amount && PageControl1->currentIndex() == 1);
        check(S(WorkloadBadgeOrder))->setVisible(!feeClasses && amount);
        check(S(WorkloadReductions))->setVisible(!feeClasses && amount);
    } else if (name == S(WorkloadSlot)) {
        const QComboBox* slot = combo(S(WorkloadSlot));
        // Cleared before the lookup, so the first entry means no slot, and a failed lookup does
        // not leave the previous one active.
        m_slot.reset();
        if (slot->currentIndex() > 0)
            m_slot = clinicSlotBounds(hisDb(), slot->currentData().toString().toLongLong());
    } else if (name == S(WorkloadBadgeOrder)) {
        // A changed order runs the query again at once, with the controls as they stand now.
        BtnQueryClick();
    }
}

void TfrmMZSF_YSGZL0_TJ0000::modeChanged()
{
    const bool amount = amountMode();
    findChild<QLabel*>(S("Label1"))->setText(amount ? S("操作时间") : S("挂号时间"));
    btnSetup->setEnabled(true);
    // The choice between the two doctor roles exists for amounts only; entering that mode starts
    // with ckCFYS.
    radio(S("ckCFYS"))->setEnabled(amount);
    radio(S("ckZXYS"))->setEnabled(amount);
    if (amount)
        radio(S("ckCFYS"))->setChecked(true);
    const bool feeClasses = check(S(WorkloadFeeClasses))->isChecked();
    PageControl1->setVisible(amount && !feeClasses);
    for (QRadioButton* level : {RadioButton1, RadioButton2})
        level->setVisible(amount && !feeClasses && PageControl1->currentIndex() == 1);
    combo(S(WorkloadSlot))->setEnabled(!amount);
    check(S(WorkloadBadgeOrder))->setVisible(amount);
    check(S(WorkloadReductions))->setVisible(amount);
    // Recomputed for each item, so going back to registrations enables the class again; its tick
    // is not changed.
    for (WorkloadContentItem& i : m_contents)
        i.enabled = !amount || i.name != S(WorkloadClassItem);
    drugRule();
}

void TfrmMZSF_YSGZL0_TJ0000::drugRule()
{
    QCheckBox* drugs = check(S(WorkloadDrugs));
    // Outside amount mode the box is hidden but ticked, because options() reads it in every mode.
    if (!amountMode()) {
        drugs->hide();
        drugs->setChecked(true);
        return;
    }
    drugs->show();
    // Sets the tick anew on every call, so changing the mode or the doctor role overrides the
    // user's own choice.
    drugs->setChecked(!(session::gHospitalId.trimmed() == u"970347" && radio(S("ckZXYS"))->isChecked()));
}

void TfrmMZSF_YSGZL0_TJ0000::tabChanged()
{
    // The result shown was grouped for the other tab, so it is closed first.
    closeAndDisablePrints();
    const bool accounting = PageControl1->currentIndex() == 1;
    for (QRadioButton* level : {RadioButton1, RadioButton2}) {
        level->setVisible(accounting);
        // Both levels are cleared on leaving the accounting tab, so coming back starts at the
        // first level again.
        if (!accounting) {
            level->setAutoExclusive(false);
            level->setChecked(false);
            level->setAutoExclusive(true);
        }
    }
    if (accounting)
        RadioButton1->setChecked(true);
}

} // namespace his::reports
