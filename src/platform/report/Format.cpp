/*
 * Turns stored values, amounts and times into display text by a pattern. The pattern, not the
 * value, decides the path: one made only of number signs goes through Money, any other non-empty
 * one is taken as a date pattern. Text that cannot be read that way comes back unchanged.
 */
#include "Format.h"

#include <QRegularExpression>

namespace his::report {

namespace {

bool isNumberPattern(const QString& pattern)
{
    if (pattern.isEmpty())
        return false;
    for (QChar c : pattern)
        if (c != u'#' && c != u'0' && c != u',' && c != u'.')
            return false;
    return true;
}

// Expects bare digits. For 1234567 a comma goes in where 6 and then 3 digits remain, giving
// 1,234,567.
QString groupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits.at(i);
    }
    return out;
}

// The whole trimmed text must be a compact date, a dashed date, either with an optional time, or a
// time alone. A date without a time means midnight.
std::optional<QDateTime> readDateTime(const QString& raw)
{
    const QString text = raw.trimmed();
    static const QRegularExpression compact(QStringLiteral("^(\\d{8})(?:[ T](\\d{2}:\\d{2}:\\d{2}))?$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:[ T](\\d{2}:\\d{2}:\\d{2}))?$"));
    static const QRegularExpression timeOnly(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
    QDate date;
    QString time;
    if (const auto m = compact.match(text); m.hasMatch()) {
        date = QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd"));
        time = m.captured(2);
    } else if (const auto m2 = iso.match(text); m2.hasMatch()) {
        date = QDate::fromString(m2.captured(1), QStringLiteral("yyyy-MM-dd"));
        time = m2.captured(2);
    } else if (timeOnly.match(text).hasMatch()) {
        const QTime t = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
        if (!t.isValid())
            return std::nullopt;
        // A time alone needs some day to form a QDateTime; this fixed one shows only if the
        // pattern asks for date parts.
        return QDateTime(QDate(2000, 1, 1), t);
    } else {
        return std::nullopt;
    }
    // Eight digits can match the expression and still be no calendar date, for example with month
    // 13.
    if (!date.isValid())
        return std::nullopt;
    const QTime t = time.isEmpty() ? QTime(0, 0) : QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        return std::nullopt;
    return QDateTime(date, t);
}

} // namespace

QString formatMoney(Money amount, const QString& pattern)
{
    // In "#,##0.00" the point is at index 5 of 8 characters, which leaves 2 decimals. No point
    // means none, and more than four are cut to four.
    const qsizetype point = pattern.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    QString text = amount.toString(std::min(decimals, 4));
    if (!pattern.contains(u','))
        return text;
    // The sign comes off before grouping, as it would count as a digit: -123456 would turn into
    // -,123,456.
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    const qsizetype dot = text.indexOf(u'.');
    const QString whole = dot < 0 ? text : text.left(dot);
    const QString rest = dot < 0 ? QString() : text.mid(dot);
    return (negative ? QStringLiteral("-") : QString()) + groupThousands(whole) + rest;
}

QString formatDateTime(const QDateTime& when, const QString& pattern)
{
    struct Token { const char* name; int (*part)(const QDateTime&); int width; };
    // The names start with different letters, so their order in the table does not matter. Numbers
    // are padded with zeros to the width, so month 3 prints as 03.
    static const Token tokens[] = {
        {"YYYY", [](const QDateTime& d) { return d.date().year(); }, 4},
        {"MM", [](const QDateTime& d) { return d.date().month(); }, 2},
        {"DD", [](const QDateTime& d) { return d.date().day(); }, 2},
        {"HH", [](const QDateTime& d) { return d.time().hour(); }, 2},
        {"NN", [](const QDateTime& d) { return d.time().minute(); }, 2},
        {"SS", [](const QDateTime& d) { return d.time().second(); }, 2},
    };
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        bool matched = false;
        for (const Token& t : tokens) {
            const QLatin1StringView name(t.name);
            // Case is ignored, so mm also means the month; minutes are always NN.
            if (QStringView(pattern).mid(i).startsWith(name, Qt::CaseInsensitive)) {
                out += QStringLiteral("%1").arg(t.part(when), t.width, 10, QLatin1Char('0'));
                i += name.size();
                matched = true;
                break;
            }
        }
        // Any other character is copied and passed over, so the loop advances at every step.
        if (!matched)
            out += pattern.at(i++);
    }
    return out;
}

QString formatValue(const db::Value& value, const QString& pattern)
{
    if (value.isNull())
        return {};
    if (pattern.isEmpty())
        return value.toString();
    if (isNumberPattern(pattern)) {
        // Text is parsed first, so that a word in a number column prints as it is instead of as an
        // amount.
        if (const auto* text = std::get_if<QString>(&value.variant())) {
            const auto amount = Money::parse(*text);
            return amount ? formatMoney(*amount, pattern) : *text;
        }
        return formatMoney(value.toMoney(), pattern);
    }
    const QString text = value.toString();
    const auto when = readDateTime(text);
    return when ? formatDateTime(*when, pattern) : text;
}

} // namespace his::report
