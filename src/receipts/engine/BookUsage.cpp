/*
 * Builds two grouped queries that join books or types to their receipts and leave the summing to
 * the database. Query adds a condition for each filter that is filled in and gives no result when
 * only one end of the serial range is present. VoidedReceipts takes a type and both ends of a
 * range and has no such check.
 */
#include "BookUsage.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::receipts {

std::optional<db::ResultSet> BookUsage::Query(const Filter& f)
{
    const QString first = f.first.trimmed(), last = f.last.trimmed();
    // The two tests together demand both ends or neither; with neither, no serial condition is
    // added.
    if (!first.isEmpty() && last.isEmpty()) {
        m_ask.message(S("提示"), S("票据终止号不能为空"), Icon::Question);
        return std::nullopt;
    }
    if (first.isEmpty() && !last.isEmpty()) {
        m_ask.message(S("提示"), S("票据起始号不能为空"), Icon::Question);
        return std::nullopt;
    }
    // A missing PJZT00 counts as '0', and any value but '0' as voided. Receipts of 30 and 20, the
    // second voided and each joined to one row, give PJJE00 50, ZFPJS0 1 and ZFPJJE 20. The inner
    // join to SF_PJSYQK drops books without receipts.
    QString sql = S("SELECT a.PJLYID, COALESCE(a.PJLXMC, t.PLMC00) AS PJLXMC, a.PJQSH0, a.PJZZH0, a.PJFFRQ, a.PJTZRQ, a.PJSYR0, d.ZWXM00, "
                    "SUM(COALESCE(b.XJJE00, 0) + COALESCE(b.ZZJE00, 0)) AS PJJE00, "
                    "SUM(CASE COALESCE(b.PJZT00, '0') WHEN '0' THEN 0 ELSE 1 END) AS ZFPJS0, "
                    "SUM(CASE COALESCE(b.PJZT00, '0') WHEN '0' THEN 0 ELSE COALESCE(b.XJJE00, 0) + COALESCE(b.ZZJE00, 0) END) AS ZFPJJE, "
                    "COALESCE(SUM(c.ZFJE00), 0) AS ZFJE00 "
                    "FROM BM_PJLYQK a JOIN SF_PJSYQK b ON a.PJLYID = b.PJLYID JOIN BM_YGBM00 d ON TRIM(a.PJSYR0) = CAST(d.YGBH00 AS TEXT) "
                    "LEFT JOIN SF_JZB000 c ON b.PJH000 = c.PJH000 LEFT JOIN BM_PJLXB0 t ON t.PLBH00 = a.PJLXBM WHERE 1 = 1");
    db::Params p;
    if (!f.typeName.trimmed().isEmpty()) {
        sql += S(" AND COALESCE(a.PJLXMC, t.PLMC00) = :type");
        p.push_back({S("type"), f.typeName.trimmed()});
    }
    // Text typed without choosing a row binds "-", which equals no employee number, so the list
    // comes out empty instead of unfiltered.
    if (f.holderTyped) {
        sql += S(" AND TRIM(a.PJSYR0) = :holder");
        p.push_back({S("holder"), f.holderId > 0 ? QString::number(f.holderId) : S("-")});
    }
    // This filters receipts before they are grouped, so the sums cover the receipts inside the
    // range and not the whole book.
    if (!first.isEmpty()) {
        sql += S(" AND b.PJXH00 >= :first AND b.PJXH00 <= :last");
        p.push_back({S("first"), first});
        p.push_back({S("last"), last});
    }
    sql += S(" GROUP BY a.PJLYID, COALESCE(a.PJLXMC, t.PLMC00), a.PJQSH0, a.PJZZH0, a.PJFFRQ, a.PJTZRQ, a.PJSYR0, d.ZWXM00 ORDER BY a.PJLYID");
    return m_db.query(sql, p);
}

db::ResultSet BookUsage::VoidedReceipts(const QString& typeName, const QString& first, const QString& last)
{
    // Serials starting with '-' are left out, and rows sharing serial and employee name are summed
    // into one. The amount also includes YHKJE0, and only state '1' counts as voided here.
    return m_db.query(S("SELECT t.PLMC00, a.PJXH00, b.ZWXM00, SUM(COALESCE(a.XJJE00, 0) + COALESCE(a.ZZJE00, 0) + COALESCE(a.YHKJE0, 0)) "
                        "AS ZFJE00, '作废' AS ZFMC00 FROM SF_PJSYQK a JOIN BM_PJLXB0 t ON t.PLBH00 = a.PLBH00 "
                        "JOIN BM_YGBM00 b ON a.CZY000 = b.YGBH00 WHERE t.PLMC00 = :lvPLMC00 AND SUBSTR(a.PJXH00, 1, 1) <> '-' "
                        "AND a.PJZT00 = '1' AND a.PJXH00 BETWEEN :lvPJQSH0 AND :lvPJZZH0 GROUP BY t.PLMC00, a.PJXH00, b.ZWXM00 "
                        "ORDER BY a.PJXH00"),
                      {{S("lvPLMC00"), typeName.trimmed()}, {S("lvPJQSH0"), first.trimmed()}, {S("lvPJZZH0"), last.trimmed()}});
}

} // namespace his::receipts
