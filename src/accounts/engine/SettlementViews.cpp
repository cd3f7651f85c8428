/*
 * Looks up one settlement with its patient, items, receipt and visit, and lists or totals fee
 * lines. The object keeps no state but the connection, so the methods can be called in any order.
 * The three fee methods share one pattern: a statement that ends in a condition on its own key,
 * then the optional conditions from narrow, and last the grouping or ordering.
 */
#include "SettlementViews.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::accounts {

namespace {

// The lines of bills with their invoice item; `where` and its values narrow them.
const char* const FeeLineSelect =
    "SELECT m.DJH000, m.XMMC00, m.XMGG00, m.XMDW00, m.XMSL00, m.XMDJ00, m.HJJE00, m.ZFJE00, m.JZJE00, m.GFJE00, "
    "m.CZRQ00, m.CZSJ00, f.XMMC00 AS FPXM00 FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 "
    "LEFT JOIN BM_YYSFXM s ON s.SFXMID = m.XMBH00 LEFT JOIN BM_FPXM00 f ON f.FPXMID = s.MZFPID WHERE ";

// Adds each condition together with its value, so a placeholder never stands without one, and an
// empty criterion leaves no trace. The statement passed in must use the aliases m and f, already
// have its WHERE, and not yet have GROUP BY or ORDER BY. Callers must keep the names item, d1, d2,
// t1 and t2 free.
void narrow(QString& sql, db::Params& p, const FeeCriteria& c)
{
    if (!c.invoiceItem.isEmpty()) {
        sql += S(" AND f.XMMC00 = :item");
        p.push_back({S("item"), c.invoiceItem});
    }
    // Dates are compared as text, which follows the calendar because "YYYYMMDD" has a fixed width.
    // Both ends are included.
    if (!c.fromDate.isEmpty()) {
        sql += S(" AND m.CZRQ00 >= :d1");
        p.push_back({S("d1"), c.fromDate});
    }
    if (!c.toDate.isEmpty()) {
        sql += S(" AND m.CZRQ00 <= :d2");
        p.push_back({S("d2"), c.toDate});
    }
    // Date and time are joined before comparing, so a range may cross midnight: "2024030522:00:00"
    // to "2024030606:00:00" includes a line of 01:00:00 on the 6th. Separate limits on the time
    // column could not express that.
    if (!c.fromDateTime.isEmpty()) {
        sql += S(" AND m.CZRQ00 || m.CZSJ00 >= :t1");
        p.push_back({S("t1"), c.fromDateTime});
    }
    if (!c.toDateTime.isEmpty()) {
        sql += S(" AND m.CZRQ00 || m.CZSJ00 <= :t2");
        p.push_back({S("t2"), c.toDateTime});
    }
}

} // namespace

SettlementViews::Settlement SettlementViews::LoadSettlement(qint64 settlementNo)
{
    Settlement s;
    // The operator and the receipt are inner joins, so a settlement lacking either counts as not
    // found; a missing receipt type only leaves PLMC00 null.
    s.settlement = m_db.query(S("SELECT a.*, b.ZWXM00, c.PJXH00, t.PLMC00 FROM SF_JZB000 a JOIN BM_YGBM00 b ON a.JZY000 = b.YGBH00 "
                                "JOIN SF_PJSYQK c ON a.PJH000 = c.PJH000 LEFT JOIN BM_PJLXB0 t ON t.PLBH00 = c.PLBH00 "
                                "WHERE a.JZDH00 = :lvJZDH00 AND a.JZDH00 <> 0"),
                              {{S("lvJZDH00"), settlementNo}});
    if (s.settlement.empty())
        return s;
    s.visitId = s.settlement.first().integer(u"MZID00");
    const db::ResultSet p = m_db.query(S("SELECT * FROM BM_BRXXB0 WHERE BRID00 = :lvBRID00"),
                                       {{S("lvBRID00"), s.settlement.first().integer(u"BRID00")}});
    // Without a patient row the result is partly filled: the settlement and visitId stand, while
    // patientId stays 0 and the personal fields stay empty.
    if (p.empty())
        return s;
    s.patientId = p.first().integer(u"BRID00");
    s.name = p.first().str(u"BRXM00").trimmed();
    s.sex = p.first().str(u"BRXB00").trimmed();
    s.birthYmd = p.first().str(u"BRCSRQ").trimmed();
    s.recordNo = p.first().str(u"BRBLH0").trimmed();
    return s;
}

