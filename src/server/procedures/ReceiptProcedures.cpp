/*
 * Maintains write-off records in BM_PJHXMX and builds a settlement report by cashier in the
 * scratch table BM_YYSFTJ. The write-off validates its flag, target and figures before it touches
 * the table, and raises a DbError at the first failure; the report answers bad periods through
 * call.refuse instead. For the report the database groups and sums the settlements, while the code
 * adds up the grand total as it writes each cashier's rows. Only the batch number goes back, and
 * the caller uses it to find the rows.
 */
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"

#include <map>

// The receipt administration's procedures: write-offs and the outpatient settlement statement.
namespace his::server {

namespace {

using db::ProcCall;

// Parses the text itself so that bad input is told apart from a real 0: "12" gives 12, while
// "12.5" or a blank raises a refusal naming the parameter.
qint64 wholeNumber(const ProcCall& call, const char* name)
{
    bool ok = false;
    const qint64 n = call.str(Utf8(name)).trimmed().toLongLong(&ok);
    if (!ok)
        throw db::DbError::refusal(Utf8("%1不是整数!").arg(Utf8(name)), Utf8("SP_SF_PJHX00"));
    return n;
}

// Does for amounts what wholeNumber does for counts: text that Money cannot parse raises instead
// of being stored as some default.
Money amountOf(const ProcCall& call, const char* name)
{
    const auto m = Money::parse(call.str(Utf8(name)).trimmed());
    if (!m)
        throw db::DbError::refusal(Utf8("%1不是金额!").arg(Utf8(name)), Utf8("SP_SF_PJHX00"));
    return *m;
}

// SP_SF_PJHX00: a write-off added (AD_CZBZ00 "0"), changed ("1") or deleted ("2"). Refuses by
// raising, as the dialog shows the database's message; a change or delete of a missing
// write-off is refused too.
void writeOff(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString flag = call.str(Utf8("AD_CZBZ00")).trimmed();
    const qint64 id = call.integer(Utf8("AD_PJHXID"));
    // The last branch below treats whatever is left as a change, so an unknown flag has to be
    // stopped here.
    if (flag != u"0" && flag != u"1" && flag != u"2")
        throw db::DbError::refusal(Utf8("操作标志不正确!"), Utf8("SP_SF_PJHX00"));
    // An UPDATE or DELETE that matches no row is not an error to the database, so the missing
    // record is looked for beforehand.
    if (flag != u"0" && db.queryValue(Utf8("SELECT COUNT(*) FROM BM_PJHXMX WHERE PJHXID = :id"), Binds({{"id", id}})).toInt() == 0)
        throw db::DbError::refusal(Utf8("核销记录不存在!"), Utf8("SP_SF_PJHX00"));
    // Leaves before the counts and amounts are parsed, so a delete cannot fail on them.
    if (flag == u"2") {
        db.exec(Utf8("DELETE FROM BM_PJHXMX WHERE PJHXID = :id"), Binds({{"id", id}}));
        return;
    }
    // One parameter set serves both statements. Its conversions may raise, and as they all run
    // before either statement, a bad figure leaves the table untouched.
    const db::Params p = Binds({{"id", id},
                                {"ly", call.integer(Utf8("AD_PJLYID"))},
                                {"lx", call.str(Utf8("AD_LXBM00")).trimmed()},
                                {"mc", call.str(Utf8("AS_PJLXMC")).trimmed()},
                                {"syr", call.integer(Utf8("AD_PJSYR0"))},
                                {"qz", call.str(Utf8("AS_PJQZMC")).trimmed()},
                                {"qsh", call.str(Utf8("AS_PJQSH0")).trimmed()},
                                {"zzh", call.str(Utf8("AS_PJZZH0")).trimmed()},
                                {"zs", wholeNumber(call, "AD_PJZS00")},
                                {"zje", amountOf(call, "AD_ZJE000")},
                                {"yxzs", wholeNumber(call, "AD_YXPJZS")},
                                {"yxje", amountOf(call, "AD_YXPJJE")},
                                {"zfzs", wholeNumber(call, "AD_ZFPJZS")},
                                {"zfje", amountOf(call, "AD_ZFPJJE")},
                                {"czy", call.integer(Utf8("AD_CZY000"))},
                                {"rq", db.serverNow().toString(Utf8("yyyyMMdd"))},
                                {"ks", call.str(Utf8("AS_SYKSRQ")).trimmed()},
                                {"js", call.str(Utf8("AS_SYJSRQ")).trimmed()}});
    // The id comes from the caller for an add too. A change does not write PJLYID, XTSYBZ or
    // CZRQ00, so the book, the '0' mark and the entry date stay as first stored.
    if (flag == u"0")
        db.exec(Utf8("INSERT INTO BM_PJHXMX (PJHXID, PJLYID, PJLXBM, PJLXMC, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJZS00, ZJE000, YXPJZS, "
                     "YXPJJE, ZFPJZS, ZFPJJE, XTSYBZ, CZY000, CZRQ00, SYKSRQ, SYJSRQ) VALUES (:id, :ly, :lx, :mc, :syr, :qz, :qsh, "
                     ":zzh, :zs, :zje, :yxzs, :yxje, :zfzs, :zfje, '0', :czy, :rq, :ks, :js)"),
                p);
    else
        db.exec(Utf8("UPDATE BM_PJHXMX SET PJLXBM = :lx, PJLXMC = :mc, PJSYR0 = :syr, PJQZMC = :qz, PJQSH0 = :qsh, PJZZH0 = :zzh, "
                     "PJZS00 = :zs, ZJE000 = :zje, YXPJZS = :yxzs, YXPJJE = :yxje, ZFPJZS = :zfzs, ZFPJJE = :zfje, CZY000 = :czy, "
                     "SYKSRQ = :ks, SYJSRQ = :js WHERE PJHXID = :id"),
                p);
}

// Holds the sums of one cashier, and also the running total over all of them.
struct CashierLine {
    QString name;
    qint64 count = 0;
    Money total, selfPaid, account, publicFee, pooled, personal;
};

// SP_SF_MZJSD0: the settlement statement of a period: per cashier a heading row ("项目") and
// the sums of his settlements, then the heading and the whole, written under a new batch
// number of BM_YYSFTJ (ordered by BMBH00, XMHJ00). The caller reads the batch and rolls back.
void settlementStatement(ProcCall& call)
{
    db::Connection& db = call.db();
    // Date and time are joined into one text, such as "20240131" and "08:30:00", 16 characters in
    // all. The query joins JZRQ00 and JZSJ00 the same way, so comparing texts of this fixed width
    // compares times. Both ends of the period are included.
    const QString from = call.str(Utf8("AS_KSRQ00")).trimmed() + call.str(Utf8("AS_KSSJ00")).trimmed();
    const QString to = call.str(Utf8("AS_JSRQ00")).trimmed() + call.str(Utf8("AS_JSSJ00")).trimmed();
    const QString cashier = call.str(Utf8("as_SFYBH0")).trimmed();
    const QString hospital = call.str(Utf8("as_YYID00")).trimmed();
    if (from.size() != 16 || to.size() != 16)
        return call.refuse(Utf8("统计时间不正确!"), Utf8("AS_KSRQ00/AS_JSRQ00"));
    if (from > to)
        return call.refuse(Utf8("开始时间不能大于结束时间!"), from + Utf8(" > ") + to);
    // The left joins keep settlements whose cashier has no staff row; the name then comes from the
    // settlement's CZYXM0. MAX merely picks one name, because the grouping is by JZY000 alone.
    QString sql = Utf8("SELECT j.JZY000, MAX(COALESCE(e.ZWXM00, j.CZYXM0)) AS XM, COUNT(*) AS N, SUM(COALESCE(j.HJJE00, 0)) AS HJ, "
                       "SUM(COALESCE(j.ZFJE00, 0)) AS ZF, SUM(COALESCE(j.JZJE00, 0)) AS JZ, SUM(COALESCE(j.GFJE00, 0)) AS GF, "
                       "SUM(COALESCE(j.TCJJZF, 0)) AS TC, SUM(COALESCE(j.GRZHZF, 0)) AS GR FROM SF_JZB000 j "
                       "LEFT JOIN BM_YGBM00 e ON e.YGBH00 = j.JZY000 LEFT JOIN BM_BMBM00 d ON d.BMBH00 = e.BMBH00 "
                       "WHERE j.JZRQ00 || j.JZSJ00 >= :ks AND j.JZRQ00 || j.JZSJ00 <= :js");
    db::Params p = Binds({{"ks", from}, {"js", to}});
    // "-1" or a blank stands for every cashier.
    if (cashier != u"-1" && !cashier.isEmpty()) {
        sql += Utf8(" AND j.JZY000 = :sfy");
        p.push_back({Utf8("sfy"), cashier.toLongLong()});
    }
    // "0" or a blank stands for every hospital. With a filter set, settlements whose cashier has
    // no known department drop out, since their YYID00 is null.
    if (hospital != u"0" && !hospital.isEmpty()) {
        sql += Utf8(" AND TRIM(d.YYID00) = :yy");
        p.push_back({Utf8("yy"), hospital});
    }
    const db::ResultSet rows = db.query(sql + Utf8(" GROUP BY j.JZY000 ORDER BY j.JZY000"), p);
    // Drawn after the checks and the query, so a refused call uses up no batch number.
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    // Writes one row of eight text cells, cell 0 going to BZSM01. QStringList::value yields an
    // empty string past the end, so a shorter list is padded with blanks.
    const auto write = [&](qint64 group, int order, const QStringList& cells) {
        db::Params v = Binds({{"id", batch}, {"bm", group}, {"xh", order}});
        for (int i = 0; i < 8; ++i)
            v.push_back({Utf8("c%1").arg(i + 1), cells.value(i)});
        db.exec(Utf8("INSERT INTO BM_YYSFTJ (ID0000, BMBH00, XMHJ00, BZSM01, BZSM02, BZSM03, BZSM04, BZSM05, BZSM06, BZSM07, BZSM08) "
                     "VALUES (:id, :bm, :xh, :c1, :c2, :c3, :c4, :c5, :c6, :c7, :c8)"),
                v);
    };
    // Only position ties these labels to the figures, so their order must match the cells built by
    // line below.
    const QStringList heading = {Utf8("项目"), Utf8("收费员"), Utf8("结算笔数"), Utf8("合计金额"), Utf8("自付金额"),
                                 Utf8("记账金额"), Utf8("统筹支付"), Utf8("个人账户")};
    CashierLine all;
    all.name = Utf8("合计");
    qint64 group = 0;
    // The sixth cell joins two sums: 30 in JZJE00 and 20 in GFJE00 show as 50.
    const auto line = [](const QString& first, const CashierLine& l) {
        return QStringList{first, l.name, QString::number(l.count), l.total.toString(), l.selfPaid.toString(),
                           (l.account + l.publicFee).toString(), l.pooled.toString(), l.personal.toString()};
    };
    for (const db::Row& r : rows) {
        CashierLine l;
        l.name = r.str(u"XM").trimmed();
        l.count = r.integer(u"N");
        l.total = r.money(u"HJ");
        l.selfPaid = r.money(u"ZF");
        l.account = r.money(u"JZ");
        l.publicFee = r.money(u"GF");
        l.pooled = r.money(u"TC");
        l.personal = r.money(u"GR");
        // Groups are numbered 1, 2, 3 in the order of JZY000; BMBH00 holds this counter here, not
        // a department or cashier code.
        ++group;
        write(group, 0, heading);
        write(group, 1, line(Utf8("收费"), l));
        // Adding up the same figures that were just written keeps the total equal to the sum of
        // the lines.
        all.count += l.count;
        all.total += l.total;
        all.selfPaid += l.selfPaid;
        all.account += l.account;
        all.publicFee += l.publicFee;
        all.pooled += l.pooled;
        all.personal += l.personal;
    }
    // The high group number sorts the total behind the cashiers: two of them give groups 1, 2 and
    // 999999. A period without settlements still gets these two rows, and the call is not refused.
    write(999999, 0, heading);
    write(999999, 1, line(Utf8("总计"), all));
    call.out(Utf8("AD_ID0000"), batch);
}

} // namespace

void registerReceiptProcedures(Registry& r)
{
    // writeOff raises its refusals, so its list goes without withMessages, unlike the statement's.
    r.procedure({Utf8("SP_SF_PJHX00"),
                 {inParam("AD_CZBZ00"), inParam("AD_PJHXID", 0), inParam("AD_PJLYID", 0), inParam("AD_LXBM00"), inParam("AS_PJLXMC"),
                  inParam("AD_PJSYR0", 0), inParam("AS_PJQZMC"), inParam("AS_PJQSH0"), inParam("AS_PJZZH0"), inParam("AD_PJZS00", 0),
                  inParam("AD_ZJE000", 0), inParam("AD_YXPJZS", 0), inParam("AD_YXPJJE", 0), inParam("AD_ZFPJZS", 0),
                  inParam("AD_ZFPJJE", 0), inParam("AD_CZY000", 0), inParam("AS_SYKSRQ"), inParam("AS_SYJSRQ")},
                 writeOff,
                 db::ProcAccess::Writes});
    // The defaults "-1" and "0" select all cashiers and all hospitals. Though it serves as a
    // report, it is registered as writing because it inserts the batch.
    r.procedure({Utf8("SP_SF_MZJSD0"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSRQ00"), inParam("AS_JSSJ00"),
                               inParam("as_SFYBH0", Utf8("-1")), inParam("as_YYID00", Utf8("0")), outParam("AD_ID0000")}),
                 settlementStatement,
                 db::ProcAccess::Writes});
}

} // namespace his::server
