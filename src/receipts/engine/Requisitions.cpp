/*
 * Lets an operator ask for receipt stock, list and withdraw those requests, and compare the
 * current numbers of books in use. A requisition goes from a type name and a typed quantity
 * through receiptCount into a header row and a detail row that share one SLPJID; withdraw deletes
 * both again while the header's status is still "0". Both writers send their changes through a
 * SaveScope and commit last. The free functions work apart from the class: booksToCheck supplies
 * the rows, and firstMismatch compares the typed numbers with them by position.
 */
#include "Requisitions.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::receipts {

namespace {

// Overprint types of this system: the requisition offers those whose codes contain "4".
const char* const OfferedTypes = "PJSFTD = 'Y' AND XTDM00 LIKE '%4%'";

} // namespace

// A name kept under two type numbers comes back twice, as the query does not merge equal names.
QStringList Requisitions::typeNames()
{
    QStringList names;
    for (const db::Row& r : m_db.query(S("SELECT PLMC00 FROM BM_PJLXB0 WHERE ") + S(OfferedTypes) + S(" ORDER BY PLBH00")))
        names << r.str(u"PLMC00").trimmed();
    return names;
}

// When a name is kept twice, the row with the lowest PLBH00 gives the units. An unknown name gives
// an empty list, so a caller must check before taking a unit by index.
QStringList Requisitions::unitsOf(const QString& typeName)
{
    const db::ResultSet rows = m_db.query(S("SELECT KCDW00, JLDW00, ZXDW00 FROM BM_PJLXB0 WHERE PLMC00 = :name ORDER BY PLBH00"),
                                          {{S("name"), typeName.trimmed()}});
    if (rows.empty())
        return {};
    return {rows.first().str(u"KCDW00").trimmed(), rows.first().str(u"JLDW00").trimmed(), rows.first().str(u"ZXDW00").trimmed()};
}

// The measuring unit is tested first, so it wins if both units carry one name. With 100 per
// measuring unit and 10000 per stock unit, a quantity of 3 counts as 300 or 30000; in another unit
// 3 stays 3. Units are compared as exact text, which is why add trims them first.
qint64 Requisitions::receiptCount(qint64 quantity, const QString& unit, const QString& measuringUnit, qint64 perMeasuringUnit,
                                  const QString& stockUnit, qint64 perStockUnit)
{
    if (unit == measuringUnit)
        return quantity * perMeasuringUnit;
    if (unit == stockUnit)
        return quantity * perStockUnit;
    return quantity;
}

// The inner join gives one row for each detail line, while the left joins keep a requisition whose
// hospital or employee row is missing. A status other than "0", "1" or "3" has no CASE branch and
// comes back as NULL.
db::ResultSet Requisitions::list()
{
    return m_db.query(
        S("SELECT a.SLPJID, c.YYJC00, b.PLMC00, b.SL0000, b.DW0000, a.SLRQ00, a.SLSJ00, "
          "CASE a.SQZT00 WHEN '0' THEN '申领' WHEN '3' THEN '作废' WHEN '1' THEN '出库' END AS SQZT01, d.ZWXM00, a.SLZY00 "
          "FROM PJ_SLB000 a JOIN PJ_SLMXB0 b ON a.SLPJID = b.SLPJID LEFT JOIN XT_YYXX00 c ON a.QLYYID = c.YYID00 "
          "LEFT JOIN BM_YGBM00 d ON a.SLR000 = d.YGBH00 WHERE a.SLRBZ0 = '0' AND a.SLR000 = :op ORDER BY a.SLPJID DESC, b.SLMXID"),
        {{S("op"), m_operator}});
}

