/*
 * Hooks the slip counter's reset into the registry's state resets under "slips".
 */
#include "register.h"

#include "platform/registry/Registry.h"
#include "slips/engine/RegistrationSlipValues.h"

namespace his::slips {

void registerSubsystem(Registry& r)
{
    r.stateReset(QStringLiteral("slips"), [] { resetRegistrationSlipValues(); });
}

} // namespace his::slips
