/*
 * Groups the fee lines of a run of days into a temporary table, so that later sums need not read
 * the lines again. The order of the steps matters: the run's bills are collected first, their
 * lowest and highest numbers give the range of settlements, and both ranges then bound the joins
 * of the grouping that fills the main table. The tables belong to the connection, so they are
 * dropped before each grouping as well as on request.
 */
#include "RunLines.h"

#include "IncomeLines.h"

namespace his::tables {

namespace {

// Repeats the plain and CASE expressions of the select list in `grouping`; a key changed there
// must change here too, or the statement no longer groups by what it selects.
const QString RunLineKeys = QStringLiteral(
    "m.CZRQ00, m.XMBH00, m.XMMC00, m.XMDW00, m.XMDJ00, m.KDKS00, m.KDYS00, m.ZXKS00, m.ZXYS00, "
    "CASE WHEN m.JMBZ00 IN ('1', '2') THEN m.JMBZ00 ELSE '0' END, CASE WHEN b.DJH000 IS NULL THEN '0' ELSE '1' END, "
    "b.JFLBID, b.BRFB00, CASE WHEN j.JZDH00 IS NOT NULL AND b.JZDH00 <> 0 THEN 1 ELSE 0 END");

// The grouping of the lines chosen by `where`, its bills and settlements joined on `bills` and
// `settlements`.
QString grouping(const QString& where, const QString& bills, const QString& settlements)
{
    // `bills` and `settlements` go into the ON clauses, not the WHERE: a line without a bill, or a
    // bill without a settlement, must stay in the sums with NULL columns and a '0' or 0 flag.
    return QStringLiteral("SELECT m.CZRQ00 AS CZRQ00, m.XMBH00 AS XMBH00, m.XMMC00 AS XMMC00, m.XMDW00 AS XMDW00, m.XMDJ00 AS XMDJ00, "
                          "m.KDKS00 AS KDKS00, m.KDYS00 AS KDYS00, m.ZXKS00 AS ZXKS00, m.ZXYS00 AS ZXYS00, "
                          "CASE WHEN m.JMBZ00 IN ('1', '2') THEN m.JMBZ00 ELSE '0' END AS JMBZ00, "
                          "CASE WHEN b.DJH000 IS NULL THEN '0' ELSE '1' END AS DJBZ00, b.JFLBID AS JFLBID, b.BRFB00 AS BRFB00, "
                          "CASE WHEN j.JZDH00 IS NOT NULL AND b.JZDH00 <> 0 THEN 1 ELSE 0 END AS JSBZ00, ") +
           IncomeLines::settledBy() + QStringLiteral(" AS JSLB00, ") + IncomeLines::paidFromAccount() +
           QStringLiteral(" AS YJJBZ0, SUM(m.HJJE00) AS HJJE00, SUM(m.ZFJE00) AS ZFJE00, SUM(COALESCE(m.JZJE00, 0) + COALESCE(m.GFJE00, 0)) "
                          "AS JZJE00, SUM(m.JMJE00) AS JMJE00, SUM(m.XMSL00) AS XMSL00, SUM(") + RunLines::recheckAmount() +
           QStringLiteral(") AS SRJE00 FROM SF_FYMX00 m LEFT JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 AND ") +
           bills + QStringLiteral(" LEFT JOIN SF_JZB000 j ON j.JZDH00 = b.JZDH00 AND ") + settlements + QStringLiteral(" WHERE ") + where +
           QStringLiteral(" GROUP BY ") + RunLineKeys + QStringLiteral(", ") + IncomeLines::settledBy() + QStringLiteral(", ") +
           IncomeLines::paidFromAccount();
}

} // namespace

QString RunLines::table() { return QStringLiteral("TT_SRRHMX"); }

QString RunLines::billDays() { return QStringLiteral("TT_SRRHDJ"); }

QString RunLines::withItems()
{
    return table() + QStringLiteral(" w LEFT JOIN BM_YYSFXM it ON it.SFXMID = w.XMBH00 LEFT JOIN BM_YYHSXMMX hs ON hs.SFXMID = w.XMBH00");
}

RunLines::Keys RunLines::group(db::Connection& db, const QString& from, const QString& to)
{
    drop(db);
    const db::Params days{{QStringLiteral("ra"), from}, {QStringLiteral("rb"), to}};
    // DISTINCT leaves one row for each day, department and bill, however many lines the bill has.
    const QString billDaysOf = QStringLiteral("SELECT DISTINCT m.CZRQ00 AS CZRQ00, COALESCE(m.KDKS00, 0) AS KDKS00, m.DJH000 AS DJH000 "
                                              "FROM SF_FYMX00 m WHERE ");
    // Each made empty from its own select, so its columns take the lines' types on either
    // database, then filled by a statement that binds its values.
    db.execDdl(QStringLiteral("CREATE TEMP TABLE ") + billDays() + QStringLiteral(" AS ") + billDaysOf + QStringLiteral("1 = 0"));
    db.exec(QStringLiteral("INSERT INTO ") + billDays() + u' ' + billDaysOf + QStringLiteral("m.CZRQ00 >= :ra AND m.CZRQ00 <= :rb"), days);
    // Starting at 1 to 0 makes an empty range. MIN over no rows still returns one row, holding
    // NULL, so a run without bills keeps it and the joins match nothing.
    qint64 firstBill = 1, lastBill = 0, firstSettlement = 1, lastSettlement = 0;
    for (const db::Row& r : db.query(QStringLiteral("SELECT MIN(DJH000) AS A, MAX(DJH000) AS Z FROM ") + billDays()))
        if (!r.isNull(u"A"))
            firstBill = r.integer(u"A"), lastBill = r.integer(u"Z");
    // The "+ 0" keeps a planner from walking the number's index from an end, which crosses every
    // later day's rows first.
    for (const db::Row& r : db.query(QStringLiteral("SELECT MIN(JZDH00 + 0) AS A, MAX(JZDH00 + 0) AS Z FROM SF_BRFY00 "
                                                    "WHERE DJH000 >= :ba AND DJH000 <= :bz AND JZDH00 <> 0"),
                                     {{QStringLiteral("ba"), firstBill}, {QStringLiteral("bz"), lastBill}}))
        if (!r.isNull(u"A"))
            firstSettlement = r.integer(u"A"), lastSettlement = r.integer(u"Z");
    // The ranges only narrow what is read: bills 100 and 900 give 100 to 900, other runs' bills
    // included, and the equality in each join picks the right ones. The values travel with the
    // text, so a caller can reuse them in joins of its own.
    const Keys keys{{QStringLiteral("b.DJH000 >= :ba AND b.DJH000 <= :bz"), {{QStringLiteral("ba"), firstBill}, {QStringLiteral("bz"), lastBill}}},
                    {QStringLiteral("j.JZDH00 >= :ja AND j.JZDH00 <= :jz"),
                     {{QStringLiteral("ja"), firstSettlement}, {QStringLiteral("jz"), lastSettlement}}}};

    // The conditions here carry no placeholders, since this statement is run without binds; the
    // INSERT below repeats the same grouping with the real ones.
    db.execDdl(QStringLiteral("CREATE TEMP TABLE ") + table() + QStringLiteral(" AS ") +
               grouping(QStringLiteral("1 = 0"), QStringLiteral("1 = 1"), QStringLiteral("1 = 1")));
    // One statement takes the binds of all three conditions, so the names must stay distinct: ra
    // and rb, ba and bz, ja and jz.
    db::Params p = days;
    p.insert(p.end(), keys.bills.params.begin(), keys.bills.params.end());
    p.insert(p.end(), keys.settlements.params.begin(), keys.settlements.params.end());
    db.exec(QStringLiteral("INSERT INTO ") + table() + u' ' +
                grouping(QStringLiteral("m.CZRQ00 >= :ra AND m.CZRQ00 <= :rb"), keys.bills.sql, keys.settlements.sql),
            p);
    // Its few rows counted, so the groupings over it hash them.
    if (db.dialect().isPostgres())
        db.execDdl(QStringLiteral("ANALYZE ") + table());
    return keys;
}

QString RunLines::recheckAmount()
{
    // With HJJE00 0, ZFJE00 12, JZJE00 30 and GFJE00 NULL the result is 42; with HJJE00 50 it is
    // 50 whatever the parts say. Each part needs its own COALESCE, as one NULL would turn the
    // whole sum NULL.
    return QStringLiteral("CASE WHEN COALESCE(m.HJJE00, 0) = 0 THEN COALESCE(m.ZFJE00, 0) + COALESCE(m.JZJE00, 0) + COALESCE(m.GFJE00, 0) "
                          "ELSE m.HJJE00 END");
}

void RunLines::drop(db::Connection& db)
{
    // IF EXISTS lets `group` call this on a connection that has not made the tables yet.
    db.execDdl(QStringLiteral("DROP TABLE IF EXISTS ") + table());
    db.execDdl(QStringLiteral("DROP TABLE IF EXISTS ") + billDays());
}

} // namespace his::tables
