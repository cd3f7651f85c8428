#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

namespace his {

// value / divisor rounded half away from zero (divisor > 0): how every product of an amount with
// a count or a ratio is rounded.
inline std::int64_t roundedDiv(__int128 value, std::int64_t divisor)
{
    const __int128 half = divisor / 2;
    return std::int64_t(value >= 0 ? (value + half) / divisor : (value - half) / divisor);
}

// An amount of money in ten-thousandths of a yuan. Never a double: sums stay exact,
// and every rounding is named by the caller.
class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) { Money m; m.m_units = units; return m; }
    static constexpr Money fromYuan(std::int64_t yuan) { return fromUnits(yuan * Scale); }
    static constexpr Money fromFen(std::int64_t fen) { return fromUnits(fen * 100); }
    // Rounds half away from zero to four decimals (how REAL columns are read).
    static Money fromDouble(double value);
    // Plain decimal text: optional sign, digits, optional point and digits. Blank gives nothing.
    // More than four decimals round half away from zero.
    static std::optional<Money> parse(QStringView text);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(Scale); }
    // Fixed text with the given decimals (0..4), rounded half away from zero.
    QString toString(int decimals = 2) const;
    // Rounded half away from zero to the given decimals (0..4).
    Money rounded(int decimals) const;
    // Times a count or ratio given in ten-thousandths, rounded half away from zero to four decimals.
    Money timesRatio(std::int64_t tenThousandths) const { return fromUnits(roundedDiv(__int128(m_units) * tenThousandths, Scale)); }
    // As a number prints: no trailing zeros, no point for a whole amount ("10", "10.5", "-0.25").
    QString plainText() const;
    bool isZero() const { return m_units == 0; }

    constexpr Money operator-() const { return fromUnits(-m_units); }
    constexpr Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    constexpr Money operator*(std::int64_t n) const { return fromUnits(m_units * n); }
    Money& operator+=(Money o) { m_units += o.m_units; return *this; }
    Money& operator-=(Money o) { m_units -= o.m_units; return *this; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    std::int64_t m_units = 0;
};

} // namespace his
