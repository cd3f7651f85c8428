#include "register.h"

#include "platform/registry/Registry.h"
#include "settle/engine/PaymentValues.h"

namespace his::settle {

void registerSubsystem(Registry& r)
{
    r.stateReset(QStringLiteral("settle"), [] { resetPaymentValues(); });
}

} // namespace his::settle
