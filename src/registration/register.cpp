/*
 * Connects the registration part to the program by handing its windows and hooks to the registry.
 * Windows are entered under their class names with a factory that builds them on demand. A
 * session-start hook takes up cancellations whose insurer reversal or card refund is still open,
 * and a state-reset hook clears values kept outside the windows. The hooks capture nothing and
 * fetch the connection and operator when they run, so registering needs neither a database nor a
 * login.
 */
#include "register.h"

#include "common/ui/HostAndPrinter.h"
#include "platform/db/Connection.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "registration/engine/RegistrationChange.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Operator.h"
#include "registration/ui/TfrmMZSF_BRGH00.h"
#include "registration/ui/TfrmMZSF_BRGH00_Edit00.h"
#include "registration/ui/TfrmMZSF_SKYKS0_ZGLBGH.h"
#include "registration/ui/TfrmMZSF_GuaHaoCir.h"
#include "registration/ui/TfrmMZSF_CREATEYSGHHB.h"
#include "registration/ui/TfrmMZSF_GHF000.h"
#include "registration/ui/TfrmMZSF_GHFJF0.h"
#include "registration/ui/TfrmMZSF_GHLB00.h"
#include "registration/ui/TfrmMZSF_IKYYGHHB.h"
#include "registration/ui/TfrmMZSF_PBSJ00.h"
#include "registration/ui/TfrmMZSF_ShowGHHB.h"
#include "registration/ui/TfrmMZSF_ShowTYDWMC.h"
#include "registration/ui/TfrmMZSF_YSGHHB.h"
#include "registration/ui/TfrmMZSF_YSPBB0.h"
#include "registration/ui/TfrmMZSF_YSTZQR.h"
#include "registration/ui/TfrmMZSF_YYBRGL.h"
#include "registration/ui/TfrmMZSF_YYGH00.h"
#include "registration/ui/InsurancePatientWindows.h"
#include "registration/ui/TFrmMZSF_YSZJBC.h"
#include "registration/ui/TfrmMZYS_RYXXDRGL.h"

