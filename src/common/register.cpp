#include "register.h"

#include "HostAndPrinter.h"
#include "Lookups.h"
#include "platform/registry/Registry.h"

namespace his::common {

void registerSubsystem(Registry& r)
{
    r.stateReset(QStringLiteral("common"), [] {
        resetLookupValues();
        resetJobPrinter();
    });
}

} // namespace his::common
