/*
 * Registers the session and interface subsystems in the caller's registry, then installs the
 * settlement's open-bill selector.
 */
#include "support/Subsystems.h"

#include "interfaces/register.h"
#include "session/register.h"
#include "settle/engine/FeeSettlement.h"

namespace his::test {

void registerSubsystems(Registry& r)
{
    session::registerSubsystem(r);
    interfaces::registerSubsystem(r);
    settle::installOpenBillSelector();
}

} // namespace his::test
