#pragma once

#include <cmath>
#include <cstdint>

// Counts and ratios kept as ten-thousandths, and their products with money, rounded half away
// from zero as the document views round them.
namespace his::server {

// A count or a ratio as ten-thousandths, exact for the four decimals the columns keep.
inline std::int64_t tenThousandths(double value)
{
    return std::llround(value * 10000.0);
}

inline std::int64_t roundedDiv(__int128 value, std::int64_t divisor)
{
    const __int128 half = divisor / 2;
    return std::int64_t(value >= 0 ? (value + half) / divisor : (value - half) / divisor);
}

} // namespace his::server
