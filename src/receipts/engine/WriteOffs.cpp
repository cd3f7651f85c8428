/*
 * Lists, loads, checks and saves receipt write-offs. Entries arrive as the text typed by the
 * cashier and stay text until a check needs to compare numbers, and the save passes the trimmed
 * text on to the procedure. saveWriteOff does not run checkWriteOff itself, so a caller has to run
 * the check first and save when it returns nothing.
 */
#include "WriteOffs.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"

namespace his::receipts {

namespace {

// Blank or unreadable text gives no value rather than 0, so callers can tell a missing number from
// a typed zero.
std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Used for the fields that may be left blank, the valid count and valid amount.
QString orZero(const QString& text) { return text.trimmed().isEmpty() ? S("0") : text.trimmed(); }

} // namespace

db::ResultSet writeOffTypes(db::Connection& db)
{
    return db.query(S("SELECT PLMC00, PLBH00 FROM VW_BM_PJLXB0 WHERE PLBH00 IN (SELECT PLBH00 FROM BM_PJLXB0 WHERE MZZYBZ = '1' "
                      "OR MZZYBZ = '3') ORDER BY ") +
                    db.dialect().gbkOrder(S("PLMC00")));
}

// The conditions are built up with named parameters, and an optional filter adds its clause
// together with its value so the two stay in step. Days are compared as yyyyMMdd text, which sorts
// in date order, so both end days are included.
db::ResultSet listWriteOffs(db::Connection& db, const WriteOffFilter& f)
{
    QString sql = S("SELECT * FROM VW_SF_PJHXJL a WHERE a.PJLXBM IN (SELECT PLBH00 FROM BM_PJLXB0 WHERE MZZYBZ = '1' OR MZZYBZ = '3') "
                    "AND a.CZRQ00 >= :ksrq AND a.CZRQ00 <= :jsrq");
    db::Params p{{S("ksrq"), f.from.toString(S("yyyyMMdd"))}, {S("jsrq"), f.to.toString(S("yyyyMMdd"))}};
    if (!f.typeNo.trimmed().isEmpty()) {
        sql += S(" AND a.PJLXBM = :lx");
        p.push_back({S("lx"), f.typeNo.trimmed()});
    }
    if (f.cashier != 0) {
        sql += S(" AND a.PJSYR0 = :syr");
        p.push_back({S("syr"), f.cashier});
    }
    return db.query(sql + S(" ORDER BY a.PJHXID"), p);
}

std::optional<db::Row> loadWriteOff(db::Connection& db, qint64 writeOffId)
{
    const db::ResultSet rows = db.query(S("SELECT * FROM VW_SF_PJHXJL WHERE PJHXID = :id"), {{S("id"), writeOffId}});
    if (rows.empty())
        return std::nullopt;
    return rows.first();
}

// "101" to "150" gives "50", since both ends belong to the run. A reversed run is not caught here:
// "150" to "101" gives "-48", and checkWriteOff refuses it later.
QString runCount(const QString& start, const QString& end)
{
    const auto a = numberOf(start), b = numberOf(end);
    if (!a || !b)
        return {};
    // Format 'g' with 15 digits writes a whole count without a decimal point or trailing zeros.
    return QString::number(*b - *a + 1, 'g', 15);
}

std::optional<QString> checkWriteOff(const WriteOffEntry& e)
{
    if (e.typeNo.trimmed().isEmpty())
        return S("请选择票据类型!");
    if (e.cashier == 0)
        return S("请选择\"收费员\"!");
    if (e.start.trimmed().isEmpty() || e.end.trimmed().isEmpty())
        return S("\"票据的起始号\"不能为空!");
    // This catches the exact text "0"; forms such as "00" get past it and are refused by the
    // numeric test on the count below.
    if (e.count.trimmed().isEmpty() || e.total.trimmed().isEmpty() || e.count.trimmed() == u"0")
        return S("\"票据张数\"及\"总金额\"不能为空!");
    if (e.voidCount.trimmed().isEmpty() || e.voidAmount.trimmed().isEmpty())
        return S("\"作废票据数\"及\"作废金额\"不能为空!");
    // A run ends at or after its start, and its valid and void receipts make up its count.
    const auto start = numberOf(e.start), end = numberOf(e.end);
    if (!start || !end || *end < *start)
        return S("\"票据终止号\"不能小于\"起始号\"!");
    // A blank valid count is taken as 0, so a run of 50 with 50 void passes without one. With 48
    // valid and 2 void it passes too; 48 and 1 is refused.
    const auto count = numberOf(e.count), valid = numberOf(orZero(e.validCount)), voided = numberOf(e.voidCount);
    if (!count || !valid || !voided || *count <= 0 || *valid < 0 || *voided < 0 || *valid + *voided != *count)
        return S("\"有效票据数\"与\"作废票据数\"之和必须等于\"票据张数\"!");
    return std::nullopt;
}

// A DbError anywhere in the block skips the commit and comes back as the message with ok still
// false. Other exceptions pass through to the caller.
WriteOffSaved saveWriteOff(db::Connection& db, const WriteOffEntry& e, qint64 operatorId)
{
    WriteOffSaved out;
    try {
        db::SaveScope save(db);
        db::StoredProc proc(db, S("SP_SF_PJHX00"));
        proc.set(S("AD_CZBZ00"), e.operation);
        // The sequence is drawn on just for a new write-off; a change or delete names the existing
        // row by its own id.
        proc.set(S("AD_PJHXID"), e.operation == u"0" ? db.nextValue(S("SQ_BM_PJHXMX_HXID")) : e.writeOffId);
        proc.set(S("AD_PJLYID"), e.operation == u"0" ? 0 : e.bookId);
        proc.set(S("AD_LXBM00"), e.typeNo.trimmed());
        proc.set(S("AS_PJLXMC"), e.typeName.trimmed());
        proc.set(S("AD_PJSYR0"), e.cashier);
        proc.set(S("AS_PJQZMC"), e.prefix.trimmed());
        proc.set(S("AS_PJQSH0"), e.start.trimmed());
        proc.set(S("AS_PJZZH0"), e.end.trimmed());
        proc.set(S("AD_PJZS00"), e.count.trimmed());
        proc.set(S("AD_ZJE000"), e.total.trimmed());
        proc.set(S("AD_YXPJZS"), orZero(e.validCount));
        proc.set(S("AD_YXPJJE"), orZero(e.validAmount));
        proc.set(S("AD_ZFPJZS"), e.voidCount.trimmed());
        proc.set(S("AD_ZFPJJE"), e.voidAmount.trimmed());
        proc.set(S("AD_CZY000"), operatorId);
        proc.set(S("AS_SYKSRQ"), e.firstDay.toString(S("yyyyMMdd")));
        proc.set(S("AS_SYJSRQ"), e.lastDay.toString(S("yyyyMMdd")));
        proc.execProc();
        save.commit();
    } catch (const db::DbError& err) {
        out.message = err.text();
        return out;
    }
    out.ok = true;
    out.message = e.operation == u"0" ? S("核销成功!") : e.operation == u"1" ? S("修改成功!") : S("删除成功!");
    return out;
}

} // namespace his::receipts
