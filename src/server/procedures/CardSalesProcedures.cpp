#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"

// SP_SF_ICKXSQK: the card sales of a period per cashier, one row each in SF_ICSYQK under a new run
// number: cards sold ("1"), taken back ("5", "C", "D"), voided ("4") and, of the cards he sold in
// the period, those the patients still hold. AS_YGBH00 "全部" counts every cashier with card
// business in the period and adds a row "合计"; otherwise the cashier whose name "_" badge number
// it is. Never commits.
namespace his::server {

namespace {

void cardSalesPerCashier(db::ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(Utf8("AS_CXLSH0"), 0);
    const QString from = call.str(Utf8("AS_KSRQ00")).trimmed();
    const QString to = call.str(Utf8("AS_JSRQ00")).trimmed();
    if (from.isEmpty() || to.isEmpty())
        return call.refuse(Utf8("统计日期不能为空!"), Utf8("AS_KSRQ00=%1 AS_JSRQ00=%2").arg(from, to));
    const QString cashier = call.str(Utf8("AS_YGBH00")).trimmed();
    const bool all = cashier.isEmpty() || cashier == Utf8("全部");
    QString sql = Utf8(
        "SELECT S.YGBH00, S.ZWXM00, "
        "SUM(CASE WHEN L.YWCZ00 = '1' THEN 1 ELSE 0 END) AS ZMCS00, "
        "SUM(CASE WHEN L.YWCZ00 IN ('5', 'C', 'D') THEN 1 ELSE 0 END) AS ZTKS00, "
        "SUM(CASE WHEN L.YWCZ00 = '4' THEN 1 ELSE 0 END) AS ZBFS00, "
        "SUM(CASE WHEN L.YWCZ00 = '1' AND C.ZT0000 = '1' THEN 1 ELSE 0 END) AS ZYXS00 "
        "FROM VW_SF_SFY000 S JOIN IC_YWLS00 L ON L.YGBH00 = S.YGBH00 LEFT JOIN IC_YHXX00 C ON C.ICKH00 = L.ICKH00 "
        "WHERE L.CZRQ00 >= :ksrq AND L.CZRQ00 <= :jsrq");
    db::Params params = Binds({{"ksrq", from}, {"jsrq", to}});
    if (!all) {
        sql += Utf8(" AND S.ZWXM00 || '_' || COALESCE(S.XKH000, '') = :sfy");
        params.push_back({Utf8("sfy"), cashier});
    }
    sql += Utf8(" GROUP BY S.YGBH00, S.ZWXM00 ORDER BY S.YGBH00");
    const qint64 run = db.nextValue(Utf8("SQ_SF_ICSYQK_CXLSH0"));
    int order = 0;
    qint64 total[4] = {0, 0, 0, 0};
    const char* columns[] = {"ZMCS00", "ZTKS00", "ZBFS00", "ZYXS00"};
    const auto write = [&](const QString& name, const qint64* c) {
        db.exec(Utf8("INSERT INTO SF_ICSYQK (CXLSH0, PXXH00, YGBH00, ZMCS00, ZTKS00, ZBFS00, ZYXS00) "
                     "VALUES (:lsh, :xh, :ygbh, :mc, :tk, :bf, :yx)"),
                Binds({{"lsh", run}, {"xh", ++order}, {"ygbh", name}, {"mc", c[0]}, {"tk", c[1]}, {"bf", c[2]}, {"yx", c[3]}}));
    };
    for (const db::Row& r : db.query(sql, params)) {
        qint64 c[4];
        for (int i = 0; i < 4; ++i) {
            c[i] = r.integer(QString::fromLatin1(columns[i]));
            total[i] += c[i];
        }
        write(r.str(u"ZWXM00").trimmed(), c);
    }
    if (all)
        write(Utf8("合计"), total);
    call.out(Utf8("AS_CXLSH0"), run);
}

} // namespace

void registerCardSalesProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_ICKXSQK"),
                 withMessages({inParam("AS_YGBH00", Utf8("全部")), inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), outParam("AS_CXLSH0")}),
                 cardSalesPerCashier, db::ProcAccess::Writes});
}

} // namespace his::server
