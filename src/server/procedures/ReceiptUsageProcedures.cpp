#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/ReceiptBooks.h"

// SP_SF_PJSYQK_RBB000: the receipts printed in a period, one scratch row each in BM_GHKSTJ under a
// new batch number: GHRQ00 the type name, GHKS01 the writing operator, GHKS10 the type code,
// GHKS99 the book, GHKS05 the amount (cash and transfer), BEIZH1 the serial, BEIZH2 "1" for a
// receipt no longer valid (else "0"), BEIZH3 the print date and time. Counter rows (a serial
// beginning with "-") are left out. A serial range compares the serials as numbers of any width.
// No receipt: the batch stays empty and the call says so. Never commits.
namespace his::server {

namespace {

void receiptUsageBatch(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    const QString from = call.str(Utf8("AS_KSRQ00")).trimmed(), to = call.str(Utf8("AS_JSRQ00")).trimmed();
    if (from.isEmpty() || to.isEmpty())
        return call.refuse(Utf8("统计日期不能为空!"), Utf8("AS_KSRQ00=%1 AS_JSRQ00=%2").arg(from, to));
    QString sql = Utf8("SELECT q.PJH000, q.PJXH00, q.PJZT00, q.PLBH00, q.PJLYID, q.CZY000, q.DYRQ00, q.DYSJ00, t.PLMC00, "
                       "COALESCE(q.XJJE00, 0) + COALESCE(q.ZZJE00, 0) AS PJJE00 "
                       "FROM SF_PJSYQK q LEFT JOIN BM_PJLXB0 t ON t.PLBH00 = q.PLBH00 "
                       "WHERE q.DYRQ00 >= :ksrq AND q.DYRQ00 <= :jsrq AND SUBSTR(COALESCE(q.PJXH00, ''), 1, 1) <> '-' "
                       "AND q.DYRQ00 || COALESCE(q.DYSJ00, '') >= :kssj AND q.DYRQ00 || COALESCE(q.DYSJ00, '') <= :jssj");
    db::Params params = Binds({{"ksrq", from}, {"jsrq", to}, {"kssj", from + call.str(Utf8("AS_KSSJ00")).trimmed()},
                               {"jssj", to + call.str(Utf8("AS_JSSJ00")).trimmed()}});
    const QString type = call.str(Utf8("AS_PJLXMC")).trimmed();
    if (!type.isEmpty() && type != u"0") {
        sql += Utf8(" AND t.PLMC00 = :type");
        params.push_back({Utf8("type"), type});
    }
    if (const qint64 cashier = call.integer(Utf8("AD_SFY000")); cashier != 0) {
        sql += Utf8(" AND q.CZY000 = :czy");
        params.push_back({Utf8("czy"), cashier});
    }
    const QString hospital = call.str(Utf8("AS_YYID00")).trimmed();
    if (!hospital.isEmpty() && hospital != u"0") {
        sql += Utf8(" AND q.CZYKS0 IN (SELECT BMBH00 FROM BM_BMBM00 WHERE TRIM(YYID00) = :yyid)");
        params.push_back({Utf8("yyid"), hospital});
    }
    sql += Utf8(" ORDER BY q.PJH000");
    const QString first = call.str(Utf8("AS_PJQS00")).trimmed(), last = call.str(Utf8("AS_PJZZ00")).trimmed();
    int order = 0;
    for (const db::Row& r : db.query(sql, params)) {
        const QString serial = r.str(u"PJXH00").trimmed();
        if (!first.isEmpty() && tables::ReceiptBooks::compareNumbers(serial, first) < 0)
            continue;
        if (!last.isEmpty() && tables::ReceiptBooks::compareNumbers(serial, last) > 0)
            continue;
        const QString state = r.str(u"PJZT00").trimmed();
        db.exec(Utf8("INSERT INTO BM_GHKSTJ (ID0000, XH0000, GHRQ00, GHKS01, GHKS05, GHKS10, GHKS99, BEIZH1, BEIZH2, BEIZH3) "
                     "VALUES (:id, :xh, :rq, :czy, :je, :lx, :ly, :xh1, :zt, :sj)"),
                Binds({{"id", batch},
                       {"xh", ++order},
                       {"rq", r.str(u"PLMC00")},
                       {"czy", r.integer(u"CZY000")},
                       {"je", r.money(u"PJJE00")},
                       {"lx", r.str(u"PLBH00").trimmed().toLongLong()},
                       {"ly", r.integer(u"PJLYID")},
                       {"xh1", serial},
                       {"zt", state.isEmpty() || state == u"0" ? Utf8("0") : Utf8("1")},
                       {"sj", r.str(u"DYRQ00").trimmed() + u' ' + r.str(u"DYSJ00").trimmed()}}));
    }
    if (order == 0)
        call.refuse(Utf8("未找到满足条件的票据使用记录!"), Utf8("AS_KSRQ00=%1 AS_JSRQ00=%2").arg(from, to));
}

} // namespace

void registerReceiptUsageProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_PJSYQK_RBB000"),
                 {inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_KSSJ00", Utf8("00:00:00")),
                  inParam("AS_JSSJ00", Utf8("23:59:59")), inParam("AS_PJLXMC", Utf8("0")), inParam("AD_SFY000", 0),
                  inParam("AS_YYID00", Utf8("0")), outParam("AD_ID0000"), outParam("AS_YHMSG0"), outParam("AS_SYSMSG"),
                  inParam("AS_PJQS00"), inParam("AS_PJZZ00")},
                 receiptUsageBatch, db::ProcAccess::Writes});
}

} // namespace his::server
