/*
 * Registers the session subsystem and a reset of the template values under "templates" for the
 * engine tests.
 */
#include "support/Subsystems.h"

#include "platform/registry/Registry.h"
#include "session/register.h"
#include "templates/engine/TemplateRules.h"

namespace his::test {

void registerSubsystems(Registry& r)
{
    session::registerSubsystem(r);
    r.stateReset(QStringLiteral("templates"), [] { templates::resetTemplateValues(); });
}

} // namespace his::test
