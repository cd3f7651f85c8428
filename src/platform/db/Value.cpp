/*
 * Converts a stored value to text, whole number, double or money, with one visitor overload for
 * each type the variant can hold. NULL gives empty text or a zero, and text that cannot be read as
 * a number gives zero too instead of an error, so a caller who must tell these apart asks isNull()
 * first.
 */
#include "Value.h"

#include <cmath>

namespace his::db {

QString Value::toString() const
{
    struct V {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(const QString& s) const { return s; }
        QString operator()(std::int64_t i) const { return QString::number(i); }
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3.
        QString operator()(double d) const { return QString::number(d, 'g', 15); }
        QString operator()(Money m) const { return m.toString(4); }
    };
    return std::visit(V{}, m_v);
}

std::int64_t Value::toInt() const
{
    struct V {
        std::int64_t operator()(std::monostate) const { return 0; }
        std::int64_t operator()(const QString& s) const
        {
            bool ok = false;
            const qlonglong i = s.trimmed().toLongLong(&ok);
            if (ok)
                return i;
            // Text with decimals fails the whole-number reading and is rounded, halves away from
            // zero: "12.6" gives 13 and "-2.5" gives -3.
            const double d = s.trimmed().toDouble(&ok);
            return ok ? std::llround(d) : 0;
        }
        std::int64_t operator()(std::int64_t i) const { return i; }
        std::int64_t operator()(double d) const { return std::llround(d); }
        // Rounded before the division, which alone would cut the fraction off.
        std::int64_t operator()(Money m) const { return m.rounded(0).units() / Money::Scale; }
    };
    return std::visit(V{}, m_v);
}

double Value::toDouble() const
{
    struct V {
        double operator()(std::monostate) const { return 0; }
        double operator()(const QString& s) const { return s.trimmed().toDouble(); }
        double operator()(std::int64_t i) const { return double(i); }
        double operator()(double d) const { return d; }
        double operator()(Money m) const { return m.toDouble(); }
    };
    return std::visit(V{}, m_v);
}

Money Value::toMoney() const
{
    struct V {
        Money operator()(std::monostate) const { return {}; }
        // Text that does not parse becomes a default Money.
        Money operator()(const QString& s) const { return Money::parse(s).value_or(Money{}); }
        Money operator()(std::int64_t i) const { return Money::fromYuan(i); }
        Money operator()(double d) const { return Money::fromDouble(d); }
        Money operator()(Money m) const { return m; }
    };
    return std::visit(V{}, m_v);
}

} // namespace his::db
