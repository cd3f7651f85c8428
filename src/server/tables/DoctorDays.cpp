/*
 * Sums fee lines into day rows and serves queries over them. summarise stores the rows in
 * SF_YSRHZ0; read has daysOf combine stored days with days grouped on the spot and gives the
 * result to the caller's query builder. Both ways must use the same keys, or a day would read
 * differently once it is summed.
 */
#include "DoctorDays.h"

#include "RunLines.h"

namespace his::tables {

namespace {

// The lines of the days chosen by `where` (over `m`) grouped into day rows, a line without its
// bill row too.
QString grouped(const QString& where)
{
    const QString drug = QStringLiteral("CASE WHEN m.XMBH00 >= 9999999990 THEN '1' ELSE '0' END"),
                  billed = QStringLiteral("CASE WHEN b.DJH000 IS NULL THEN '0' ELSE '1' END"),
                  keys = QStringLiteral("m.CZRQ00, m.KDKS00, m.KDYS00, m.ZXKS00, b.BRFB00, it.MZFPID");
    // The left joins keep a line that has no bill or catalogue row, with BRFB00 or MZFPID then
    // NULL. COALESCE makes a group holding only NULL amounts sum to 0.
    return QStringLiteral("SELECT ") + keys + u',' + drug + QStringLiteral(" AS YPBZ00, ") + billed +
           QStringLiteral(" AS DJBZ00, SUM(COALESCE(m.HJJE00, 0)) AS HJJE00 FROM SF_FYMX00 m "
                          "LEFT JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 LEFT JOIN BM_YYSFXM it ON it.SFXMID = m.XMBH00 WHERE ") +
           where + QStringLiteral(" GROUP BY ") + keys + u',' + drug + u',' + billed;
}

// This order is binding: grouped() selects in it, and summarise's INSERT matches its values to
// these columns by position.
const QString Columns = QStringLiteral("CZRQ00, KDKS00, KDYS00, ZXKS00, BRFB00, MZFPID, YPBZ00, DJBZ00, HJJE00");

HandIns::Period whole(const QString& from, const QString& to) { return {from, QStringLiteral("00:00:00"), to, QStringLiteral("23:59:59")}; }

// The day rows with the `summed` days read from their sums.
Fragment daysOf(const QString& from, const QString& to, const QStringList& summed, const QString& tag)
{
    // Both ends are inclusive, and the value names join tag, kind and run index: tag "d", kind "s"
    // and run 0 give :ds0a and :ds0z. The kinds "s" and "l" keep a stored run and a line run of
    // equal index apart.
    const auto range = [&tag](const QString& column, const HandIns::Period& run, size_t i, const char* kind) -> Fragment {
        const QString a = tag + QLatin1String(kind) + QString::number(i) + QStringLiteral("a"),
                      z = tag + QLatin1String(kind) + QString::number(i) + QStringLiteral("z");
        return {column + QStringLiteral(" >= :") + a + QStringLiteral(" AND ") + column + QStringLiteral(" <= :") + z, {{a, run.fromDate}, {z, run.toDate}}};
    };
    return IncomeDays::overRuns(
        whole(from, to), summed,
        [&](const HandIns::Period& run, size_t i, const IncomeDays::Take& take) {
            return QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM SF_YSRHZ0 WHERE ") + take(range(QStringLiteral("CZRQ00"), run, i, "s"));
        },
        [&](const HandIns::Period& run, size_t i, const IncomeDays::Take& take) { return grouped(take(range(QStringLiteral("m.CZRQ00"), run, i, "l"))); },
        QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM SF_YSRHZ0 WHERE 1 = 0"));
}

} // namespace

void DoctorDays::summarise(db::Connection& db, const QString& from, const QString& to)
{
    const db::Params b{{QStringLiteral("ra"), from}, {QStringLiteral("rb"), to}};
    // The old rows go first, so summing the same days again does not double them.
    db.exec(QStringLiteral("DELETE FROM SF_YSRHZ0 WHERE CZRQ00 >= :ra AND CZRQ00 <= :rb"), b);
    // The run's lines grouped once (RunLines), bill or no bill, as grouped() groups them.
    const QString keys = QStringLiteral("w.CZRQ00, w.KDKS00, w.KDYS00, w.ZXKS00, w.BRFB00, it.MZFPID, "
                                        "CASE WHEN w.XMBH00 >= 9999999990 THEN '1' ELSE '0' END, w.DJBZ00");
    // No date is bound here: the days written are those RunLines holds, so its table must cover
    // the same days as the DELETE above.
    db.exec(QStringLiteral("INSERT INTO SF_YSRHZ0 (") + Columns + QStringLiteral(") SELECT ") + keys +
            QStringLiteral(", SUM(COALESCE(w.HJJE00, 0)) FROM ") + RunLines::withItems() + QStringLiteral(" GROUP BY ") + keys);
}

db::ResultSet DoctorDays::read(db::Connection& db, const QString& from, const QString& to, const QString& tag,
                               const std::function<Fragment(const Fragment& days)>& over)
{
    db::ResultSet found;
    // The callback can run more than once, so each run builds its query anew from the `summed` it
    // is given and overwrites `found`.
    IncomeDays::attempt(db, whole(from, to), true, [&](const QStringList& summed, bool) {
        const Fragment q = over(daysOf(from, to, summed, tag));
        found = db.query(q.sql, q.params);
    });
    return found;
}

} // namespace his::tables
