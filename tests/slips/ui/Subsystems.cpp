/*
 * Registers the subsystems the tests run with, session first; of the invoice part only its rules
 * are registered.
 */
#include "support/Subsystems.h"

#include "interfaces/register.h"
#include "invoice/register.h"
#include "session/register.h"
#include "slips/register.h"

namespace his::test {

void registerSubsystems(Registry& r)
{
    session::registerSubsystem(r);
    interfaces::registerSubsystem(r);
    invoice::registerRules(r);
    slips::registerSubsystem(r);
}

} // namespace his::test
