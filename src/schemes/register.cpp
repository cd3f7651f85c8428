#include "register.h"

#include "charge/ui/FeeDispatch.h"
#include "platform/core/Ask.h"
#include "platform/db/Connection.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "schemes/engine/EmployeeSubmission.h"
#include "schemes/engine/RailwaySettlement.h"
#include "schemes/engine/EmployeeVisit.h"
#include "schemes/ui/EmployeeDialogs.h"
#include "schemes/ui/TfrmMZSF_FYXX00_REG000_pyyb.h"
#include "schemes/engine/RailwayVisit.h"
#include "schemes/ui/RailwayDialogs.h"
#include "schemes/ui/TfrmMZSF_FYXX00_REG000_gtyb.h"
#include "schemes/ui/TfrmMZSF_gtyb_brxxcx.h"
#include "schemes/ui/TfrmMZSF_FYXX00_Search_gtmt.h"
#include "schemes/ui/TFrmMZSF_GTJBDY.h"
#include "schemes/ui/Tfrm_gtybdr.h"
#include "schemes/engine/ResidentSubmission.h"
#include "schemes/engine/ResidentVisit.h"
#include "schemes/ui/ResidentDialogs.h"
#include "schemes/ui/TfrmMZSF_FYXX00_REG000_pyjmyb.h"
#include "session/ResidentInsurance.h"
#include "session/ChargeParameters.h"
#include "session/EmployeeInsurance.h"
#include "session/Operator.h"

