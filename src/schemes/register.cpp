/*
 * Makes the insurance schemes' windows available by class name and settles what happens before a
 * scheme fee window opens. registerSubsystem hands the registry a factory for each window and
 * hands the charge code an opener for each scheme fee window. Some openers first confirm the
 * person with the scheme's centre and let the cashier pick a disease; then the window is created
 * by name, set up, loaded with the patient's accounts and shown. An opener that returns null has
 * opened nothing. A session-start hook clears up submissions and settlement claims left from
 * earlier runs.
 */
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
#include "schemes/ui/TfrmMZSF_FYXX00_REG000_pymt.h"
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
#include "schemes/engine/PanyuDesignatedOutpatient.h"
#include "schemes/ui/PanyuDesignatedOutpatientWindows.h"
#include "schemes/ui/PanyuQueryWindows.h"
#include "schemes/ui/PanyuSettlementSlipWindows.h"
#include "schemes/ui/PanyuSummaryWindows.h"
#include "schemes/ui/SchemeSearchMembers.h"
#include "schemes/engine/GuangzhouExchange.h"
#include "schemes/ui/GuangzhouFeeWindow.h"
#include "interfaces/ui/InsuranceFrontDb.h"
#include "session/ResidentInsurance.h"
#include "session/ChargeParameters.h"
#include "session/EmployeeInsurance.h"
#include "session/Operator.h"

