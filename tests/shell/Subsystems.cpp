/*
 * Passes the caller's Registry on to the shell's own registration function.
 */
#include "support/Subsystems.h"

#include "shell/register.h"

namespace his::test {

void registerSubsystems(Registry& r)
{
    shell::registerSubsystem(r);
}

} // namespace his::test
