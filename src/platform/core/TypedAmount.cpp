/*
 * Accepts what Money::parse accepts, then checks the typed digits themselves, since parse has
 * already rounded.
 */
#include "TypedAmount.h"

namespace his {

std::optional<Money> typedAmount(QStringView text)
{
    const std::optional<Money> amount = Money::parse(text);
    if (!amount)
        return std::nullopt;
    text = text.trimmed();
    const qsizetype point = text.indexOf(u'.');
    // Starts at the third decimal: 12.340 passes, 12.345 does not.
    if (point >= 0)
        for (qsizetype i = point + 3; i < text.size(); ++i)
            if (text[i] != u'0')
                return std::nullopt;
    return amount;
}

} // namespace his
