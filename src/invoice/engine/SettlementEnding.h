#pragma once

#include <QString>

namespace his::invoice {

// How the settlement being printed ends, which its invoice's deposit line shows. Only the
// settlement's own print hands one over; every other print has the plain one.
struct SettlementEnding {
    bool returnsCard = false;   // a card return printed after its refunds shows the emptied account
    QString balanceSuffix;      // "(清账)" or "(退卡)" after the deposit balance

    bool operator==(const SettlementEnding&) const = default;
};

} // namespace his::invoice
