#include "RecheckDays.h"

#include "RecheckMonths.h"
#include "RunLines.h"

#include <QDate>

namespace his::tables {

namespace {

const QString Keys = QStringLiteral("XMBH00, XMMC00, XMDW00, XMDJ00, KDKS00, ZXKS00");

// The summed runs with the whole months RecheckMonths holds taken out of them (only for all
// departments: the month sums keep none).
std::vector<HandIns::Period> dayRuns(db::Connection& db, const std::vector<HandIns::Period>& summedRuns, const QStringList& summed,
                                     const Fragment& dept, QStringList& months)
{
    if (!dept.sql.isEmpty())
        return summedRuns;
    std::vector<HandIns::Period> out;
    for (const HandIns::Period& run : summedRuns) {
        const QStringList held = RecheckMonths::within(db, run, summed);
        QDate from = QDate::fromString(run.fromDate, QStringLiteral("yyyyMMdd"));
        const auto keep = [&out](const QDate& a, const QDate& b) {
            if (a <= b)
                out.push_back({a.toString(QStringLiteral("yyyyMMdd")), QStringLiteral("00:00:00"), b.toString(QStringLiteral("yyyyMMdd")),
                               QStringLiteral("23:59:59")});
        };
        for (const QString& month : held) {
            const QDate first = QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
            keep(from, first.addDays(-1));
            from = first.addMonths(1);
        }
        keep(from, QDate::fromString(run.toDate, QStringLiteral("yyyyMMdd")));
        months << held;
    }
    return out;
}

// The lines of the periods' runs: the summed runs from their sums (whole months from the month
// sums), the others from the lines, as VW_SF_SFFHB0 gives them.
Fragment linesOf(db::Connection& db, const HandIns::Period& p, const QStringList& summed, const Fragment& dept)
{
    const IncomeDays::Runs all = IncomeDays::runs(p, summed);
    QStringList months;
    const IncomeDays::Runs cut{dayRuns(db, all.summed, summed, dept, months), all.live};
    const bool anyDept = !dept.sql.isEmpty();
    Fragment out = IncomeDays::overRuns(
        cut,
        [&](const HandIns::Period& run, size_t i, const IncomeDays::Take& take) {
            const Fragment days = IncomeDays::days(run, QStringLiteral("rcs") + QString::number(i));
            // The run's days summed per item first, then given their invoice item.
            return QStringLiteral("SELECT f.BH0000 AS FPXMBH, f.XMMC00 AS FPXMMC, s.XMMC00, s.XMDW00 AS DW0000, s.XMDJ00 AS DJ0000, "
                                  "s.XMSL00 AS SL0000, s.SRJE00 AS JE0000 FROM (SELECT XMBH00, XMMC00, XMDW00, XMDJ00, SUM(XMSL00) AS XMSL00, "
                                  "SUM(SRJE00) AS SRJE00 FROM SF_SRRHZ4 s WHERE ") +
                   take(days) + (anyDept ? QStringLiteral(" AND ") + take(dept) : QString()) +
                   QStringLiteral(" GROUP BY XMBH00, XMMC00, XMDW00, XMDJ00) s LEFT JOIN BM_YYSFXM i ON i.SFXMID = s.XMBH00 "
                                  "LEFT JOIN BM_FPXM00 f ON f.FPXMID = i.MZFPID");
        },
        [&](const HandIns::Period& run, size_t i, const IncomeDays::Take& take) {
            const Fragment within = HandIns::within(run, QStringLiteral("m.CZRQ00"), QStringLiteral("m.CZSJ00"), QStringLiteral("rcl") + QString::number(i));
            // As the sums: the run's lines grouped per item first (each line's amount as the view
            // gives it), so only the items meet the invoice items and the final grouping.
            return QStringLiteral("SELECT f.BH0000 AS FPXMBH, f.XMMC00 AS FPXMMC, s.XMMC00, s.XMDW00 AS DW0000, s.XMDJ00 AS DJ0000, "
                                  "s.XMSL00 AS SL0000, s.SRJE00 AS JE0000 FROM (SELECT m.XMBH00 AS XMBH00, m.XMMC00 AS XMMC00, "
                                  "m.XMDW00 AS XMDW00, m.XMDJ00 AS XMDJ00, SUM(m.XMSL00) AS XMSL00, "
                                  "SUM(") + RunLines::recheckAmount() + QStringLiteral(") AS SRJE00 FROM SF_FYMX00 m WHERE ") +
                   take(within) + (anyDept ? QStringLiteral(" AND ") + take(dept) : QString()) +
                   QStringLiteral(" GROUP BY m.XMBH00, m.XMMC00, m.XMDW00, m.XMDJ00) s LEFT JOIN BM_YYSFXM i ON i.SFXMID = s.XMBH00 "
                                  "LEFT JOIN BM_FPXM00 f ON f.FPXMID = i.MZFPID");
        },
        QStringLiteral("SELECT FPXMBH, FPXMMC, XMMC00, DW0000, DJ0000, SL0000, JE0000 FROM VW_SF_SFFHB0 WHERE 1 = 0"));
    if (months.isEmpty())
        return out;
    // The whole months go first, as one more part of the same union.
    QStringList names;
    for (qsizetype i = 0; i < months.size(); ++i) {
        names << QStringLiteral(":rcm") + QString::number(i);
        out.params.push_back({QStringLiteral("rcm") + QString::number(i), months[i]});
    }
    out.sql = QStringLiteral("(SELECT f.BH0000 AS FPXMBH, f.XMMC00 AS FPXMMC, s.XMMC00, s.XMDW00 AS DW0000, s.XMDJ00 AS DJ0000, "
                             "s.XMSL00 AS SL0000, s.SRJE00 AS JE0000 FROM SF_SRRHZ5 s LEFT JOIN BM_YYSFXM i ON i.SFXMID = s.XMBH00 "
                             "LEFT JOIN BM_FPXM00 f ON f.FPXMID = i.MZFPID WHERE s.NY0000 IN (") +
              names.join(QStringLiteral(", ")) + QStringLiteral(") UNION ALL ") + out.sql.mid(1);
    return out;
}

} // namespace

void RecheckDays::summarise(db::Connection& db, const QString& from, const QString& to)
{
    const db::Params b{{QStringLiteral("ra"), from}, {QStringLiteral("rb"), to}};
    db.exec(QStringLiteral("DELETE FROM SF_SRRHZ4 WHERE CZRQ00 >= :ra AND CZRQ00 <= :rb"), b);
    // Every line of the run, grouped once (RunLines) with the view's amount and income over the
    // line itself, as VW_SF_SFFHB0 gives them.
    db.exec(QStringLiteral("INSERT INTO SF_SRRHZ4 (CZRQ00, ") + Keys + QStringLiteral(", XMSL00, SRJE00) SELECT CZRQ00, ") + Keys +
            QStringLiteral(", SUM(XMSL00), SUM(SRJE00) FROM ") + RunLines::table() + QStringLiteral(" GROUP BY CZRQ00, ") + Keys);
}

db::ResultSet RecheckDays::read(db::Connection& db, const HandIns::Period& p, const Fragment& dept,
                                const std::function<Fragment(const Fragment& lines)>& over)
{
    return IncomeDays::read(db, p, true, [&](const QStringList& summed) { return over(linesOf(db, p, summed, dept)); });
}

} // namespace his::tables
