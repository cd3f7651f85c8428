/*
 * Passes the tests' registry to the program's own subsystem registration.
 */
#include "app/Program.h"
#include "support/Subsystems.h"

namespace his::test {

void registerSubsystems(Registry& r)
{
    app::registerSubsystems(r);
}

} // namespace his::test
