/*
 * Enters the report windows in the Registry, mostly with a factory that builds the window when it
 * is asked for. Windows driven by a ReportDescription go through registerReport, which takes the
 * description and the factory together; the others go through Registry::window under a literal
 * name. Three descriptions are copied first and given a beforeStatistic hook, which has to be set
 * before the copy is registered. Some descriptions share a window class and are told apart by a
 * flag, by a kind or by the description alone.
 */
#include "register.h"

#include "platform/registry/Registry.h"
#include "reports/engine/DeptIncomeSummary.h"
#include "reports/engine/IncomeSummaryDaily.h"
#include "reports/ui/ReportWindow.h"
#include "reports/ui/TFormZYSF_SetParams.h"
#include "reports/ui/TfrmMZSF_MZSR00_RBB000.h"
#include "reports/ui/TfrmMZSF_MZSRHZ_RBB000.h"
#include "reports/ui/ParticularFeeWindows.h"
#include "reports/ui/TFrmMZSF_CYJJHS.h"
#include "reports/engine/DeptIncomeDaily.h"
#include "reports/engine/DeptItemStatistics.h"
#include "reports/engine/OutpatientIncome.h"
#include "reports/ui/IncomeReportWindows.h"
#include "reports/engine/ShareReports.h"
#include "reports/ui/ShareWindows.h"
#include "reports/ui/VisitCostWindows.h"
#include "reports/ui/TFrmMZSF_ZYTSSRBB.h"
#include "reports/ui/TFrm_GKSGZRBB.h"
#include "reports/ui/TfrmMZSF_MZZKXM_BB.h"
#include "reports/engine/ClinicDisciplineItems.h"
#include "reports/engine/ParticularItems.h"
#include "reports/ui/TfrmZYSF_TDXMTJ_JSBB000.h"
#include "reports/ui/InsuranceReportWindows.h"
#include "reports/ui/TfrmMZSF_GHTJ00.h"
#include "reports/engine/RegistrationVolumes.h"
#include "reports/ui/RegistrationVolumeWindows.h"
#include "reports/engine/CardBusiness.h"
#include "reports/ui/TfrmMZSF_CardTJ.h"
#include "reports/ui/TfrmMZSF_GHFYQKTJ.h"
#include "reports/engine/FeeAudits.h"
#include "reports/engine/PatientFees.h"
#include "reports/ui/FeeAuditWindows.h"
#include "reports/ui/TfrmZYSF_SRCUBE_FX0000.h"
#include "reports/ui/TfrmZYSF_ZYBRFY_TJ0000.h"
#include "reports/ui/TfrmMZSF_YSGZL0_TJ0000.h"
#include "reports/ui/TfrmMZSF_XEXMFYHZXX.h"
#include "reports/engine/PatientGroupReports.h"
#include "reports/ui/PatientGroupWindows.h"
#include "reports/engine/DoctorWorkloads.h"
#include "reports/ui/DoctorWorkloadWindows.h"

