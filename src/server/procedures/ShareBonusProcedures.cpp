#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/IncomeLines.h"
#include "server/tables/Registrations.h"

#include <map>
#include <set>

// The department income share and the doctors' bonus distribution: the period's income lines
// (tables::IncomeLines) by ordering department, or by ordering department and doctor, spread over
// the accounting items of one level, one numbered column per item. They write one batch of
// BM_YYSFTJ with its captions in BM_GHKSTJ_KSDY00 and change nothing else.
namespace his::server {

using tables::IncomeLines;

namespace {

using db::ProcCall;

constexpr qint64 ShareTotalKey = 999999999;
// Columns 76 to 86 are not read by the windows; 99 and 100 carry counts and keys.
constexpr int ShareFirstGap = 76, ShareAfterGap = 87, ShareLastSlot = 98;

std::optional<tables::HandIns::Period> sharePeriod(ProcCall& call)
{
    using tables::HandIns;
    const HandIns::Period p{call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_KSSJ00")).trimmed(),
                            call.str(Utf8("AS_JSRQ00")).trimmed(), call.str(Utf8("AS_JSSJ00")).trimmed()};
    if (HandIns::isDate(p.fromDate) && HandIns::isDate(p.toDate) && HandIns::normalTime(p.fromTime) == p.fromTime
        && HandIns::normalTime(p.toTime) == p.toTime)
        return p;
    call.refuse(Utf8("统计时间不正确!"), Utf8("%1 %2 %3 %4").arg(p.fromDate, p.fromTime, p.toDate, p.toTime));
    return std::nullopt;
}

// The slot of the n-th accounting item (from 0): 1 to 75, then 87 to 98; 0 past the last.
int shareSlot(int n)
{
    const int slot = n + 1 < ShareFirstGap ? n + 1 : n + 1 + (ShareAfterGap - ShareFirstGap);
    return slot <= ShareLastSlot ? slot : 0;
}

struct ShareRow {
    Money total;
    std::map<int, Money> slotMap;
    qint64 count = 0;   // SFXM99 of the share report: registrations
};

void writeShareRow(db::Connection& db, qint64 batch, qint64 key, const ShareRow& row, const db::Value& sfxm99, const db::Value& sfxm100)
{
    QString names = Utf8("ID0000, BMBH00, XMHJ00, SFXM99, SFXM100"), values = Utf8(":id, :key, :total, :s99, :s100");
    db::Params binds = Binds({{"id", batch}, {"key", key}, {"total", row.total}, {"s99", sfxm99}, {"s100", sfxm100}});
    for (const auto& [slot, amount] : row.slotMap) {
        const QString column = Utf8("SFXM") + QString::number(slot).rightJustified(2, u'0');
        names += Utf8(", ") + column;
        values += Utf8(", :") + column;
        binds.push_back({column, amount});
    }
    db.exec(Utf8("INSERT INTO BM_YYSFTJ (") + names + Utf8(") VALUES (") + values + u')', binds);
}

// What both statistics share: the lines, grouped by department, a second key and accounting code.
struct ShareLines {
    struct Key {
        qint64 dept, second;
        bool operator<(const Key& o) const { return dept != o.dept ? dept < o.dept : second < o.second; }
    };
    std::map<Key, std::map<QString, Money>> amounts;   // by (department, second key), then code
    std::set<QString> codes;
};

// Reads the lines; `second` is the SQL of the second key (0 for none). Refuses and returns
// nothing when an input is wrong.
std::optional<ShareLines> readShareLines(ProcCall& call, const QString& second, bool drugsLeftOut)
{
    const auto period = sharePeriod(call);
    if (!period)
        return std::nullopt;
    if (call.str(Utf8("AS_TJLB00")).trimmed() != u"0") {
        call.refuse(Utf8("只能按记账时间统计!"), Utf8("AS_TJLB00=") + call.str(Utf8("AS_TJLB00")));
        return std::nullopt;
    }
    const QString level = call.str(Utf8("AS_HSLB00")).trimmed();
    if (level != u"1" && level != u"2") {
        call.refuse(Utf8("统计类别不正确!"), Utf8("AS_HSLB00=") + level);
        return std::nullopt;
    }
    IncomeLines::Filter f;
    f.period = *period;
    f.drugsLeftOut = drugsLeftOut;
    const QString dept = call.str(Utf8("AS_KSBH00")).trimmed();
    if (!dept.isEmpty() && dept != u"-1") {
        bool ok = false;
        f.dept = dept.toLongLong(&ok);
        if (!ok) {
            call.refuse(Utf8("科室不正确!"), Utf8("AS_KSBH00=") + dept);
            return std::nullopt;
        }
    }
    const tables::Fragment w = IncomeLines::where(f);
    const QString code = level == u"1" ? Utf8("SUBSTR(") + IncomeLines::accountingCode() + Utf8(", 1, 2)") : IncomeLines::accountingCode();
    const QString ks = IncomeLines::department(f.basis);
    ShareLines out;
    for (const db::Row& r : call.db().query(Utf8("SELECT ") + ks + Utf8(" AS KS, ") + second + Utf8(" AS K2, ") + code +
                                                Utf8(" AS HS, SUM(") + IncomeLines::amount(IncomeLines::FeeKind::All) +
                                                Utf8(") AS JE FROM ") + IncomeLines::from() + Utf8(" WHERE ") + w.sql +
                                                Utf8(" GROUP BY ") + ks + (second == u"0" ? QString() : Utf8(", ") + second) + Utf8(", ") + code,
                                            w.params)) {
        const QString hs = r.isNull(u"HS") ? QString() : r.str(u"HS").trimmed();
        out.amounts[{r.integer(u"KS"), r.isNull(u"K2") ? 0 : r.integer(u"K2")}][hs] += r.money(u"JE");
        if (!hs.isEmpty())
            out.codes.insert(hs);
    }
    return out;
}

// The batch, its slotMap' captions (the accounting codes) and the code -> slot map; nullopt and a
// refusal when the level has more items than slotMap.
std::optional<std::map<QString, int>> shareSlots(ProcCall& call, const std::set<QString>& codes, qint64 batch)
{
    std::map<QString, int> slotMap;
    int n = 0;
    for (const QString& c : codes) {
        const int slot = shareSlot(n++);
        if (slot == 0) {
            call.refuse(Utf8("核算项目过多，无法统计!"), Utf8("%1 items").arg(codes.size()));
            return std::nullopt;
        }
        slotMap[c] = slot;
        call.db().exec(Utf8("INSERT INTO BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSMC, GHKSBH) VALUES (:id, :bh, :mc, :slot)"),
                       Binds({{"id", batch}, {"bh", QString::number(slot).rightJustified(2, u'0')}, {"mc", c}, {"slot", slot}}));
    }
    return slotMap;
}

void addToRow(ShareRow& row, const std::map<QString, Money>& byCode, const std::map<QString, int>& slotMap)
{
    for (const auto& [code, amount] : byCode) {
        row.total += amount;
        if (const auto it = slotMap.find(code); it != slotMap.end())
            row.slotMap[it->second] += amount;
    }
}

// SP_SF_MZKSSRFCBB: one row per ordering department (0 for lines without one), with its
// registrations of the period in SFXM99; with AS_SFAYSZ "1" one row per department and doctor
// group (ZS_YSZMX0 of the ordering doctor; 0 for none) with the group in SFXM100; the row
// 999999999 holds the totals. The bonus kind (AS_BBLB00 "1") leaves drug lines out.
void deptIncomeShare(ProcCall& call)
{
    const bool byGroup = call.str(Utf8("AS_SFAYSZ")).trimmed() == u"1";
    const bool bonus = call.str(Utf8("AS_BBLB00")).trimmed() == u"1";
    const auto lines = readShareLines(
        call, byGroup ? Utf8("COALESCE((SELECT MIN(g.YSZID0) FROM ZS_YSZMX0 g WHERE g.YGBH00 = m.KDYS00), 0)") : Utf8("0"), bonus);
    if (!lines)
        return;
    db::Connection& db = call.db();
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    const auto slotMap = shareSlots(call, lines->codes, batch);
    if (!slotMap)
        return;
    call.out(Utf8("AD_ID0000"), batch);

    std::map<qint64, qint64> registrations;
    const tables::HandIns::Period p = *sharePeriod(call);
    const tables::Fragment within = tables::HandIns::within(p, Utf8("r.GHRQ00"), Utf8("r.GHSJ00"), Utf8("reg"));
    for (const db::Row& r : db.query(Utf8("SELECT COALESCE(r.GHKS00, 0) AS KS, COUNT(*) AS N FROM SF_BRXXB0 r WHERE ") + tables::Registrations::countedVisit(u"r") + Utf8(" AND ") +
                                         within.sql + Utf8(" GROUP BY COALESCE(r.GHKS00, 0)"),
                                     within.params))
        registrations[r.integer(u"KS")] = r.integer(u"N");

    ShareRow total;
    std::set<qint64> counted;
    for (const auto& [key, byCode] : lines->amounts) {
        ShareRow row;
        addToRow(row, byCode, *slotMap);
        addToRow(total, byCode, *slotMap);
        // A department's registrations go on its first row only, so the total counts them once.
        const qint64 regs = counted.insert(key.dept).second ? registrations[key.dept] : 0;
        total.count += regs;
        writeShareRow(db, batch, key.dept, row, regs, byGroup ? db::Value(key.second) : db::Value());
    }
    if (!lines->amounts.empty())
        writeShareRow(db, batch, ShareTotalKey, total, total.count, {});
}

// SP_SF_MZYSJJSRFPBB: per ordering department a row (SFXM99 0) and a row per ordering doctor
// (SFXM99 the doctor's staff number), and the total row 999999999. Drug lines are left out.
void doctorBonusShare(ProcCall& call)
{
    const auto lines = readShareLines(call, Utf8("COALESCE(m.KDYS00, 0)"), true);
    if (!lines)
        return;
    db::Connection& db = call.db();
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    const auto slotMap = shareSlots(call, lines->codes, batch);
    if (!slotMap)
        return;
    call.out(Utf8("AD_ID0000"), batch);
    std::map<qint64, ShareRow> departments;
    ShareRow total;
    for (const auto& [key, byCode] : lines->amounts) {
        ShareRow row;
        addToRow(row, byCode, *slotMap);
        addToRow(departments[key.dept], byCode, *slotMap);
        addToRow(total, byCode, *slotMap);
        // Lines without a doctor count on the department's row only.
        if (key.second != 0)
            writeShareRow(db, batch, key.dept, row, key.second, {});
    }
    for (const auto& [dept, row] : departments)
        writeShareRow(db, batch, dept, row, qint64(0), {});
    if (!lines->amounts.empty())
        writeShareRow(db, batch, ShareTotalKey, total, qint64(0), {});
}

} // namespace

void registerShareBonusProcedures(Registry& r)
{
    const auto period = [](std::vector<db::ProcParam> more, std::vector<db::ProcParam> after) {
        std::vector<db::ProcParam> p{inParam("AS_KSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSRQ00"), inParam("AS_JSSJ00")};
        p.insert(p.end(), more.begin(), more.end());
        p.push_back(outParam("AD_ID0000"));
        p = withMessages(std::move(p));
        p.insert(p.end(), after.begin(), after.end());
        return p;
    };
    r.procedure({Utf8("SP_SF_MZKSSRFCBB"),
                 period({inParam("AS_KSBH00", Utf8("-1")), inParam("AS_TJLB00", Utf8("0")), inParam("AS_BBLB00", Utf8("0")),
                         inParam("AS_HSLB00", Utf8("1"))},
                        {inParam("AS_SFAYSZ", Utf8("0"))}),
                 deptIncomeShare, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_MZYSJJSRFPBB"),
                 period({inParam("AS_KSBH00", Utf8("-1")), inParam("AS_TJLB00", Utf8("0")), inParam("AS_HSLB00", Utf8("1"))}, {}),
                 doctorBonusShare, db::ProcAccess::Writes});
}

} // namespace his::server
