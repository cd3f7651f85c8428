#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/HandIns.h"

#include <map>
#include <set>

// The income statistics of the report frame. Each writes its batch into the scratch tables under
// a new batch number and changes nothing else; its caller reads the batch and undoes it.
//
// SP_SF_KSSRMX_RBB000, the department income summary. Which lines: every fee line (SF_FYMX00) of
// a bill (SF_BRFY00), refunds' negated lines included, drug lines too. Which time: AS_SJLB00 "0"
// the bill's charge time (SF_BRFY00.CZRQ00/CZSJ00), "1" the time of the settlement that settled
// the bill (SF_JZB000.JZRQ00/JZSJ00; unsettled bills do not count); both ends included.
// Department: the line's executing department (ZXKS00), its branch the department's YYID00.
// Payment class AS_TJLB00: "1" cash bills (JFLBID 0), "2" deposit bills (JFLBID 1), "0" all.
// Fee kind AS_FYFSLB: "0" the line's amount, "1" its self-paid part, "2" its account part,
// "3" its reduction. Columns AS_TJFS00: "0" the item's invoice item (SFXM + FPXMID), "1" its
// first-level accounting item, "2" its accounting item, both numbered by BM_PARAMS.XLH000
// (the first level by the row whose code is the item code's first two characters). A line
// whose item has no column (a drug line, an item outside BM_PARAMS) counts in the row total
// only. One row per department (BMBH00 the department, SJYSXM "0"; lines without a department
// under the label row 0 "未指定科室") and the label row 1 "合计" (SJYSXM "9") over all of them.
namespace his::server {

namespace {

using db::ProcCall;

constexpr int MaxItemColumn = 130;

QString columnNumber(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

struct IncomeRow {
    QString label;
    Money total;
    std::map<int, Money> items;
};

void deptIncomeSummary(ProcCall& call)
{
    db::Connection& db = call.db();
    const tables::HandIns::Period p{call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_KSSJ00")).trimmed(),
                                    call.str(Utf8("AS_JSRQ00")).trimmed(), call.str(Utf8("AS_JSSJ00")).trimmed()};
    if (!tables::HandIns::isDate(p.fromDate) || !tables::HandIns::isDate(p.toDate)
        || tables::HandIns::normalTime(p.fromTime) != p.fromTime || tables::HandIns::normalTime(p.toTime) != p.toTime) {
        call.refuse(Utf8("统计时间不正确!"), Utf8("%1 %2 %3 %4").arg(p.fromDate, p.fromTime, p.toDate, p.toTime));
        return;
    }
    const QString paymentClass = call.str(Utf8("AS_TJLB00")).trimmed();
    const QString feeKind = call.str(Utf8("AS_FYFSLB")).trimmed();
    const QString timeBasis = call.str(Utf8("AS_SJLB00")).trimmed();
    const QString spread = call.str(Utf8("AS_TJFS00")).trimmed();
    const QString department = call.str(Utf8("AS_KSMC00")).trimmed();
    const QString branch = call.str(Utf8("AS_YYID00")).trimmed();

    // The amount in fen, summed exactly on both databases.
    static const std::map<QString, const char*> amounts = {
        {Utf8("0"), "m.HJJE00"}, {Utf8("1"), "m.ZFJE00"}, {Utf8("2"), "m.JZJE00"}, {Utf8("3"), "m.JMJE00"}};
    const auto amount = amounts.find(feeKind);
    if (amount == amounts.end() || (spread != u"0" && spread != u"1" && spread != u"2")) {
        call.refuse(Utf8("统计参数不正确!"), Utf8("AS_FYFSLB=%1 AS_TJFS00=%2").arg(feeKind, spread));
        return;
    }
    QString sql = Utf8("SELECT COALESCE(m.ZXKS00, 0) AS KS, ");
    if (spread == u"0")
        sql += Utf8("i.MZFPID AS COL, ");
    else
        sql += Utf8("pa.XLH000 AS COL, ");
    sql += Utf8("SUM(CAST(ROUND(COALESCE(") + Utf8(amount->second) + Utf8(", 0) * 100) AS BIGINT)) AS FEN FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 ");
    db::Params binds = Binds({{"d1", p.fromDate}, {"d2", p.toDate}, {"m1", p.fromDate + p.fromTime}, {"m2", p.toDate + p.toTime}});
    if (timeBasis == u"1")
        sql += Utf8("JOIN SF_JZB000 j ON j.JZDH00 = b.JZDH00 ");
    if (spread == u"0")
        sql += Utf8("LEFT JOIN BM_YYSFXM i ON i.SFXMID = m.XMBH00 ");
    else if (spread == u"1")
        sql += Utf8("LEFT JOIN BM_YYHSXMMX x ON x.SFXMID = m.XMBH00 LEFT JOIN BM_PARAMS pa ON pa.BH0000 = SUBSTR(x.BH0000, 1, 2) ");
    else
        sql += Utf8("LEFT JOIN BM_YYHSXMMX x ON x.SFXMID = m.XMBH00 LEFT JOIN BM_PARAMS pa ON pa.BH0000 = x.BH0000 ");
    const bool byDepartment = department != Utf8("所有科室") && !department.isEmpty();
    const bool byBranch = !branch.isEmpty() && branch != u"0";
    if (byDepartment || byBranch)
        sql += Utf8("LEFT JOIN BM_BMBM00 d ON d.BMBH00 = m.ZXKS00 ");
    if (timeBasis == u"1")
        sql += Utf8("WHERE b.JZDH00 <> 0 AND j.JZRQ00 BETWEEN :d1 AND :d2 AND j.JZRQ00 || j.JZSJ00 BETWEEN :m1 AND :m2 ");
    else
        sql += Utf8("WHERE b.CZRQ00 BETWEEN :d1 AND :d2 AND b.CZRQ00 || b.CZSJ00 BETWEEN :m1 AND :m2 ");
    if (paymentClass == u"1")
        sql += Utf8("AND b.JFLBID = 0 ");
    else if (paymentClass == u"2")
        sql += Utf8("AND b.JFLBID = 1 ");
    if (byDepartment) {
        sql += Utf8("AND d.BMMC00 = :ksmc ");
        binds.push_back({Utf8("ksmc"), department});
    }
    if (byBranch) {
        sql += Utf8("AND d.YYID00 = :yyid ");
        binds.push_back({Utf8("yyid"), branch});
    }
    sql += Utf8("GROUP BY COALESCE(m.ZXKS00, 0), ") + Utf8(spread == u"0" ? "i.MZFPID" : "pa.XLH000");

    std::map<qint64, IncomeRow> rows;
    IncomeRow total;
    total.label = Utf8("合计");
    std::set<int> used;
    for (const db::Row& r : db.query(sql, binds)) {
        const Money m = Money::fromFen(r.integer(u"FEN"));
        IncomeRow& row = rows[r.integer(u"KS")];
        row.total += m;
        total.total += m;
        bool ok = false;
        const int column = r.str(u"COL").trimmed().toInt(&ok);
        if (ok && column >= 1 && column <= MaxItemColumn) {
            row.items[column] += m;
            total.items[column] += m;
            used.insert(column);
        }
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    if (!rows.empty()) {
        for (const db::Row& d : db.query(Utf8("SELECT BMBH00, BMMC00 FROM BM_BMBM00")))
            if (const auto it = rows.find(d.integer(u"BMBH00")); it != rows.end())
                it->second.label = d.str(u"BMMC00");
        rows[0].label = Utf8("未指定科室");
        const auto write = [&](qint64 key, const QString& group, const IncomeRow& row) {
            QString columns = Utf8("ID0000, BMBH00, BMMC00, SJYSXM, XMHJ00"), values = Utf8(":id, :bh, :mc, :grp, :hj");
            db::Params b = Binds({{"id", batch}, {"bh", key}, {"hj", row.total}});
            b.push_back({Utf8("mc"), row.label});
            b.push_back({Utf8("grp"), group});
            for (const auto& [column, sum] : row.items) {
                const QString name = Utf8("SFXM") + columnNumber(column);
                columns += Utf8(", ") + name;
                values += Utf8(", :") + name;
                b.push_back({name, sum});
            }
            db.exec(Utf8("INSERT INTO BM_YYSFTJ (") + columns + Utf8(") VALUES (") + values + u')', b);
        };
        for (const auto& [key, row] : rows)
            if (key != 0 || row.total != Money() || !row.items.empty())
                write(key, Utf8("0"), row);
        write(1, Utf8("9"), total);
        const QString captions = spread == u"0" ? Utf8("SELECT FPXMID AS NO, XMMC00 AS MC FROM BM_FPXM00")
                                                : Utf8("SELECT XLH000 AS NO, XMMC00 AS MC FROM BM_PARAMS");
        std::set<int> written;
        for (const db::Row& r : db.query(captions)) {
            bool ok = false;
            const int column = r.str(u"NO").trimmed().toInt(&ok);
            if (!ok || !used.count(column) || !written.insert(column).second)
                continue;
            db.exec(Utf8("INSERT INTO BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSMC) VALUES (:id, :bh, :mc)"),
                    {{Utf8("id"), batch}, {Utf8("bh"), columnNumber(column)}, {Utf8("mc"), r.str(u"MC")}});
        }
    }
    call.out(Utf8("AD_ID0000"), batch);
}

// SF_SF_CHECKHSXM: 1 while BM_PARAMS holds exactly the accounting items of BM_YYHSXM (id, code
// and name, in any order), 0 when it must be rebuilt.
void accountingParamsCurrent(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 missing = db.queryValue(Utf8(
        "SELECT COUNT(*) FROM BM_YYHSXM h WHERE NOT EXISTS (SELECT 1 FROM BM_PARAMS p WHERE p.BH0000 = h.BH0000 "
        "AND COALESCE(p.ID0000, -1) = COALESCE(h.HSXMID, -1) AND COALESCE(p.XMMC00, '') = COALESCE(h.HSXMMC, ''))")).toInt();
    const qint64 stale = db.queryValue(Utf8(
        "SELECT COUNT(*) FROM BM_PARAMS p WHERE NOT EXISTS (SELECT 1 FROM BM_YYHSXM h WHERE h.BH0000 = p.BH0000)")).toInt();
    call.out(Utf8("RESULT"), missing == 0 && stale == 0 ? 1 : 0);
}

} // namespace

void registerIncomeReportProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_KSSRMX_RBB000"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSRQ00"), inParam("AS_JSSJ00"),
                               inParam("AS_TJLB00", Utf8("0")), inParam("AS_FYFSLB", Utf8("0")), inParam("AS_SJLB00", Utf8("0")),
                               inParam("AS_TJFS00", Utf8("0")), inParam("AS_YJHSXM", Utf8("00")),
                               inParam("AS_KSMC00", Utf8("所有科室")), inParam("AS_YYID00", Utf8("0")), outParam("AD_ID0000")}),
                 deptIncomeSummary, db::ProcAccess::Writes});
    r.procedure({Utf8("SF_SF_CHECKHSXM"), {outParam("RESULT")}, accountingParamsCurrent, db::ProcAccess::Reads});
}

} // namespace his::server
