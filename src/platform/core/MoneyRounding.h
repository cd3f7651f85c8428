#pragma once

#include "platform/core/Money.h"

namespace his {

// The prescription amounts' rounding at 0..4 decimals (more leave the amount as it is): mode 0
// half up (a remainder above 0.495001 of the step goes up), mode 1 up to the next step.
// Throws std::invalid_argument for any other mode.
Money roundByMode(Money value, int mode, int places);

} // namespace his
