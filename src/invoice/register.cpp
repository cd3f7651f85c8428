#include "register.h"

#include "invoice/engine/InvoiceValues.h"
#include "platform/registry/Registry.h"

namespace his::invoice {

void registerSubsystem(Registry& r)
{
    r.stateReset(QStringLiteral("invoice"), [] { resetInvoiceValues(); });
}

} // namespace his::invoice
