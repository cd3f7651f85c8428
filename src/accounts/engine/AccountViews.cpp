/*
 * Builds and runs the SELECTs behind the account, payment, document, balance and fee lists, and
 * hands the rows back as result sets. Nothing is written and no state is kept between calls, so
 * the functions can run in any order. Optional filters grow the SQL text and the parameter list
 * together, which keeps every placeholder matched by a bound value. The DJH000 of a fee document
 * or bill is the key that fetches its lines from SF_FYMX00.
 */
#include "AccountViews.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::accounts {

db::ResultSet PatientAccountRows(db::Connection& db, qint64 patientId)
{
    // The rows are ordered by JFLBID, which is not among the selected columns, so a caller cannot
    // re-create this order from the result.
    return db.query(S("SELECT BRXM00, JFLBMC, ZYE000, XJYE00, ZZYE00, YXQFJE, BJJE00, TYJE00, KHRQ00, KHSJ00, CZYXM0 "
                      "FROM VW_SF_BRZH00 WHERE BRID00 = :lvBRID00 ORDER BY JFLBID"),
                    {{S("lvBRID00"), patientId}});
}

// Payments with a zero amount are left out. A JFBZ00 other than '0', '1' or '2', NULL included, is
// shown as 未知 through the ELSE branch. BRYE00 is a typed NULL: the column exists in the result but
// carries no balance.
db::ResultSet PatientPaymentRows(db::Connection& db, qint64 patientId)
{
    // Every class, operator and currency is kept: a payment whose operator or currency row is gone
    // still shows.
    return db.query(S("SELECT C.JFLBMC, CASE A.JFBZ00 WHEN '0' THEN '交费' WHEN '1' THEN '退费' WHEN '2' THEN '作废' ELSE '未知' END "
                      "AS JFBZMC, A.DJH000, A.ZFFSMC, A.JFJE00, CAST(NULL AS TEXT) AS BRYE00, A.JFRQ00, A.JFSJ00, A.CZYXM0, "
                      "A.ZPH000, A.ZPKHYH, A.ZPDWMC, E.WBHLMC, A.WBHLJE, A.JZDH00, D.ZWXM00 FROM SF_BRJFB0 A "
                      "LEFT JOIN BM_BRJFLB C ON A.JFLBID = C.JFLBID LEFT JOIN BM_YGBM00 D ON A.JFCZY0 = D.YGBH00 "
                      "LEFT JOIN BM_WBHLB0 E ON A.WBHLID = E.WBHLID WHERE A.JFJE00 <> 0 AND A.BRID00 = :lvbrid00 "
                      "ORDER BY A.DJH000 DESC"),
                    {{S("lvbrid00"), patientId}});
}

db::ResultSet PatientDocumentRows(db::Connection& db, qint64 patientId, bool settled)
{
    // Shared by both branches so that the two lists keep the same fields. The settled one puts
    // JZDH00 in front, which shifts each position by one: read these columns by name, not by
    // index.
    const QString columns = S("MZZHMC, MZH000, DJH000, HJJE00, ZFJE00, JZJE00, GFJE00, BRYE00, CZYXM0, CZRQ00, CZSJ00, "
                              "CXDJH0, CXPJR0, CXYY00");
    // A JZDH00 of zero means not settled; a NULL would satisfy neither test and appear in neither
    // list. Within one settlement the newest document comes first, by date and time joined as
    // text; COALESCE keeps a missing time from turning the whole sort key into NULL.
    if (settled)
        return db.query(S("SELECT JZDH00, ") + columns + S(" FROM VW_SF_BRFYXX WHERE JZDH00 <> 0 AND BRID00 = :lvbrid00 "
                                                           "ORDER BY JZDH00 DESC, CZRQ00 || COALESCE(CZSJ00, '') DESC"),
                        {{S("lvbrid00"), patientId}});
    return db.query(S("SELECT ") + columns + S(" FROM VW_SF_BRFYXX WHERE JZDH00 = 0 AND BRID00 = :lvbrid00 ORDER BY DJH000 DESC"),
                    {{S("lvbrid00"), patientId}});
}

db::ResultSet DocumentLineRows(db::Connection& db, qint64 documentNo)
{
    return db.query(S("SELECT DJH000, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, JMJE00, JMSHR0, "
                      "JMYY00 FROM SF_FYMX00 WHERE DJH000 = :lvDJH000 ORDER BY MXID00"),
                    {{S("lvDJH000"), documentNo}});
}

Money ColumnSum(const db::ResultSet& rows, const QString& field)
{
    // Starts from a default Money, which is also the result when there are no rows.
    Money sum;
    for (const db::Row& r : rows)
        sum += r.money(field);
    return sum;
}

