#include "register.h"

#include "Session.h"
#include "platform/registry/Registry.h"

namespace his::session {

void registerSubsystem(Registry& r)
{
    r.stateReset(QStringLiteral("session"), [] { resetSession(); });
}

} // namespace his::session
