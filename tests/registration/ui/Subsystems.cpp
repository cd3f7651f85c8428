/*
 * Registers the registration subsystem, which the window tests here run on.
 */
#include "support/Subsystems.h"

#include "registration/register.h"

namespace his::test {

void registerSubsystems(Registry& r)
{
    registration::registerSubsystem(r);
}

} // namespace his::test
