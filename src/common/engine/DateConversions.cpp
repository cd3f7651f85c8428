/*
 * Converts eight-digit date texts to dates and display texts, words ages, and extends
 * fifteen-digit identity numbers to eighteen. Age functions without a "today" argument take it
 * from the database server and pass it to the overload that does the work. Bad input is handled in
 * different ways: some functions throw, others return an empty text or the input itself.
 */
#include "common/engine/DateConversions.h"

#include "platform/core/Clock.h"
#include "platform/db/Connection.h"

#include <stdexcept>

namespace his::common {

namespace {

int part(const QString& text, int from, int length)
{
    bool ok = false;
    const int v = text.mid(from, length).toInt(&ok);
    if (!ok)
        throw std::invalid_argument(("'" + text + "' is not a valid date").toStdString());
    return v;
}

// Unlike YmdToDate, reports bad input through an invalid QDate, which the age functions turn into
// an empty text.
QDate birthDate(const QString& ymd)
{
    const QString t = ymd.trimmed();
    if (t.size() != 8)
        return {};
    bool y = false, m = false, d = false;
    const QDate date(t.left(4).toInt(&y), t.mid(4, 2).toInt(&m), t.mid(6, 2).toInt(&d));
    return y && m && d ? date : QDate();
}

QDate serverToday()
{
    return db::connection(QStringLiteral("His_DB")).serverNow().date();
}

struct Age {
    int years = 0;
    int months = 0;
    qint64 days = 0;
};

// Whole years and further whole months completed, then the days since the last whole month.
Age ageBetween(const QDate& birth, const QDate& today)
{
    // Counts calendar months, then takes one off if the last is not complete. addMonths stops at
    // the month's end: from 2000-01-31 to 2000-03-01 the count 2 would reach 31 March, so it
    // becomes 1, and one day remains after 29 February.
    int months = (today.year() - birth.year()) * 12 + today.month() - birth.month();
    if (birth.addMonths(months) > today)
        --months;
    return {months / 12, months % 12, birth.addMonths(months).daysTo(today)};
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

} // namespace

QDateTime YmdToDate(const QString& ymd)
{
    // A blank text means the current moment, with its time; a given date starts at midnight.
    if (ymd.trimmed().isEmpty())
        return his::clock().now();
    const QDate date(part(ymd, 0, 4), part(ymd, 4, 2), part(ymd, 6, 2));
    if (!date.isValid())
        throw std::invalid_argument(("'" + ymd + "' is not a valid date").toStdString());
    return QDateTime(date, QTime(0, 0));
}

QString YmdToChineseDate(const QString& ymd)
{
    if (ymd.trimmed().isEmpty())
        return QStringLiteral("2000年01月01日");
    return ymd.left(4) + u'年' + ymd.mid(4, 2) + u'月' + ymd.mid(6, 2) + u'日';
}

QString YmdToDateText(const QString& ymd)
{
    if (ymd.trimmed().size() != 8)
        return ymd;
    return ymd.left(4) + u'.' + ymd.mid(4, 2) + u'.' + ymd.mid(6, 2);
}

QString FormatYmdHm(const QString& ymd, const QString& hhmm)
{
    if (ymd.size() != 8)
        return {};
    QString text = ymd.left(4) + u'.' + ymd.mid(4, 2) + u'.' + ymd.mid(6, 2);
    // Times shorter than four characters are left out; "0830" is added as 08:30.
    if (hhmm.size() > 3)
        text += u' ' + hhmm.left(2) + u':' + hhmm.mid(2, 2);
    return text;
}

QDate FirstDayOfMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), 1);
}

QDate LastDayOfMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

QString GetAgeText(const QString& birthYmd)
{
    return GetAgeText(birthYmd, serverToday());
}

QString GetAgeText(const QString& birthYmd, const QDate& today)
{
    const QDate birth = birthDate(birthYmd);
    if (!birth.isValid() || birth > today)
        return {};
    const Age a = ageBetween(birth, today);
    // Months are padded to two digits, as in 3岁02月; GetAgePart relies on that width.
    if (a.years > 0)
        return QString::number(a.years) + u'岁' + (a.months > 0 ? twoDigits(a.months) + u'月' : QString());
    if (a.months > 0)
        return twoDigits(a.months) + u'月';
    return QString::number(a.days) + u'天';
}

QString GetAgeTextShort(const QString& birthYmd)
{
    return GetAgeTextShort(birthYmd, serverToday());
}

QString GetAgeTextShort(const QString& birthYmd, const QDate& today)
{
    const QDate birth = birthDate(birthYmd);
    if (!birth.isValid() || birth > today)
        return {};
    const Age a = ageBetween(birth, today);
    if (a.years > 0)
        return QString::number(a.years) + u'岁';
    // Below seven months the age is given in days since birth, not since the last full month:
    // 2024-01-01 to 2024-03-01 gives 60天.
    if (a.months >= 7)
        return QString::number(a.months) + u'月';
    return QString::number(birth.daysTo(today)) + u'天';
}

QString GetAgePart(int kind, const QDate& birth)
{
    return GetAgePart(kind, birth, serverToday());
}

// Cuts the part out of GetAgeText: for 3岁02月, kind 1 gives "3" and any other kind "02". A part the
// text lacks gives an empty result.
QString GetAgePart(int kind, const QDate& birth, const QDate& today)
{
    const QString age = GetAgeText(birth.toString(QStringLiteral("yyyyMMdd")), today);
    if (kind == 1) {
        const qsizetype at = age.indexOf(u'岁');
        return at < 0 ? QString() : age.left(at);
    }
    const qsizetype at = age.indexOf(u'月');
    return at < 2 ? (at < 0 ? QString() : age.left(at)) : age.mid(at - 2, 2);
}

QString ConvertIdNumber15To18(const QString& idNumber)
{
    if (idNumber.size() != 15)
        return {};
    for (const QChar c : idNumber)
        if (c < u'0' || c > u'9')
            return {};
    // The short form has a two-digit year, so the century is chosen by the last three digits: 995
    // and above give 18, the rest 19.
    const QString century = idNumber.mid(12, 3).toInt() >= 995 ? QStringLiteral("18") : QStringLiteral("19");
    const QString id17 = idNumber.left(6) + century + idNumber.mid(6);
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += id17[i].digitValue() * weights[i];
    // The weighted sum modulo 11 picks the check character; remainder 0 gives 1 and remainder 2
    // gives X.
    static const char checks[] = "10X98765432";
    return id17 + QChar::fromLatin1(checks[sum % 11]);
}

// Texts of another length come back unchanged, spaces included; fifteen characters that are not
// all digits throw.
QString UpgradeIdNumberTo18(const QString& idNumber)
{
    const QString t = idNumber.trimmed();
    if (t.size() != 15)
        return idNumber;
    const QString upgraded = ConvertIdNumber15To18(t);
    if (upgraded.isEmpty())
        throw std::invalid_argument(("'" + idNumber + "' is not a fifteen-digit identity number").toStdString());
    return upgraded;
}

} // namespace his::common
