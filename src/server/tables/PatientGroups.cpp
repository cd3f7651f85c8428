/*
 * Builds the condition for a patient group's fee classes and divides one money amount by another.
 */
#include "PatientGroups.h"

namespace his::tables {

Fragment PatientGroups::feeClassIn(const QString& group, const QString& feeClassColumn, const QString& tag)
{
    return {feeClassColumn + QStringLiteral(" IN (SELECT FBBH00 FROM BM_TSRQFB WHERE TSRQ00 = :") + tag + u')', {{tag, group}}};
}

std::optional<Money> moneyRatio(Money numerator, Money denominator)
{
    if (denominator.isZero())
        return std::nullopt;
    // The sign moves to the numerator so the divisor stays positive; 128 bits hold the scaled
    // product.
    const std::int64_t sign = denominator.units() < 0 ? -1 : 1;
    return Money::fromUnits(roundedDiv(__int128(numerator.units()) * Money::Scale * sign, denominator.units() * sign));
}

} // namespace his::tables