namespace his::reports {

// A description and its window class are paired only by standing in the same call. The
// constructors accept a plain ReportDescription, so a wrong pair would still compile and open one
// report in another's window. When adding a report, check the two against each other.
void registerSubsystem(Registry& r)
{
    registerReport(r, deptIncomeSummary(),
                   [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_MZSR00_RBB000(d, parent); });
    registerReport(r, incomeSummaryDaily(),
                   [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_MZSRHZ_RBB000(d, parent); });
    // The string, not the class, is the name registered, and the compiler does not tie the two
    // together. Both TFrm and Tfrm spellings occur, so the case has to be copied exactly.
    r.window(QStringLiteral("TFormZYSF_SetParams"), [](QWidget* parent) { return new TFormZYSF_SetParams(parent); });
    r.window(QStringLiteral("TFrmMZSF_CYJJHS"), [](QWidget* parent) { return new TFrmMZSF_CYJJHS(parent); });
    r.window(QStringLiteral("TfrmMZSF_TDFYBBXMWH"), [](QWidget* parent) { return new TfrmMZSF_TDFYBBXMWH(parent); });
    // One class serves this name and the next, told apart by the leading flag: false here, true
    // for TFrmMZSF_TDFYKDTJ.
    r.window(QStringLiteral("TfrmMZSF_TDFYTJ"), [](QWidget* parent) { return new TfrmMZSF_TDFYTJ(false, parent); });
    r.window(QStringLiteral("TFrmMZSF_TDFYKDTJ"), [](QWidget* parent) { return new TfrmMZSF_TDFYTJ(true, parent); });
    // The accounting items' order is rebuilt first when stale, before a statistic by accounting item.
    ReportDescription income = outpatientIncome();
    // The || stops early: with ckFPXM other than "1" the hook returns true without a rebuild, and
    // with "1" it returns whatever RunAccountingItemRebuild returns.
    income.beforeStatistic = [](const ReportInputs& in) { return in.value(QStringLiteral("ckFPXM")) != u"1" || RunAccountingItemRebuild(); };
    registerReport(r, income, [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_MZSR00_BB(d, parent); });
    ReportDescription daily = deptIncomeDaily();
    // The same rule as for the outpatient income, but this window's choice sits in CB_TJLB, so the
    // input name differs while the value tested is again "1".
    daily.beforeStatistic = [](const ReportInputs& in) { return in.value(QStringLiteral("CB_TJLB")) != u"1" || RunAccountingItemRebuild(); };
    registerReport(r, daily, [](const ReportDescription& d, QWidget* parent) { return new TfrmZYSF_KDBQ00_RBB000(d, parent); });
    registerReport(r, deptItemStatistics(), [](const ReportDescription& d, QWidget* parent) { return new TfrmZYSF_ZYKSXM_BB(d, parent); });
    registerReport(r, deptIncomeShare(), [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_MZKSSRFCBB(d, parent); });
    // k is captured by value because the factory runs after the loop has ended, when a reference
    // to it would dangle. The window gets the kind beside the description, since visitCostKeeps
    // and visitCostTexts ask for it. The four descriptions come from one static array, which the
    // first pass of this loop builds if nothing has asked for it before.
    for (const VisitCostKind k : {VisitCostKind::DoctorYear, VisitCostKind::DoctorPrevious, VisitCostKind::DeptYear, VisitCostKind::DeptPrevious})
        registerReport(r, visitCostReport(k), [k](const ReportDescription& d, QWidget* parent) { return new VisitCostWindow(k, d, parent); });
    r.window(QStringLiteral("TFrmMZSF_ZYTSSRBB"), [](QWidget* parent) { return new TFrmMZSF_ZYTSSRBB(parent); });
    registerReport(r, clinicDisciplineItems(), [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_MZZKXM_BB(d, parent); });
    r.window(QStringLiteral("TFrm_GKSGZRBB"), [](QWidget* parent) { return new TFrm_GKSGZRBB(parent); });
    // This registers work on a workstation folder, not a window. The folder is known only when the
    // preparation runs, so it arrives as the lambda's argument and goes straight on to
    // InstallDayWorkTemplate.
    r.workstationPreparation(QStringLiteral("reports"), [](const QString& folder) { InstallDayWorkTemplate(folder); });
    registerReport(r, particularItems(), [](const ReportDescription& d, QWidget* parent) { return new TfrmZYSF_TDXMTJ_JSBB000(d, parent); });
    registerReport(r, doctorBonusShare(), [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_MZYSSRJJBB(d, parent); });
    // Gets the same registry and adds its entries there, so the insurance reports are not listed
    // one by one in this function.
    registerInsuranceReports(r);
    r.window(QStringLiteral("TfrmMZSF_GHTJ00"), [](QWidget* parent) { return new TfrmMZSF_GHTJ00(parent); });
    registerReport(r, registrationsByDepartment(), [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_GHKS00_TJ0000(d, parent); });
    registerReport(r, registrationsByClass(), [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_GHLBTJ(d, parent); });
    registerReport(r, registrationsByDoctor(), [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_ysyxghtj(d, parent); });
    registerReport(r, registrationsByFeeClass(), [](const ReportDescription& d, QWidget* parent) { return new TFrmMZSF_BB_ksghstj(d, parent); });
    r.window(QStringLiteral("TfrmMZSF_GHFYQKTJ"), [](QWidget* parent) { return new TfrmMZSF_GHFYQKTJ(parent); });
    registerReport(r, doctorWorkload(), [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_MZYSBFGZLTJ(d, parent); });
    registerReport(r, cardBusiness(), [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_CardTJ(d, parent); });
    // FeeChangeWindow serves two reports, and its flag has to agree with the description beside
    // it: false for feeChangeAudit, true for feeChangeDaily.
    registerReport(r, feeChangeAudit(), [](const ReportDescription& d, QWidget* parent) { return new FeeChangeWindow(d, false, parent); });
    registerReport(r, feeChangeDaily(), [](const ReportDescription& d, QWidget* parent) { return new FeeChangeWindow(d, true, parent); });
    // UnitFeeWindow is shared in the same way, with true for unitFeeDetails.
    registerReport(r, unitFees(), [](const ReportDescription& d, QWidget* parent) { return new UnitFeeWindow(d, false, parent); });
    registerReport(r, unitFeeDetails(), [](const ReportDescription& d, QWidget* parent) { return new UnitFeeWindow(d, true, parent); });
    registerReport(r, incomeRecheck(), [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_SRFH00_TJ0000(d, parent); });
    registerReport(r, patientFees(), [](const ReportDescription& d, QWidget* parent) { return new TfrmZYSF_ZYBRFY_TJ0000(d, parent); });
    // Easily confused with two others: doctorWorkload opens TfrmMZSF_MZYSBFGZLTJ and tcmWorkload
    // opens TfrmMZSF_YSGZL0, while this one opens TfrmMZSF_YSGZL0_TJ0000.
    registerReport(r, doctorWorkloadReport(), [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_YSGZL0_TJ0000(d, parent); });
    r.window(QStringLiteral("TfrmZYSF_YLXM00_JH0000"), [](QWidget* parent) { return new TfrmZYSF_YLXM00_JH0000(parent); });
    r.window(QStringLiteral("TfrmZYSF_SRCUBE_FX0000"), [](QWidget* parent) { return new TfrmZYSF_SRCUBE_FX0000(parent); });
    r.window(QStringLiteral("TfrmMZSF_XEXMFYHZXX"), [](QWidget* parent) { return new TfrmMZSF_XEXMFYHZXX(parent); });
    // The list holds pointers because an initializer list cannot hold references. Taking the
    // addresses works only while these functions return references to lasting objects; one that
    // returned by value would not compile here. No factory is given, so the choice of window is
    // left to registerReport.
    for (const ReportDescription* d : {&inHousePreparations(), &healthCareFees(), &charityPatients(), &depositAudit()})
        registerReport(r, *d);
    // Both open in GroupTwinWindow without a flag, so the description alone tells them apart. The
    // lambda's d is its own parameter and hides the loop's pointer of the same name; nothing is
    // captured, so the factory does not depend on the loop.
    for (const ReportDescription* d : {&retiredCadres(), &foreignAffairs()})
        registerReport(r, *d, [](const ReportDescription& d, QWidget* parent) { return new GroupTwinWindow(d, parent); });
    // The hook goes on a local copy, which is the one registered. The input tested is ckFPXM, as
    // for the outpatient income.
    ReportDescription staff = staffDependants();
    staff.beforeStatistic = [](const ReportInputs& in) { return in.value(QStringLiteral("ckFPXM")) != u"1" || RunAccountingItemRebuild(); };
    registerReport(r, staff, [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_ZGJSYL_TJ0000(d, parent); });
    registerReport(r, settlementQuery(), [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_BRJSCX(d, parent); });
    registerReport(r, settledFeeReport(), [](const ReportDescription& d, QWidget* parent) { return new TfrmZYSF_BB_JSBRFY(d, parent); });
    registerReport(r, feeControl(), [](const ReportDescription& d, QWidget* parent) { return new TFrmMZSF_YLFYKZQK(d, parent); });
    registerReport(r, doctorComputerUse(), [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_ysdnsyqktj(d, parent); });
    registerReport(r, tcmWorkload(), [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_YSGZL0(d, parent); });
    // Registered without a factory, like the group of four above.
    registerReport(r, specialtyWorkload());
    registerReport(r, doctorAppointments(), [](const ReportDescription& d, QWidget* parent) { return new TFrmMZSF_YYQKB(d, parent); });
}

} // namespace his::reports