Requisitions::Outcome Requisitions::add(const QString& typeName, const QString& quantityText, const QString& unit)
{
    Outcome out;
    bool numeric = false;
    // Text that is not a whole number, such as "2.5" or a blank, fails the conversion and is
    // refused like 0 or less, before a query runs.
    const qint64 quantity = quantityText.trimmed().toLongLong(&numeric);
    if (!numeric || quantity <= 0) {
        out.message = S("申领数量必须大于0！");
        return out;
    }
    // One type by its number: a name kept twice must not make two requisitions.
    const db::ResultSet types =
        m_db.query(S("SELECT PLBH00, PLMC00, JLDW00, JLDWZH, KCDW00, KCDWZH FROM BM_PJLXB0 WHERE PLMC00 = :name AND ") +
                       S(OfferedTypes) + S(" ORDER BY PLBH00 LIMIT 1"),
                   {{S("name"), typeName.trimmed()}});
    if (types.empty()) {
        out.message = S("票据类型不存在！");
        return out;
    }
    const db::Row& t = types.first();
    const qint64 count = receiptCount(quantity, unit.trimmed(), t.str(u"JLDW00").trimmed(), t.integer(u"JLDWZH"),
                                      t.str(u"KCDW00").trimmed(), t.integer(u"KCDWZH"));
    db::SaveScope save(m_db);
    // Drawn before the inserts because the header and the detail line both store it.
    const qint64 number = m_db.nextValue(S("SQ_PJ_SLB000_SLPJID"));
    // One reading of the server's clock gives both date and time, so the two cannot fall on
    // different sides of midnight.
    const QDateTime now = m_db.serverNow();
    save.exec(S("INSERT INTO PJ_SLB000 (SLPJID, SLRQ00, SLSJ00, SLR000, SLZY00, SQZT00, QLYYID, SLRBZ0) "
                "VALUES (:no, :rq, :sj, :op, :zy, '0', :yy, '0')"),
              {{S("no"), number},
               {S("rq"), now.toString(S("yyyyMMdd"))},
               {S("sj"), now.toString(S("HH:mm:ss"))},
               {S("op"), m_operator},
               {S("zy"), t.str(u"PLMC00").trimmed() + S("领用申请")},
               {S("yy"), m_hospital.trimmed()}});
    save.exec(S("INSERT INTO PJ_SLMXB0 (SLMXID, SLPJID, SL0000, DW0000, FS0000, PLMC00, PLBH00) "
                "VALUES (:id, :no, :sl, :dw, :fs, :mc, :bh)"),
              {{S("id"), m_db.nextValue(S("SQ_PJ_SLMXB0_SLMXID"))},
               {S("no"), number},
               {S("sl"), quantity},
               {S("dw"), unit.trimmed()},
               {S("fs"), count},
               {S("mc"), t.str(u"PLMC00").trimmed()},
               {S("bh"), t.str(u"PLBH00").trimmed()}});
    save.commit();
    out.ok = true;
    out.number = number;
    return out;
}

Requisitions::Outcome Requisitions::withdraw(qint64 number)
{
    Outcome out;
    out.number = number;
    db::SaveScope save(m_db);
    // The row is read with the dialect's lock clause inside the save, so the status tested below
    // still holds when the deletes run. Another operator's number finds no row and is refused as
    // not existing.
    const db::ResultSet rows = m_db.query(S("SELECT SQZT00 FROM PJ_SLB000 WHERE SLPJID = :no AND SLR000 = :op AND SLRBZ0 = '0'") +
                                              m_db.dialect().forUpdate(),
                                          {{S("no"), number}, {S("op"), m_operator}});
    if (rows.empty()) {
        out.message = S("票据领用申请不存在！");
        return out;
    }
    if (rows.first().str(u"SQZT00").trimmed() != u"0") {
        out.message = S("该票据领用申请已出库或作废，不能删除！");
        return out;
    }
    save.exec(S("DELETE FROM PJ_SLB000 WHERE SLPJID = :no"), {{S("no"), number}});
    save.exec(S("DELETE FROM PJ_SLMXB0 WHERE SLPJID = :no"), {{S("no"), number}});
    save.commit();
    out.ok = true;
    return out;
}

// The book's own type name comes first and the dictionary's name fills in when it is NULL. The
// current number is passed on untrimmed, as firstMismatch compares exact text.
std::vector<BookToCheck> booksToCheck(db::Connection& db, qint64 operatorId, const QString& hospitalId)
{
    std::vector<BookToCheck> books;
    const db::ResultSet rows = db.query(
        S("SELECT COALESCE(a.PJLXMC, b.PLMC00) AS PJLXMC, a.PJDQH0 FROM BM_PJLYQK a JOIN BM_PJLXB0 b ON a.PJLXBM = b.PLBH00 "
          "WHERE TRIM(a.PJSYR0) = :op AND a.SYBZ00 = 'Y' AND b.PJSFTD = 'Y' AND b.XTDM00 = '4' AND TRIM(a.YYID00) = :yy "
          "ORDER BY a.PJLYID"),
        {{S("op"), QString::number(operatorId)}, {S("yy"), hospitalId.trimmed()}});
    for (const db::Row& r : rows)
        books.push_back({r.str(u"PJLXMC").trimmed(), r.str(u"PJDQH0")});
    return books;
}

// Uses the conditions of booksToCheck without the hospital, so it can be true while booksToCheck
// returns no row for the login hospital.
bool currentReceiptCheckDue(db::Connection& db, qint64 operatorId)
{
    return db.queryValue(S("SELECT COUNT(*) FROM BM_PJLYQK a JOIN BM_PJLXB0 b ON a.PJLXBM = b.PLBH00 "
                           "WHERE TRIM(a.PJSYR0) = :op AND a.SYBZ00 = 'Y' AND b.PJSFTD = 'Y' AND b.XTDM00 = '4'"),
                         {{S("op"), QString::number(operatorId)}})
               .toInt() != 0;
}

// A typed list shorter than the books reads as empty text for the missing entries, so such a row
// is a mismatch unless the book's number is empty too.
std::optional<int> firstMismatch(const std::vector<BookToCheck>& books, const QStringList& typed)
{
    for (int i = 0; i < int(books.size()); ++i)
        if (books[size_t(i)].current != typed.value(i))
            return i;
    return std::nullopt;
}

} // namespace his::receipts
