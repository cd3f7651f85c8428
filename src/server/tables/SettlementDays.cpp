#include "SettlementDays.h"

namespace his::tables {

namespace {

QString item(int id) { return QStringLiteral("XM%1").arg(id, 2, 10, QLatin1Char('0')); }

QString itemColumns()
{
    QString out;
    for (int id = 1; id <= SettlementDays::Items; ++id)
        out += QStringLiteral(", ") + item(id);
    return out;
}

// The figures computed from the lines and items of the settlements of `from` (an alias's table
// expression with JZDH00, SRC and SIGN). `manyAtOnce` (a run of days' settlements) takes the
// departments of all their bills in one join; a few settlements probe each one's bills' lines
// through the index on the bill and department instead.
QString fromLines(const QString& from, bool manyAtOnce = false)
{
    QString sums = QStringLiteral("SUM(CASE WHEN f.XMMC00 LIKE '%药%' THEN l.SIGN * x.XMJE00 END) AS YPJE00");
    for (int id = 1; id <= SettlementDays::Items; ++id)
        sums += QStringLiteral(", SUM(CASE WHEN x.XMBH00 = %1 THEN l.SIGN * x.XMJE00 END) AS ").arg(id) + item(id);
    // The first ordering department of the lines of the settlement's bills.
    const QString department =
        manyAtOnce ? QStringLiteral("COALESCE(k.KS, 0)")
                   : QStringLiteral("COALESCE((SELECT MIN(d.KS) FROM (SELECT (SELECT MIN(m.KDKS00) FROM SF_FYMX00 m "
                                    "WHERE m.DJH000 = b.DJH000) AS KS FROM SF_BRFY00 b WHERE b.JZDH00 = l.SRC) d), 0)");
    const QString departments =
        manyAtOnce ? QStringLiteral(" LEFT JOIN (SELECT b.JZDH00, MIN(m.KDKS00) AS KS FROM SF_BRFY00 b JOIN SF_FYMX00 m ON m.DJH000 = b.DJH000 "
                                    "WHERE b.JZDH00 IN (SELECT l.SRC FROM ") + from + QStringLiteral(" l) GROUP BY b.JZDH00) k ON k.JZDH00 = l.SRC")
                   : QString();
    return QStringLiteral("SELECT l.JZDH00, ") + department + QStringLiteral(" AS KDKS00, i.YPJE00") +
           itemColumns().replace(QStringLiteral(", XM"), QStringLiteral(", i.XM")) + QStringLiteral(" FROM ") + from + QStringLiteral(" l") +
           departments + QStringLiteral(" LEFT JOIN (SELECT l.JZDH00, ") + sums + QStringLiteral(" FROM ") + from +
           QStringLiteral(" l JOIN SF_JZMX00 x ON x.JZDH00 = l.SRC LEFT JOIN BM_FPXM00 f ON f.FPXMID = x.XMBH00 GROUP BY l.JZDH00) i "
                          "ON i.JZDH00 = l.JZDH00");
}

} // namespace

QString SettlementDays::insured() { return QStringLiteral("COALESCE(TRIM(s.YBLB00), '') NOT IN ('', '0')"); }

QString SettlementDays::reversal(const QString& alias)
{
    const QString a = alias + u'.';
    return QStringLiteral("(%1CXJZDH <> 0 AND (COALESCE(%1HJJE00, 0) < 0 OR NOT EXISTS (SELECT 1 FROM SF_JZB000 rv WHERE rv.JZDH00 = "
                          "%1CXJZDH AND NOT (COALESCE(rv.HJJE00, 0) = -COALESCE(%1HJJE00, 0) AND COALESCE(rv.ZFJE00, 0) = "
                          "-COALESCE(%1ZFJE00, 0)))))")
        .arg(a);
}

QString SettlementDays::source(const QString& alias)
{
    return QStringLiteral("CASE WHEN %1 THEN %2.CXJZDH ELSE %2.JZDH00 END").arg(reversal(alias), alias);
}

QString SettlementDays::sign(const QString& alias) { return QStringLiteral("CASE WHEN %1 THEN -1 ELSE 1 END").arg(reversal(alias)); }

void SettlementDays::summarise(db::Connection& db, const QString& from, const QString& to)
{
    const db::Params b{{QStringLiteral("ra"), from}, {QStringLiteral("rb"), to}};
    db.exec(QStringLiteral("DELETE FROM SF_JSRHZ0 WHERE JZRQ00 >= :ra AND JZRQ00 <= :rb"), b);
    // The run's settlements taken once through the index on their date: left inside the lines'
    // join, a planner walked every settlement in number order to group them.
    db.exec(QStringLiteral("INSERT INTO SF_JSRHZ0 (JZDH00, JZRQ00, KDKS00, YPJE00") + itemColumns() + QStringLiteral(") WITH d AS (SELECT s.JZDH00, "
                           "s.JZRQ00, ") + source(QStringLiteral("s")) + QStringLiteral(" AS SRC, ") + sign(QStringLiteral("s")) +
                QStringLiteral(" AS SIGN FROM SF_JZB000 s WHERE s.JZRQ00 >= :ra AND s.JZRQ00 <= :rb AND ") + insured() +
                QStringLiteral(") SELECT g.JZDH00, d.JZRQ00, g.KDKS00, g.YPJE00") + itemColumns().replace(QStringLiteral(", XM"), QStringLiteral(", g.XM")) +
                QStringLiteral(" FROM (") + fromLines(QStringLiteral("d"), true) + QStringLiteral(") g JOIN d ON d.JZDH00 = g.JZDH00"),
            b);
}

QString SettlementDays::daysOfSettlement()
{
    return QStringLiteral("SELECT s.JZRQ00 AS CZRQ00 FROM SF_JZB000 s WHERE s.JZDH00 = :jz "
                          "UNION SELECT r.JZRQ00 AS CZRQ00 FROM SF_JZB000 r WHERE r.CXJZDH = :jz AND r.CXJZDH <> 0");
}

QString SettlementDays::figures(const QString& settlements)
{
    // A settlement is read from its sums when they are held for a summed day; one of a day summed
    // before these sums were kept is read from its lines like any other.
    const QString summed = QStringLiteral("SELECT 1 FROM SF_JSRHZ0 z JOIN SF_SRRHZT t ON t.CZRQ00 = z.JZRQ00 WHERE z.JZDH00 = c.JZDH00");
    return QStringLiteral("SELECT z.JZDH00, z.KDKS00, z.YPJE00") + itemColumns().replace(QStringLiteral(", XM"), QStringLiteral(", z.XM")) +
           QStringLiteral(" FROM ") + settlements +
           QStringLiteral(" c JOIN SF_JSRHZ0 z ON z.JZDH00 = c.JZDH00 JOIN SF_SRRHZT t ON t.CZRQ00 = z.JZRQ00 UNION ALL ") +
           fromLines(QStringLiteral("(SELECT c.JZDH00, c.SRC, c.SIGN FROM ") + settlements + QStringLiteral(" c WHERE NOT EXISTS (") + summed +
                     QStringLiteral("))"));
}

} // namespace his::tables
