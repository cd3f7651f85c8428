#include "register.h"

#include "HostAndPrinter.h"
#include "platform/registry/Registry.h"

namespace his::common {

void registerSubsystem(Registry& r)
{
    r.stateReset(QStringLiteral("common"), [] {
        resetJobPrinter();
    });
}

} // namespace his::common
