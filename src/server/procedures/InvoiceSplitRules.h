#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <vector>

// How an invoice is split into new invoices: the one rule the split windows and the split
// registrations share, so what is shown, printed and stored agree to the fen.
namespace his::server {

// `amount` over `n` invoices: the share (amount / n to the fen, half away from zero) on all but
// the last, the rest on the last, so the shares add up to the amount. When that rest would take
// the other sign (0.05 over 10), the share is rounded toward zero instead. n < 1 gives nothing.
std::vector<Money> SplitShares(Money amount, int n);

// True when `total` divides into n equal shares to the fen (the split's even flag).
bool SplitIsEven(Money total, int n);

// The shares of several amounts (an invoice's item lines) over n invoices: each amount's shares
// add up to it, and each invoice's shares add up to SplitShares of the amounts' sum.
std::vector<std::vector<Money>> SplitLines(const std::vector<Money>& amounts, int n);

// The serial of new invoice k (from 1) of a split whose first keeps `serial`: its digits numbered
// on by k - 1 with their width kept ("0099", 3 -> "0101"; "99", 3 -> "101"), any text before or
// after the digits ("[补打]", "(补打)") kept. Empty when the serial is blank or holds no digits.
QString SplitSerialNo(const QString& serial, int k);

} // namespace his::server
