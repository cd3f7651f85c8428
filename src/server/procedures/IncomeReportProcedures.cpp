#include "InvoiceBook.h"
#include "IncomeReports.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/HandIns.h"
#include "server/tables/IncomeDays.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <map>
#include <set>

// The income statistics of the report frame. Each writes its batch into the scratch tables under
// a new batch number and changes nothing else; its caller reads the batch and undoes it.
//
// SP_SF_KSSRMX_RBB000, the department income summary. Which lines, at which time, under which
// department, payment class and fee kind is tables::IncomeLines: the lines of the period's charges
// (AS_SJLB00 "0") or of the bills the period's settlements settled ("1"), by executing department.
// Columns AS_TJFS00: "0" the item's invoice item (SFXM + FPXMID), "1" its first-level accounting
// item, "2" its accounting item, both numbered by BM_PARAMS.XLH000 (the first level by the row
// whose code is the item code's first two characters). A line whose item has no column (a drug
// line, an item outside BM_PARAMS) counts in the row total only. One row per department (BMBH00
// the department, SJYSXM "0"; lines without a department under the label row 0 "未指定科室") and
// the label row 1 "合计" (SJYSXM "9") over all of them.
namespace his::server {

using tables::IncomeLines;

tables::Fragment deptIncomeSummaryQuery(const IncomeLines::Filter& f, IncomeLines::FeeKind kind, const QString& spread,
                                        const QStringList& summed)
{
    tables::IncomeDays::Runs runs = tables::IncomeDays::runs(f.period, tables::IncomeDays::covers(f) ? summed : QStringList());
    if (runs.live.empty() && runs.summed.empty())
        runs.live.push_back(f.period);   // a period that ends before it starts: no line, as the lines say
    const QString paramsJoin = spread == u"1"   ? Utf8(" LEFT JOIN BM_PARAMS pa ON pa.BH0000 = SUBSTR(%1, 1, 2)")
                               : spread != u"0" ? Utf8(" LEFT JOIN BM_PARAMS pa ON pa.BH0000 = %1")
                                                : QString();
    const auto part = [&](const QString& dept, const QString& column, const QString& amount, const QString& from,
                          const QString& code, const tables::Fragment& w) {
        const QString col = spread == u"0" ? column : Utf8("pa.XLH000");
        return tables::Fragment{Utf8("SELECT ") + dept + Utf8(" AS KS, ") + col + Utf8(" AS COL, SUM(") + amount + Utf8(") AS JE FROM ") +
                                    from + (paramsJoin.isEmpty() ? QString() : paramsJoin.arg(code)) + Utf8(" WHERE ") + w.sql +
                                    Utf8(" GROUP BY ") + dept + Utf8(", ") + col,
                                w.params};
    };
    std::vector<tables::Fragment> parts;
    for (size_t i = 0; i < runs.live.size(); ++i) {
        IncomeLines::Filter one = f;
        one.period = runs.live[i];
        parts.push_back(part(IncomeLines::department(f.basis), Utf8("it.MZFPID"), IncomeLines::amount(kind), IncomeLines::from(),
                             IncomeLines::accountingCode(), IncomeLines::where(one, Utf8("inc%1").arg(i))));
    }
    for (size_t i = 0; i < runs.summed.size(); ++i)
        parts.push_back(part(tables::IncomeDays::department(), Utf8("s.MZFPID"), tables::IncomeDays::amount(kind), Utf8("SF_SRRHZ0 s"),
                             Utf8("s.HSBH00"), tables::IncomeDays::where(f, runs.summed[i], Utf8("day%1").arg(i))));
    if (parts.size() == 1)
        return parts.front();
    tables::Fragment all = tables::IncomeDays::unionAll(parts);
    all.sql = Utf8("SELECT KS, COL, SUM(JE) AS JE FROM (") + all.sql + Utf8(") u GROUP BY KS, COL");
    return all;
}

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

// The department income of the statistic's inputs: one row per department, their total, and the
// numbered columns used (up to `maxColumn`; a line of a higher column counts in the totals only).
struct DeptIncome {
    std::map<qint64, IncomeRow> rows;
    IncomeRow total;
    std::set<int> used;
    QString spread;
};

// The specialty statistic has no branch input (`specialty` set or -1).
std::optional<DeptIncome> deptIncome(ProcCall& call, int maxColumn, std::optional<std::optional<qint64>> specialty = std::nullopt)
{
    db::Connection& db = call.db();
    const tables::HandIns::Period p{call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_KSSJ00")).trimmed(),
                                    call.str(Utf8("AS_JSRQ00")).trimmed(), call.str(Utf8("AS_JSSJ00")).trimmed()};
    if (!tables::HandIns::isDate(p.fromDate) || !tables::HandIns::isDate(p.toDate)
        || tables::HandIns::normalTime(p.fromTime) != p.fromTime || tables::HandIns::normalTime(p.toTime) != p.toTime) {
        call.refuse(Utf8("统计时间不正确!"), Utf8("%1 %2 %3 %4").arg(p.fromDate, p.fromTime, p.toDate, p.toTime));
        return std::nullopt;
    }
    DeptIncome out;
    const QString feeKind = call.str(Utf8("AS_FYFSLB")).trimmed();
    out.spread = call.str(Utf8("AS_TJFS00")).trimmed();
    const QString& spread = out.spread;
    const QString department = call.str(Utf8("AS_KSMC00")).trimmed();
    const QString branch = specialty ? QString() : call.str(Utf8("AS_YYID00")).trimmed();
    const bool knownKind = feeKind == u"0" || feeKind == u"1" || feeKind == u"2" || feeKind == u"3";
    if (!knownKind || (spread != u"0" && spread != u"1" && spread != u"2")) {
        call.refuse(Utf8("统计参数不正确!"), Utf8("AS_FYFSLB=%1 AS_TJFS00=%2").arg(feeKind, spread));
        return std::nullopt;
    }
    IncomeLines::Filter f;
    f.period = p;
    f.pay = IncomeLines::payClass(call.str(Utf8("AS_TJLB00")));
    f.basis = IncomeLines::DeptBasis::Executing;
    f.bySettlement = call.str(Utf8("AS_SJLB00")).trimmed() == u"1";
    if (specialty)
        f.specialty = *specialty;
    if (department != Utf8("所有科室"))
        f.deptName = department;
    if (!branch.isEmpty() && branch != u"0")
        f.branch = branch;
    const db::ResultSet found = tables::IncomeDays::read(db, p, tables::IncomeDays::covers(f), [&](const QStringList& summed) {
        return deptIncomeSummaryQuery(f, IncomeLines::feeKind(feeKind), spread, summed);
    });

    out.total.label = Utf8("合计");
    for (const db::Row& r : found) {
        const Money m = r.money(u"JE");
        IncomeRow& row = out.rows[r.integer(u"KS")];
        row.total += m;
        out.total.total += m;
        bool ok = false;
        const int column = r.str(u"COL").trimmed().toInt(&ok);
        if (ok && column >= 1 && column <= maxColumn) {
            row.items[column] += m;
            out.total.items[column] += m;
            out.used.insert(column);
        }
    }
    if (!out.rows.empty()) {
        for (const db::Row& d : db.query(Utf8("SELECT BMBH00, BMMC00 FROM BM_BMBM00")))
            if (const auto it = out.rows.find(d.integer(u"BMBH00")); it != out.rows.end())
                it->second.label = d.str(u"BMMC00");
        out.rows[0].label = Utf8("未指定科室");
    }
    return out;
}

// The captions of the used columns: each column's invoice item or accounting item, once.
void writeIncomeCaptions(db::Connection& db, qint64 batch, const DeptIncome& income)
{
    const QString captions = income.spread == u"0" ? Utf8("SELECT FPXMID AS NO, XMMC00 AS MC FROM BM_FPXM00")
                                                   : Utf8("SELECT XLH000 AS NO, XMMC00 AS MC FROM BM_PARAMS");
    std::set<int> written;
    for (const db::Row& r : db.query(captions)) {
        bool ok = false;
        const int column = r.str(u"NO").trimmed().toInt(&ok);
        if (!ok || !income.used.count(column) || !written.insert(column).second)
            continue;
        db.exec(Utf8("INSERT INTO BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSMC) VALUES (:id, :bh, :mc)"),
                {{Utf8("id"), batch}, {Utf8("bh"), columnNumber(column)}, {Utf8("mc"), r.str(u"MC")}});
    }
}

// Writes the department rows (the unnamed row 0 only when it holds something) and the total row
// under key 1 through `write`.
void eachIncomeRow(const DeptIncome& income, const std::function<void(qint64 key, const QString& group, const IncomeRow&)>& write)
{
    for (const auto& [key, row] : income.rows)
        if (key != 0 || row.total != Money() || !row.items.empty())
            write(key, Utf8("0"), row);
    write(1, Utf8("9"), income.total);
}

void deptIncomeSummary(ProcCall& call)
{
    db::Connection& db = call.db();
    const std::optional<DeptIncome> income = deptIncome(call, MaxItemColumn);
    if (!income)
        return;
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    if (!income->rows.empty()) {
        eachIncomeRow(*income, [&](qint64 key, const QString& group, const IncomeRow& row) {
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
        });
        writeIncomeCaptions(db, batch, *income);
    }
    call.out(Utf8("AD_ID0000"), batch);
}

// SP_SF_MZZKGH_TJ0000, the specialty clinics' workload: the department income summary's lines
// (same inputs, same rules) of the visits registered on a number table of the specialty
// as_ZKBH00 (-1 every line), into BM_GHKSTJ: DYID00 the department (0 the lines without one,
// 1 the total row "合计", both labelled in GHRQ00), BEIZHU "0" for departments and "9" for the
// total, GHKS01 to GHKS99 the columns (a higher one counts in the totals only), XMHJ00 the row total.
void specialtyWorkload(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString given = call.str(Utf8("as_ZKBH00")).trimmed();
    bool whole = false;
    const qint64 specialty = given.toLongLong(&whole);
    if (!whole)
        return call.refuse(Utf8("专科类别不正确!"), Utf8("as_ZKBH00=") + given);
    const std::optional<DeptIncome> income = deptIncome(call, 99, std::make_optional(specialty == -1 ? std::optional<qint64>() : std::optional<qint64>(specialty)));
    if (!income)
        return;
    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    if (!income->rows.empty()) {
        eachIncomeRow(*income, [&](qint64 key, const QString& group, const IncomeRow& row) {
            QString columns = Utf8("ID0000, DYID00, GHRQ00, BEIZHU, XMHJ00"), values = Utf8(":id, :dy, :mc, :grp, :hj");
            db::Params b = Binds({{"id", batch}, {"dy", key}, {"hj", row.total}});
            b.push_back({Utf8("mc"), key == 0 || key == 1 ? row.label : QString()});
            b.push_back({Utf8("grp"), group});
            for (const auto& [column, sum] : row.items) {
                const QString name = Utf8("GHKS") + columnNumber(column);
                columns += Utf8(", ") + name;
                values += Utf8(", :") + name;
                b.push_back({name, sum});
            }
            db.exec(Utf8("INSERT INTO BM_GHKSTJ (") + columns + Utf8(") VALUES (") + values + u')', b);
        });
        writeIncomeCaptions(db, batch, *income);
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

// SP_SF_SRRHZ0_ADD000: sums the first run of whole closed days of the period not summed yet, at
// most AD_ZDTS00 of them (tables::IncomeDays), and returns the last in AS_RQ0000 and their number
// in AD_TS0000, empty and 0 when every such day is summed. Called in a save of its own per run
// before a statistic, so one run's write is all a cashier waits for.
void summariseIncomeDays(ProcCall& call)
{
    const tables::HandIns::Period p{call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_KSSJ00")).trimmed(),
                                    call.str(Utf8("AS_JSRQ00")).trimmed(), call.str(Utf8("AS_JSSJ00")).trimmed()};
    QStringList days;
    if (tables::HandIns::isDate(p.fromDate) && tables::HandIns::isDate(p.toDate))
        days = tables::IncomeDays::summariseRun(call.db(), p, int(std::clamp<qint64>(call.integer(Utf8("AD_ZDTS00")), 1, 366)));
    call.out(Utf8("AS_RQ0000"), days.isEmpty() ? QString() : days.last());
    call.out(Utf8("AD_TS0000"), qint64(days.size()));
}

} // namespace

void registerIncomeReportProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_SRRHZ0_ADD000"),
                 {inParam("AS_KSRQ00"), inParam("AS_KSSJ00", Utf8("00:00:00")), inParam("AS_JSRQ00"), inParam("AS_JSSJ00", Utf8("23:59:59")),
                  inParam("AD_ZDTS00", 1), outParam("AS_RQ0000"), outParam("AD_TS0000")},
                 summariseIncomeDays, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_KSSRMX_RBB000"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSRQ00"), inParam("AS_JSSJ00"),
                               inParam("AS_TJLB00", Utf8("0")), inParam("AS_FYFSLB", Utf8("0")), inParam("AS_SJLB00", Utf8("0")),
                               inParam("AS_TJFS00", Utf8("0")), inParam("AS_YJHSXM", Utf8("00")),
                               inParam("AS_KSMC00", Utf8("所有科室")), inParam("AS_YYID00", Utf8("0")), outParam("AD_ID0000")}),
                 deptIncomeSummary, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_MZZKGH_TJ0000"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSRQ00"), inParam("AS_JSSJ00"),
                               inParam("AS_TJLB00", Utf8("0")), inParam("AS_FYFSLB", Utf8("0")), inParam("AS_SJLB00", Utf8("0")),
                               inParam("AS_TJFS00", Utf8("0")), inParam("AS_YJHSXM", Utf8("00")),
                               inParam("AS_KSMC00", Utf8("所有科室")), inParam("as_ZKBH00", Utf8("-1")), outParam("AD_ID0000")}),
                 specialtyWorkload, db::ProcAccess::Writes});
    r.procedure({Utf8("SF_SF_CHECKHSXM"), {outParam("RESULT")}, accountingParamsCurrent, db::ProcAccess::Reads});
}

} // namespace his::server
