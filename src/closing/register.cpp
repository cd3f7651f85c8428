/*
 * Makes the closing windows, reports and hooks known to the program's Registry. Plain windows are
 * registered by name with a factory, reports by their description with a factory that receives it.
 * One report gets an extra step before its statistic, and the last entries add a workstation
 * preparation and a state reset. The windows themselves are created later, when a factory is
 * called.
 */
#include "register.h"

#include "closing/ui/ClosingReportWindows.h"
#include "closing/ui/DeptItemIncomeWindows.h"
#include "closing/ui/TFrmMZSF_MZRSRBB.h"
#include "closing/ui/TfrmZYSF_XJSRRBB_KJPZ00.h"
#include "closing/ui/VoucherWindows.h"
#include "platform/registry/Registry.h"
#include "reports/ui/TFormZYSF_SetParams.h"

namespace his::closing {

void registerSubsystem(Registry& r)
{
    r.window(QStringLiteral("TFrm_KJPZJSWH"), [](QWidget* parent) { return new TFrm_KJPZJSWH(parent); });
    r.window(QStringLiteral("TFrmMZSF_KJPZ00"), [](QWidget* parent) { return new TFrmMZSF_KJPZ00(parent); });
    r.window(QStringLiteral("TfrmZYSF_XJSRRBB_KJPZ00"), [](QWidget* parent) { return new TfrmZYSF_XJSRRBB_KJPZ00(parent); });
    reports::registerReport(r, dailyIncomeReport(),
                            [](const reports::ReportDescription& d, QWidget* parent) { return new TFrmMZSF_MZRSRBB(d, parent); });
    reports::registerReport(r, deptItemIncomeReport(),
                            [](const reports::ReportDescription& d, QWidget* parent) { return new TFrmZYSF_KSHSXMSR(d, parent); });
    reports::registerReport(r, deptItemIncomeReportTD(),
                            [](const reports::ReportDescription& d, QWidget* parent) { return new TFrmMZSF_KSHSXMSR_TD(d, parent); });
    // By accounting item the items' order is rebuilt first when stale.
    reports::ReportDescription spread = chargeSpreadReport();
    // The hook is set on the local copy of the description. With ckFPXM at "1" the rebuild runs
    // and its result is returned; with another value the "||" stops early and gives true without a
    // rebuild.
    spread.beforeStatistic = [](const reports::ReportInputs& in) { return in.value(QStringLiteral("ckFPXM")) != u"1" || reports::RunAccountingItemRebuild(); };
    reports::registerReport(r, spread, [](const reports::ReportDescription& d, QWidget* parent) { return new TfrmMZSF_SFYMX0_BB(d, parent); });
    // Both descriptions are static, so their addresses hold. They share one window class, which
    // adds its filter buttons only where the description asks for them.
    for (const reports::ReportDescription* twin : {&unsettledFeeQuery(), &unsettledFeeSummary()})
        reports::registerReport(r, *twin, [](const reports::ReportDescription& d, QWidget* parent) { return new UnsettledFeeWindow(d, parent); });
    reports::registerReport(r, incomeClassSummary(),
                            [](const reports::ReportDescription& d, QWidget* parent) { return new TfrmMZSF_SRFLHZ_TJ0000(d, parent); });
    reports::registerReport(r, incomeByPatientClass(),
                            [](const reports::ReportDescription& d, QWidget* parent) { return new TfrmMZSF_BRLBSRTJB(d, parent); });
    r.workstationPreparation(QStringLiteral("closing"), [](const QString& folder) { InstallDailyIncomeTemplate(folder); });
    // Clears the save error prefix, so text set earlier does not turn up in front of later voucher
    // errors.
    r.stateReset(QStringLiteral("closing"), [] { gUpdateErrorText.clear(); });
}

} // namespace his::closing
