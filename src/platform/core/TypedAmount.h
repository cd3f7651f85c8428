#pragma once

#include "Money.h"

#include <QStringView>
#include <optional>

namespace his {

// An amount a cashier types or a file gives: a plain decimal as Money::parse reads it, in whole
// fen (no digit but 0 past the second decimal) and within what the money columns hold. Anything
// else is no amount: 48.501 is neither booked as 48.501 nor rounded to 48.50 behind the cashier's back.
std::optional<Money> typedAmount(QStringView text);

} // namespace his
