#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/HandIns.h"
#include "server/tables/IncomeLines.h"
#include "server/tables/LabourFees.h"
#include "server/tables/Registrations.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

// The registration volumes: valid visits (tables::Registrations::countedVisit) by the moment of
// their registration.
//
// SP_SF_GHTJ00_RBB000: BM_YYSFTJ, one row per day (BMMC00 "YYYYMMDD"): SFXMnn the registrations of
// department nn (captioned in BM_GHKSTJ_KSDY00, departments in number order), SFXM199 first
// visits, SFXM200 return visits, XMHJ00 the day's total.
// SP_SF_GHLBTJ_RBB000: BM_GHKSTJ, one row per department (GHRQ00 its name) or, with as_SFXSYS
// "1", per department and clerk (BEIZHU, GHKS97 the clerk's place in the department):
// GHKSnn the registrations of class nn (01 to 39), GHKS61 first visits, GHKS62 return visits,
// GHKS63 and XMHJ00 the row total.
// SP_SF_YFMZZLLQK: BM_GHKSTJ, the month's calendar: block XMHJ00 1 to 6 one week from Sunday,
// line DYID00 1 the days of the month and line 2 their registrations in GHKS01 (Sunday) to
// GHKS07 (Saturday); block 10 line 2 each weekday's total, block 11 line 2 its average per day;
// block 13 in GHKS01 the three busiest weekdays as digits (1 Monday ... 7 Sunday), busiest first.
// SP_SF_YSYXGH_TJ: BM_GHKSTJ, one row per seeing doctor (GHRQ00 his name, GHKS72 his number,
// GHKS70 his department's), of the registering department AS_KSID00 ("-1" every one): the
// registrations by the kind of their class, GHKS04 "普通", GHKS05 "副主任", GHKS06 "主任", GHKS07
// emergencies (the visit's emergency mark or a class named so), GHKS08 specialty numbers, GHKS09 the
// others, GHKS71 the total.
// SP_SF_MZYSBFGZLTJ: BM_YYSFTJ, the period's fee lines without drugs by ordering department
// (BMBH00) and ordering doctor (SFXM99; 0 on the department's total row), the accounting items of
// level AS_HSLB00 in SFXM01 to SFXM75 and SFXM87 to SFXM98 (in code order; BM_GHKSTJ_KSDY00 maps the
// column number GHKSBH to the item's code GHKSMC), XMHJ00 the row's total; 999999999 the grand total.
namespace his::server {

namespace {

using db::ProcCall;
using tables::HandIns;

constexpr int DepartmentColumns = 198, FirstVisitColumn = 199, ReturnVisitColumn = 200;
constexpr int ClassColumns = 39;

std::optional<HandIns::Period> volumePeriod(ProcCall& call)
{
    const HandIns::Period p{call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_KSSJ00")).trimmed(),
                            call.str(Utf8("AS_JSRQ00")).trimmed(), call.str(Utf8("AS_JSSJ00")).trimmed()};
    const bool dates = HandIns::isDate(p.fromDate) && HandIns::isDate(p.toDate);
    if (dates && HandIns::normalTime(p.fromTime) == p.fromTime && HandIns::normalTime(p.toTime) == p.toTime)
        return p;
    call.refuse(Utf8("统计时间不正确!"), p.fromDate + u' ' + p.fromTime + u' ' + p.toDate + u' ' + p.toTime);
    return std::nullopt;
}

// The period's visits grouped by `keys` (SQL over SF_BRXXB0 r), with the first-visit mark CZ and
// the count N.
db::ResultSet visitCounts(db::Connection& db, const HandIns::Period& p, const QString& keys)
{
    const tables::Fragment w = HandIns::within(p, Utf8("r.GHRQ00"), Utf8("r.GHSJ00"), Utf8("gv"));
    return db.query(Utf8("SELECT ") + keys + Utf8(", CASE WHEN r.SFCZ00 = '0' THEN 1 ELSE 0 END AS CZ, COUNT(*) AS N FROM SF_BRXXB0 r "
                                               "LEFT JOIN BM_BMBM00 k ON k.BMBH00 = r.GHKS00 WHERE ")
                        + w.sql + Utf8(" AND ") + tables::Registrations::countedVisit(u"r") + Utf8(" GROUP BY ") + keys
                        + Utf8(", CASE WHEN r.SFCZ00 = '0' THEN 1 ELSE 0 END"),
                    w.params);
}

QString slot(const char* prefix, int n)
{
    return Utf8(prefix) + QString::number(n).rightJustified(2, u'0');
}

// One scratch row: its fixed columns and numbered counts.
void writeRow(db::Connection& db, const char* table, const std::vector<std::pair<QString, db::Value>>& values)
{
    QString names, marks;
    db::Params binds;
    for (const auto& [column, value] : values) {
        names += (names.isEmpty() ? QString() : Utf8(", ")) + column;
        marks += (marks.isEmpty() ? Utf8(":") : Utf8(", :")) + column;
        binds.push_back({column, value});
    }
    db.exec(Utf8("INSERT INTO ") + Utf8(table) + Utf8(" (") + names + Utf8(") VALUES (") + marks + u')', binds);
}

// SP_SF_GHTJ00_RBB000
void registrationsByDepartment(ProcCall& call)
{
    const std::optional<HandIns::Period> p = volumePeriod(call);
    if (!p)
        return;
    db::Connection& db = call.db();
    const db::ResultSet rows = visitCounts(db, *p, Utf8("r.GHRQ00, COALESCE(r.GHKS00, 0), k.BMMC00"));
    std::map<qint64, QString> departments;
    for (const db::Row& r : rows)
        departments[r.at(1).toInt()] = r.at(2).toString().trimmed();
    if (departments.size() > size_t(DepartmentColumns))
        return call.refuse(Utf8("挂号科室超过198个,不能统计!"), QString::number(departments.size()));
    std::map<qint64, int> column;
    for (const auto& [dept, name] : departments)
        column[dept] = int(column.size()) + 1;
    struct Day {
        std::map<int, qint64> counts;
        qint64 total = 0;
    };
    std::map<QString, Day> days;
    for (const db::Row& r : rows) {
        Day& d = days[r.at(0).toString().trimmed()];
        const qint64 n = r.integer(u"N");
        d.counts[column[r.at(1).toInt()]] += n;
        d.counts[r.integer(u"CZ") == 1 ? FirstVisitColumn : ReturnVisitColumn] += n;
        d.total += n;
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    for (const auto& [dept, n] : column)
        writeRow(db, "BM_GHKSTJ_KSDY00", {{Utf8("ID0000"), batch}, {Utf8("BH0000"), QString::number(n).rightJustified(2, u'0')},
                                          {Utf8("GHKSMC"), departments[dept]}, {Utf8("GHKSBH"), dept}});
    for (const auto& [date, d] : days) {
        std::vector<std::pair<QString, db::Value>> values{{Utf8("ID0000"), batch}, {Utf8("BMMC00"), date}, {Utf8("XMHJ00"), Money::fromYuan(d.total)}};
        for (const auto& [n, count] : d.counts)
            values.push_back({slot("SFXM", n), Money::fromYuan(count)});
        writeRow(db, "BM_YYSFTJ", values);
    }
}

// SP_SF_GHLBTJ_RBB000
void registrationsByClass(ProcCall& call)
{
    const std::optional<HandIns::Period> p = volumePeriod(call);
    if (!p)
        return;
    const bool byClerk = call.str(Utf8("AS_SFXSYS")).trimmed() == u"1";
    db::Connection& db = call.db();
    const QString keys = Utf8("COALESCE(k.BMMC00, ''), r.GHLB00") + (byClerk ? Utf8(", COALESCE(r.GHYXM0, '')") : QString());
    struct Line {
        std::map<int, qint64> counts;
        qint64 first = 0, total = 0;
    };
    // Department name, then clerk: the rows in the order the window lists them.
    std::map<std::pair<QString, QString>, Line> lines;
    for (const db::Row& r : visitCounts(db, *p, keys)) {
        Line& l = lines[{r.at(0).toString().trimmed(), byClerk ? r.at(2).toString().trimmed() : QString()}];
        const qint64 n = r.integer(u"N");
        const qint64 regClass = r.at(1).toInt();
        // A class numbered outside the columns is counted in the totals only.
        if (regClass >= 1 && regClass <= ClassColumns)
            l.counts[int(regClass)] += n;
        if (r.integer(u"CZ") == 1)
            l.first += n;
        l.total += n;
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    QString department;
    int place = 0;
    for (const auto& [key, l] : lines) {
        place = key.first == department ? place + 1 : 1;
        department = key.first;
        std::vector<std::pair<QString, db::Value>> values{
            {Utf8("ID0000"), batch}, {Utf8("GHRQ00"), key.first}, {Utf8("GHKS61"), Money::fromYuan(l.first)},
            {Utf8("GHKS62"), Money::fromYuan(l.total - l.first)}, {Utf8("GHKS63"), Money::fromYuan(l.total)},
            {Utf8("XMHJ00"), Money::fromYuan(l.total)}, {Utf8("GHKS97"), Money::fromYuan(place)}};
        if (byClerk)
            values.push_back({Utf8("BEIZHU"), key.second});
        for (const auto& [n, count] : l.counts)
            values.push_back({slot("GHKS", n), Money::fromYuan(count)});
        writeRow(db, "BM_GHKSTJ", values);
    }
}

// SP_SF_YFMZZLLQK
void monthlyVolume(ProcCall& call)
{
    const QString given = call.str(Utf8("AD_GHRQ00")).trimmed().remove(u'-');
    if (!HandIns::isDate(given.left(8)))
        return call.refuse(Utf8("统计日期不正确!"), Utf8("AD_GHRQ00=") + call.str(Utf8("AD_GHRQ00")));
    const QDate anyDay = QDate::fromString(given.left(8), Utf8("yyyyMMdd"));
    const QDate first(anyDay.year(), anyDay.month(), 1), last = first.addMonths(1).addDays(-1);
    db::Connection& db = call.db();
    std::map<QString, qint64> perDay;
    const HandIns::Period month{first.toString(Utf8("yyyyMMdd")), Utf8("00:00:00"), last.toString(Utf8("yyyyMMdd")), Utf8("23:59:59")};
    for (const db::Row& r : visitCounts(db, month, Utf8("r.GHRQ00")))
        perDay[r.at(0).toString().trimmed()] += r.integer(u"N");

    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    const auto row = [&](int block, int line, const QString& label, const std::array<std::optional<qint64>, 7>& cells) {
        std::vector<std::pair<QString, db::Value>> values{
            {Utf8("ID0000"), batch}, {Utf8("GHRQ00"), label}, {Utf8("XMHJ00"), Money::fromYuan(block)}, {Utf8("DYID00"), qint64(line)}};
        for (int i = 0; i < 7; ++i)
            if (cells[size_t(i)])
                values.push_back({slot("GHKS", i + 1), Money::fromYuan(*cells[size_t(i)])});
        writeRow(db, "BM_GHKSTJ", values);
    };
    std::array<qint64, 7> weekdayTotal{}, weekdayDays{};
    int block = 1;
    std::array<std::optional<qint64>, 7> days{}, counts{};
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const int column = d.dayOfWeek() % 7;   // Sunday first
        const qint64 n = perDay[d.toString(Utf8("yyyyMMdd"))];
        days[size_t(column)] = d.day();
        counts[size_t(column)] = n;
        weekdayTotal[size_t(column)] += n;
        ++weekdayDays[size_t(column)];
        if (column == 6 || d == last) {
            row(block, 1, Utf8("第%1周").arg(block), days);
            row(block, 2, Utf8("门诊量"), counts);
            days = {};
            counts = {};
            ++block;
        }
    }
    std::array<std::optional<qint64>, 7> totals{}, averages{};
    for (size_t i = 0; i < 7; ++i) {
        totals[i] = weekdayTotal[i];
        averages[i] = weekdayDays[i] ? (weekdayTotal[i] + weekdayDays[i] / 2) / weekdayDays[i] : 0;
    }
    row(10, 2, Utf8("合计"), totals);
    row(11, 2, Utf8("日均"), averages);
    // The busiest weekdays, Monday numbered 1 and Sunday 7; a month without visits has none.
    std::array<int, 7> order{1, 2, 3, 4, 5, 6, 0};
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return weekdayTotal[size_t(a)] > weekdayTotal[size_t(b)]; });
    if (weekdayTotal[size_t(order[0])] > 0) {
        qint64 digits = 0;
        for (int i = 0; i < 3; ++i)
            digits = digits * 10 + (order[size_t(i)] == 0 ? 7 : order[size_t(i)]);
        row(13, 1, Utf8("高峰日"), {digits});
    }
}

// The kind column of a registration: an emergency visit, else by its class's name.
int doctorKindColumn(const QString& emergency, const QString& className)
{
    if (emergency.trimmed() == u"1" || className.contains(Utf8("急诊")))
        return 7;
    if (className.contains(Utf8("副主任")))
        return 5;
    if (className.contains(Utf8("主任")))
        return 6;
    if (className.contains(Utf8("专科")))
        return 8;
    if (className.contains(Utf8("普通")))
        return 4;
    return 9;
}

// SP_SF_YSYXGH_TJ
void registrationsByDoctor(ProcCall& call)
{
    const std::optional<HandIns::Period> p = volumePeriod(call);
    if (!p)
        return;
    const QString department = call.str(Utf8("AS_KSID00")).trimmed();
    bool numbered = false;
    const qint64 departmentId = department.toLongLong(&numbered);
    if (!department.isEmpty() && !numbered)
        return call.refuse(Utf8("科室不正确!"), Utf8("AS_KSID00=") + department);
    db::Connection& db = call.db();
    tables::Fragment w = HandIns::within(*p, Utf8("r.GHRQ00"), Utf8("r.GHSJ00"), Utf8("yd"));
    if (numbered && departmentId != -1)
        w = w && tables::Fragment{Utf8("r.GHKS00 = :ydks"), Binds({{"ydks", departmentId}})};
    struct Doctor {
        QString name;
        qint64 department = 0;
        std::map<int, qint64> counts;
        qint64 total = 0;
    };
    std::map<qint64, Doctor> doctors;
    for (const db::Row& r : db.query(Utf8("SELECT COALESCE(r.JZYS00, 0) AS YS, MAX(COALESCE(r.JZYSXM, y.ZWXM00, '')) AS XM, "
                                          "MAX(COALESCE(y.BMBH00, 0)) AS KS, COALESCE(r.SFJZLB, '') AS JZ, COALESCE(l.LBMC00, '') AS LB, "
                                          "COUNT(*) AS N FROM SF_BRXXB0 r LEFT JOIN BM_YGBM00 y ON y.YGBH00 = r.JZYS00 "
                                          "LEFT JOIN BM_GHLBB0 l ON l.LBBH00 = r.GHLB00 WHERE ")
                                         + w.sql + Utf8(" AND ") + tables::Registrations::countedVisit(u"r")
                                         + Utf8(" GROUP BY COALESCE(r.JZYS00, 0), COALESCE(r.SFJZLB, ''), COALESCE(l.LBMC00, '')"),
                                     w.params)) {
        Doctor& d = doctors[r.integer(u"YS")];
        d.name = r.str(u"XM").trimmed();
        d.department = r.integer(u"KS");
        const qint64 n = r.integer(u"N");
        d.counts[doctorKindColumn(r.str(u"JZ"), r.str(u"LB"))] += n;
        d.total += n;
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    for (const auto& [id, d] : doctors) {
        std::vector<std::pair<QString, db::Value>> values{{Utf8("ID0000"), batch}, {Utf8("GHRQ00"), d.name},
                                                          {Utf8("GHKS70"), Money::fromYuan(d.department)},
                                                          {Utf8("GHKS72"), Money::fromYuan(id)}, {Utf8("GHKS71"), Money::fromYuan(d.total)}};
        for (const auto& [column, count] : d.counts)
            values.push_back({slot("GHKS", column), Money::fromYuan(count)});
        writeRow(db, "BM_GHKSTJ", values);
    }
}

constexpr qint64 WorkloadTotalKey = 999999999;

// SP_SF_MZYSBFGZLTJ
void doctorItemWorkload(ProcCall& call)
{
    const std::optional<HandIns::Period> p = volumePeriod(call);
    if (!p)
        return;
    const QString level = call.str(Utf8("AS_HSLB00")).trimmed();
    if (level != u"1" && level != u"2")
        return call.refuse(Utf8("核算级别不正确!"), Utf8("AS_HSLB00=") + level);
    using tables::IncomeLines;
    IncomeLines::Filter f;
    f.period = *p;
    f.drugsLeftOut = true;
    const QString department = call.str(Utf8("AS_KSBH00")).trimmed();
    bool numbered = false;
    const qint64 departmentId = department.toLongLong(&numbered);
    if (!department.isEmpty() && !numbered)
        return call.refuse(Utf8("科室不正确!"), Utf8("AS_KSBH00=") + department);
    if (!department.isEmpty() && departmentId != -1)
        f.dept = departmentId;
    const tables::Fragment w = IncomeLines::where(f);
    const QString code = level == u"1" ? Utf8("SUBSTR(") + IncomeLines::accountingCode() + Utf8(", 1, 2)") : IncomeLines::accountingCode();
    db::Connection& db = call.db();
    const db::ResultSet lines = db.query(Utf8("SELECT COALESCE(m.KDKS00, 0) AS KS, COALESCE(m.KDYS00, 0) AS YS, ") + code + Utf8(" AS CODE, SUM(")
                                             + IncomeLines::amount(IncomeLines::FeeKind::All) + Utf8(") AS JE FROM ") + IncomeLines::from()
                                             + Utf8(" WHERE ") + w.sql + Utf8(" GROUP BY COALESCE(m.KDKS00, 0), COALESCE(m.KDYS00, 0), ") + code,
                                         w.params);
    std::map<QString, int> columnOf;
    for (const db::Row& r : lines)
        if (const QString c = r.str(u"CODE").trimmed(); !c.isEmpty())
            columnOf.emplace(c, 0);
    int next = 0;
    for (auto& [c, n] : columnOf) {
        ++next;
        n = next <= 75 ? next : next + 11;   // 76 to 86 are not read
        if (n > 98)
            n = 0;
    }
    struct WorkloadRow {
        Money total;
        std::map<int, Money> columns;
    };
    // (department, doctor): a doctor's row, his department's total (doctor 0) and the grand total.
    std::map<std::pair<qint64, qint64>, WorkloadRow> rows;
    for (const db::Row& r : lines) {
        const Money amount = r.money(u"JE");
        const int column = columnOf[r.str(u"CODE").trimmed()];
        for (const std::pair<qint64, qint64>& key : {std::pair{r.integer(u"KS"), r.integer(u"YS")}, std::pair{r.integer(u"KS"), qint64(0)},
                                                     std::pair{WorkloadTotalKey, qint64(0)}}) {
            WorkloadRow& row = rows[key];
            row.total += amount;
            if (column > 0)
                row.columns[column] += amount;
        }
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    for (const auto& [c, n] : columnOf)
        if (n > 0)
            writeRow(db, "BM_GHKSTJ_KSDY00", {{Utf8("ID0000"), batch}, {Utf8("BH0000"), QString::number(n).rightJustified(2, u'0')},
                                              {Utf8("GHKSMC"), c}, {Utf8("GHKSBH"), qint64(n)}});
    for (const auto& [key, row] : rows) {
        // A doctor whose lines sum to nothing is not listed.
        if (row.total.isZero() && key.second != 0)
            continue;
        std::vector<std::pair<QString, db::Value>> values{{Utf8("ID0000"), batch}, {Utf8("BMBH00"), key.first},
                                                          {Utf8("SFXM99"), Money::fromYuan(key.second)}, {Utf8("XMHJ00"), row.total}};
        for (const auto& [n, amount] : row.columns)
            values.push_back({slot("SFXM", n), amount});
        writeRow(db, "BM_YYSFTJ", values);
    }
}

// A filter input that is "-1" (every one) or a whole number; nullopt after refusing it.
std::optional<std::optional<qint64>> wholeOrAll(ProcCall& call, const char* name, const char* refusal)
{
    const QString given = call.str(Utf8(name)).trimmed();
    bool whole = false;
    const qint64 value = given.toLongLong(&whole);
    if (given.isEmpty() || (whole && value == -1))
        return std::optional<qint64>();
    if (!whole) {
        call.refuse(Utf8(refusal), Utf8(name) + u'=' + given);
        return std::nullopt;
    }
    return std::optional<qint64>(value);
}

// A whole count (net of correcting and refund rows) with the visits and patients behind it.
struct UseFigures {
    std::set<qint64> visits, insured;
    qint64 prescriptions = 0, treatments = 0, patent = 0;
    void add(const db::Row& r, bool prescription)
    {
        const qint64 n = r.integer(u"N");
        visits.insert(r.integer(u"GHID00"));
        if (r.integer(u"YB") == 1)
            insured.insert(r.integer(u"BRID00"));
        if (!prescription) {
            treatments += n;
            return;
        }
        prescriptions += n;
        if (r.str(u"DL").trimmed() == u"1")
            patent += n;
    }
    UseFigures& operator+=(const UseFigures& o)
    {
        visits.insert(o.visits.begin(), o.visits.end());
        insured.insert(o.insured.begin(), o.insured.end());
        prescriptions += o.prescriptions;
        treatments += o.treatments;
        patent += o.patent;
        return *this;
    }
};

// SP_SF_YSDNSYQK_EDIT00, how much of each doctor's work he entered on his own computer. Over the
// valid visits registered in the period, a doctor's work is his charged prescriptions (YSGZH0;
// a correcting prescription counts -1) and the fee lines he ordered (KDYS00) in the treatment
// invoice items (a refund's negated line counts -1). Type 1 "医生站" is what he wrote at his
// station: prescriptions not entered at the charge desk (CFSRBZ not '2') and lines of an order
// not entered at the desk (YJLRBZ not 'Y'); type 2 "收费处" the rest; type 3 "合计" both. Per
// type: SFRC00 the visits, CFSL00 the prescriptions, ZLXMSL the treatment lines, YBRS00 the
// insured patients (the visit's fee class an insurance class), ZYS000 the patent-medicine
// prescriptions (drug class '1'); the total's BZ0000 "电脑使用率" the station's share of
// prescriptions and lines. Work without a doctor is nobody's. BM_SFYGZL_TEMP00, batch in AS_ID0000.
void doctorComputerUse(ProcCall& call)
{
    call.out(Utf8("AS_ID0000"), 0);
    const std::optional<HandIns::Period> p = volumePeriod(call);
    if (!p)
        return;
    db::Connection& db = call.db();
    const tables::Fragment w = HandIns::within(*p, Utf8("r.GHRQ00"), Utf8("r.GHSJ00"), Utf8("du")) &&
                               tables::Fragment{tables::Registrations::countedVisit(u"r"), {}};
    const QString visit = Utf8("r.GHID00, r.BRID00, CASE WHEN ") + tables::Registrations::insured(u"r") + Utf8(" THEN 1 ELSE 0 END AS YB");
    std::map<qint64, std::array<UseFigures, 2>> doctors;
    for (const db::Row& r : db.query(Utf8("SELECT c.YSGZH0 AS YS, CASE WHEN c.CFSRBZ = '2' THEN 1 ELSE 0 END AS LB, ") + visit +
                                         Utf8(", COALESCE(TRIM(c.YPDLBH), '0') AS DL, CASE WHEN c.BCCFH0 IS NULL THEN 1 ELSE -1 END AS N "
                                              "FROM YF_MZCF00 c JOIN SF_BRXXB0 r ON r.GHID00 = c.GHID00 WHERE COALESCE(c.CFZT00, '0') <> '0' "
                                              "AND COALESCE(c.YSGZH0, 0) <> 0 AND ") + w.sql,
                                     w.params))
        doctors[r.integer(u"YS")][size_t(r.integer(u"LB"))].add(r, true);
    for (const db::Row& r : db.query(Utf8("SELECT a.KDYS00 AS YS, CASE WHEN EXISTS (SELECT 1 FROM YJ_YW0000 o WHERE o.SFDJH0 = a.DJH000 "
                                          "AND COALESCE(o.YJLRBZ, 'N') <> 'Y') THEN 0 ELSE 1 END AS LB, ") + visit +
                                         Utf8(", CASE WHEN a.CXMXID IS NULL THEN 1 ELSE -1 END AS N FROM ") + tables::LabourFees::feeLineJoins() +
                                         Utf8(" JOIN SF_BRXXB0 r ON r.GHID00 = I.MZID00 WHERE F.MZFPID IN ") + tables::LabourFees::treatmentItems() +
                                         Utf8(" AND COALESCE(a.KDYS00, 0) <> 0 AND ") + w.sql,
                                     w.params))
        doctors[r.integer(u"YS")][size_t(r.integer(u"LB"))].add(r, false);

    const qint64 batch = db.nextValue(Utf8("SQ_BM_SFYGZL_TEMP00_ID0000"));
    int order = 0;
    const auto write = [&](qint64 doctor, int kind, const char* name, const UseFigures& f, const db::Value& note) {
        writeRow(db, "BM_SFYGZL_TEMP00",
                 {{Utf8("ID0000"), batch}, {Utf8("XH0000"), qint64(++order)}, {Utf8("YGBH00"), doctor}, {Utf8("LB0000"), QString::number(kind)},
                  {Utf8("SRLX00"), Utf8(name)}, {Utf8("SFRC00"), Money::fromYuan(qint64(f.visits.size()))},
                  {Utf8("CFSL00"), Money::fromYuan(f.prescriptions)}, {Utf8("ZLXMSL"), Money::fromYuan(f.treatments)},
                  {Utf8("YBRS00"), Money::fromYuan(qint64(f.insured.size()))}, {Utf8("ZYS000"), Money::fromYuan(f.patent)},
                  {Utf8("BZ0000"), note}});
    };
    for (const auto& [doctor, kinds] : doctors) {
        UseFigures all = kinds[0];
        all += kinds[1];
        const qint64 station = kinds[0].prescriptions + kinds[0].treatments, work = all.prescriptions + all.treatments;
        const db::Value share =
            work > 0 ? db::Value(Utf8("电脑使用率") + Money::fromFen(roundedDiv(station * 10000, work)).toString() + u'%') : db::Value();
        write(doctor, 1, "医生站", kinds[0], db::Value());
        write(doctor, 2, "收费处", kinds[1], db::Value());
        write(doctor, 3, "合计", all, share);
    }
    call.out(Utf8("AS_ID0000"), batch);
}

// The herbal-prescription share a doctor of this kind must reach, in percent: the system
// parameter SF_GZLCYBL + kind ("0" Chinese medicine, "1" both, "2" Western); none set: 0.
Money requiredHerbalShare(db::Connection& db, const QString& kind)
{
    const QString name = Utf8("SF_GZLCYBL") + (kind.isEmpty() ? Utf8("9") : kind);
    return Money::parse(systemParameter(db, name.toUtf8().constData(), Utf8("0"))).value_or(Money());
}

// SP_SF_GZLTJ2 ("旧算法") and SP_SF_GZLTJ2_NEW ("新算法"): per doctor and the registration class of
// his visits, over the period's charges of visits not cancelled: SFXM04 his herbal prescriptions
// (drug class '2') and XMHJ00 all his prescriptions, by the charge time of their bill (a
// correcting prescription counts -1); SFXM21 the syndrome-differentiation fees he ordered (the
// lines, by their charge time, of the invoice items of reward category 50 in BM_GZJLXM) and SFXM31
// their number; SFXM06 the herbal share in percent, SFXM20 the share required of his kind
// (requiredHerbalShare), SFXM22 the difference; SFXM23 what he earns: the fees times the
// category's rate, under "旧算法" only when the share is reached (SFXM22 not negative), under
// "新算法" always, the share columns then reading BZSM01 "不考核". BMBH00/BMMC00 his department,
// SJYSXM his name, BZSM05 "聘请" or "本院", SFXM01 his number, SFXM02 1, SFXM03 the class, SFXM13
// his title and SFXM14 his kind. AS_KSBH00 his department, AS_GHLB00 the class ("-1" all).
void tcmWorkload(ProcCall& call, bool newRule)
{
    const std::optional<HandIns::Period> p = volumePeriod(call);
    if (!p)
        return;
    const auto department = wholeOrAll(call, "AS_KSBH00", "科室不正确!");
    if (!department)
        return;
    const auto regClass = wholeOrAll(call, "AS_GHLB00", "挂号类别不正确!");
    if (!regClass)
        return;
    db::Connection& db = call.db();
    tables::Fragment keep{Utf8("COALESCE(y.YGBH00, 0) <> 0 AND ") + tables::Registrations::notCancelled(u"r"), {}};
    if (*department)
        keep = keep && tables::Fragment{Utf8("y.BMBH00 = :tk"), Binds({{"tk", **department}})};
    if (*regClass)
        keep = keep && tables::Fragment{Utf8("COALESCE(r.GHLB00, 0) = :tl"), Binds({{"tl", **regClass}})};
    struct Figures {
        qint64 herbal = 0, prescriptions = 0, fees = 0;
        Money feeAmount, earned;
    };
    std::map<std::pair<qint64, qint64>, Figures> rows;   // (doctor, class)
    const tables::Fragment billed = HandIns::within(*p, Utf8("b.CZRQ00"), Utf8("b.CZSJ00"), Utf8("tb")) && keep;
    for (const db::Row& r : db.query(Utf8("SELECT y.YGBH00 AS YS, COALESCE(r.GHLB00, 0) AS LB, COALESCE(TRIM(c.YPDLBH), '0') AS DL, "
                                          "SUM(CASE WHEN c.BCCFH0 IS NULL THEN 1 ELSE -1 END) AS N FROM YF_MZCF00 c "
                                          "JOIN SF_BRFY00 b ON b.DJH000 = c.DJH000 JOIN SF_BRXXB0 r ON r.GHID00 = b.MZID00 "
                                          "JOIN BM_YGBM00 y ON y.YGBH00 = c.YSGZH0 WHERE COALESCE(c.CFZT00, '0') <> '0' AND ") +
                                         billed.sql + Utf8(" GROUP BY y.YGBH00, COALESCE(r.GHLB00, 0), COALESCE(TRIM(c.YPDLBH), '0')"),
                                     billed.params)) {
        Figures& f = rows[{r.integer(u"YS"), r.integer(u"LB")}];
        f.prescriptions += r.integer(u"N");
        if (r.str(u"DL") == u"2")
            f.herbal += r.integer(u"N");
    }
    const tables::Fragment charged = HandIns::within(*p, Utf8("m.CZRQ00"), Utf8("m.CZSJ00"), Utf8("tm")) && keep;
    for (const db::Row& r : db.query(Utf8("SELECT y.YGBH00 AS YS, COALESCE(r.GHLB00, 0) AS LB, g.JLBL00, SUM(m.HJJE00) AS JE, "
                                          "SUM(CASE WHEN m.CXMXID IS NULL THEN 1 ELSE -1 END) AS N FROM SF_FYMX00 m "
                                          "JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 JOIN SF_BRXXB0 r ON r.GHID00 = b.MZID00 "
                                          "JOIN BM_YGBM00 y ON y.YGBH00 = m.KDYS00 JOIN BM_YYSFXM it ON it.SFXMID = m.XMBH00 "
                                          "JOIN BM_GZJLXM g ON g.FPXMID = it.MZFPID AND g.LB0000 = 50 WHERE ") +
                                         charged.sql + Utf8(" GROUP BY y.YGBH00, COALESCE(r.GHLB00, 0), g.JLBL00"),
                                     charged.params)) {
        Figures& f = rows[{r.integer(u"YS"), r.integer(u"LB")}];
        f.fees += r.integer(u"N");
        f.feeAmount += r.money(u"JE");
        f.earned += r.money(u"JE").timesRatio(r.money(u"JLBL00").units()).rounded(2);
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    for (const auto& [key, f] : rows) {
        const db::ResultSet doctor = db.query(Utf8("SELECT y.ZWXM00, y.BMBH00, d.BMMC00, y.YSPQLB, y.YSLB00, y.YSFL00 FROM BM_YGBM00 y "
                                                   "LEFT JOIN BM_BMBM00 d ON d.BMBH00 = y.BMBH00 WHERE y.YGBH00 = :id"),
                                              Binds({{"id", key.first}}));
        const db::Row& y = doctor.first();
        const QString kind = y.str(u"YSFL00").trimmed();
        const Money share = f.prescriptions > 0 ? Money::fromFen(roundedDiv(f.herbal * 10000, f.prescriptions)) : Money();
        const Money required = requiredHerbalShare(db, kind);
        const bool reached = share >= required;
        std::vector<std::pair<QString, db::Value>> values{
            {Utf8("ID0000"), batch}, {Utf8("BMBH00"), y.integer(u"BMBH00")}, {Utf8("BMMC00"), y.str(u"BMMC00")},
            {Utf8("SJYSXM"), y.str(u"ZWXM00")}, {Utf8("BZSM05"), y.str(u"YSPQLB").trimmed() == u"1" ? Utf8("聘请") : Utf8("本院")},
            {Utf8("SFXM01"), Money::fromYuan(key.first)}, {Utf8("SFXM02"), Money::fromYuan(1)}, {Utf8("SFXM03"), Money::fromYuan(key.second)},
            {Utf8("SFXM13"), Money::fromYuan(y.integer(u"YSLB00"))}, {Utf8("SFXM14"), kind == u"0" || kind == u"1" || kind == u"2" ? db::Value(Money::fromYuan(kind.toInt())) : db::Value()},
            {Utf8("SFXM04"), Money::fromYuan(f.herbal)}, {Utf8("XMHJ00"), Money::fromYuan(f.prescriptions)}, {Utf8("SFXM06"), share},
            {Utf8("SFXM20"), required}, {Utf8("SFXM21"), f.feeAmount}, {Utf8("SFXM22"), share - required},
            {Utf8("SFXM23"), newRule || reached ? f.earned : Money()}, {Utf8("SFXM31"), Money::fromYuan(f.fees)}};
        if (newRule)
            values.push_back({Utf8("BZSM01"), Utf8("不考核")});
        writeRow(db, "BM_YYSFTJ", values);
    }
}

} // namespace

void registerRegistrationVolumeProcedures(Registry& r)
{
    const auto period = [] { return std::vector<db::ProcParam>{inParam("AS_KSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSRQ00"), inParam("AS_JSSJ00")}; };
    std::vector<db::ProcParam> byDept = period();
    byDept.push_back(outParam("AD_ID0000"));
    r.procedure({Utf8("SP_SF_GHTJ00_RBB000"), withMessages(std::move(byDept)), registrationsByDepartment, db::ProcAccess::Writes});
    std::vector<db::ProcParam> byClass = period();
    byClass.push_back(inParam("AS_SFXSYS", Utf8("0")));
    byClass.push_back(outParam("AD_ID0000"));
    r.procedure({Utf8("SP_SF_GHLBTJ_RBB000"), withMessages(std::move(byClass)), registrationsByClass, db::ProcAccess::Writes});
    std::vector<db::ProcParam> byDoctor = period();
    byDoctor.push_back(inParam("AS_KSID00", Utf8("-1")));
    byDoctor.push_back(outParam("AD_ID0000"));
    r.procedure({Utf8("SP_SF_YSYXGH_TJ"), withMessages(std::move(byDoctor)), registrationsByDoctor, db::ProcAccess::Writes});
    std::vector<db::ProcParam> workload = period();
    workload.push_back(inParam("AS_KSBH00", Utf8("-1")));
    workload.push_back(inParam("AS_HSLB00", Utf8("1")));
    workload.push_back(outParam("AD_ID0000"));
    r.procedure({Utf8("SP_SF_MZYSBFGZLTJ"), withMessages(std::move(workload)), doctorItemWorkload, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_YSDNSYQK_EDIT00"), withMessages({inParam("AS_KSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSRQ00"),
                                                           inParam("AS_JSSJ00"), outParam("AS_ID0000")}),
                 doctorComputerUse, db::ProcAccess::Writes});
    for (const bool newRule : {false, true}) {
        std::vector<db::ProcParam> tcm{inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSSJ00"),
                                       inParam("AS_KSBH00", Utf8("-1")), inParam("AS_GHLB00", Utf8("-1")), outParam("AD_ID0000")};
        r.procedure({newRule ? Utf8("SP_SF_GZLTJ2_NEW") : Utf8("SP_SF_GZLTJ2"), withMessages(std::move(tcm)),
                     [newRule](ProcCall& call) { tcmWorkload(call, newRule); }, db::ProcAccess::Writes});
    }
    r.procedure({Utf8("SP_SF_YFMZZLLQK"), withMessages({inParam("AD_GHRQ00"), outParam("AD_ID0000")}), monthlyVolume,
                 db::ProcAccess::Writes});
}

} // namespace his::server
