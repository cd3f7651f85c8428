/*
 * Compares fees and registrations of a period with those of a comparison period, for two
 * registered procedures. Both handlers parse their inputs with visitCall, set the SQL of the row
 * keys in VisitOptions and call visitFigures once per period for raw sums by key. The keys of the
 * two results are merged, so a doctor or department found in just one period still gets a row.
 * writeVisitRow then turns raw sums into ratios and growth. The caller finds the rows by the batch
 * number in AD_ID0000.
 */
#include "InvoiceBook.h"
#include "Procedures.h"
#include "VisitCostPeriods.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/DoctorDays.h"
#include "server/tables/IncomeLines.h"
#include "server/tables/Registrations.h"

#include <QDate>
#include <map>

// The cost per visit of each doctor or department in a period and in a comparison period (the
// same days a year earlier, or the days just before of the same length), and the growth between
// them. The costs are the period's fee lines of bills, read by day (tables::DoctorDays), by
// ordering doctor or by ordering or executing department; the visits are the registrations not
// cancelled, by the doctor seen or the department registered at. One batch of BM_YYSFTJ; nothing
// else is written.
namespace his::server {

using tables::IncomeLines;

// Both dates must be valid and `from` not after `to`; visitCall checks this for the procedures
// below. The days returned are inclusive, like the input.
std::pair<QString, QString> visitComparisonPeriod(const QDate& from, const QDate& to, bool previous)
{
    // QDate::addYears falls back to the last valid day of the month, so 20240201 to 20240229 is
    // compared with 20230201 to 20230228, one day shorter.
    if (!previous)
        return {from.addYears(-1).toString(QStringLiteral("yyyyMMdd")), to.addYears(-1).toString(QStringLiteral("yyyyMMdd"))};
    // The + 1 counts both ends: 20240301 to 20240331 is 31 days, so the period before runs from
    // 20240130 to 20240229 and ends the day before `from`.
    const qint64 days = from.daysTo(to) + 1;
    return {from.addDays(-days).toString(QStringLiteral("yyyyMMdd")), from.addDays(-1).toString(QStringLiteral("yyyyMMdd"))};
}

namespace {

using db::ProcCall;

// Stored in SFXM99, the column that otherwise holds a staff or department number, so no real
// number may equal it.
constexpr qint64 VisitTotalKey = 999999999;
constexpr qint64 VisitRowKey = 99, VisitGroupKey = -1;

// a / b rounded half away from zero at 4 decimals of Money's scale; 0 when b is 0.
Money visitRatio(__int128 numerator, __int128 denominator)
{
    // Without visits or an earlier amount the ratio is 0, so a 0 in a ratio column can also mean
    // there was nothing to divide by.
    if (denominator == 0)
        return Money();
    // The sign is taken off first and put back at the end, because integer division truncates
    // towards zero and adding half the divisor rounds properly only for non-negative numbers.
    const bool negative = (numerator < 0) != (denominator < 0);
    const __int128 n = numerator < 0 ? -numerator : numerator, d = denominator < 0 ? -denominator : denominator;
    // Adds half the divisor in whole numbers: 7 / 2 gives (14 + 2) / 4 = 4, and 10 / 3 gives (20 +
    // 3) / 6 = 3. The 128 bits leave room for percentOf, which multiplies the units by 100 and the
    // scale.
    const __int128 q = (n * 2 + d) / (d * 2);
    return Money::fromUnits(std::int64_t(negative ? -q : q)).rounded(2);
}
// Money units divided by a plain count are Money units again: 100 yuan over 3 visits gives 33.33.
Money perVisit(const Money& amount, qint64 visits) { return visitRatio(amount.units(), visits); }
// a as a percentage of b.
Money percentOf(const Money& a, const Money& b) { return visitRatio(__int128(a.units()) * 100 * Money::Scale, b.units()); }
// The growth of `now` over `before` in percent; 0 when there was nothing before.
Money growth(const Money& now, const Money& before) { return percentOf(now - before, before); }

// Raw sums of one key in one period. The insured figures are parts of the others, not additions to
// them. The zero defaults stand for a key without visits or without fee lines.
struct VisitFigures {
    qint64 visits = 0, insuredVisits = 0;
    Money total, drugs, insured, insuredDrugs;
};

// Days as "yyyyMMdd" text, a form whose text order is the date order, so BETWEEN works on it.
struct VisitPeriod {
    QString from, to;
};

VisitPeriod comparisonPeriod(const QDate& from, const QDate& to, bool previous)
{
    const auto [first, last] = visitComparisonPeriod(from, to, previous);
    return {first, last};
}

// The two keys are pasted into the SQL as text and must come from constants in the code, while the
// two classes are bound as parameters. Both keys must yield the same kind of number, since
// visitFigures matches lines and visits by it.
struct VisitOptions {
    QString lineKey;          // SQL of the row key over the lines
    QString visitKey;         // over the registrations `r`
    QString patientClass;     // IC_YBBRLB.YBZXLB, empty for all
    QString insuranceClass;   // IC_YBBRLB.YBMC00 (the "医保分类" name), empty for all
    bool withHealthFees = true, withPreparations = true;
    std::optional<qint64> dept;
    IncomeLines::DeptBasis basis = IncomeLines::DeptBasis::Ordering;
    QString branch;
};

// Over the day rows `s` of tables::DoctorDays.
const QString InsuredBill = QStringLiteral("s.BRFB00 IN (SELECT FBBH00 FROM IC_YBBRLB)");
const QString DrugLine = QStringLiteral("s.YPBZ00 = '1'");

// Serves as the department filter and, in deptVisitCost, also as the row key, so both follow the
// same basis. Lines without a department fall under 0.
QString lineDepartment(IncomeLines::DeptBasis basis)
{
    return basis == IncomeLines::DeptBasis::Executing ? QStringLiteral("COALESCE(s.ZXKS00, 0)") : QStringLiteral("COALESCE(s.KDKS00, 0)");
}

// Invoice items a switch leaves out: those the dictionary lists under the name.
tables::Fragment leftOutItems(const char* dictionary, const char* tag)
{
    // Both sides are coalesced because a NULL on either would make NOT IN unknown and drop lines
    // that should stay. The tag names the parameter, so two calls in one statement need different
    // tags.
    return {QStringLiteral("COALESCE(fp.BH0000, '') NOT IN (SELECT COALESCE(d.BH0000, '') FROM BM_TYZD00 d WHERE d.ZDMC00 = :") + Utf8(tag) +
                QStringLiteral(" AND COALESCE(d.YXBZ00, '1') = '1')"),
            {{Utf8(tag), Utf8(dictionary)}}};
}

// The fee classes of the chosen patient class and insurance class, over a fee-class column.
tables::Fragment insuredClasses(const VisitOptions& o, const QString& column, const QString& tag)
{
    // The neutral condition lets the result be joined with && even when nothing is chosen. Once a
    // class is chosen, the rows left are all insured ones, so the insured sums equal the full
    // sums.
    tables::Fragment w{QStringLiteral("1 = 1"), {}};
    if (!o.patientClass.isEmpty())
        w = w && tables::Fragment{column + QStringLiteral(" IN (SELECT FBBH00 FROM IC_YBBRLB WHERE TRIM(YBZXLB) = :") + tag + QStringLiteral("yb)"),
                                  {{tag + QStringLiteral("yb"), o.patientClass}}};
    if (!o.insuranceClass.isEmpty())
        w = w && tables::Fragment{column + QStringLiteral(" IN (SELECT FBBH00 FROM IC_YBBRLB WHERE TRIM(YBMC00) = :") + tag + QStringLiteral("fl)"),
                                  {{tag + QStringLiteral("fl"), o.insuranceClass}}};
    return w;
}

// Runs one grouped query over the fee lines and one over the registrations and merges them by key.
// A key found by just one of them keeps zeros in the other half: a department with lines but no
// registrations shows its costs and a cost per visit of 0.
std::map<qint64, VisitFigures> visitFigures(db::Connection& db, const VisitPeriod& p, const VisitOptions& o)
{
    std::map<qint64, VisitFigures> out;
    IncomeLines::Filter f;
    f.dept = o.dept;
    f.branch = o.branch;
    const auto query = [&](const tables::Fragment& days) {
        // days.sql goes into the FROM clause below, outside this condition, so its parameters are
        // attached here; otherwise its placeholders would stay unbound.
        tables::Fragment w = tables::Fragment{QStringLiteral("s.DJBZ00 = '1'"), days.params} &&
                             IncomeLines::keys(f, QStringLiteral("s.BRFB00"), lineDepartment(o.basis), QStringLiteral("inc")) &&
                             insuredClasses(o, QStringLiteral("s.BRFB00"), QStringLiteral("vc_"));
        if (!o.withHealthFees)
            w = w && leftOutItems("两费保健费用", "vc_lf");
        if (!o.withPreparations)
            w = w && leftOutItems("制剂草药", "vc_zj");
        const QString amount = QStringLiteral("s.HJJE00");
        // The w.sql on the right is the finished condition, read before the assignment replaces
        // it, and w.params stays as collected. The LEFT JOIN keeps the amounts of lines without an
        // invoice item and supplies the `fp` that leftOutItems refers to.
        w.sql = QStringLiteral("SELECT ") + o.lineKey + QStringLiteral(" AS K, SUM(") + amount + QStringLiteral(") AS ZJE, SUM(CASE WHEN ") +
                DrugLine + QStringLiteral(" THEN ") + amount + QStringLiteral(" ELSE 0 END) AS YPJE, SUM(CASE WHEN ") + InsuredBill +
                QStringLiteral(" THEN ") + amount + QStringLiteral(" ELSE 0 END) AS YBJE, SUM(CASE WHEN ") + InsuredBill + QStringLiteral(" AND ") +
                DrugLine + QStringLiteral(" THEN ") + amount + QStringLiteral(" ELSE 0 END) AS YBYP FROM ") + days.sql +
                QStringLiteral(" s LEFT JOIN BM_FPXM00 fp ON fp.FPXMID = s.MZFPID WHERE ") + w.sql + QStringLiteral(" GROUP BY ") + o.lineKey;
        return w;
    };
    for (const db::Row& r : tables::DoctorDays::read(db, p.from, p.to, QStringLiteral("vcd"), query)) {
        VisitFigures& v = out[r.integer(u"K")];
        v.total = r.money(u"ZJE");
        v.drugs = r.money(u"YPJE");
        v.insured = r.money(u"YBJE");
        v.insuredDrugs = r.money(u"YBYP");
    }
    // The health-fee and preparation switches have no counterpart here: they leave out invoice
    // items, not visits. The department is the one registered at, whatever basis the lines use.
    tables::Fragment rw{tables::Registrations::countedVisit(u"r") + QStringLiteral(" AND r.GHRQ00 BETWEEN :vc_d1 AND :vc_d2"),
                        {{QStringLiteral("vc_d1"), p.from}, {QStringLiteral("vc_d2"), p.to}}};
    rw = rw && insuredClasses(o, QStringLiteral("r.FBBH00"), QStringLiteral("vc_r"));
    if (o.dept)
        rw = rw && tables::Fragment{QStringLiteral("r.GHKS00 = :vc_ks"), {{QStringLiteral("vc_ks"), *o.dept}}};
    // The branch is reached through the department, so with a branch chosen a registration whose
    // department is not in BM_BMBM00 is not counted.
    if (!o.branch.isEmpty())
        rw = rw && tables::Fragment{QStringLiteral("r.GHKS00 IN (SELECT BMBH00 FROM BM_BMBM00 WHERE YYID00 = :vc_yy)"),
                                    {{QStringLiteral("vc_yy"), o.branch}}};
    for (const db::Row& r : db.query(QStringLiteral("SELECT ") + o.visitKey + QStringLiteral(" AS K, COUNT(*) AS N, SUM(CASE WHEN r.FBBH00 IN "
                                                                                              "(SELECT FBBH00 FROM IC_YBBRLB) THEN 1 ELSE 0 END) AS YB "
                                                                                              "FROM SF_BRXXB0 r WHERE ") +
                                         rw.sql + QStringLiteral(" GROUP BY ") + o.visitKey,
                                     rw.params)) {
        VisitFigures& v = out[r.integer(u"K")];
        v.visits = r.integer(u"N");
        v.insuredVisits = r.integer(u"YB");
    }
    return out;
}

// Totals add raw sums so that their ratios are computed afresh: 100 yuan in 1 visit and 100 yuan
// in 4 visits make 200 / 5 = 40 per visit, not the average of 100 and 25. A new field of
// VisitFigures must be added here too.
void addFigures(VisitFigures& to, const VisitFigures& v)
{
    to.visits += v.visits;
    to.insuredVisits += v.insuredVisits;
    to.total += v.total;
    to.drugs += v.drugs;
    to.insured += v.insured;
    to.insuredDrugs += v.insuredDrugs;
}

// The ten figures of a period from SFXM`first` on, and its visits in `visitsColumn`.
void putPeriod(std::map<QString, db::Value>& cols, int first, const char* visitsColumn, const VisitFigures& v)
{
    const Money other = v.total - v.drugs;
    // The position sets the column: `first` 1 fills SFXM01 to SFXM10 and 11 fills SFXM11 to
    // SFXM20. writeVisitRow reads some of them back by number, so a change of order would spoil
    // the growth figures.
    const Money figures[10] = {v.total,
                               v.drugs,
                               other,
                               percentOf(v.drugs, v.total),
                               percentOf(other, v.total),
                               perVisit(v.total, v.visits),
                               perVisit(v.drugs, v.visits),
                               perVisit(other, v.visits),
                               perVisit(v.insured, v.insuredVisits),
                               perVisit(v.insuredDrugs, v.insuredVisits)};
    for (int i = 0; i < 10; ++i)
        cols[QStringLiteral("SFXM%1").arg(first + i, 2, 10, QLatin1Char('0'))] = figures[i];
    cols[Utf8(visitsColumn)] = Money::fromYuan(v.visits);
}

// Collects the row as a map of column to value, so callers can pass whichever text columns they
// have; a column missing from the map is left out of the INSERT.
void writeVisitRow(db::Connection& db, qint64 batch, qint64 key, qint64 rowKey, const VisitFigures& now, const VisitFigures& before,
                   const std::map<QString, db::Value>& texts)
{
    std::map<QString, db::Value> cols = texts;
    putPeriod(cols, 1, "SFXM66", now);
    putPeriod(cols, 11, "SFXM77", before);
    // Reads back what putPeriod stored, so both periods must be in place first. The growth is thus
    // based on the rounded figures shown in the row.
    const auto money = [&](const char* c) { return cols[Utf8(c)].toMoney(); };
    // A current figure is compared with the one ten columns on: 120.00 per visit against 100.00
    // gives 20.00 percent.
    cols[Utf8("SFXM21")] = growth(money("SFXM06"), money("SFXM16"));
    cols[Utf8("SFXM22")] = growth(money("SFXM07"), money("SFXM17"));
    cols[Utf8("SFXM23")] = growth(money("SFXM09"), money("SFXM19"));
    cols[Utf8("SFXM24")] = growth(money("SFXM10"), money("SFXM20"));
    // The drug share is itself a percentage, so its change is a difference in points: 45.00
    // against 40.00 gives 5.00.
    cols[Utf8("SFXM25")] = money("SFXM04") - money("SFXM14");
    cols[Utf8("SFXM99")] = Money::fromYuan(key);
    cols[Utf8("BMBH00")] = rowKey;
    cols[Utf8("ID0000")] = batch;
    QString names, values;
    db::Params binds;
    for (const auto& [name, value] : cols) {
        names += (names.isEmpty() ? QString() : QStringLiteral(", ")) + name;
        values += (values.isEmpty() ? QStringLiteral(":") : QStringLiteral(", :")) + name;
        binds.push_back({name, value});
    }
    db.exec(QStringLiteral("INSERT INTO BM_YYSFTJ (") + names + QStringLiteral(") VALUES (") + values + u')', binds);
}

// The period and the common inputs; nullopt after a refusal.
struct VisitCall {
    QDate from, to;
    VisitOptions options;
    bool previous = false;
};

std::optional<VisitCall> visitCall(ProcCall& call)
{
    VisitCall c;
    c.from = QDate::fromString(call.str(Utf8("AS_KSRQ00")).trimmed(), QStringLiteral("yyyyMMdd"));
    c.to = QDate::fromString(call.str(Utf8("AS_JSRQ00")).trimmed(), QStringLiteral("yyyyMMdd"));
    // QDate::fromString yields an invalid date for blank or malformed text and for days that do
    // not exist, such as 20230230. A period of one day passes.
    if (!c.from.isValid() || !c.to.isValid() || c.to < c.from) {
        call.refuse(Utf8("统计时间不正确!"), call.str(Utf8("AS_KSRQ00")) + u' ' + call.str(Utf8("AS_JSRQ00")));
        return std::nullopt;
    }
    c.previous = call.str(Utf8("AS_SFHB00")).trimmed() == u"1";
    const QString cls = call.str(Utf8("AS_YBLB00")).trimmed();
    // "-1" and blank both leave patientClass empty, which insuredClasses takes as no filter.
    if (cls != u"-1")
        c.options.patientClass = cls;
    c.options.withHealthFees = call.str(Utf8("AS_SFBH00")).trimmed() != u"0";
    c.options.withPreparations = call.str(Utf8("AS_SFBHZJ")).trimmed() != u"0";
    return c;
}

// SP_SF_MZYSFY: a row per ordering doctor (BMBH00 99, SFXM99 the staff number, 0 for lines
// without one) with the names in BZSM01 (doctor), BZSM02 (department), BZSM06 (badge); by doctor
// group (AS_XSFS00 "1") a row per group first (BMBH00 -1) and BZSM05 the group's key on both;
// the total row 999999999.
void doctorVisitCost(ProcCall& call)
{
    auto c = visitCall(call);
    if (!c)
        return;
    db::Connection& db = call.db();
    bool ok = true;
    const QString deptText = call.str(Utf8("AS_KSBM00")).trimmed();
    const qint64 dept = deptText.isEmpty() ? 0 : deptText.toLongLong(&ok);
    if (ok && dept != 0)
        c->options.dept = dept;
    if (const QString branch = call.str(Utf8("AS_YYID00")).trimmed(); !branch.isEmpty() && branch != u"0")
        c->options.branch = branch;
    // "全部" (or a dictionary without classes) filters nothing.
    if (const QString name = call.str(Utf8("AS_YBFLMC")).trimmed(); !name.isEmpty() && name != u"全部")
        c->options.insuranceClass = name;
    c->options.lineKey = Utf8("COALESCE(s.KDYS00, 0)");
    c->options.visitKey = Utf8("COALESCE(r.JZYS00, 0)");
    const VisitPeriod now{c->from.toString(QStringLiteral("yyyyMMdd")), c->to.toString(QStringLiteral("yyyyMMdd"))};
    const auto a = visitFigures(db, now, c->options);
    const auto b = visitFigures(db, comparisonPeriod(c->from, c->to, c->previous), c->options);
    const bool byGroup = call.str(Utf8("AS_XSFS00")).trimmed() == u"1";

    // Drawn after the inputs are checked, so a refused call uses up no number.
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    std::map<qint64, std::pair<QString, QString>> groupOf;   // doctor -> (group key, group name)
    // ORDER BY with emplace, which keeps the first entry, puts a doctor listed in several groups
    // into the one with the lowest YSZID0, so he is summed once. Padding to eight digits makes
    // text order follow number order: 12 becomes "00000012", ahead of "00000100".
    if (byGroup)
        for (const db::Row& r : db.query(Utf8("SELECT g.YGBH00, g.YSZID0, z.YSZMC0 FROM ZS_YSZMX0 g JOIN ZS_YSZ000 z ON z.YSZID0 = g.YSZID0 "
                                              "ORDER BY g.YSZID0")))
            groupOf.emplace(r.integer(u"YGBH00"), std::pair{QString::number(r.integer(u"YSZID0")).rightJustified(8, u'0'), r.str(u"YSZMC0")});
    std::map<QString, std::tuple<QString, VisitFigures, VisitFigures>> groups;
    VisitFigures totalNow, totalBefore;
    // Serves as an ordered set of the doctors of both periods.
    std::map<qint64, bool> keys;
    for (const auto& [k, v] : a)
        keys[k] = true;
    for (const auto& [k, v] : b)
        keys[k] = true;
    for (const auto& [doctor, unused] : keys) {
        const VisitFigures n = a.count(doctor) ? a.at(doctor) : VisitFigures{};
        const VisitFigures p = b.count(doctor) ? b.at(doctor) : VisitFigures{};
        addFigures(totalNow, n);
        addFigures(totalBefore, p);
        std::map<QString, db::Value> texts;
        const db::ResultSet who = db.query(Utf8("SELECT y.ZWXM00, y.XKH000, d.BMMC00 FROM BM_YGBM00 y LEFT JOIN BM_BMBM00 d ON d.BMBH00 = y.BMBH00 "
                                                "WHERE y.YGBH00 = :id"),
                                           Binds({{"id", doctor}}));
        if (!who.empty()) {
            texts[Utf8("BZSM01")] = who.first().str(u"ZWXM00");
            texts[Utf8("BZSM02")] = who.first().str(u"BMMC00");
            texts[Utf8("BZSM06")] = who.first().str(u"XKH000");
        }
        if (byGroup) {
            // Doctors without a group share the highest eight-digit key, and the total row's
            // "99999999Z" sorts after it.
            const auto g = groupOf.count(doctor) ? groupOf.at(doctor) : std::pair{Utf8("99999999"), Utf8("未分组")};
            texts[Utf8("BZSM05")] = g.first;
            // The first doctor of a group creates its entry with zero sums; the bindings are
            // references, so the additions land in the map.
            auto& [name, gn, gp] = groups[g.first];
            name = g.second;
            addFigures(gn, n);
            addFigures(gp, p);
        }
        writeVisitRow(db, batch, doctor, VisitRowKey, n, p, texts);
    }
    // The group sums are complete only after the loop over the doctors. BMBH00 -1 puts these rows
    // ahead of the doctors' 99 when sorted by it, and BZSM05 ties the two together.
    for (const auto& [key, g] : groups)
        writeVisitRow(db, batch, 0, VisitGroupKey, std::get<1>(g), std::get<2>(g),
                      {{Utf8("BZSM01"), std::get<0>(g)}, {Utf8("BZSM05"), key}});
    // With no key in either period not even a total is written, and the caller gets a batch number
    // without rows.
    if (!keys.empty())
        writeVisitRow(db, batch, VisitTotalKey, VisitRowKey, totalNow, totalBefore,
                      {{Utf8("BZSM01"), Utf8("合计")}, {Utf8("BZSM05"), Utf8("99999999Z")}});
}

// SP_SF_MZKSCJFY: a row per ordering (AS_TJFS00 "0") or executing ("1") department, BMBH00 99
// and SFXM99 the department; the total row 999999999.
void deptVisitCost(ProcCall& call)
{
    auto c = visitCall(call);
    if (!c)
        return;
    db::Connection& db = call.db();
    c->options.basis = call.str(Utf8("AS_TJFS00")).trimmed() == u"1" ? IncomeLines::DeptBasis::Executing : IncomeLines::DeptBasis::Ordering;
    // The basis must be set before this line, which derives the row key from it.
    c->options.lineKey = lineDepartment(c->options.basis);
    c->options.visitKey = Utf8("COALESCE(r.GHKS00, 0)");
    const VisitPeriod now{c->from.toString(QStringLiteral("yyyyMMdd")), c->to.toString(QStringLiteral("yyyyMMdd"))};
    const auto a = visitFigures(db, now, c->options);
    const auto b = visitFigures(db, comparisonPeriod(c->from, c->to, c->previous), c->options);
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    std::map<qint64, bool> keys;
    for (const auto& [k, v] : a)
        keys[k] = true;
    for (const auto& [k, v] : b)
        keys[k] = true;
    VisitFigures totalNow, totalBefore;
    for (const auto& [dept, unused] : keys) {
        const VisitFigures n = a.count(dept) ? a.at(dept) : VisitFigures{};
        const VisitFigures p = b.count(dept) ? b.at(dept) : VisitFigures{};
        addFigures(totalNow, n);
        addFigures(totalBefore, p);
        writeVisitRow(db, batch, dept, VisitRowKey, n, p, {});
    }
    if (!keys.empty())
        writeVisitRow(db, batch, VisitTotalKey, VisitRowKey, totalNow, totalBefore, {});
}

} // namespace

void registerVisitCostProcedures(Registry& r)
{
    // Puts the inputs first, then the batch number and the messages, then `after`. AS_SFHB00
    // therefore follows the outputs in the doctors' procedure but stands among the inputs in the
    // departments' one.
    const auto params = [](std::vector<db::ProcParam> p, std::vector<db::ProcParam> after) {
        p.push_back(outParam("AD_ID0000"));
        p = withMessages(std::move(p));
        p.insert(p.end(), after.begin(), after.end());
        return p;
    };
    r.procedure({Utf8("SP_SF_MZYSFY"),
                 params({inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_YBLB00", Utf8("-1")), inParam("AS_SFBH00", Utf8("1")),
                         inParam("AS_SFBHZJ", Utf8("1")), inParam("AS_YBMC00"), inParam("AS_YBFLMC"), inParam("AS_KSBM00", Utf8("0")),
                         inParam("AS_XSFS00", Utf8("0")), inParam("AS_KSSJ00"), inParam("AS_JSSJ00")},
                        {inParam("AS_SFHB00", Utf8("0")), inParam("AS_YYID00", Utf8("0"))}),
                 doctorVisitCost, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_MZKSCJFY"),
                 params({inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_YBLB00", Utf8("-1")), inParam("AS_SFBH00", Utf8("1")),
                         inParam("AS_SFHB00", Utf8("0")), inParam("AS_SFBHZJ", Utf8("1")), inParam("AS_YBMC00"),
                         inParam("AS_TJFS00", Utf8("0")), inParam("AS_KSSJ00"), inParam("AS_JSSJ00")},
                        {}),
                 deptVisitCost, db::ProcAccess::Writes});
}

} // namespace his::server
