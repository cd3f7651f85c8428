/*
 * Registers the shell and common subsystems in the given registry, shell first.
 */
#include "support/Subsystems.h"

#include "shell/register.h"
#include "common/register.h"

namespace his::test {

void registerSubsystems(Registry& r)
{
    shell::registerSubsystem(r);
    common::registerSubsystem(r);
}

} // namespace his::test
