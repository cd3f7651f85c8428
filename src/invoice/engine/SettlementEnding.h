#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <optional>

namespace his::invoice {

// How the settlement being printed ends, which its invoice's balance lines show. Only the save
// that just made the settlement hands one over; a reprint has the plain one.
struct SettlementEnding {
    bool returnsCard = false;   // a card return printed after its refunds shows the emptied account
    QString balanceSuffix;      // "(清账)" or "(退卡)" after the deposit balance
    // The insurance account balance the insurer reported at the end of this save; none: the one
    // stored with the settlement (the Xiamen and port invoices then print no balance line).
    std::optional<Money> insAccountBalance;

    bool operator==(const SettlementEnding&) const = default;
};

} // namespace his::invoice
