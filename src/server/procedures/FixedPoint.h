#pragma once

#include <cmath>
#include <cstdint>

#include "platform/core/Money.h"

// Counts and ratios kept as ten-thousandths, and their products with money, rounded half away
// from zero as the document views round them.
namespace his::server {

// A count or a ratio as ten-thousandths, exact for the four decimals the columns keep.
inline std::int64_t tenThousandths(double value)
{
    return std::llround(value * 10000.0);
}

using his::roundedDiv;

} // namespace his::server