namespace his::schemes {

namespace {

// The employee scheme's way into its fee window: the bridge confirms the person, the cashier
// picks his special disease, then the window opens for the visit.
QWidget* openEmployeeFeeWindow(const db::Row& row, const charge::FeeWindowSetup& setup, QWidget* parent)
{
    ui::DialogAsk ask(parent);
    QString id = row.has(u"BRZJBH") ? row.str(u"BRZJBH") : QString();
    if (id.trimmed().isEmpty())
        id = hisDb()
                 .queryValue(QStringLiteral("SELECT BRZJBH FROM BM_BRXXB0 WHERE BRID00 = :patient"),
                             {{QStringLiteral("patient"), setup.patientId}})
                 .toString();
    const QString today = hisDb().serverNow().toString(QStringLiteral("yyyyMMdd"));
    const std::optional<EmployeePerson> person = CheckEmployeePerson(ask, hisDb(), id, today);
    if (!person)
        return nullptr;
    session::EmployeeInsurance& e = session::employeeInsurance();
    TfrmMZSF_pyyb_tsbz picker(EmployeeDiseasePicker(person->fields, person->diseases, e.gEmpInsMedicalCategory), parent);
    picker.ShowInsuredInfo(person->summary);
    if (ui::runModal(picker) == QDialog::Accepted) {
        e.gEmpInsDiseaseCode = picker.DiseaseCode();
        e.gEmpInsDiseaseApprovalNo = picker.DiseaseApprovalNo();
    }
    std::unique_ptr<QWidget> w(charge::createChargeWindow(QStringLiteral("TfrmMZSF_FYXX00_REG000_pyyb"), parent));
    auto* fee = qobject_cast<TfrmMZSF_FYXX00_REG000_pyyb*>(w.get());
    if (!fee)
        return nullptr;
    fee->setUpScheme(setup);
    fee->LoadPatientAccounts(setup.accountClass);
    QWidget* shown = w.release();
    charge::showChargeWindow(shown);
    return shown;
}

// The fee search's way into the railway window: the bridge connected once per run, the card and
// the person asked of the centre, the person confirmed, then the window opens as "广铁普通".
QWidget* openRailwayFeeWindow(const db::Row& row, const charge::FeeWindowSetup& setup, QWidget* parent)
{
    Q_UNUSED(row);
    ui::DialogAsk ask(parent);
    if (!PrepareRailwayBridgeOnce(ask))
        return nullptr;
    const std::optional<RailwayPerson> person = QueryRailwayPerson(ask, *railwayKindRule(RailwayOrdinary));
    if (!person)
        return nullptr;
    TfrmMZSF_gtyb_brxx confirm(person->firstRow, parent);
    if (ui::runModal(confirm) != QDialog::Accepted)
        return nullptr;
    std::unique_ptr<QWidget> w(charge::createChargeWindow(QStringLiteral("TfrmMZSF_FYXX00_REG000_gtyb"), parent));
    auto* fee = qobject_cast<TfrmMZSF_FYXX00_REG000_gtyb*>(w.get());
    if (!fee)
        return nullptr;
    fee->setUpRailway(setup, RailwayWindowCopy{*person, {}, {}}, RailwayOrdinary);
    fee->LoadRailwayAccounts(setup.accountClass);
    QWidget* shown = w.release();
    charge::showChargeWindow(shown);
    return shown;
}

// The residents' way into their fee window: the bridge confirms the resident and his approvals,
// the cashier picks the special disease, then the window opens for the visit.
QWidget* openResidentFeeWindow(const db::Row& row, const charge::FeeWindowSetup& setup, QWidget* parent)
{
    ui::DialogAsk ask(parent);
    QString id = row.has(u"BRZJBH") ? row.str(u"BRZJBH") : QString();
    if (!row.has(u"BRZJBH"))
        id = hisDb()
                 .queryValue(QStringLiteral("SELECT BRZJBH FROM BM_BRXXB0 WHERE BRID00 = :patient"),
                             {{QStringLiteral("patient"), setup.patientId}})
                 .toString();
    const QString today = hisDb().serverNow().toString(QStringLiteral("yyyyMMdd"));
    const std::optional<ResidentPerson> person = CheckResidentPerson(ask, hisDb(), id, today);
    if (!person)
        return nullptr;
    session::ResidentInsurance& r = session::residentInsurance();
    TfrmMZSF_pyjmyb_tsbz picker(ResidentDiseasePicker(person->fields, person->diseases, person->diseaseColumns), parent);
    picker.ShowInsuredInfo(person->summary);
    r.gResInsDiseaseCode.clear();
    r.gResInsDiseaseApprovalNo.clear();
    if (ui::runModal(picker) == QDialog::Accepted) {
        r.gResInsDiseaseCode = picker.DiseaseCode();
        r.gResInsDiseaseApprovalNo = picker.DiseaseApprovalNo();
    }
    std::unique_ptr<QWidget> w(charge::createChargeWindow(QStringLiteral("TfrmMZSF_FYXX00_REG000_pyjmyb"), parent));
    auto* fee = qobject_cast<TfrmMZSF_FYXX00_REG000_pyjmyb*>(w.get());
    if (!fee)
        return nullptr;
    fee->setUpScheme(setup);
    fee->LoadPatientAccounts(setup.accountClass);
    QWidget* shown = w.release();
    charge::showChargeWindow(shown);
    return shown;
}

} // namespace

void registerSubsystem(Registry& r)
{
    r.window(QStringLiteral("TfrmMZSF_FYXX00_REG000_gtyb"),
             [](QWidget* parent) { return new TfrmMZSF_FYXX00_REG000_gtyb(parent); });
    charge::setSchemeOpener(QStringLiteral("TfrmMZSF_FYXX00_REG000_gtyb"), openRailwayFeeWindow);
    r.window(QStringLiteral("TfrmMZSF_gtyb_brxxcx"), [](QWidget* parent) { return new TfrmMZSF_gtyb_brxxcx(parent); });
    r.window(QStringLiteral("TFrmMZSF_GTJBDY"), [](QWidget* parent) { return new TFrmMZSF_GTJBDY(parent); });
    r.window(QStringLiteral("Tfrm_gtybdr"), [](QWidget* parent) { return new Tfrm_gtybdr(parent); });
    r.window(QStringLiteral("TfrmMZSF_FYXX00_Search_gtmt"),
             [](QWidget* parent) { return new TfrmMZSF_FYXX00_Search_gtmt(parent); });
    r.window(QStringLiteral("TfrmMZSF_FYXX00_REG000_pyjmyb"),
             [](QWidget* parent) { return new TfrmMZSF_FYXX00_REG000_pyjmyb(parent); });
    charge::setSchemeOpener(QStringLiteral("TfrmMZSF_FYXX00_REG000_pyjmyb"), openResidentFeeWindow);
    r.window(QStringLiteral("TfrmMZSF_FYXX00_REG000_pyyb"),
             [](QWidget* parent) { return new TfrmMZSF_FYXX00_REG000_pyyb(parent); });
    charge::setSchemeOpener(QStringLiteral("TfrmMZSF_FYXX00_REG000_pyyb"), openEmployeeFeeWindow);
    // Submissions a workstation left behind are withdrawn when its cashier logs in again.
    // So are the railway settlements it left.
    r.sessionStart(QStringLiteral("schemes"), [](QWidget* mainWindow) {
        ui::DialogAsk ask(mainWindow);
        if (session::gUseEmpInsBridge.trimmed() == QLatin1String("Y"))
            RecoverEmployeeSubmissions(ask, hisDb(), session::loggedInOperator().id);
        if (session::gUseResInsBridge.trimmed() == QLatin1String("Y"))
            RecoverResidentSubmissions(ask, hisDb(), session::loggedInOperator().id);
        if (session::gUseRailwayInsurance.trimmed() == QLatin1String("Y"))
            RecoverRailwaySettlements(ask, hisDb(), session::loggedInOperator());
    });
}

} // namespace his::schemes
