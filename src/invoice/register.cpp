#include "register.h"

#include "invoice/engine/EBillService.h"
#include "invoice/engine/GuangzhouInvoice.h"
#include "invoice/engine/InvoiceValues.h"
#include "invoice/engine/InvoicingSystem.h"
#include "platform/registry/Registry.h"

namespace his::invoice {

void registerSubsystem(Registry& r)
{
    r.stateReset(QStringLiteral("invoice"), [] {
        resetKpValues();
        resetInvoiceValues();
        resetGuangzhouRecords();
        // The libraries are found again in the workstation folder of the next run.
        setInvoicingLibrary(nullptr);
        setBillServiceLibrary(nullptr);
    });
}

} // namespace his::invoice
