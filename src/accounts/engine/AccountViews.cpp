#include "AccountViews.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::accounts {

db::ResultSet PatientAccountRows(db::Connection& db, qint64 patientId)
{
    return db.query(S("SELECT BRXM00, JFLBMC, ZYE000, XJYE00, ZZYE00, YXQFJE, BJJE00, TYJE00, KHRQ00, KHSJ00, CZYXM0 "
                      "FROM VW_SF_BRZH00 WHERE BRID00 = :lvBRID00 ORDER BY JFLBID"),
                    {{S("lvBRID00"), patientId}});
}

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
    const QString columns = S("MZZHMC, MZH000, DJH000, HJJE00, ZFJE00, JZJE00, GFJE00, BRYE00, CZYXM0, CZRQ00, CZSJ00, "
                              "CXDJH0, CXPJR0, CXYY00");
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
    Money sum;
    for (const db::Row& r : rows)
        sum += r.money(field);
    return sum;
}

db::ResultSet AccountBalanceRows(db::Connection& db, const BalanceFilter& f)
{
    QString sql = S("SELECT BRBLH0, YBKH00, YBMC00, BRXM00, BRXB00, BRZJBH, TYDWMC, MZZHID, JFLBID, KHRQ00, KHSJ00, BRID00, SFDJ00, "
                    "(YBZF00 + BRJYJJ) AS YJZJE0, YBZF00, BRJYJJ, XJYE00, ZZYE00, YJSJE0, WJSJE0, YYJ000, ZYE000, YKZYE0, BJJE00, "
                    "TYJE00, YXQFJE, FYLJ00, (BRJYJJ - ZYE000) AS BRZFLJ FROM VW_SF_ZHXXTJ WHERE 1 = 1");
    db::Params p;
    const auto add = [&](const QString& value, const char* condition, const char* name) {
        if (value.trimmed().isEmpty())
            return;
        sql += QString::fromUtf8(condition);
        p.push_back({QString::fromLatin1(name), value.trimmed()});
    };
    add(f.recordNo, " AND BRBLH0 = :blh", "blh");
    add(f.cardNo, " AND BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :kh AND ZT0000 = '1')", "kh");
    add(f.name, " AND BRXM00 = :xm", "xm");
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
    const QDate first = QDate::fromString(db.queryValue(S("SELECT MIN(JFRQ00) FROM SF_BRJFB0")).toString().trimmed(), S("yyyyMMdd"));
    return first.isValid() ? first : db.serverNow().date();
}

} // namespace his::accounts
