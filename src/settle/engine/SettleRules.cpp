#include "SettleRules.h"

#include "PaymentValues.h"
#include "SettlementValues.h"
#include "platform/registry/Registry.h"

namespace his::settle {

void registerSettleRules(Registry& r)
{
    r.stateReset(QStringLiteral("settle"), [] {
        resetPaymentValues();
        resetSettlementValues();
    });
}

} // namespace his::settle
