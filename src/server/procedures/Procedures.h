/*
 * Declares the entry points through which groups of database procedures enter a Registry. The POS,
 * prescription desk and public-medical groups show the pattern: the function builds parameter
 * lists and passes each name with its handler and access kind to r.procedure. Their handlers sit
 * in anonymous namespaces, so other code reaches them through the registry and not by direct call.
 */
#pragma once

namespace his {
// The declarations take only a reference, so this header needs no include; a source that calls
// r.procedure must include the full class. It is declared in his because a declaration inside
// his::server would name a different type.
class Registry;
}

namespace his::server {

// The database side's procedures and functions under their database names, so the program calls
// them through StoredProc on either backend; one function per file, all called by registerSubsystem.
void registerSystemProcedures(Registry& r);
// A new group needs a definition with this signature in his::server, outside the anonymous
// namespace, and a call at start-up. A called function without a definition fails at link time,
// but a forgotten call builds without complaint and leaves its procedures unregistered.
void registerEmployeeSchemeProcedures(Registry& r);
void registerRailwaySchemeProcedures(Registry& r);
void registerGuangzhouSchemeProcedures(Registry& r);
void registerPatientListFunctions(Registry& r);
void registerOrderLineProcedures(Registry& r);
void registerRegistrationFeeProcedures(Registry& r);
void registerRepricingProcedures(Registry& r);
void registerDiseaseChoiceProcedures(Registry& r);
void registerOrderWindowProcedures(Registry& r);
void registerOrderMaintenanceProcedures(Registry& r);
void registerChargeSaveProcedures(Registry& r);
void registerSettlementProcedures(Registry& r);
void registerPaymentProcedures(Registry& r);
void registerSharedFunctions(Registry& r);
void registerInvoiceFunctions(Registry& r);
void registerHealthRecordProcedures(Registry& r);
void registerScheduleProcedures(Registry& r);
void registerSearchCodeProcedures(Registry& r);
// Brings in one writing procedure, which throws std::logic_error outside a save scope, and one
// that only reads.
void registerPosProcedures(Registry& r);
void registerCardIssueProcedures(Registry& r);
void registerInsuranceCardProcedures(Registry& r);
void registerInsuranceChargeProcedures(Registry& r);
void registerRegistrationSaveProcedures(Registry& r);
void registerAppointmentProcedures(Registry& r);
void registerInsuredRegistrationProcedures(Registry& r);
void registerDepositReceiptProcedures(Registry& r);
void registerDepositReportProcedures(Registry& r);
void registerHandInProcedures(Registry& r);
void registerHandInReportProcedures(Registry& r);
// The three handlers behind this write and throw outside a save scope. The free registration runs
// SP_SF_BRGHXX through StoredProc, so that procedure must be available when it is called, though
// not yet when this function runs.
void registerPrescriptionDeskProcedures(Registry& r);
void registerRefundProcedures(Registry& r);
void registerReportProcedures(Registry& r);
void registerReversalProcedures(Registry& r);
void registerReceiptProcedures(Registry& r);
void registerRegistrationChangeProcedures(Registry& r);
void registerPatientEditProcedures(Registry& r);
void registerCardServiceProcedures(Registry& r);
void registerInvoiceSplitProcedures(Registry& r);
void registerHandInStatisticsProcedures(Registry& r);
void registerGuaranteeProcedures(Registry& r);
void registerUnitStatisticsProcedures(Registry& r);
void registerCheckupInvoiceProcedures(Registry& r);
void registerContractUnitProcedures(Registry& r);
void registerCardLifeProcedures(Registry& r);
void registerReceiptBookProcedures(Registry& r);
void registerInvoiceMergeProcedures(Registry& r);
void registerAccountMaintenanceProcedures(Registry& r);
void registerWorkloadProcedures(Registry& r);
void registerCardSalesProcedures(Registry& r);
void registerPatientListProcedures(Registry& r);
// Its five batch procedures are registered as writing although they serve prints and reports: each
// inserts its result rows under a new batch number and returns that number, by which the rows can
// then be read.
void registerPublicMedicalProcedures(Registry& r);
void registerRewardProcedures(Registry& r);
void registerShareBonusProcedures(Registry& r);
void registerVisitCostProcedures(Registry& r);
void registerClinicDisciplineProcedures(Registry& r);
void registerDayWorkProcedures(Registry& r);
void registerRegistrationVolumeProcedures(Registry& r);
void registerDoctorWorkloadProcedures(Registry& r);
void registerPatientGroupProcedures(Registry& r);
void registerParticularItemProcedures(Registry& r);
void registerReductionProcedures(Registry& r);
void registerReceiptUsageProcedures(Registry& r);
void registerIncomeReportProcedures(Registry& r);
void registerIncomeStatisticsProcedures(Registry& r);
void registerVoucherProcedures(Registry& r);
void registerCashAuditProcedures(Registry& r);
void registerInsuranceReportProcedures(Registry& r);
void registerDailyIncomeProcedures(Registry& r);
void registerDeptItemIncomeProcedures(Registry& r);
void registerChargeSpreadProcedures(Registry& r);
void registerUnsettledFeeProcedures(Registry& r);
void registerIncomeClassProcedures(Registry& r);
void registerPatientFeeProcedures(Registry& r);

void registerSettingsProcedures(Registry& r);
void registerDictionaryProcedures(Registry& r);
void registerSpecialOutpatientProcedures(Registry& r);
} // namespace his::server
