#include "register.h"

#include "common/ui/HostAndPrinter.h"
#include "common/ui/Session.h"
#include "session/Session.h"
#include "platform/registry/Registry.h"

namespace his::common {

void registerSubsystem(Registry& r)
{
    installSessionSupport();
    // The charging parameters load after the login; the main window takes what it needs of them.
    session::setSessionLoader(&PrepareSessionParameters);
    r.stateReset(QStringLiteral("common"), [] {
        resetJobPrinter();
        gLookupFieldIndex = 0;
        gLookupMatchModeIndex = 1;
    });
}

} // namespace his::common
