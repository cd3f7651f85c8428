#include "register.h"

#include "CashierWindow.h"
#include "Commands.h"
#include "LoginLog.h"
#include "PasswordChange.h"
#include "TInputEditBDE.h"
#include "VersionCheck.h"
#include "Messages.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"

namespace his::shell {

void registerSubsystem(Registry& r)
{
    // The lower libraries' error form is the shell's.
    ui::setMessageForm(&ShowMessageForm);
    r.window(QStringLiteral("TfrmChangePasswd"), [](QWidget* parent) { return new TfrmChangePasswd(parent); });
    r.stateReset(QStringLiteral("shell"), [] {
        resetLoginLogValues();
        resetVersionValues();
        resetCashierWindowValues();
        TInputEditBDE::resetProcessValues();
        clearOpenByNameClasses();
    });
}

} // namespace his::shell
