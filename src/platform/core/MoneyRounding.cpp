/*
 * Rounds an amount to a step of 10^(4 - places) units by splitting it into whole steps and a
 * remainder.
 */
#include "MoneyRounding.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace his {

Money roundByMode(Money value, int mode, int places)
{
    if (mode != 0 && mode != 1)
        throw std::invalid_argument("unknown rounding mode " + std::to_string(mode));
    if (places >= 4)
        return value;
    std::int64_t step = 1;
    for (int i = std::max(places, 0); i < 4; ++i)
        step *= 10;
    const std::int64_t units = value.units();
    std::int64_t q = units / step;
    // Division truncates towards zero; this makes it a floor, so r is never negative.
    if (units % step != 0 && units < 0)
        --q;
    // At 2 places, 1.235 is 12350 units: q 123, r 50, giving 1.24 in mode 0. -1.235 gives q -124,
    // r 50, hence -1.23.
    const std::int64_t r = units - q * step;
    // Mode 0 adds 0.004999 of a step before rounding to the nearest step.
    const bool up = mode == 0 ? r * 1000000 > 495001 * step : r > 0;
    return Money::fromUnits((q + (up ? 1 : 0)) * step);
}

} // namespace his
