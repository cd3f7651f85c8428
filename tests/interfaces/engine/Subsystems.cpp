/*
 * Forwards the test registry to the interfaces subsystem's own registration.
 */
#include "support/Subsystems.h"

#include "interfaces/register.h"

namespace his::test {

void registerSubsystems(Registry& r)
{
    interfaces::registerSubsystem(r);
}

} // namespace his::test
