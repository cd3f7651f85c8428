#pragma once

#include "platform/core/Money.h"

namespace his::settle {

// What a caller of the payment-modes dialog sets before showing it: a charge or a refund, and
// which of its pre-filled rows the cashier may not change.
struct PaymentValues {
    int gPayRefundFlag = 0;          // 0 a charge, 1 a refund
    Money gPayLockedAmount;          // 0 every row free; above 0 the first gPayLockedRows rows fixed; else all
    int gPayLockedRows = 0;

    bool operator==(const PaymentValues&) const = default;
};

extern PaymentValues paymentValues;

inline int& gPayRefundFlag = paymentValues.gPayRefundFlag;
inline Money& gPayLockedAmount = paymentValues.gPayLockedAmount;
inline int& gPayLockedRows = paymentValues.gPayLockedRows;

void resetPaymentValues();

} // namespace his::settle