db::ResultSet SettlementViews::invoiceItems(qint64 settlementNo)
{
    // Number 0 gives no rows here either, even if item rows carry it.
    return m_db.query(S("SELECT * FROM SF_JZMX00 WHERE JZDH00 = :lvJZDH00 AND JZDH00 <> 0 ORDER BY XMBH00"),
                      {{S("lvJZDH00"), settlementNo}});
}

db::ResultSet SettlementViews::receipt(qint64 usageId)
{
    // Left joins keep the receipt visible when its type or its patient cannot be found.
    return m_db.query(S("SELECT t.PLMC00, p.BRXB00 AS XB0000, q.* FROM SF_PJSYQK q LEFT JOIN BM_PJLXB0 t ON t.PLBH00 = q.PLBH00 "
                        "LEFT JOIN BM_BRXXB0 p ON p.BRID00 = q.BRID00 WHERE q.PJH000 = :lvPJH000"),
                      {{S("lvPJH000"), usageId}});
}

SettlementViews::Visit SettlementViews::visit(qint64 visitId, qint64 patientId)
{
    // Both ids must match, so a visit that belongs to another patient gives an empty Visit.
    const db::ResultSet r = m_db.query(S("SELECT g.GHH000, p.BRXM00 AS XM0000, p.BRXB00 AS XB0000 FROM SF_BRXXB0 g "
                                         "LEFT JOIN BM_BRXXB0 p ON p.BRID00 = g.BRID00 WHERE g.GHID00 = :lvMZID00 AND g.BRID00 = :lvBRID00"),
                                       {{S("lvMZID00"), visitId}, {S("lvBRID00"), patientId}});
    if (r.empty())
        return {};
    return {r.first().str(u"GHH000").trimmed(), r.first().str(u"XM0000").trimmed(), r.first().str(u"XB0000").trimmed()};
}

db::ResultSet SettlementViews::dayTotals(qint64 settlementNo, const FeeCriteria& c)
{
    // The joins to s and f add nothing to the sums; they are there because narrow may test
    // f.XMMC00. Being left joins, they keep lines without an invoice item in the totals until an
    // item is asked for.
    QString sql = S("SELECT m.CZRQ00, SUM(m.HJJE00) AS AMOUNT FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 "
                    "LEFT JOIN BM_YYSFXM s ON s.SFXMID = m.XMBH00 LEFT JOIN BM_FPXM00 f ON f.FPXMID = s.MZFPID WHERE b.JZDH00 = :jz");
    db::Params p{{S("jz"), settlementNo}};
    narrow(sql, p, c);
    return m_db.query(sql + S(" GROUP BY m.CZRQ00 ORDER BY m.CZRQ00"), p);
}

db::ResultSet SettlementViews::settlementLines(qint64 settlementNo, const FeeCriteria& c, const QString& day)
{
    // The day applies on top of the criteria, so a day outside their date range gives no lines.
    QString sql = S(FeeLineSelect) + S("b.JZDH00 = :jz AND m.CZRQ00 = :day");
    db::Params p{{S("jz"), settlementNo}, {S("day"), day}};
    narrow(sql, p, c);
    return m_db.query(sql + S(" ORDER BY m.DJH000, m.MXID00"), p);
}

db::ResultSet SettlementViews::patientLines(qint64 patientId, const FeeCriteria& c)
{
    // Selected by patient alone, so the lines of all his bills come together whatever their
    // settlement, in order of time rather than by bill.
    QString sql = S(FeeLineSelect) + S("b.BRID00 = :br");
    db::Params p{{S("br"), patientId}};
    narrow(sql, p, c);
    return m_db.query(sql + S(" ORDER BY m.CZRQ00, m.CZSJ00, m.DJH000"), p);
}

} // namespace his::accounts