namespace his::registration {

void registerSubsystem(Registry& r)
{
    // The key repeats the class name letter for letter; a renamed class needs its key, and
    // whatever asks for that key, changed along with it. The factory passes the parent on to the
    // new window.
    r.window(QStringLiteral("TfrmMZSF_YSPBB0"), [](QWidget* parent) { return new TfrmMZSF_YSPBB0(parent); });
    r.window(QStringLiteral("TfrmMZSF_YSGHHB"), [](QWidget* parent) { return new TfrmMZSF_YSGHHB(parent); });
    r.window(QStringLiteral("TfrmMZSF_CREATEYSGHHB"), [](QWidget* parent) { return new TfrmMZSF_CREATEYSGHHB(parent); });
    r.window(QStringLiteral("TfrmMZSF_GHLB00"), [](QWidget* parent) { return new TfrmMZSF_GHLB00(parent); });
    r.window(QStringLiteral("TfrmMZSF_PBSJ00"), [](QWidget* parent) { return new TfrmMZSF_PBSJ00(parent); });
    r.window(QStringLiteral("TfrmMZSF_YSTZQR"), [](QWidget* parent) { return new TfrmMZSF_YSTZQR(parent); });
    r.window(QStringLiteral("TfrmMZSF_GHF000"), [](QWidget* parent) { return new TfrmMZSF_GHF000(parent); });
    r.window(QStringLiteral("TfrmMZSF_GHFJF0"), [](QWidget* parent) { return new TfrmMZSF_GHFJF0(parent); });
    r.window(QStringLiteral("TfrmMZSF_ShowGHHB"), [](QWidget* parent) { return new TfrmMZSF_ShowGHHB(parent); });
    r.window(QStringLiteral("TfrmMZSF_BRGH00"), [](QWidget* parent) { return new TfrmMZSF_BRGH00(parent); });
    r.window(QStringLiteral("TfrmMZSF_ShowTYDWMC"), [](QWidget* parent) { return new TfrmMZSF_ShowTYDWMC(parent); });
    r.window(QStringLiteral("TfrmMZSF_YYGH00"), [](QWidget* parent) { return new TfrmMZSF_YYGH00(parent); });
    r.window(QStringLiteral("TfrmMZSF_YYBRGL"), [](QWidget* parent) { return new TfrmMZSF_YYBRGL(parent); });
    r.window(QStringLiteral("TfrmMZSF_IKYYGHHB"), [](QWidget* parent) { return new TfrmMZSF_IKYYGHHB(parent); });
    r.window(QStringLiteral("TfrmMZSF_BRGH00_Edit00"), [](QWidget* parent) { return new TfrmMZSF_BRGH00_Edit00(parent); });
    r.window(QStringLiteral("TfrmMZSF_SKYKS0_ZGLBGH"), [](QWidget* parent) { return new TfrmMZSF_SKYKS0_ZGLBGH(parent); });
    r.window(QStringLiteral("TfrmMZSF_GuaHaoCir"), [](QWidget* parent) { return new TfrmMZSF_GuaHaoCir(parent); });
    // This class and the next two have no header of their own name above; their declarations come
    // in through the other includes.
    r.window(QStringLiteral("TfrmMZSF_GuaHaoDetail"), [](QWidget* parent) { return new TfrmMZSF_GuaHaoDetail(parent); });
    r.window(QStringLiteral("TfrmMZSF_YBBRZH_CIR000"), [](QWidget* parent) { return new TfrmMZSF_YBBRZH_CIR000(parent); });
    r.window(QStringLiteral("TfrmZYSF_YBBRYJS"), [](QWidget* parent) { return new TfrmZYSF_YBBRYJS(parent); });
    // This key begins with "TFrm", with a capital F, unlike its neighbours, and follows the
    // spelling of the class.
    r.window(QStringLiteral("TFrmMZSF_YSZJBC"), [](QWidget* parent) { return new TFrmMZSF_YSZJBC(parent); });
    r.window(QStringLiteral("TfrmMZYS_RYXXDRGL"), [](QWidget* parent) { return new TfrmMZYS_RYXXDRGL(parent); });
    // Insurer reversals and bank-card refunds of cancellations an earlier run left unfinished:
    // finished, or shown to the clerk, at once.
    r.sessionStart(QStringLiteral("registration"), [](QWidget* mainWindow) {
        db::Connection& db = hisDb();
        // Both counts are added in one query, so a session with nothing open costs a single round
        // trip and returns before settings are loaded or a dialog helper is made. Two reversals
        // and one refund give 3 and go on. Refunds count just in states '0' and '2'; a row in
        // another state does not start the work by itself.
        if (db.queryValue(QStringLiteral("SELECT (SELECT COUNT(*) FROM SF_GHCXBJ) + (SELECT COUNT(*) FROM SF_GHYHKTK WHERE ZT0000 "
                                         "IN ('0', '2'))"))
                .toInt() == 0)
            return;
        // One dialog helper on the main window serves both steps and the closing message.
        ui::DialogAsk ask(mainWindow);
        // Insurer reversals are worked through before card refunds, and the texts they return are
        // gathered in that order.
        QStringList found = FinishPendingReversals(db, ask, RegistrationSettings::load(db), session::gSiteHospitalId,
                                                   session::gOperatorId, session::gOperatorName, session::gDepartmentId);
        found << FinishPendingCardRefunds(db, ask, session::loggedInOperator(), common::GetLocalIp());
        // The clerk sees one message with a line for each text, or none when both steps return
        // nothing.
        if (!found.isEmpty())
            ask.tell(QStringLiteral("提示"), found.join(QLatin1Char('\n')));
    });
    // Both functions take no arguments and so work on values that live outside this lambda; a new
    // value of that sort has to be cleared here or in one of them.
    r.stateReset(QStringLiteral("registration"), [] {
        resetPickerValues();
        resetRegistrationWindowValues();
    });
}

} // namespace his::registration
