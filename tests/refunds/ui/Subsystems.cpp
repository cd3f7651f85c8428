/*
 * Registers the session subsystem, then the refunds subsystem, with the caller's registry.
 */
#include "support/Subsystems.h"

#include "refunds/register.h"
#include "session/register.h"

namespace his::test {

void registerSubsystems(Registry& r)
{
    session::registerSubsystem(r);
    refunds::registerSubsystem(r);
}

} // namespace his::test
