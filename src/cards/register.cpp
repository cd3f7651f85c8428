#include "register.h"

#include "cards/ui/CardNoEntry.h"
#include "cards/engine/HospitalCardChecks.h"
#include "invoice/engine/InvoicingText.h"
#include "platform/registry/Registry.h"

namespace his::cards {

void registerSubsystem(Registry& r)
{
    // The invoicing system's record carries the card deposit still open.
    invoice::invoicingTextSources().cardDeposit = [](qint64 patientId) { return GetCardDepositAmount(patientId); };
    r.stateReset(QStringLiteral("cards"), [] {
        cards::resetCardNoEntryValues();
        cards::resetHospitalCardValues();
    });
}

} // namespace his::cards
