/*
 * Decides which of a patient's visits count as current and builds the SQL conditions that select
 * charges still to be billed. The condition strings name :id without binding it, so the query they
 * are appended to must do so.
 */
#include "PendingVisits.h"

#include "platform/db/Connection.h"

#include <QDate>

namespace his::accounts {

QSet<qint64> CurrentVisits(db::Connection& db, qint64 patientId, const QString& pendingDays)
{
    const QDate today = db.serverNow().date();
    bool days = false;
    const int lastDays = pendingDays.trimmed().toInt(&days);
    const bool byDays = pendingDays.trimmed() != u"N";
    QSet<qint64> visits;
    for (const db::Row& r : db.query(QStringLiteral("SELECT GHID00, GHRQ00, GHYXTS FROM SF_BRXXB0 WHERE BRID00 = :id"),
                                     {{QStringLiteral("id"), patientId}})) {
        const QDate registered = QDate::fromString(r.str(u"GHRQ00").trimmed(), QStringLiteral("yyyyMMdd"));
        if (!registered.isValid())
            continue;
        // With "3" and a server date of the 10th, visits registered from the 7th on count. Text
        // that is neither a number nor "N" leaves days false and selects nothing.
        if (byDays ? days && registered >= today.addDays(-lastDays) : registered.addDays(r.integer(u"GHYXTS")) >= today)
            visits.insert(r.integer(u"GHID00"));
    }
    return visits;
}

QString UnbilledPrescriptions(const QString& alias)
{
    return QStringLiteral(" AND %1.BCCFH0 IS NULL AND %1.CFZT00 = '0' AND %1.BRID00 = :id").arg(alias);
}

QString UnbilledOrders(const QString& alias)
{
    return QStringLiteral(" AND %1.CXDJH0 IS NULL AND %1.SFDJH0 = 0 AND %1.XMZT00 = '1' AND %1.BRID00 = :id").arg(alias);
}

} // namespace his::accounts
