#include "support/Subsystems.h"

#include "settle/register.h"

namespace his::test {

void registerSubsystems(Registry& r)
{
    settle::registerSubsystem(r);
}

} // namespace his::test
