/*
 * Registers the shell, common and interfaces subsystems, in that order, in the registry it is
 * given.
 */
#include "support/Subsystems.h"

#include "shell/register.h"
#include "common/register.h"
#include "interfaces/register.h"

namespace his::test {

void registerSubsystems(Registry& r)
{
    shell::registerSubsystem(r);
    common::registerSubsystem(r);
    interfaces::registerSubsystem(r);
}

} // namespace his::test
