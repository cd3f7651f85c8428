/*
 * Turns the card journal IC_YWLS00 into per-cashier counts and a list of lost cards, and takes the
 * sales figures from a stored procedure. The two cashier summaries build their SQL from one shared
 * period condition, whose placeholder names must match the values bound beside it. The lost-card
 * list works on whole days. The sales run lets the procedure fill a result table, reads it back
 * and leaves the save uncommitted.
 */
#include "CardReports.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

namespace his::cards {

namespace {

// The period condition on the journal columns of `alias`.
QString cardPeriodSql(const QString& alias)
{
    // The window is continuous, not the same hours on each day: from 20240301 08:00:00 to 20240305
    // 17:00:00, the joined text runs from "2024030108:00:00" to "2024030517:00:00", so an entry on
    // the 2nd at 23:00 counts. Both ends are included.
    const QString rq = alias + S("CZRQ00"), sj = alias + S("CZSJ00");
    return S(" and  ") + rq + S(" >= :ksrq and  ") + rq + S(" <= :jsrq and  ") + rq + S("||") + sj + S(" >= :kssj and  ") + rq
           + S("||") + sj + S(" <= :jssj ");
}

db::Params cardPeriodParams(const CardPeriod& p)
{
    const QString from = p.from.toString(S("yyyyMMdd")), to = p.to.toString(S("yyyyMMdd"));
    return {{S("ksrq"), from}, {S("jsrq"), to}, {S("kssj"), from + p.fromTime}, {S("jssj"), to + p.toTime}};
}

} // namespace

db::ResultSet CardIssueSummary(db::Connection& db, const CardPeriod& period, const QString& operatorName)
{
    // The subqueries on a single table take the period without an alias; the joined ones need D.
    // or B. in front. All of them share the same four bound values.
    const QString p = cardPeriodSql(QString());
    QString sql = S("select  distinct  C.ZWXM00,C.YGBH00,")
                  + S(" (select count(*) from  ic_ywls00 where FSJE00 =  0 and YWCZ00 = '1' and YGBH00 = C.YGBH00 ") + p
                  + S(") MFZS00, ") + S(" (select count(*) from  ic_ywls00 where FSJE00 <> 0 and YWCZ00 = '1' and YGBH00 = C.YGBH00 ")
                  + p + S(") SFZS00, ")
                  + S(" (select count(D.YWID00) from  ic_ywls00 D,IC_YHXX00 E,BM_BRXXB0 F where D.ICKH00=E.ICKH00 AND "
                      "E.BRID00=F.BRID00 AND  D.CZRQ00<>F.JKRQ00 AND YWCZ00 = '1' and D.YGBH00 = C.YGBH00 ")
                  + cardPeriodSql(S("D.")) + S(") BGKS00, ")
                  + S(" (select count(*) from  ic_ywls00 where 1 = 1       and YWCZ00 = '1' and YGBH00 = C.YGBH00 ") + p
                  + S(") HJZS00  ") + S("  from  IC_YWLS00 B,BM_YGBM00 C ") + S(" where  B.YWCZ00 = '1' and  B.YGBH00 = C.YGBH00 ")
                  + cardPeriodSql(S("B."));
    db::Params params = cardPeriodParams(period);
    if (!operatorName.trimmed().isEmpty()) {
        sql += S(" and  C.ZWXM00 = :czy");
        params.push_back({S("czy"), operatorName});
    }
    // The TJ condition decides only which cashiers are listed; the counts in the subqueries still
    // include such cards.
    sql += S(" and B.ICKH00 not like 'TJ%' order by C.YGBH00");
    return db.query(sql, params);
}

db::ResultSet CardBusinessSummary(db::Connection& db, const CardPeriod& period, const QString& operatorName)
{
    // This text stands in both halves of the union and ends inside its where clause, so that
    // further "and" conditions can follow it.
    const QString counts =
        S("SUM(CASE WHEN C.ICKLB0 = '0' AND A.YWCZ00 = '1' THEN 1 ELSE 0 END) SCSL,"
          "SUM(CASE WHEN C.ICKLB0 = '2' AND A.YWCZ00 = '1' THEN 1 ELSE 0 END) SYBK,"
          "SUM(CASE WHEN A.YWCZ00 IN ('5', 'C', 'D') THEN 1 ELSE 0 END) HSSL,"
          " SUM(CASE WHEN A.YWCZ00 = '3' THEN 1 ELSE 0 END) GSSL,SUM(CASE WHEN A.YWCZ00 = '4' THEN 1 ELSE 0 END) ZFSL "
          "from  IC_YWLS00 A,BM_YGBM00 B,IC_YHXX00 C where A.YGBH00=B.YGBH00 AND A.ICKH00=C.ICKH00 ")
        + cardPeriodSql(S("A."));
    // HJBZ00 (0 for cashiers, 1 for the total) keeps the total row last, and PXYGBH orders the
    // cashiers by number. Grouping is by name, so employees sharing a name fall into one row
    // placed by the lowest number.
    QString sql = S("SELECT SFYXM0, SCSL, SYBK, HSSL, GSSL, ZFSL FROM (SELECT 0 AS HJBZ00, MIN(B.YGBH00) AS PXYGBH, B.ZWXM00 SFYXM0,") + counts;
    db::Params params = cardPeriodParams(period);
    const bool one = !operatorName.trimmed().isEmpty();
    if (one) {
        sql += S(" and  B.ZWXM00 = :czy");
        params.push_back({S("czy"), operatorName});
    }
    sql += S(" group by B.ZWXM00 ");
    if (!one)
        sql += S(" union all SELECT 1 AS HJBZ00, 0 AS PXYGBH, '合  计' SFYXM0,") + counts;
    return db.query(sql + S(") T ORDER BY HJBZ00, PXYGBH"), params);
}

db::ResultSet LostCardPatients(db::Connection& db, const QDate& from, const QDate& to)
{
    // The card must be in state 2 now and have a journal entry 3 in the period, so a card restored
    // since is left out. Each matching entry gives a row: two loss reports in the period list the
    // patient twice.
    return db.query(S("select a.*,d.ybmc00,c.czrq00 czrq01,c.czsj00 czsj01,e.fbmc00,f.zwxm00,'' bz0000 "
                      "from bm_brxxb0 a join ic_yhxx00 b on a.brid00=b.brid00 join ic_ywls00 c on b.ickh00=c.ickh00 "
                      "left join ic_ybbrlb d on a.yblb00=d.yblb00 and a.fbbh00=d.fbbh00 "
                      "left join bm_brfbb0 e on a.fbbh00=e.fbbh00 left join bm_ygbm00 f on c.ygbh00=f.ygbh00 "
                      "where b.zt0000='2' and c.YWCZ00='3' and c.czrq00>=:ksrq and c.czrq00<=:jsrq order by c.ickh00"),
                    {{S("ksrq"), from.toString(S("yyyyMMdd"))}, {S("jsrq"), to.toString(S("yyyyMMdd"))}});
}

CardSalesRun RunCardSales(db::Connection& db, const QString& cashier, const QDate& from, const QDate& to)
{
    CardSalesRun run;
    // The run's rows are scratch: read inside the save and rolled back with it.
    db::SaveScope scratch(db);
    db::StoredProc proc(db, S("SP_SF_ICKXSQK"));
    proc.set(S("AS_YGBH00"), cashier.trimmed().isEmpty() ? S("全部") : cashier.trimmed());
    proc.set(S("AS_KSRQ00"), from.toString(S("yyyyMMdd")));
    proc.set(S("AS_JSRQ00"), to.toString(S("yyyyMMdd")));
    proc.execProc();
    run.message = proc.str(S("AS_YHMSG0")).trimmed();
    if (!run.message.isEmpty()) {
        run.detail = proc.str(S("AS_SYSMSG"));
        return run;
    }
    run.runNo = proc.integer(S("AS_CXLSH0"));
    // The run number picks out this run's rows, which must be read before the scope ends and takes
    // them away.
    run.rows = db.query(S("SELECT YGBH00,ZMCS00,ZTKS00,ZBFS00,ZYXS00 from SF_ICSYQK where CXLSH0= :lsh order by PXXH00"),
                        {{S("lsh"), run.runNo}});
    run.ok = true;
    return run;
}

} // namespace his::cards