db::ResultSet AccountBalanceRows(db::Connection& db, const BalanceFilter& f)
{
    // Two columns are computed here: with YBZF00 30, BRJYJJ 500 and ZYE000 120, YJZJE0 is 530 and
    // BRZFLJ is 380. A NULL in either operand makes the computed column NULL.
    QString sql = S("SELECT BRBLH0, YBKH00, YBMC00, BRXM00, BRXB00, BRZJBH, TYDWMC, MZZHID, JFLBID, KHRQ00, KHSJ00, BRID00, SFDJ00, "
                    "(YBZF00 + BRJYJJ) AS YJZJE0, YBZF00, BRJYJJ, XJYE00, ZZYE00, YJSJE0, WJSJE0, YYJ000, ZYE000, YKZYE0, BJJE00, "
                    "TYJE00, YXQFJE, FYLJ00, (BRJYJJ - ZYE000) AS BRZFLJ FROM VW_SF_ZHXXTJ WHERE 1 = 1");
    db::Params p;
    // Adds condition and value as a pair, or neither when the value is blank. The name passed last
    // must equal the placeholder inside the condition, as ":blh" and "blh" do, or the query is
    // left with an unbound parameter.
    const auto add = [&](const QString& value, const char* condition, const char* name) {
        if (value.trimmed().isEmpty())
            return;
        sql += QString::fromUtf8(condition);
        p.push_back({QString::fromLatin1(name), value.trimmed()});
    };
    add(f.recordNo, " AND BRBLH0 = :blh", "blh");
    // The card only identifies the patient: once it matches a row with ZT0000 '1', all accounts of
    // that patient are listed.
    add(f.cardNo, " AND BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :kh AND ZT0000 = '1')", "kh");
    add(f.name, " AND BRXM00 = :xm", "xm");
    // Both ends are included. The dates are compared as yyyyMMdd text, whose alphabetical order is
    // also date order. An invalid QDate formats to an empty string, so whoever sets byOpenDate
    // must fill both dates.
    if (f.byOpenDate) {
        sql += S(" AND KHRQ00 BETWEEN :ks AND :js");
        p.push_back({S("ks"), f.openedFrom.toString(S("yyyyMMdd"))});
        p.push_back({S("js"), f.openedTo.toString(S("yyyyMMdd"))});
    }
    add(f.feeClass, " AND YBMC00 = :fb", "fb");
    return db.query(sql + S(" ORDER BY BRBLH0, BRID00, JFLBID"), p);
}

QDate FirstPaymentDay(db::Connection& db)
{
    // MIN over an empty table gives NULL, which does not parse as a date; the server's day is then
    // used rather than the workstation's.
    const QDate first = QDate::fromString(db.queryValue(S("SELECT MIN(JFRQ00) FROM SF_BRJFB0")).toString().trimmed(), S("yyyyMMdd"));
    return first.isValid() ? first : db.serverNow().date();
}

