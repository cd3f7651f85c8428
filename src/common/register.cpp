#include "register.h"

#include "ChargeParameters.h"
#include "HostAndPrinter.h"
#include "Lookups.h"
#include "platform/registry/Registry.h"

namespace his::common {

void registerSubsystem(Registry& r)
{
    r.stateReset(QStringLiteral("common"), [] {
        resetChargeParameters();
        resetLookupValues();
        resetJobPrinter();
    });
}

} // namespace his::common
