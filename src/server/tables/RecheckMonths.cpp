/*
 * Keeps month sums by adding up the day sums once a calendar month is complete, and tells which
 * held months a period can be read from. A row in SF_SRRHYT is what makes a month's sums in
 * SF_SRRHZ5 count: it is written after them, and deleting it alone retires them. No transaction is
 * opened here, so the caller's save must hold the steps together.
 */
#include "RecheckMonths.h"

#include <QDate>

namespace his::tables {

namespace {

const QString DayFormat = QStringLiteral("yyyyMMdd");

QDate monthStart(const QString& month) { return QDate::fromString(month + QStringLiteral("01"), DayFormat); }

} // namespace

void RecheckMonths::summariseIfWhole(db::Connection& db, const QString& day)
{
    const QDate d = QDate::fromString(day, DayFormat);
    if (!d.isValid())
        return;
    const QDate first(d.year(), d.month(), 1), last = first.addMonths(1).addDays(-1);
    const db::Params days{{QStringLiteral("a"), first.toString(DayFormat)}, {QStringLiteral("b"), last.toString(DayFormat)}};
    // For 20240215 the range is 20240201 to 20240229 and 29 listed days are needed; with 28 the
    // month is left untouched.
    if (db.queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_SRRHZT WHERE CZRQ00 >= :a AND CZRQ00 <= :b"), days).toInt() != first.daysInMonth())
        return;
    const QString month = first.toString(QStringLiteral("yyyyMM"));
    const db::Params m{{QStringLiteral("ny"), month}};
    db.exec(QStringLiteral("DELETE FROM SF_SRRHYT WHERE NY0000 = :ny"), m);
    db.exec(QStringLiteral("DELETE FROM SF_SRRHZ5 WHERE NY0000 = :ny"), m);
    db::Params all = days;
    all.push_back(m.front());
    db.exec(QStringLiteral("INSERT INTO SF_SRRHZ5 (NY0000, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, SRJE00) SELECT :ny, XMBH00, XMMC00, "
                           "XMDW00, XMDJ00, SUM(XMSL00), SUM(SRJE00) FROM SF_SRRHZ4 WHERE CZRQ00 >= :a AND CZRQ00 <= :b "
                           "GROUP BY XMBH00, XMMC00, XMDW00, XMDJ00"),
            all);
    db.exec(QStringLiteral("INSERT INTO SF_SRRHYT (NY0000) VALUES (:ny)"), m);
}

void RecheckMonths::forget(db::Connection& db, const QString& day)
{
    // The sums stay behind unlisted until summariseIfWhole deletes and rebuilds them.
    db.exec(QStringLiteral("DELETE FROM SF_SRRHYT WHERE NY0000 = :ny"), {{QStringLiteral("ny"), day.left(6)}});
}

QStringList RecheckMonths::within(db::Connection& db, const HandIns::Period& run, const QStringList& summed)
{
    QStringList out;
    const QDate from = QDate::fromString(run.fromDate, DayFormat), to = QDate::fromString(run.toDate, DayFormat);
    // The times compare as zero-padded text. A cut edge day refuses every month, even those in the
    // middle of the run.
    if (!from.isValid() || !to.isValid() || run.fromTime > QLatin1String("00:00:00") || run.toTime < QLatin1String("23:59:59"))
        return out;
    const db::Params p{{QStringLiteral("a"), from.toString(QStringLiteral("yyyyMM"))}, {QStringLiteral("b"), to.toString(QStringLiteral("yyyyMM"))}};
    for (const db::Row& r : db.query(QStringLiteral("SELECT NY0000 FROM SF_SRRHYT WHERE NY0000 >= :a AND NY0000 <= :b ORDER BY NY0000"), p)) {
        const QString month = r.str(u"NY0000").trimmed();
        const QDate first = monthStart(month);
        if (!first.isValid())
            continue;
        const QDate last = first.addMonths(1).addDays(-1);
        // A run from 20240115 fails January here; a month inside the run must still find each of
        // its days in `summed`.
        bool whole = first >= from && last <= to;
        for (QDate d = first; whole && d <= last; d = d.addDays(1))
            whole = summed.contains(d.toString(DayFormat));
        if (whole)
            out << month;
    }
    return out;
}

} // namespace his::tables