FeeLists RunFeeQuery(db::Connection& db, const FeeSearch& s)
{
    // One parameter list serves all three queries. Each filter must therefore use the same
    // placeholder names in the registrations, the bills and the payments, even where the
    // conditions differ.
    db::Params p;
    const auto bind = [&](const char* name, const QString& value) { p.push_back({QString::fromLatin1(name), value.trimmed()}); };
    QString reg = S("SELECT P.BRBLH0, P.BRXM00 AS XM0000, P.BRXB00 AS XB0000, P.BRCSRQ AS CSRQ00, A.GHH000, A.YBGHH0, A.GHRQ00, "
                    "A.GHSJ00, A.GHYXM0, B.BMMC00, A.THRQ00 FROM SF_BRXXB0 A LEFT JOIN BM_BRXXB0 P ON A.BRID00 = P.BRID00 "
                    "LEFT JOIN BM_BMBM00 B ON A.GHKS00 = B.BMBH00 WHERE 1 = 1");
    QString bills = S("SELECT A.DJH000, A.MZH000, A.XM0000, A.HJJE00, A.ZFJE00, A.JZJE00, A.GFJE00, A.CZRQ00, A.CZSJ00, A.CZYXM0 "
                      "FROM SF_BRFY00 A WHERE 1 = 1");
    QString pays = S("SELECT a.DJH000, a.JFRQ00, a.JFSJ00, b.BRXM00, a.JFJE00, a.ZFFSMC, a.CZYXM0, a.ZPDWMC, a.ZPH000, a.ZPKHYH "
                     "FROM SF_BRJFB0 a LEFT JOIN BM_BRXXB0 b ON a.BRID00 = b.BRID00 WHERE a.JFJE00 <> 0");
    // Appends one condition to each of the three queries, in the order registrations, bills,
    // payments. Call it together with the matching bind, under the same test.
    const auto both = [&](const char* r, const char* b, const char* y) {
        reg += QString::fromUtf8(r);
        bills += QString::fromUtf8(b);
        pays += QString::fromUtf8(y);
    };
    if (!s.cardNo.trimmed().isEmpty()) {
        both(" AND A.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :kh AND ZT0000 = '1')",
             " AND A.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :kh AND ZT0000 = '1')",
             " AND a.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :kh AND ZT0000 = '1')");
        bind("kh", s.cardNo);
    }
    if (!s.recordNo.trimmed().isEmpty()) {
        // Each list reaches the record number its own way: registrations through the joined
        // patient, bills through the visit (MZID00 to GHID00), payments through the patient id.
        both(" AND P.BRBLH0 = :blh",
             " AND A.MZID00 IN (SELECT r.GHID00 FROM SF_BRXXB0 r JOIN BM_BRXXB0 q ON r.BRID00 = q.BRID00 WHERE q.BRBLH0 = :blh)",
             " AND a.BRID00 IN (SELECT BRID00 FROM BM_BRXXB0 WHERE BRBLH0 = :blh)");
        bind("blh", s.recordNo);
    }
    if (!s.registrationNo.trimmed().isEmpty()) {
        // The payments are the patient's, whichever visit they paid for.
        both(" AND A.GHH000 = :ghh", " AND A.MZH000 = :ghh", " AND a.BRID00 IN (SELECT BRID00 FROM SF_BRXXB0 WHERE GHH000 = :ghh)");
        bind("ghh", s.registrationNo);
    }
    if (!s.name.trimmed().isEmpty()) {
        // Bills are matched on the name stored in the bill itself, the other two lists on the
        // patient's record. A bill whose XM0000 differs from BRXM00 is not found under the
        // record's name.
        both(" AND P.BRXM00 = :xm", " AND A.XM0000 = :xm", " AND a.BRID00 IN (SELECT BRID00 FROM BM_BRXXB0 WHERE BRXM00 = :xm)");
        bind("xm", s.name);
    }
    // The date bounds pick the days, and the joined bounds trim the first and last day. From
    // 20240105 at 08:00:00, a row of that day at 07:59:59 passes the date test but fails against
    // "2024010508:00:00". A row without a time compares as the bare "20240105", so it falls before
    // that start, yet it stays in when 20240105 is the last day.
    both(" AND A.GHRQ00 >= :ksrq AND A.GHRQ00 <= :jsrq AND A.GHRQ00 || COALESCE(A.GHSJ00, '') >= :kssj "
         "AND A.GHRQ00 || COALESCE(A.GHSJ00, '') <= :jssj",
         " AND A.CZRQ00 >= :ksrq AND A.CZRQ00 <= :jsrq AND A.CZRQ00 || COALESCE(A.CZSJ00, '') >= :kssj "
         "AND A.CZRQ00 || COALESCE(A.CZSJ00, '') <= :jssj",
         " AND a.JFRQ00 >= :ksrq AND a.JFRQ00 <= :jsrq AND a.JFRQ00 || COALESCE(a.JFSJ00, '') >= :kssj "
         "AND a.JFRQ00 || COALESCE(a.JFSJ00, '') <= :jssj");
    bind("ksrq", s.fromDate);
    bind("jsrq", s.toDate);
    // Joined without a separator, because the SQL joins its columns the same way. With toTime
    // blank the upper bound is the bare date, and rows of the last day that carry a time sort
    // after it and drop out.
    bind("kssj", s.fromDate + s.fromTime);
    bind("jssj", s.toDate + s.toTime);
    FeeLists out;
    out.registrations = db.query(reg + S(" ORDER BY A.GHRQ00, A.GHSJ00, A.GHH000"), p);
    out.bills = db.query(bills + S(" ORDER BY A.DJH000"), p);
    out.payments = db.query(pays + S(" ORDER BY a.DJH000"), p);
    return out;
}

db::ResultSet FeeBillLines(db::Connection& db, qint64 documentNo)
{
    // The LEFT JOIN keeps a line whose KDYS00 matches no staff row; its ZWXM00 is then NULL.
    return db.query(S("SELECT a.XMMC00, a.XMDW00, a.XMDJ00, a.XMSL00, a.HJJE00, a.ZFJE00, a.JZJE00, a.GFJE00, a.CXBZ00, b.ZWXM00 "
                      "FROM SF_FYMX00 a LEFT JOIN BM_YGBM00 b ON a.KDYS00 = b.YGBH00 WHERE a.DJH000 = :lvDJH000 ORDER BY a.MXID00"),
                    {{S("lvDJH000"), documentNo}});
}

} // namespace his::accounts
