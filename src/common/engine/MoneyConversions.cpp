/*
 * Rounds money in exact integer units, prints it as digits or Chinese capitals, and turns typed
 * text into numbers. Charge and insurance rounding both end in RoundMoneyToUnit and differ only in
 * the format setting they pass; the choice of half-up rounding is shared. The text conversions
 * return 0 for unusable input, so callers cannot tell a typed zero from a mistake.
 */
#include "common/engine/MoneyConversions.h"

#include "session/ChargeParameters.h"
#include "platform/core/MoneyRounding.h"
#include "platform/core/Text.h"

#include <cmath>
#include <stdexcept>

namespace his::common {

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    // C++ division cuts towards zero; the correction makes it round down, so -7 / 2 gives -4
    // instead of -3 and the remainder taken by the caller is never negative.
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::int64_t stepOfPlaces(int places)
{
    // Money counts ten-thousandths, so two places give a step of 100 and one place a step of 1000.
    std::int64_t step = 1;
    for (int i = places; i < 4; ++i)
        step *= 10;
    return step;
}

} // namespace

his::Money RoundMoneyToUnit(his::Money amount, const QString& unitFormat, bool halfUp)
{
    const int places = unitFormat == QLatin1String("0.0") ? 1 : 2;
    if (halfUp)
        return amount.rounded(places);
    const std::int64_t unit = stepOfPlaces(places);
    const std::int64_t q = floorDiv(amount.units(), unit);
    const std::int64_t r = amount.units() - q * unit;
    // In fen, 12.3001 is 123001 units: q is 1230, r is 1, and 1000 > 100 raises it to 12.31. In
    // jiao the same amount has r 1, and 1000 > 1000 fails, so it stays 12.3. For -12.345 in fen, q
    // is -1235 and r is 50, giving -12.34.
    return his::Money::fromUnits((q + (r * 1000 > unit ? 1 : 0)) * unit);
}

his::Money RoundChargeMoney(his::Money amount)
{
    return RoundMoneyToUnit(amount, session::chargeParameters.rounding.moneyRoundFormat, session::chargeParameters.rounding.useRoundHalfUp == QLatin1String("Y"));
}

his::Money RoundInsuranceMoney(his::Money amount)
{
    return RoundMoneyToUnit(amount, session::chargeParameters.insurance.moneyRoundFormat, session::chargeParameters.rounding.useRoundHalfUp == QLatin1String("Y"));
}

QString FormatMoneyText(his::Money amount)
{
    return RoundChargeMoney(amount).toString(2);
}

his::Money RoundMoneyIfSet(his::Money amount)
{
    return session::chargeParameters.rounding.paramSswutscl == QLatin1String("Y") ? amount.rounded(2) : amount;
}

his::Money RoundByMode(int mode, int places, his::Money value)
{
    return his::roundByMode(value, mode, places);
}

std::optional<QString> MoneyToChinese(his::Money amount)
{
    // The largest amount has 15 digits in fen, exactly as many as the units text has characters.
    // Checking before rounding keeps a longer number from reaching that table.
    static const his::Money limit = his::Money::fromUnits(99999999999999900);
    const his::Money b = amount < his::Money() ? -amount : amount;
    if (b > limit)
        return std::nullopt;
    const std::int64_t fen = b.rounded(2).units() / 100;
    // Amounts that round to nothing, such as -0.004, end here and so never get the sign "负".
    if (fen == 0)
        return QStringLiteral("零元");
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟万");
    const QChar zero = digits[0];
    const QString s = QString::number(fen);
    const qsizetype n = s.size();
    QString r;
    // Runs of zeros collapse to one "零", which is dropped again before a group unit. For 100.50
    // the digits are 10050: "壹佰", then "零", which is replaced by "元零", then "伍角" and "整", giving
    // "壹佰元零伍角整".
    for (qsizetype i = 0; i < n; ++i) {
        const int d = s[i].digitValue();
        const QChar u = units[n - 1 - i];
        if (d != 0) {
            r += digits[d];
            r += u;
        } else if (u == u'亿' || u == u'万' || u == u'元') {
            if (r.endsWith(zero))
                r.chop(1);
            // When the whole group after "亿" is zero, "万" is left out and only a "零" is kept, so
            // 100000000 becomes "壹亿元整".
            if (!r.endsWith(u'亿') || u == u'元') {
                r += u;
                r += zero;
            } else if (u == u'万') {
                r += zero;
            }
        } else if (u == u'分') {
            if (r.endsWith(zero))
                r.chop(1);
            r += u'整';
        } else if (!r.endsWith(zero)) {
            r += zero;
        }
    }
    return amount < his::Money() ? QStringLiteral("负") + r : r;
}

double SafeStrToFloat(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

double StrToFloatOrZero(const QString& text)
{
    return SafeStrToFloat(text);
}

his::Money SafeStrToMoney(const QString& text)
{
    return his::Money::parse(text).value_or(his::Money());
}

qint64 SafeStrToId(const QString& text)
{
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    // Plain integers are taken directly; only texts such as "12.0" go on to the money parser,
    // where a fraction that rounding would change gives 0.
    if (ok)
        return id;
    const std::optional<his::Money> whole = his::Money::parse(text);
    return whole && whole->rounded(0) == *whole ? whole->units() / his::Money::Scale : 0;
}

int SafeStrToInt(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString PadLeft(const QString& text, int length, QChar fill)
{
    QString result = text;
    // The length is measured again after each fill character, so a two-byte fill may end one byte
    // over; text already long enough is returned uncut.
    while (his::text::gbkLength(result) < length)
        result.prepend(fill);
    return result;
}

QString PadRight(const QString& text, int length, QChar fill)
{
    QString result = text;
    while (his::text::gbkLength(result) < length)
        result.append(fill);
    return result;
}

QString TrimToFirstDigit(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] >= u'0' && text[i] <= u'9')
            return text.mid(i);
    return {};
}

} // namespace his::common
