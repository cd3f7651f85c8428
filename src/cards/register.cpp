#include "register.h"

#include "cards/ui/CardNoEntry.h"
#include "cards/ui/TfrmMZSF_BuyCardInfo.h"
#include "cards/ui/TfrmZYSF_CardBuy.h"
#include "cards/engine/HospitalCardChecks.h"
#include "invoice/engine/InvoicingText.h"
#include "platform/registry/Registry.h"

namespace his::cards {

void registerSubsystem(Registry& r)
{
    // The invoicing system's record carries the card deposit still open.
    invoice::invoicingTextSources().cardDeposit = [](qint64 patientId) { return GetCardDepositAmount(patientId); };
    r.window(QStringLiteral("TfrmMZSF_BuyCardInfo"), [](QWidget* parent) { return new TfrmMZSF_BuyCardInfo(parent); });
    r.window(QStringLiteral("TfrmZYSF_CardBuy"), [](QWidget* parent) { return new TfrmZYSF_CardBuy(parent); });
    r.stateReset(QStringLiteral("cards"), [] {
        cards::resetCardNoEntryValues();
        cards::resetHospitalCardValues();
    });
}

} // namespace his::cards
