#include "register.h"

#include "invoice/engine/EBillService.h"
#include "invoice/engine/GuangzhouInvoice.h"
#include "invoice/engine/InvoiceValues.h"
#include "invoice/engine/InvoicingSystem.h"
#include "platform/db/Connection.h"
#include "platform/registry/Registry.h"
#include "session/Operator.h"

namespace his::invoice {

void registerRules(Registry& r)
{
    r.stateReset(QStringLiteral("invoice"), [] {
        resetKpValues();
        resetInvoiceValues();
        resetGuangzhouRecords();
        // The libraries are found again in the workstation folder of the next run.
        setInvoicingLibrary(nullptr);
        setBillServiceLibrary(nullptr);
    });
    // The main window's title tells the state of the link to the invoicing system, which is
    // dropped when the session starts and when it ends.
    r.sessionCaption(QStringLiteral("invoice"), [](Ask& ask) {
        DisconnectInvoicingSystem();
        if (!InvoicingSystemOn())
            return QString();
        return InvoicingSystem(hisDb(), ask, session::loggedInOperator()).ShowInvoicingSystemState(0);
    });
    r.sessionEnd(QStringLiteral("invoice"), [] { DisconnectInvoicingSystem(); });
}

} // namespace his::invoice
