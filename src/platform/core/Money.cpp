#include "Money.h"

#include <cmath>

namespace his {

namespace {
// The largest amount (either sign) a text gives: what the money columns (NUMERIC(14,2)) hold, well
// within what the Chinese capitals spell. A larger one is no amount, never a wrapped one.
constexpr std::int64_t MaxParsedUnits = 99999999999999 * 100;

std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Integer division rounding half away from zero.
std::int64_t divRound(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t half = divisor / 2;
    return value >= 0 ? (value + half) / divisor : -((-value + half) / divisor);
}
} // namespace

Money Money::fromDouble(double value)
{
    return fromUnits(static_cast<std::int64_t>(std::llround(value * double(Scale))));
}

std::optional<Money> Money::parse(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    std::int64_t whole = 0;
    int wholeDigits = 0;
    for (; i < text.size() && text[i].isDigit(); ++i, ++wholeDigits) {
        // Leading zeros aside, more whole yuan than max() holds is no amount.
        whole = whole * 10 + text[i].digitValue();
        if (whole > MaxParsedUnits / Scale)
            return std::nullopt;
    }
    std::int64_t frac = 0;   // in 1/100000: one guard digit for rounding
    int fracDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        for (; i < text.size() && text[i].isDigit(); ++i, ++fracDigits) {
            if (fracDigits < 4)
                frac = frac * 10 + text[i].digitValue();
            else if (fracDigits == 4)
                roundUp = text[i].digitValue() >= 5;
        }
    }
    if (i != text.size() || (wholeDigits == 0 && fracDigits == 0))
        return std::nullopt;
    for (int d = std::min(fracDigits, 4); d < 4; ++d)
        frac *= 10;
    const std::int64_t units = whole * Scale + frac + (roundUp ? 1 : 0);
    if (units > MaxParsedUnits)
        return std::nullopt;
    return fromUnits(negative ? -units : units);
}

Money Money::rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    const std::int64_t step = pow10(4 - decimals);
    return fromUnits(divRound(m_units, step) * step);
}

QString Money::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    const std::int64_t scaled = divRound(m_units, pow10(4 - decimals));
    const std::int64_t magnitude = scaled < 0 ? -scaled : scaled;
    const std::int64_t unit = pow10(decimals);
    QString text = QString::number(magnitude / unit);
    if (decimals > 0)
        text += u'.' + QString::number(magnitude % unit).rightJustified(decimals, u'0');
    return scaled < 0 ? u'-' + text : text;
}

QString Money::plainText() const
{
    QString s = toString(4);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

} // namespace his