namespace his::schemes {

namespace {

// The identity-card number a Panyu scheme asks its centre about: the search row's, else the
// patient's own.
QString panyuIdCardNo(const db::Row& row, qint64 patientId)
{
    // The row may come without this column, so its presence is tested before it is read.
    const QString id = row.has(u"BRZJBH") ? row.str(u"BRZJBH") : QString();
    // A number of blanks only counts as missing and leads to the lookup below; a filled one is
    // returned as it stands, surrounding spaces included.
    if (!id.trimmed().isEmpty())
        return id;
    // A null number turns into an empty string here, so the callers' person check must be ready
    // for an empty id.
    return hisDb()
        .queryValue(QStringLiteral("SELECT BRZJBH FROM BM_BRXXB0 WHERE BRID00 = :patient"), {{QStringLiteral("patient"), patientId}})
        .toString();
}

// A Panyu fee window of that class opened for the visit once its person and disease were taken;
// nothing when the class is not a Window.
template <class Window>
QWidget* openPanyuWindow(const QString& className, const charge::FeeWindowSetup& setup, QWidget* parent)
{
    // Held by a unique_ptr so that the early return below destroys a window of the wrong class
    // instead of leaving it hidden under its parent.
    std::unique_ptr<QWidget> w(charge::createChargeWindow(className, parent));
    // The cast gives null both for a window of another class and for no window at all, so one test
    // covers the two.
    auto* fee = qobject_cast<Window*>(w.get());
    if (!fee)
        return nullptr;
    // The set-up must come before the accounts are loaded: it gives the window its visit and its
    // scheme's policy, which the loading then works under.
    fee->setUpScheme(setup);
    fee->LoadPatientAccounts(setup.accountClass);
    // Ownership is given up before the window is shown; otherwise the unique_ptr would delete it
    // when this function returns.
    QWidget* shown = w.release();
    charge::showChargeWindow(shown);
    return shown;
}

// The employee scheme's way into its fee window: the bridge confirms the person, the cashier
// picks his special disease, then the window opens for the visit.
QWidget* openEmployeeFeeWindow(const QString& className, const db::Row& row, const charge::FeeWindowSetup& setup, QWidget* parent)
{
    // The fee window does not exist yet, so the check's questions are asked over the caller's
    // window.
    ui::DialogAsk ask(parent);
    const QString id = panyuIdCardNo(row, setup.patientId);
    // The day is taken from the database server, not from the workstation's clock, and written as
    // eight digits: 5 March 2024 becomes "20240305".
    const QString today = hisDb().serverNow().toString(QStringLiteral("yyyyMMdd"));
    // An empty result ends the opening before any disease is picked or window created.
    const std::optional<EmployeePerson> person = CheckEmployeePerson(ask, hisDb(), id, today);
    if (!person)
        return nullptr;
    // The choice travels through the session's disease values, not through a return value. A
    // cancelled picker leaves those values as they were, and the fee window opens all the same.
    PickEmployeeDisease(EmployeeDiseasePicker(person->fields, person->diseases, session::employeeInsurance().gEmpInsMedicalCategory),
                        person->summary, parent);
    return openPanyuWindow<PanyuFeeWindow>(className, setup, parent);
}

// The fee search's way into the railway window: the bridge connected once per run, the card and
// the person asked of the centre, the person confirmed, then the window opens as "广铁普通".
QWidget* openRailwayFeeWindow(const db::Row& row, const charge::FeeWindowSetup& setup, QWidget* parent)
{
    // The parameter is there only because every scheme opener has the same signature; the person
    // comes from the centre, not from the search row.
    Q_UNUSED(row);
    ui::DialogAsk ask(parent);
    // Must come before the person query, which needs the bridge connected.
    if (!PrepareRailwayBridgeOnce(ask))
        return nullptr;
    // The rule is dereferenced without a test, so a rule for RailwayOrdinary must exist.
    const std::optional<RailwayPerson> person = QueryRailwayPerson(ask, *railwayKindRule(RailwayOrdinary));
    if (!person)
        return nullptr;
    // The cashier sees the person's first row and must accept it; any other way out of the dialog
    // opens no fee window.
    TfrmMZSF_gtyb_brxx confirm(person->firstRow, parent);
    if (ui::runModal(confirm) != QDialog::Accepted)
        return nullptr;
    // The name must be the one registered in registerSubsystem, and the class behind it the one
    // cast to below, or nothing opens.
    std::unique_ptr<QWidget> w(charge::createChargeWindow(QStringLiteral("TfrmMZSF_FYXX00_REG000_gtyb"), parent));
    auto* fee = qobject_cast<TfrmMZSF_FYXX00_REG000_gtyb*>(w.get());
    if (!fee)
        return nullptr;
    // The window gets its own set-up call instead of setUpScheme: it also needs the person just
    // confirmed and the railway kind. The copy's two other parts start empty. This is why
    // openPanyuWindow is not used here.
    fee->setUpRailway(setup, RailwayWindowCopy{*person, {}, {}}, RailwayOrdinary);
    fee->LoadRailwayAccounts(setup.accountClass);
    QWidget* shown = w.release();
    charge::showChargeWindow(shown);
    return shown;
}

// The residents' way into their fee window: the bridge confirms the resident and his approvals,
// the cashier picks the special disease, then the window opens for the visit.
QWidget* openResidentFeeWindow(const QString& className, const db::Row& row, const charge::FeeWindowSetup& setup, QWidget* parent)
{
    ui::DialogAsk ask(parent);
    // The search row's number is preferred, and the patient table is asked only when the row has
    // none.
    const QString id = panyuIdCardNo(row, setup.patientId);
    const QString today = hisDb().serverNow().toString(QStringLiteral("yyyyMMdd"));
    // As with the employees, no confirmed person means no picker and no window.
    const std::optional<ResidentPerson> person = CheckResidentPerson(ask, hisDb(), id, today);
    if (!person)
        return nullptr;
    // This picker takes the person's disease columns where the employees' one takes the session's
    // medical category. It returns nothing, so the window opens whatever the cashier did in it.
    PickResidentDisease(ResidentDiseasePicker(person->fields, person->diseases, person->diseaseColumns), person->summary, parent);
    return openPanyuWindow<PanyuFeeWindow>(className, setup, parent);
}

} // namespace

// Window factories and scheme openers are separate registrations under the same class name. A new
// scheme fee window needs both: the factory to build it, the opener to prepare it for a visit. The
// names are plain strings that must match letter for letter.
void registerSubsystem(Registry& r)
{
    r.window(QStringLiteral("TfrmMZSF_FYXX00_REG000_gtyb"),
             [](QWidget* parent) { return new TfrmMZSF_FYXX00_REG000_gtyb(parent); });
    // This opener fits the expected signature as it is, because it names its window class itself;
    // the shared openers below are wrapped in lambdas that add the class name.
    charge::setSchemeOpener(QStringLiteral("TfrmMZSF_FYXX00_REG000_gtyb"), openRailwayFeeWindow);
    r.window(QStringLiteral("TfrmMZSF_gtyb_brxxcx"), [](QWidget* parent) { return new TfrmMZSF_gtyb_brxxcx(parent); });
    r.window(QStringLiteral("TFrmMZSF_GTJBDY"), [](QWidget* parent) { return new TFrmMZSF_GTJBDY(parent); });
    r.window(QStringLiteral("Tfrm_gtybdr"), [](QWidget* parent) { return new Tfrm_gtybdr(parent); });
    r.window(QStringLiteral("TfrmMZSF_FYXX00_Search_gtmt"),
             [](QWidget* parent) { return new TfrmMZSF_FYXX00_Search_gtmt(parent); });
    r.window(QStringLiteral("TfrmMZSF_FYXX00_REG000_pyjmyb"),
             [](QWidget* parent) { return new TfrmMZSF_FYXX00_REG000_pyjmyb(parent); });
    r.window(QStringLiteral("TfrmMZSF_FYXX00_REG000_pyyb"),
             [](QWidget* parent) { return new TfrmMZSF_FYXX00_REG000_pyyb(parent); });
    r.window(QStringLiteral("TfrmMZSF_FYXX00_REG000_pyjmmt"),
             [](QWidget* parent) { return new TfrmMZSF_FYXX00_REG000_pyjmmt(parent); });
    r.window(QStringLiteral("TfrmMZSF_FYXX00_REG000_pymtnew"),
             [](QWidget* parent) { return new TfrmMZSF_FYXX00_REG000_pymtnew(parent); });
    // The residents' window goes through the centre's check and the disease picker before it
    // opens.
    charge::setSchemeOpener(QStringLiteral("TfrmMZSF_FYXX00_REG000_pyjmyb"),
                            [](const db::Row& row, const charge::FeeWindowSetup& setup, QWidget* parent) {
                                return openResidentFeeWindow(QStringLiteral("TfrmMZSF_FYXX00_REG000_pyjmyb"), row, setup, parent);
                            });
    // The employees' window takes the same path as the residents', with the employee scheme's
    // check and picker.
    charge::setSchemeOpener(QStringLiteral("TfrmMZSF_FYXX00_REG000_pyyb"),
                            [](const db::Row& row, const charge::FeeWindowSetup& setup, QWidget* parent) {
                                return openEmployeeFeeWindow(QStringLiteral("TfrmMZSF_FYXX00_REG000_pyyb"), row, setup, parent);
                            });
    // The special-outpatient searches have checked the person and taken the disease already.
    for (const char* name : {"TfrmMZSF_FYXX00_REG000_pyjmmt", "TfrmMZSF_FYXX00_REG000_pymtnew"})
        charge::setSchemeOpener(QString::fromLatin1(name), [name](const db::Row&, const charge::FeeWindowSetup& setup, QWidget* parent) {
            // The name is captured as a pointer, which is sound because it points to a string
            // literal that outlives the loop and the stored opener. Both classes must be
            // PanyuDesignatedOutpatientWindow or derive from it, or the cast fails and nothing
            // opens.
            return openPanyuWindow<PanyuDesignatedOutpatientWindow>(QString::fromLatin1(name), setup, parent);
        });
    r.window(QStringLiteral("TfrmMZSF_FYXX00_Search_pyjmmt"),
             [](QWidget* parent) { return new TfrmMZSF_FYXX00_Search_pyjmmt(parent); });
    r.window(QStringLiteral("TfrmMZSF_FYXX00_Search_pymt"),
             [](QWidget* parent) { return new TfrmMZSF_FYXX00_Search_pymt(parent); });
    // One class serves both Guangzhou windows; the scheme passed here selects its policy, object
    // name and exchange handling. The two names must keep their own scheme, since the opener below
    // knows only the name.
    r.window(QStringLiteral("TfrmMZSF_FYXX00_REG000_gdyb"),
             [](QWidget* parent) { return new GuangzhouFeeWindow(GuangzhouScheme::Outpatient, parent); });
    r.window(QStringLiteral("TfrmMZSF_FYXX00_REG000_gdmt"),
             [](QWidget* parent) { return new GuangzhouFeeWindow(GuangzhouScheme::Special, parent); });
    for (const char* name : {"TfrmMZSF_FYXX00_REG000_gdyb", "TfrmMZSF_FYXX00_REG000_gdmt"})
        charge::setSchemeOpener(QString::fromLatin1(name), [name](const db::Row&, const charge::FeeWindowSetup& setup, QWidget* parent) {
            // No person check or disease picker runs for these two; the window is set up straight
            // from the visit.
            return openPanyuWindow<GuangzhouFeeWindow>(QString::fromLatin1(name), setup, parent);
        });
    r.window(QStringLiteral("TfrmMZSF_FYXX00_Search_gdyb"),
             [](QWidget* parent) { return new TfrmMZSF_FYXX00_Search_gdyb(parent); });
    r.window(QStringLiteral("TfrmMZSF_FYXX00_Search_gdmt"),
             [](QWidget* parent) { return new TfrmMZSF_FYXX00_Search_gdmt(parent); });
    r.window(QStringLiteral("TfrmMZSF_PYJMYB_BRXXCX"), [](QWidget* parent) { return new TfrmMZSF_PYJMYB_BRXXCX(parent); });
    r.window(QStringLiteral("TfrmMZSF_PYYB_BRXXCX"), [](QWidget* parent) { return new TfrmMZSF_PYYB_BRXXCX(parent); });
    r.window(QStringLiteral("TfrmMZSF_JKXXCX_PYJMYB"), [](QWidget* parent) { return new TfrmMZSF_JKXXCX_PYJMYB(parent); });
    // The employees' examinations: the scheme search has checked the person and taken the disease.
    r.window(QStringLiteral("TfrmMZSF_FYXX00_REG000_pymt"),
             [](QWidget* parent) { return new TfrmMZSF_FYXX00_REG000_pymt(parent); });
    // The window is a PanyuFeeWindow like the employees' ordinary one, but it is opened directly,
    // so the person is not asked about a second time.
    charge::setSchemeOpener(QStringLiteral("TfrmMZSF_FYXX00_REG000_pymt"),
                            [](const db::Row&, const charge::FeeWindowSetup& setup, QWidget* parent) {
                                return openPanyuWindow<PanyuFeeWindow>(QStringLiteral("TfrmMZSF_FYXX00_REG000_pymt"), setup, parent);
                            });
    r.window(QStringLiteral("TfrmMZSF_JKXXCX_PYYB"), [](QWidget* parent) { return new TfrmMZSF_JKXXCX_PYYB(parent); });
    r.window(QStringLiteral("TfrmMZSF_PYJMMMXMFYHZXX"), [](QWidget* parent) { return new TfrmMZSF_PYJMMMXMFYHZXX(parent); });
    r.window(QStringLiteral("TfrmMZSF_PYJMMTXMFYHZXX"), [](QWidget* parent) { return new TfrmMZSF_PYJMMTXMFYHZXX(parent); });
    r.window(QStringLiteral("TfrmMZSF_FHXMFYHZXX"), [](QWidget* parent) { return new TfrmMZSF_FHXMFYHZXX(parent); });
    r.window(QStringLiteral("TfrmMZSF_PYJMYBJSD"), [](QWidget* parent) { return new TfrmMZSF_PYJMYBJSD(parent); });
    r.window(QStringLiteral("TfrmMZSF_FHLJCYBJSD"), [](QWidget* parent) { return new TfrmMZSF_FHLJCYBJSD(parent); });
    // Submissions a workstation left behind are withdrawn when its cashier logs in again.
    // So are the railway settlements it left.
    r.sessionStart(QStringLiteral("schemes"), [](QWidget* mainWindow) {
        // Messages of the whole recovery appear over the main window, which is the only one sure
        // to be there at session start.
        ui::DialogAsk ask(mainWindow);
        // This recovery runs at each session start, whatever the parameters say; the three after
        // it depend on their scheme being switched on.
        RecoverSpecialSubmissions(ask, hisDb(), session::loggedInOperator().id);
        // Spaces around the parameter are ignored but its case is not: "Y " switches the recovery
        // on, "y" does not.
        if (session::chargeParameters.charge.useEmpInsBridge.trimmed() == QLatin1String("Y"))
            RecoverEmployeeSubmissions(ask, hisDb(), session::loggedInOperator().id);
        if (session::chargeParameters.charge.useResInsBridge.trimmed() == QLatin1String("Y"))
            RecoverResidentSubmissions(ask, hisDb(), session::loggedInOperator().id);
        // The railway recovery takes the whole operator, where the others take only his id.
        if (session::chargeParameters.charge.useRailwayInsurance.trimmed() == QLatin1String("Y"))
            RecoverRailwaySettlements(ask, hisDb(), session::loggedInOperator());
        // Guangzhou settlements a stopped run had claimed for a save.
        const QStringList claims = reconcileSettlementClaims(
            hisDb(),
            [] {
                // Passed as a function, so the connection to the front database is tried only when
                // the reconciling calls for it; null tells that it could not be made.
                return interfaces::ConnectInsuranceFrontDb() ? &db::connection(QString::fromLatin1(interfaces::InsuranceFrontDbName))
                                                             : nullptr;
            },
            session::loggedInOperator().id);
        // All results go into one message, a line each; with nothing to report the cashier sees no
        // message.
        if (!claims.isEmpty())
            ask.tell(QStringLiteral("提示"), claims.join(QLatin1Char('\n')));
    });
}

} // namespace his::schemes
