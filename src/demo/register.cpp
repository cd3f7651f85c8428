/*
 * Hooks the demo database into the application's registry: a preparation step that hands a
 * workstation's folder to prepareDemoDatabase, and named seeders that fill the tables. The
 * preparation is registered first but needs the seeders only when it runs, at which point it
 * passes its connection to the registry's seedDemo. The calls stand in dependency order, since
 * later seeders read rows of earlier ones, and a seeder that groups several functions keeps their
 * order as well. Moving a call can leave a seeder without the rows it looks up.
 */
#include "register.h"

#include "demo/accounts/DepositDemoData.h"
#include "demo/cashier/HandInDemoData.h"

#include "demo/cards/CardIssueDemoData.h"
#include "demo/cards/CardLifeDemoData.h"
#include "demo/cards/CitizenCardDemoData.h"
#include "demo/cards/CardStockDemoData.h"
#include "demo/cards/RegionalCardDemoData.h"
#include "demo/charge/ChargeDemoData.h"
#include "demo/charge/FeeSearchDemoData.h"
#include "demo/charge/InsuredChargeDemoData.h"
#include "demo/schemes/SchemesDemoData.h"
#include "demo/schemes/ResidentDemoData.h"
#include "demo/schemes/GuangzhouDemoData.h"
#include "demo/charge/OrderWindowDemoData.h"
#include "demo/DemoDatabase.h"
#include "demo/reports/FeeAuditDemoData.h"
#include "platform/registry/Registry.h"
#include "demo/invoice/InvoiceDemoData.h"
#include "demo/registration/AppointmentDemoData.h"
#include "demo/registration/RegistrationDemoData.h"
#include "demo/registration/RegistrationChangeDemoData.h"
#include "demo/registration/InsuredQueryDemoData.h"
#include "demo/charge/RxDeskDemoData.h"
#include "demo/settle/InsuredSettlementDemoData.h"
#include "demo/settle/SettleAccountDemoData.h"
#include "demo/settle/SettleDemoData.h"
#include "demo/settle/SettlementDemoData.h"
#include "demo/refunds/RefundDemoData.h"
#include "demo/shell/DemoData.h"
#include "demo/slips/DayListDemoData.h"
#include "demo/slips/ReportDemoData.h"
#include "demo/templates/TemplateDemoData.h"
#include "demo/receipts/ReceiptDemoData.h"
#include "demo/receipts/SplitDemoData.h"
#include "demo/receipts/ReceiptControlDemoData.h"
#include "demo/receipts/InvoiceListDemoData.h"
#include "demo/receipts/ReceiptReportDemoData.h"
#include "demo/settings/SettingsDemoData.h"
#include "demo/closing/VoucherDemoData.h"
#include "demo/reports/RewardDemoData.h"
#include "demo/reports/IncomeDemoData.h"
#include "demo/reports/InsuranceReportDemoData.h"
#include "demo/reports/RegistrationVolumeDemoData.h"
#include "demo/reports/DoctorWorkDemoData.h"
#include "demo/reports/PatientGroupDemoData.h"

namespace his::demo {

void registerSubsystem(Registry& r)
{
    // A workstation without a database of its own gets the demo database, seeded by the seeders below.
    r.workstationPreparation(QStringLiteral("demo"), [](const QString& folder) {
        // The inner callback captures nothing and asks registry() when it runs, so it does not
        // depend on the lifetime of r and can use seeders that were registered after this step.
        prepareDemoDatabase(folder, [](db::Connection& c) { registry().seedDemo(c); });
    });
    r.demoSeeder(QStringLiteral("shell"), shell::seedDemoData);
    // Where a subsystem has several seed functions, a lambda runs them in a fixed order under one
    // name; a subsystem with a single function passes it directly.
    r.demoSeeder(QStringLiteral("charge"), [](db::Connection& c) {
        charge::seedChargeDemoData(c);
        charge::seedFeeSearchDemoData(c);
        charge::seedOrderWindowDemoData(c);
        charge::seedInsuredChargeDemoData(c);
        charge::seedRxDeskDemoData(c);
    });
    r.demoSeeder(QStringLiteral("settle"), [](db::Connection& c) {
        settle::seedSettleDemoData(c);
        settle::seedSettlementDemoData(c);
        settle::seedSettleAccountDemoData(c);
        settle::seedInsuredSettlementDemoData(c);
    });
    r.demoSeeder(QStringLiteral("invoice"), invoice::seedInvoiceDemoData);
    // The appointment seeder looks up the open tables of doctor 3001 and the class 普通门诊, and the
    // change seeder books visits of that class through a stored procedure, so both need this
    // master data in place before them.
    r.demoSeeder(QStringLiteral("registration"), [](db::Connection& c) {
        registration::seedRegistrationDemoData(c);
        registration::seedAppointmentDemoData(c);
        registration::seedRegistrationChangeDemoData(c);
        registration::seedInsuredQueryDemoData(c);
    });
    r.demoSeeder(QStringLiteral("accounts"), accounts::seedDepositDemoData);
    r.demoSeeder(QStringLiteral("cards"), [](db::Connection& c) {
        cards::seedCardIssueDemoData(c);
        cards::seedCardStockDemoData(c);
        cards::seedRegionalCardDemoData(c);
        cards::seedCardLifeDemoData(c);
        cards::seedCitizenCardDemoData(c);
    });
    r.demoSeeder(QStringLiteral("slips"), [](db::Connection& c) {
        slips::seedReportDemoData(c);
        slips::seedDayListDemoData(c);
    });
    r.demoSeeder(QStringLiteral("cashier"), cashier::seedHandInDemoData);
    // Also brings in the reversal and reduction rows, whose seeders seedRefundDemoData calls at
    // its end. The reversal rows take their department from BM_BMBM00, so this cannot move ahead
    // of the seeder that fills that table.
    r.demoSeeder(QStringLiteral("refunds"), refunds::seedRefundDemoData);
    r.demoSeeder(QStringLiteral("templates"), templates::seedTemplateDemoData);
    r.demoSeeder(QStringLiteral("receipts"), [](db::Connection& c) {
        receipts::seedReceiptDemoData(c);
        receipts::seedSplitDemoData(c);
        receipts::seedReceiptControlDemoData(c);
        receipts::seedInvoiceListDemoData(c);
        receipts::seedReceiptReportDemoData(c);
    });
    r.demoSeeder(QStringLiteral("schemes"), [](db::Connection& c) {
        schemes::seedSchemesDemoData(c);
        schemes::seedResidentDemoData(c);
        schemes::seedGuangzhouDemoData(c);
    });
    r.demoSeeder(QStringLiteral("settings"), settings::seedSettingsDemoData);
    r.demoSeeder(QStringLiteral("closing"), closing::seedVoucherDemoData);
    r.demoSeeder(QStringLiteral("reports"), [](db::Connection& c) {
        reports::seedRewardDemoData(c);
        reports::seedIncomeDemoData(c);
        reports::seedInsuranceReportDemoData(c);
        reports::seedRegistrationVolumeDemoData(c);
        reports::seedPatientGroupDemoData(c);
        reports::seedDoctorWorkDemoData(c);
        reports::seedFeeAuditDemoData(c);
    });
    // Last: it reads the insured classes the seeders above added.
    r.demoSeeder(QStringLiteral("insured work states"), refunds::seedInsuredWorkStates);
}

} // namespace his::demo
