/*
 * Hooks the template subsystem into the shared registry: a factory that builds the preview window
 * by name, and a reset of the stored template values.
 */
#include "register.h"

#include "platform/registry/Registry.h"
#include "templates/engine/TemplateRules.h"
#include "templates/ui/TFrm_Tpl_Preview.h"

namespace his::templates {

void registerSubsystem(Registry& r)
{
    r.window(QStringLiteral("TFrm_Tpl_Preview"), [](QWidget* parent) { return new TFrm_Tpl_Preview(parent); });
    r.stateReset(QStringLiteral("templates"), [] { resetTemplateValues(); });
}

} // namespace his::templates
