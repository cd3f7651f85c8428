/*
 * Connects the shell to the rest of the program: it installs the message form and the ask service
 * the lower libraries use, and enters its windows in the registry under their class names. It also
 * leaves a reset routine there that returns the shell's process-wide values to their starting
 * state.
 */
#include "register.h"

#include "shell/ui/CashierWindow.h"
#include "shell/ui/CashierWindowDialogs.h"
#include "shell/engine/Commands.h"
#include "shell/ui/LoginLog.h"
#include "shell/ui/PasswordChange.h"
#include "widgets/ui/TInputEditBDE.h"
#include "shell/ui/VersionCheck.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/MessageWindows.h"
#include "session/ReportConnection.h"
#include "shell/ui/ShellWindows.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"

namespace his::shell {

void registerSubsystem(Registry& r)
{
    // The lower libraries' error form is the shell's.
    ui::setMessageForm(&widgets::ShowMessageForm);
    // Rules without a window warn through the dialog service; the timed notice is the shell's.
    static widgets::ShellAsk programAsk;
    // Only the address is handed over, so the object is static and outlives this call.
    setProgramAsk(&programAsk);
    r.window(QStringLiteral("TfrmChangePasswd"), [](QWidget* parent) { return new TfrmChangePasswd(parent); });
    r.window(QStringLiteral("TFrmCKSZ"), [](QWidget* parent) { return new TFrmCKSZ(parent); });
    r.window(QStringLiteral("TFrmCKZTSZ"), [](QWidget* parent) { return new TFrmCKZTSZ(parent); });
    r.window(QStringLiteral("TfrmAbout"), [](QWidget* parent) { return new TfrmAbout(parent); });
    r.window(QStringLiteral("TfrmSetSkin"), [](QWidget* parent) { return new TfrmSetSkin(parent); });
    r.window(QStringLiteral("TFrmZSKYCXKQH"), [](QWidget* parent) { return new TFrmZSKYCXKQH(parent); });
    r.window(QStringLiteral("TFrmXT_Message"), [](QWidget* parent) { return new widgets::TFrmXT_Message(parent); });
    // State that outlives a window belongs in this routine, or it would carry over past a reset.
    // The classes cleared for OpenChildByName are registered again at the main window's first
    // showing.
    r.stateReset(QStringLiteral("shell"), [] {
        resetLoginLogValues();
        resetVersionValues();
        resetCashierWindowValues();
        widgets::TInputEditBDE::resetProcessValues();
        clearOpenByNameClasses();
        widgets::resetMessagePolling();
        session::closeReportAdo();
    });
}

} // namespace his::shell
