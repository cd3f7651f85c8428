#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"

// The accounting voucher of a period: each voucher line's statement is finance's own SELECT,
// run read-only with the period, branch and side bound, and its amount (or its amounts per
// department) written as entries under a new batch of SF_KJPZ00_TEMP.
namespace his::server {

namespace {

using db::ProcCall;

struct VoucherEntry {
    QString department;
    Money amount;
};

// A statement gives one amount (one column) or (department, amount) rows; anything else, and any
// statement that fails or would write, is refused with the line named so finance can find it.
std::vector<VoucherEntry> voucherLineEntries(db::Connection& db, const db::Row& line, const db::Params& binds)
{
    const QString item = line.str(u"TJXM00").trimmed();
    const QString name = Utf8("会计凭证项目[%1](排序号%2)").arg(item).arg(line.integer(u"XH0000"));
    const QString sql = line.str(u"SQLSL0").trimmed();
    db::ResultSet rows;
    try {
        rows = db.queryReadOnly(sql, binds);
    } catch (const db::DbError& e) {
        throw db::DbError::refusal(name + Utf8("的SQL取值语句不能执行(只允许一条只读的SELECT语句): ") + e.message(),
                                   Utf8("SP_SF_KJPZSJTJ"));
    }
    const int columns = int(rows.columns().size());
    if (columns != 1 && columns != 2)
        throw db::DbError::refusal(name + Utf8("的SQL取值语句应返回一个金额,或部门编号和金额两列"), Utf8("SP_SF_KJPZSJTJ"));
    std::vector<VoucherEntry> entries;
    for (const db::Row& r : rows) {
        const db::Value amount = r.at(columns - 1);
        if (const QString* text = std::get_if<QString>(&amount.variant()); text && !Money::parse(text->trimmed()))
            throw db::DbError::refusal(name + Utf8("的SQL取值语句返回的金额不是数字"), Utf8("SP_SF_KJPZSJTJ"));
        entries.push_back({columns == 2 ? r.at(0).toString().trimmed() : QString(), amount.toMoney()});
        if (columns == 1)
            break;   // one amount: the first row's
    }
    return entries;
}

// SP_SF_KJPZSJTJ: the lines of the branch and side in their order; a debit line's amount goes to
// JFJE00, a credit line's to DFJE00.
void computeVoucher(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString branch = call.str(Utf8("AS_TJYY00")).trimmed();
    const QString side = call.str(Utf8("AS_MZZYBZ")).trimmed();
    const db::Params binds = {{Utf8("KSRQ00"), call.str(Utf8("AS_KSRQ00")).trimmed()},
                              {Utf8("JSRQ00"), call.str(Utf8("AS_JSRQ00")).trimmed()},
                              {Utf8("YYID00"), branch},
                              {Utf8("MZZYBZ"), side}};
    const qint64 batch = db.nextValue(Utf8("SQ_SF_KJPZ00_TEMP_ID0000"));
    const db::ResultSet lines = db.query(Utf8("SELECT PZXMID, TJXM00, KJKM00, PZZY00, XH0000, JDBZ00, SQLSL0 FROM SF_KJPZWH "
                                              "WHERE TRIM(YYID00) = :branch AND MZZYBZ = :side ORDER BY XH0000, PZXMID"),
                                         {{Utf8("branch"), branch}, {Utf8("side"), side.toInt()}});
    for (const db::Row& line : lines) {
        const bool credit = line.integer(u"JDBZ00") == 1;
        for (const VoucherEntry& e : voucherLineEntries(db, line, binds))
            db.exec(Utf8("INSERT INTO SF_KJPZ00_TEMP (ID0000, XH0000, PZZY00, KJKM00, JFJE00, DFJE00, BMBH00) "
                         "VALUES (:id, :xh, :zy, :km, :jf, :df, :bm)"),
                    {{Utf8("id"), batch}, {Utf8("xh"), line.integer(u"XH0000")}, {Utf8("zy"), line.str(u"PZZY00")},
                     {Utf8("km"), line.str(u"KJKM00")}, {Utf8("jf"), credit ? Money() : e.amount},
                     {Utf8("df"), credit ? e.amount : Money()}, {Utf8("bm"), e.department}});
    }
    call.out(Utf8("ad_ID0000"), batch);
}

} // namespace

void registerVoucherProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_KJPZSJTJ"),
                 {inParam("AS_TJYY00"), inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_MZZYBZ", Utf8("0")), outParam("ad_ID0000")},
                 computeVoucher, db::ProcAccess::Writes});
}

} // namespace his::server
