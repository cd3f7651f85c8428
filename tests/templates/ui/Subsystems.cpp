/*
 * Registers the session and template subsystems and the slip rules for the window tests.
 */
#include "support/Subsystems.h"

#include "session/register.h"
#include "slips/register.h"
#include "templates/register.h"

namespace his::test {

void registerSubsystems(Registry& r)
{
    session::registerSubsystem(r);
    slips::registerRules(r);
    templates::registerSubsystem(r);
}

} // namespace his::test
