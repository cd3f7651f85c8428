/*
 * Decides which registrations count as cancelled, counted or insured, as SQL conditions for
 * callers to embed and as one direct lookup by number.
 */
#include "Registrations.h"

namespace his::tables {

bool Registrations::isCancelled(QStringView stateMark)
{
    const QStringView mark = stateMark.trimmed();
    return mark.isEmpty() || mark == u"0";
}

QString Registrations::notCancelled(QStringView alias)
{
    return QStringLiteral("COALESCE(%1, '0') <> '0'").arg(qualified(alias, State));
}

QString Registrations::countedVisit(QStringView alias)
{
    // A NULL SFYY00 reads as 'N', so it takes an explicit 'Y' to leave the row out here.
    return QStringLiteral("COALESCE(%1, 'N') <> 'Y' AND ").arg(qualified(alias, QLatin1String("SFYY00"))) + notCancelled(alias);
}

QString Registrations::insured(QStringView alias)
{
    return QStringLiteral("%1 IN (SELECT FBBH00 FROM IC_YBBRLB)").arg(qualified(alias, QLatin1String("FBBH00")));
}

bool Registrations::validNumber(db::Connection& db, const QString& regNo)
{
    // The cancellation test is appended after `arg` and completes the trailing AND.
    return !db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :no AND ").arg(RegNo, Table) + notCancelled(),
                     {{QStringLiteral("no"), regNo}})
                .empty();
}

} // namespace his::tables
