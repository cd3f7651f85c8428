#pragma once

#include "Fragment.h"

#include <optional>

namespace his::tables {

// BM_TSRQFB: the special patient groups, each a set of fee classes; a bill belongs to a group
// by the fee class it was charged under (SF_BRFY00.BRFB00).
struct PatientGroups {
    static constexpr QLatin1String RetiredCadres{"LX"};
    static constexpr QLatin1String ForeignAffairs{"WS"};
    static constexpr QLatin1String StaffDependants{"ZG"};
    static constexpr QLatin1String Charity{"CS"};

    // `feeClassColumn` is one of the group's fee classes; bound under `tag`.
    static Fragment feeClassIn(const QString& group, const QString& feeClassColumn, const QString& tag);
};

// numerator / denominator to four decimals, rounded half away from zero; none when the
// denominator is zero (an undefined ratio is shown blank, never divided by a stand-in).
std::optional<Money> moneyRatio(Money numerator, Money denominator);

} // namespace his::tables
