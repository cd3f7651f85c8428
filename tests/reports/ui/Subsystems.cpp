/*
 * Passes the given registry on to the reports subsystem's own registration.
 */
#include "support/Subsystems.h"

#include "reports/register.h"

namespace his::test {

void registerSubsystems(Registry& r)
{
    reports::registerSubsystem(r);
}

} // namespace his::test
