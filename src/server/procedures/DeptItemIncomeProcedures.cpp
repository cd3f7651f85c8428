#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/IncomeDays.h"
#include "server/tables/IncomeLines.h"

#include <map>
#include <optional>
#include <set>

// The department income by item: one BM_YYSFTJ row per ordering department of the period's fee
// lines (tables::IncomeLines), one numbered column per invoice item or accounting item, and the
// column map in BM_GHKSTJ_KSDY00 (column number -> item code). An invoice item keeps the column of
// its own code; accounting items are numbered in code order over columns 1 to 75 and 87 to 98.
namespace his::server {

using tables::IncomeLines;

namespace {

using db::ProcCall;

constexpr qint64 DeptItemTotalKey = 999999999;

// The columns an accounting item may take, in order.
std::vector<int> accountingItemColumns()
{
    std::vector<int> out;
    for (int n = 1; n <= 98; ++n)
        if (n <= 75 || n >= 87)
            out.push_back(n);
    return out;
}

struct DeptItemRow {
    Money total;
    qint64 visits = 0;
    std::map<int, Money> columns;
};

void deptItemIncome(ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(Utf8("AD_ID0000"), 0);
    tables::HandIns::Period p{call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_KSSJ00")).trimmed(),
                              call.str(Utf8("AS_JSRQ00")).trimmed(), call.str(Utf8("AS_JSSJ00")).trimmed()};
    if (!tables::HandIns::isDate(p.fromDate) || !tables::HandIns::isDate(p.toDate)
        || tables::HandIns::normalTime(p.fromTime) != p.fromTime || tables::HandIns::normalTime(p.toTime) != p.toTime)
        return call.refuse(Utf8("统计时间不正确!"), Utf8("%1 %2 %3 %4").arg(p.fromDate, p.fromTime, p.toDate, p.toTime));
    const QString levelText = call.str(Utf8("AS_TJLB00")).trimmed();
    const int level = levelText.isEmpty() ? 0 : levelText.toInt();
    if (level < 0 || level > 2 || (levelText != u"0" && levelText != u"1" && levelText != u"2" && !levelText.isEmpty()))
        return call.refuse(Utf8("核算级别不正确!"), Utf8("AS_TJLB00=") + levelText);

    IncomeLines::Filter f;
    f.period = p;
    if (const QString branch = call.str(Utf8("AS_YYID00")).trimmed(); !branch.isEmpty() && branch != u"0")
        f.branch = branch;
    // A filter on the patient's class or on an item is read from the lines; otherwise whole closed
    // days come from their sums (tables::IncomeDays).
    std::optional<tables::Fragment> patientClass, itemPrefix;
    if (const QString cls = call.str(Utf8("AS_BRLB00")).trimmed(); !cls.isEmpty() && cls != u"-1")
        patientClass = tables::Fragment{Utf8("b.BRID00 IN (SELECT BRID00 FROM BM_BRXXB0 WHERE YBLB00 = :ks_cls)"), Binds({{"ks_cls", cls}})};
    const QString item = call.str(Utf8("AS_HSXMBH")).trimmed();
    if (level != 0 && !item.isEmpty() && item != u"00")
        itemPrefix = tables::Fragment{Utf8("SUBSTR(") + IncomeLines::accountingCode() + Utf8(", 1, :ks_len) = :ks_item"),
                                      Binds({{"ks_len", qint64(item.size())}, {"ks_item", item}})};
    const auto codeOf = [level](const QString& accountingCode) {
        return level == 0 ? IncomeLines::invoiceCode() : level == 1 ? Utf8("SUBSTR(") + accountingCode + Utf8(", 1, 2)") : accountingCode;
    };
    const QString dept = IncomeLines::department(f.basis), code = codeOf(IncomeLines::accountingCode());
    const QString dayCode = codeOf(Utf8("s.HSBH00"));
    // The parts of the period: its live runs from the lines, its summed days from their sums.
    const auto parts = [&](const QStringList& summed, const auto& live, const auto& day) {
        tables::IncomeDays::Runs runs = tables::IncomeDays::runs(p, summed);
        if (runs.live.empty() && runs.summed.empty())
            runs.live.push_back(p);   // a period that ends before it starts: no line, as the lines say
        std::vector<tables::Fragment> out;
        for (size_t i = 0; i < runs.live.size(); ++i) {
            IncomeLines::Filter one = f;
            one.period = runs.live[i];
            tables::Fragment w = IncomeLines::where(one, Utf8("inc%1").arg(i));
            for (const auto& extra : {patientClass, itemPrefix})
                if (extra)
                    w = w && *extra;
            out.push_back(live(w));
        }
        // The sums keep no account class: this statistic asks for none.
        for (size_t i = 0; i < runs.summed.size(); ++i) {
            const QString tag = Utf8("day%1").arg(i);
            out.push_back(day(tables::IncomeDays::days(runs.summed[i], tag) && IncomeLines::keys(f, Utf8("0"), Utf8("s.KDKS00"), tag)));
        }
        return tables::IncomeDays::unionAll(out);
    };
    const bool covered = !patientClass && !itemPrefix;
    const db::ResultSet lines = tables::IncomeDays::read(db, p, covered, [&](const QStringList& summed) {
        return parts(
            summed,
            [&](const tables::Fragment& w) {
                return tables::Fragment{Utf8("SELECT ") + dept + Utf8(" AS KS, ") + code + Utf8(" AS CODE, SUM(") +
                                            IncomeLines::amount(IncomeLines::FeeKind::All) + Utf8(") AS JE FROM ") + IncomeLines::from() +
                                            Utf8(" WHERE ") + w.sql + Utf8(" GROUP BY ") + dept + Utf8(", ") + code,
                                        w.params};
            },
            [&](const tables::Fragment& w) {
                return tables::Fragment{Utf8("SELECT s.KDKS00 AS KS, ") + dayCode + Utf8(" AS CODE, SUM(s.HJJE00) AS JE FROM SF_SRRHZ2 s ") +
                                            Utf8("LEFT JOIN BM_FPXM00 fp ON fp.FPXMID = s.MZFPID WHERE ") + w.sql +
                                            Utf8(" GROUP BY s.KDKS00, ") + dayCode,
                                        w.params};
            });
    });
    // Each department's visits, and all of them (a visit counted once however many days it was charged on).
    const db::ResultSet visits = tables::IncomeDays::read(db, p, covered, [&](const QStringList& summed) {
        tables::Fragment u = parts(
            summed,
            [&](const tables::Fragment& w) {
                return tables::Fragment{Utf8("SELECT ") + dept + Utf8(" AS KS, b.MZID00 AS VISIT FROM ") + IncomeLines::from() +
                                            Utf8(" WHERE b.MZID00 IS NOT NULL AND ") + w.sql,
                                        w.params};
            },
            [](const tables::Fragment& w) {
                return tables::Fragment{Utf8("SELECT s.KDKS00 AS KS, s.MZID00 AS VISIT FROM SF_SRRHZ3 s WHERE ") + w.sql, w.params};
            });
        // The pairs grouped once (hashed: COUNT(DISTINCT) would sort), then each count over them:
        // the period's lines are read once, not once for each count.
        return tables::Fragment{Utf8("WITH d AS (SELECT KS, VISIT FROM (") + u.sql +
                                    Utf8(") v GROUP BY KS, VISIT) SELECT KS, COUNT(*) AS N FROM d GROUP BY KS UNION ALL SELECT ") +
                                    QString::number(DeptItemTotalKey) + Utf8(" AS KS, COUNT(*) AS N FROM (SELECT VISIT FROM d GROUP BY VISIT) e"),
                                u.params};
    });

    // The items that take a column: those with income, or (display mode "0") every item of the level.
    std::set<QString> items;
    for (const db::Row& r : lines)
        if (const QString c = r.str(u"CODE").trimmed(); !c.isEmpty())
            items.insert(c);
    if (call.str(Utf8("as_XSFS00")).trimmed() == u"0") {
        const QString all = level == 0   ? Utf8("SELECT BH0000 AS CODE FROM BM_FPXM00")
                            : level == 1 ? Utf8("SELECT YJHSBH AS CODE FROM VW_BM_YJHSXM")
                                         : Utf8("SELECT EJHSBH AS CODE FROM VW_BM_EJHSXM");
        for (const db::Row& r : db.query(all))
            if (const QString c = r.str(u"CODE").trimmed(); !c.isEmpty() && (level == 0 || item.isEmpty() || item == u"00" || c.startsWith(item)))
                items.insert(c);
    }
    std::map<QString, int> columnOf;
    const std::vector<int> free = accountingItemColumns();
    size_t next = 0;
    for (const QString& c : items) {
        if (level == 0) {
            bool ok = false;
            const int n = c.toInt(&ok);
            if (ok && n >= 1 && n <= 98)
                columnOf[c] = n;
        } else if (next < free.size()) {
            columnOf[c] = free[next++];
        }
    }

    std::map<qint64, DeptItemRow> rows;
    for (const db::Row& r : lines) {
        const Money amount = r.money(u"JE");
        const auto col = columnOf.find(r.str(u"CODE").trimmed());
        for (const qint64 key : {r.integer(u"KS"), DeptItemTotalKey}) {
            DeptItemRow& row = rows[key];
            row.total += amount;
            if (col != columnOf.end())
                row.columns[col->second] += amount;
        }
    }
    for (const db::Row& r : visits)
        if (const auto it = rows.find(r.integer(u"KS")); it != rows.end())
            it->second.visits = r.integer(u"N");
    DeptItemRow& total = rows[DeptItemTotalKey];
    for (const auto& [c, n] : columnOf)
        total.columns.try_emplace(n);

    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    for (const auto& [c, n] : columnOf)
        db.exec(Utf8("INSERT INTO BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSMC, GHKSBH) VALUES (:id, :bh, :mc, :n)"),
                Binds({{"id", batch}, {"bh", QString::number(n).rightJustified(2, u'0')}, {"mc", c}, {"n", n}}));
    for (const auto& [key, row] : rows) {
        QString names = Utf8("ID0000, BMBH00, XMHJ00, YPHJ00"), values = Utf8(":id, :ks, :total, :visits");
        db::Params binds = Binds({{"id", batch}, {"ks", key}, {"total", row.total}, {"visits", row.visits}});
        for (const auto& [n, amount] : row.columns) {
            const QString column = Utf8("SFXM") + QString::number(n).rightJustified(2, u'0');
            names += Utf8(", ") + column;
            values += Utf8(", :") + column;
            binds.push_back({column, amount});
        }
        db.exec(Utf8("INSERT INTO BM_YYSFTJ (") + names + Utf8(") VALUES (") + values + u')', binds);
    }
}

} // namespace

void registerDeptItemIncomeProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_KSSRTJ"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_KSSJ00", Utf8("00:00:00")), inParam("AS_JSRQ00"),
                               inParam("AS_JSSJ00", Utf8("23:59:59")), inParam("AS_TJLB00", Utf8("0")), inParam("AS_BRLB00", Utf8("-1")),
                               inParam("AS_HSXMBH", Utf8("00")), inParam("AS_YYID00", Utf8("0")), inParam("as_XSFS00", Utf8("1")),
                               outParam("AD_ID0000")}),
                 deptItemIncome, db::ProcAccess::Writes});
}

} // namespace his::server
