/*
 * Stores four voucher lines for one hospital, two per side, each with the SQL statement that
 * yields its amount. The statements are only saved as text here; :KSRQ00 and :JSRQ00 remain in
 * them as placeholders for the period, to be filled when they are run.
 */
#include "VoucherDemoData.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::closing {

void seedVoucherDemoData(db::Connection& c)
{
    // Outpatient: the cash of the charges against the income of the departments they were taken in;
    // inpatient: the deposits taken against the deposit account.
    const char* const charges = "SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE JFRQ00 BETWEEN :KSRQ00 AND :JSRQ00 AND JFLBID <> 1";
    // Returns a row per department instead of one sum. The filter must stay the same as in the
    // statement above: departments with 30 and 20 then add up to its 50.
    const char* const chargesByDept = "SELECT CZYKS0, SUM(JFJE00) FROM SF_BRJFB0 WHERE JFRQ00 BETWEEN :KSRQ00 AND :JSRQ00 "
                                      "AND JFLBID <> 1 GROUP BY CZYKS0 ORDER BY CZYKS0";
    const char* const deposits = "SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE JFRQ00 BETWEEN :KSRQ00 AND :JSRQ00 AND JFLBID = 1";
    struct Line {
        qint64 id;
        const char *item, *subject, *summary;
        int side, order, entry;
        const char* sql;
    };
    // Within each side the order restarts at 1, and entry 0 is paired with entry 1. Both deposit
    // lines share one statement, so they can't differ.
    const Line lines[] = {{900001, "门诊收费现金", "1001", "门诊收费收入", 0, 1, 0, charges},
                          {900002, "门诊科室收入", "5001", "门诊收费收入", 0, 2, 1, chargesByDept},
                          {900003, "预交金现金", "1001", "预交金收入", 1, 1, 0, deposits},
                          {900004, "病人预交金", "2203", "预交金收入", 1, 2, 1, deposits}};
    for (const Line& l : lines)
        c.exec(S("INSERT INTO SF_KJPZWH (PZXMID, TJXM00, KJKM00, PZZY00, MZZYBZ, YYID00, XH0000, JDBZ00, SQLSL0) "
                 "VALUES (:id, :item, :subject, :summary, :side, '100001', :xh, :entry, :sql)"),
               {{S("id"), l.id},
                {S("item"), S(l.item)},
                {S("subject"), S(l.subject)},
                {S("summary"), S(l.summary)},
                {S("side"), l.side},
                {S("xh"), l.order},
                {S("entry"), l.entry},
                {S("sql"), S(l.sql)}});
}

} // namespace his::closing
