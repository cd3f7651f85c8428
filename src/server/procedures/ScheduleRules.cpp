/*
 * Stateless checks and a weekday conversion for schedule input, with nothing read from or written
 * to a database.
 */
#include "ScheduleRules.h"

#include <QStringList>
#include <QTime>

namespace his::server {

QuotaDetailCheck checkQuotaDetail(const QString& detail, qint64 appointmentQuota)
{
    const QString text = detail.trimmed();
    if (text.isEmpty())
        return QuotaDetailCheck::Ok;
    qint64 sum = 0;
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 n = part.trimmed().toLongLong(&ok);
        if (!ok || n < 0)
            return QuotaDetailCheck::NotWholeNumbers;
        sum += n;
    }
    return sum == appointmentQuota ? QuotaDetailCheck::Ok : QuotaDetailCheck::WrongSum;
}

int scheduleWeekday(const QDate& date)
{
    // Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 6 + 1 = 7.
    return date.dayOfWeek() % 7 + 1;
}

bool isClockText(const QString& text)
{
    return text.size() == 8 && QTime::fromString(text, QStringLiteral("HH:mm:ss")).isValid();
}

} // namespace his::server
