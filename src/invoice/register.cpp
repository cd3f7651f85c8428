/*
 * Registers the rules directly and leaves installing the templates to a callback that receives the
 * workstation folder.
 */
#include "register.h"

#include "invoice/ui/InvoicePrinting.h"
#include "platform/registry/Registry.h"

namespace his::invoice {

void registerSubsystem(Registry& r)
{
    registerRules(r);
    r.workstationPreparation(QStringLiteral("invoice"), [](const QString& folder) { InstallDefaultTemplates(folder); });
}

} // namespace his::invoice
