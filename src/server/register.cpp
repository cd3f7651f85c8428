/*
 * Fills one Registry with the server's procedures and functions by handing the same reference to a
 * fixed list of registration calls, one per subject area. Control runs straight down the list: no
 * call is conditional, none returns a value that is looked at, and the only thing passed from one
 * to the next is the registry itself. What the registry holds afterwards is the sum of what these
 * calls did to it.
 */
#include "register.h"

#include "procedures/Procedures.h"

namespace his::server {

// The registry is borrowed for the length of the call and belongs to the caller. An exception from
// one registration leaves this function at once: the calls below it do not run, and nothing here
// undoes those above it, so a registry from a failed run is only partly filled. A new subject area
// needs its own line here to be reached through this function.
void registerSubsystem(Registry& r)
{
    registerSystemProcedures(r);
    registerPatientListFunctions(r);
    registerOrderLineProcedures(r);
    registerRegistrationFeeProcedures(r);
    registerRepricingProcedures(r);
    registerDiseaseChoiceProcedures(r);
    registerEmployeeSchemeProcedures(r);
    registerOrderWindowProcedures(r);
    registerOrderMaintenanceProcedures(r);
    registerChargeSaveProcedures(r);
    registerSettlementProcedures(r);
    registerPaymentProcedures(r);
    registerSharedFunctions(r);
    registerInvoiceFunctions(r);
    registerHealthRecordProcedures(r);
    registerScheduleProcedures(r);
    registerSearchCodeProcedures(r);
    registerPosProcedures(r);
    registerCardIssueProcedures(r);
    registerInsuranceCardProcedures(r);
    registerInsuranceChargeProcedures(r);
    registerRegistrationSaveProcedures(r);
    registerAppointmentProcedures(r);
    registerInsuredRegistrationProcedures(r);
    registerDepositReceiptProcedures(r);
    registerDepositReportProcedures(r);
    registerHandInProcedures(r);
    registerHandInReportProcedures(r);
    registerPrescriptionDeskProcedures(r);
    registerRefundProcedures(r);
    registerReportProcedures(r);
    registerReversalProcedures(r);
    registerReceiptProcedures(r);
    registerRegistrationChangeProcedures(r);
    registerPatientEditProcedures(r);
    registerCardServiceProcedures(r);
    registerInvoiceSplitProcedures(r);
    registerHandInStatisticsProcedures(r);
    registerGuaranteeProcedures(r);
    registerUnitStatisticsProcedures(r);
    registerCheckupInvoiceProcedures(r);
    registerContractUnitProcedures(r);
    registerCardLifeProcedures(r);
    registerReceiptBookProcedures(r);
    registerInvoiceMergeProcedures(r);
    registerAccountMaintenanceProcedures(r);
    registerWorkloadProcedures(r);
    registerCardSalesProcedures(r);
    // A separate call from registerPatientListFunctions near the top; the names differ only in
    // their last word, and neither line replaces the other.
    registerPatientListProcedures(r);
    registerPublicMedicalProcedures(r);
    registerReductionProcedures(r);
    registerReceiptUsageProcedures(r);
    registerSettingsProcedures(r);
    registerDictionaryProcedures(r);
    registerIncomeReportProcedures(r);
    registerIncomeStatisticsProcedures(r);
    registerVoucherProcedures(r);
    registerCashAuditProcedures(r);
    registerRewardProcedures(r);
    registerShareBonusProcedures(r);
    registerVisitCostProcedures(r);
    registerClinicDisciplineProcedures(r);
    registerDayWorkProcedures(r);
    registerParticularItemProcedures(r);
    registerRailwaySchemeProcedures(r);
    registerGuangzhouSchemeProcedures(r);
    registerInsuranceReportProcedures(r);
    registerDailyIncomeProcedures(r);
    registerDeptItemIncomeProcedures(r);
    registerChargeSpreadProcedures(r);
    registerUnsettledFeeProcedures(r);
    registerIncomeClassProcedures(r);
    registerSpecialOutpatientProcedures(r);
    registerRegistrationVolumeProcedures(r);
    registerDoctorWorkloadProcedures(r);
    registerPatientFeeProcedures(r);
    registerPatientGroupProcedures(r);
}

} // namespace his::server
