/*
 * Turns fee lines into workload rows, grouped by doctors, departments, item classes, drug mark and
 * reduction flag, and keeps sums of them per day in SF_YSRHZ1. summarise() refills that table for
 * a range of days. write() runs a caller's statements on rows that rowsOf() assembles from those
 * sums and, for the remaining time, from the lines through grouped(); fromLines() uses the lines
 * alone. Both routes have to classify a line alike, or a total would depend on where it was read.
 */
#include "WorkloadDays.h"

#include "RunLines.h"

namespace his::tables {

namespace {

// The order counts: summarise() fills these columns by position from its own select list, so a
// column added or moved here must follow there and in grouped().
const QString Columns = QStringLiteral("KDYS00, KDKS00, ZXYS00, ZXKS00, MZFPID, HSBH00, YPBZ00, JMBZ00, HJJE00, JMJE00");

// The lines chosen by `where` grouped into workload rows, with their day first when `byDay`.
QString grouped(const QString& where, bool byDay)
{
    const QString drug = QStringLiteral("CASE WHEN m.XMBH00 >= 9999999990 THEN '1' ELSE '0' END"),
                  flag = QStringLiteral("CASE WHEN m.JMBZ00 IN ('1', '2') THEN m.JMBZ00 ELSE '0' END"),
                  keys = (byDay ? QStringLiteral("m.CZRQ00, ") : QString()) +
                         QStringLiteral("m.KDYS00, m.KDKS00, m.ZXYS00, m.ZXKS00, it.MZFPID, hs.BH0000");
    // The alias HSBH00 is appended after the last key, which leaves `keys` free of aliases and
    // usable again in GROUP BY. The left joins keep a line whose item has no class row; the inner
    // join drops a line without a bill.
    return QStringLiteral("SELECT ") + keys + QStringLiteral(" AS HSBH00, ") + drug + QStringLiteral(" AS YPBZ00, ") + flag +
           QStringLiteral(" AS JMBZ00, SUM(m.HJJE00) AS HJJE00, SUM(m.JMJE00) AS JMJE00 FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 "
                          "LEFT JOIN BM_YYSFXM it ON it.SFXMID = m.XMBH00 LEFT JOIN BM_YYHSXMMX hs ON hs.SFXMID = m.XMBH00 WHERE ") +
           where + QStringLiteral(" GROUP BY ") + keys + u',' + drug + u',' + flag;
}

// The workload rows of the period with the `summed` days read from their sums.
Fragment rowsOf(const HandIns::Period& p, const QStringList& summed)
{
    // The run number in the prefix (wds0, wdl1) keeps the parameter names of different runs apart.
    // The last argument selects no row but has the same columns.
    return IncomeDays::overRuns(
        p, summed,
        [](const HandIns::Period& run, size_t i, const IncomeDays::Take& take) {
            return QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM SF_YSRHZ1 s WHERE ") +
                   take(IncomeDays::days(run, QStringLiteral("wds") + QString::number(i)));
        },
        [](const HandIns::Period& run, size_t i, const IncomeDays::Take& take) {
            return grouped(take(HandIns::within(run, QStringLiteral("m.CZRQ00"), QStringLiteral("m.CZSJ00"), QStringLiteral("wdl") + QString::number(i))),
                           false);
        },
        QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM SF_YSRHZ1 WHERE 1 = 0"));
}

} // namespace

void WorkloadDays::summarise(db::Connection& db, const QString& from, const QString& to)
{
    const db::Params b{{QStringLiteral("ra"), from}, {QStringLiteral("rb"), to}};
    // The old rows go first, so summing a day again does not count it twice.
    db.exec(QStringLiteral("DELETE FROM SF_YSRHZ1 WHERE CZRQ00 >= :ra AND CZRQ00 <= :rb"), b);
    // The run's lines grouped once (RunLines), those with their bill, as grouped() groups them.
    const QString keys = QStringLiteral("w.CZRQ00, w.KDYS00, w.KDKS00, w.ZXYS00, w.ZXKS00, it.MZFPID, hs.BH0000, "
                                        "CASE WHEN w.XMBH00 >= 9999999990 THEN '1' ELSE '0' END, w.JMBZ00");
    db.exec(QStringLiteral("INSERT INTO SF_YSRHZ1 (CZRQ00, ") + Columns + QStringLiteral(") SELECT ") + keys +
            QStringLiteral(", SUM(w.HJJE00), SUM(w.JMJE00) FROM ") + RunLines::withItems() + QStringLiteral(" WHERE w.DJBZ00 = '1' GROUP BY ") + keys);
}

Fragment WorkloadDays::fromLines(const Fragment& where)
{
    return {u'(' + grouped(where.sql, false) + u')', where.params};
}

void WorkloadDays::write(db::Connection& db, const HandIns::Period& p, const std::function<std::vector<Fragment>(const Fragment& rows)>& build,
                         const std::function<void()>& undo)
{
    IncomeDays::attempt(db, p, true, [&](const QStringList& summed, bool again) {
        // A repeat may bring a different list of summed days, so the earlier writes are undone and
        // the rows built afresh; otherwise their results would stand twice.
        if (again)
            undo();
        for (const Fragment& s : build(rowsOf(p, summed)))
            db.exec(s.sql, s.params);
    });
}

} // namespace his::tables
