/*
 * Adds the session subsystem to the registry the caller passes in.
 */
#include "support/Subsystems.h"

#include "session/register.h"

namespace his::test {

void registerSubsystems(Registry& r)
{
    session::registerSubsystem(r);
}

} // namespace his::test
