/*
 * Defines the shared instance; resetting by assignment keeps references to its fields valid.
 */
#include "PaymentValues.h"

namespace his::settle {

PaymentValues paymentValues;

void resetPaymentValues()
{
    paymentValues = PaymentValues{};
}

} // namespace his::settle
