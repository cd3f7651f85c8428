/*
 * Turns chosen fee lines into stored report rows. Each procedure checks its period, fills an
 * IncomeLines::Filter from the call's inputs, lets SQL do the grouping and summing, then draws a
 * batch number, hands it back in AD_ID0000 and inserts its rows under it. Refusals come before the
 * number is drawn, so a refused call inserts nothing. The same input name can mean different
 * things in different procedures: AS_TJLB00 is a payment class in one, a department basis in
 * another and the item kind in a third, so read each mapping before reusing one.
 */
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/IncomeLines.h"
#include "server/tables/Registrations.h"

#include <map>
#include <set>

// The income reports' statistics. Which fee lines count, at which time, under which department,
// payment class and fee kind is tables::IncomeLines; each procedure here only groups those lines
// into its batch (BM_YYSFTJ or BM_MZSRTJ under a new ID0000) and changes nothing else. They run in
// the caller's save and never commit.
namespace his::server {

using tables::IncomeLines;

namespace {

using db::ProcCall;

// Filter texts that stand for no filter. They are compared whole after trimming, so they must
// equal the caller's text character for character; any other text is taken as the name of a
// department or class.
const QString AllDepartments = QStringLiteral("所有科室");
const QString AllPatients = QStringLiteral("所有病人");
// The BMBH00 of the total line in BM_YYSFTJ. Other lines hold a department or charge item number
// there, so no real number may equal it.
constexpr qint64 IncomeTotalKey = 999999999;
// An accounting item whose own XLH000 is 80 shares this column, and its amounts add up with the
// unlisted ones.
constexpr int OtherAccountingColumn = 80;

// The period of the four inputs, or a refusal when it is not one.
std::optional<tables::HandIns::Period> incomePeriod(ProcCall& call)
{
    using tables::HandIns;
    const HandIns::Period p{call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_KSSJ00")).trimmed(),
                            call.str(Utf8("AS_JSRQ00")).trimmed(), call.str(Utf8("AS_JSSJ00")).trimmed()};
    // A time passes only when normalising leaves it unchanged, so the text that reaches the
    // queries is already in normal form. The inputs are trimmed first, so outer blanks do not
    // cause a refusal.
    if (HandIns::isDate(p.fromDate) && HandIns::isDate(p.toDate) && HandIns::normalTime(p.fromTime) == p.fromTime
        && HandIns::normalTime(p.toTime) == p.toTime)
        return p;
    call.refuse(Utf8("统计时间不正确!"), Utf8("%1 %2 %3 %4").arg(p.fromDate, p.fromTime, p.toDate, p.toTime));
    return std::nullopt;
}

// A department filter's text: empty for every department.
QString incomeDeptName(ProcCall& call, const char* param)
{
    const QString name = call.str(Utf8(param)).trimmed();
    return name == AllDepartments ? QString() : name;
}

// A branch value "0" (or blank) is every branch.
QString incomeBranch(ProcCall& call, const char* param)
{
    const QString v = call.str(Utf8(param)).trimmed();
    return v == u"0" ? QString() : v;
}

// "name(code)": the code in the last brackets; empty when there are none.
QString bracketedCode(const QString& text)
{
    // The last opening bracket is taken because a name may hold brackets of its own: "A(1)(02)"
    // has its last pair at positions 4 and 7, so mid(5, 2) gives "02".
    const qsizetype open = text.lastIndexOf(u'('), close = text.lastIndexOf(u')');
    return open >= 0 && close > open ? text.mid(open + 1, close - open - 1).trimmed() : QString();
}

// A numbered column's number as its name carries it: "01" ... "99", then "100" ...
QString incomeColumnNumber(int n) { return QString::number(n).rightJustified(2, u'0'); }

// The accounting items' columns: accounting code -> column number (BM_PARAMS.XLH000).
std::map<QString, int> accountingColumns(db::Connection& db)
{
    // toInt gives 0 for blank or non-numeric text, so such items get no entry and the caller puts
    // their amounts under the column for others. When a code occurs twice, emplace keeps the first
    // row read.
    std::map<QString, int> cols;
    for (const db::Row& r : db.query(Utf8("SELECT BH0000, XLH000 FROM BM_PARAMS")))
        if (const int n = r.str(u"XLH000").trimmed().toInt(); n > 0)
            cols.emplace(r.str(u"BH0000").trimmed(), n);
    return cols;
}

// One BM_MZSRTJ row, which has room for two entries side by side. Without the last three arguments
// the second half is written as null, which is how one-to-a-line reports and an odd last item come
// out.
void writeIncomeLine(db::Connection& db, qint64 batch, int order, const db::Value& no1, const QString& name1, const Money& amount1,
                     const db::Value& no2 = {}, const QString& name2 = {}, const db::Value& amount2 = {})
{
    db.exec(Utf8("INSERT INTO BM_MZSRTJ (ID0000, ORDER0, XMBH01, XMMC01, XMJE01, XMBH02, XMMC02, XMJE02) "
                 "VALUES (:id, :ord, :bh1, :mc1, :je1, :bh2, :mc2, :je2)"),
            Binds({{"id", batch}, {"ord", order}, {"bh1", no1}, {"mc1", name1}, {"je1", amount1}, {"bh2", no2}, {"mc2", name2},
                   {"je2", amount2}}));
}

// One BM_YYSFTJ row: key, label, total, the unit price column and numbered amounts.
void writeItemRow(db::Connection& db, qint64 batch, qint64 key, const QString& label, const Money& total,
                  const std::map<int, Money>& columns, const db::Value& price = {})
{
    // The column list depends on the data, so the names and the placeholders are built in step and
    // must keep the same order. Columns not in the map are left out of the INSERT. The added names
    // are made from integers alone, so no input text becomes part of the SQL.
    QString names = Utf8("ID0000, BMBH00, BMMC00, XMHJ00, YPHJ00"), values = Utf8(":id, :key, :label, :total, :price");
    db::Params binds = Binds({{"id", batch}, {"key", key}, {"label", label}, {"total", total}, {"price", price}});
    for (const auto& [n, amount] : columns) {
        // The column's name doubles as its bind name: key 7 gives column SFXM07 with placeholder
        // :SFXM07, and key 100 gives SFXM100. The map holds a key once, so neither can occur twice
        // in the statement.
        const QString column = Utf8("SFXM") + incomeColumnNumber(n);
        names += Utf8(", ") + column;
        values += Utf8(", :") + column;
        binds.push_back({column, amount});
    }
    db.exec(Utf8("INSERT INTO BM_YYSFTJ (") + names + Utf8(") VALUES (") + values + u')', binds);
}

// Runs one query per call and gives an empty name for a number the dictionary does not have; the
// row is still written, with the number as its key.
QString departmentName(db::Connection& db, qint64 dept)
{
    const db::ResultSet r = db.query(Utf8("SELECT BMMC00 FROM BM_BMBM00 WHERE BMBH00 = :id"), Binds({{"id", dept}}));
    return r.empty() ? QString() : r.first().str(u"BMMC00").trimmed();
}

// SP_SF_MZFPSR_TJ0000: the income by invoice item (AS_XXLB00 "0"), by accounting item in column
// order ("1", every item), or by charge item within one accounting item ("1" with "name(code)"),
// then a line "合计". Items go two to a line when every fee kind is counted and not both a payment
// class and an accounting item are chosen, else one to a line.
void incomeByItem(ProcCall& call)
{
    db::Connection& db = call.db();
    const auto period = incomePeriod(call);
    if (!period)
        return;
    // Every condition goes into the filter or into the fragment made from it, so the three queries
    // below differ in grouping but select by the same rules.
    IncomeLines::Filter f;
    f.period = *period;
    f.pay = IncomeLines::payClass(call.str(Utf8("AS_TJLB00")));
    const IncomeLines::FeeKind kind = IncomeLines::feeKind(call.str(Utf8("AS_FYFSLB")));
    const QString feeClass = call.str(Utf8("AS_FBBH00")).trimmed();
    // Blank and "-1" both leave the fee class unfiltered. Other text must be a whole number, and
    // is refused rather than ignored, since ignoring it would report every fee class as if it were
    // the chosen one.
    if (!feeClass.isEmpty() && feeClass != u"-1") {
        bool ok = false;
        const qint64 no = feeClass.toLongLong(&ok);
        if (!ok)
            return call.refuse(Utf8("费别不正确!"), Utf8("AS_FBBH00=") + feeClass);
        f.feeClass = no;
    }
    if (const QString cls = call.str(Utf8("AS_BRFBMC")).trimmed(); cls != AllPatients)
        f.patientClass = cls;
    f.mainCentre = call.str(Utf8("AS_SFDZX0")).trimmed() == u"Y";
    const QString branchName = call.str(Utf8("as_YYJC00")).trimmed();
    tables::Fragment w = IncomeLines::where(f);
    // The branch arrives here as a name, not as the number the other procedures put in f.branch,
    // so it is matched through XT_YYXX00 to the departments of that branch. The fragment carries
    // its bind along with its text; w.sql and w.params have to be passed to a query together.
    if (!branchName.isEmpty() && branchName != u"0")
        w = w && tables::Fragment{IncomeLines::department(f.basis) +
                                      Utf8(" IN (SELECT d.BMBH00 FROM BM_BMBM00 d JOIN XT_YYXX00 h ON h.YYID00 = d.YYID00 "
                                           "WHERE TRIM(h.YYJC00) = :yyjc)"),
                                  Binds({{"yyjc", branchName}})};
    const bool byAccounting = call.str(Utf8("AS_XXLB00")).trimmed() == u"1";
    const QString itemText = call.str(Utf8("AS_HSXMMC")).trimmed();
    const bool oneAccountingItem = byAccounting && !itemText.isEmpty() && itemText != u"所有项目";
    const QString amount = IncomeLines::amount(kind);

    struct Group {
        db::Value no;
        QString name;
        Money amount;
    };
    // Filled by one of the three branches below in print order, so the writing loop need not know
    // which grouping was used.
    std::vector<Group> groups;
    if (oneAccountingItem) {
        // Narrows the lines to the one accounting item before they are grouped by charge item. The
        // aliases m, fp and hs in these queries come from IncomeLines::from(), so a change to an
        // alias there has to be followed here.
        w = w && tables::Fragment{IncomeLines::accountingCode() + Utf8(" = :hsbh"), Binds({{"hsbh", bracketedCode(itemText)}})};
        for (const db::Row& r : db.query(Utf8("SELECT m.XMBH00 AS NO, MAX(m.XMMC00) AS MC, SUM(") + amount + Utf8(") AS JE FROM ") +
                                             IncomeLines::from() + Utf8(" WHERE ") + w.sql + Utf8(" GROUP BY m.XMBH00 ORDER BY m.XMBH00"),
                                         w.params))
            groups.push_back({QString::number(r.integer(u"NO")), r.str(u"MC").trimmed(), r.money(u"JE")});
    } else if (byAccounting) {
        // In BM_PARAMS order; a line of no listed accounting item counts under "其它".
        const db::ResultSet rows = db.query(Utf8("SELECT p.XLH000, MAX(p.BH0000) AS NO, MAX(p.XMMC00) AS MC, SUM(") + amount +
                                                Utf8(") AS JE FROM ") + IncomeLines::from() +
                                                Utf8(" LEFT JOIN BM_PARAMS p ON p.BH0000 = hs.BH0000 WHERE ") + w.sql +
                                                Utf8(" GROUP BY p.XLH000"),
                                            w.params);
        // The query has no ORDER BY; keying by the parsed number gives the column order. Sorted as
        // numbers, 2 comes before 10, which text order would reverse.
        std::map<int, Group> ordered;
        Group other{db::Value(), Utf8("其它"), Money()};
        bool hasOther = false;
        for (const db::Row& r : rows) {
            const int n = r.str(u"XLH000").trimmed().toInt();
            // The left join leaves XLH000 null for a line whose code is not in BM_PARAMS. Those
            // lines and items with a blank, zero or non-numeric column number are added into one
            // group, so their money still reaches the total.
            if (r.isNull(u"XLH000") || n <= 0) {
                other.amount += r.money(u"JE");
                hasOther = true;
            } else {
                ordered[n] = {r.str(u"NO").trimmed(), r.str(u"MC").trimmed(), r.money(u"JE")};
            }
        }
        for (auto& [n, g] : ordered)
            groups.push_back(g);
        // Appended after the ordered items, so it comes last, and only when some line fell into
        // it, even if its amounts add up to zero.
        if (hasOther)
            groups.push_back(other);
    } else {
        for (const db::Row& r : db.query(Utf8("SELECT ") + IncomeLines::invoiceCode() + Utf8(" AS NO, MAX(fp.XMMC00) AS MC, SUM(") +
                                             amount + Utf8(") AS JE FROM ") + IncomeLines::from() + Utf8(" WHERE ") + w.sql +
                                             Utf8(" GROUP BY ") + IncomeLines::invoiceCode() + Utf8(" ORDER BY 1 NULLS LAST"),
                                         w.params))
            groups.push_back({r.isNull(u"NO") ? db::Value() : db::Value(r.str(u"NO").trimmed()),
                              r.isNull(u"NO") ? Utf8("其它") : r.str(u"MC").trimmed(), r.money(u"JE")});
    }

    const qint64 batch = db.nextValue(Utf8("SQ_BM_MZSRTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    // Only a payment class and a single accounting item together force single lines when every fee
    // kind is counted; either one alone still prints in pairs.
    const bool twoHalves = kind == IncomeLines::FeeKind::All && !(f.pay != IncomeLines::PayClass::All && oneAccountingItem);
    Money total;
    int order = 0;
    for (size_t i = 0; i < groups.size(); i += twoHalves ? 2 : 1) {
        const Group& a = groups[i];
        total += a.amount;
        if (twoHalves && i + 1 < groups.size()) {
            const Group& b = groups[i + 1];
            total += b.amount;
            writeIncomeLine(db, batch, ++order, a.no, a.name, a.amount, b.no, b.name, b.amount);
        } else {
            writeIncomeLine(db, batch, ++order, a.no, a.name, a.amount);
        }
    }
    // Written even when no fee line matched, so an empty period still yields a batch, with one
    // line of zero.
    writeIncomeLine(db, batch, ++order, db::Value(), Utf8("合计"), total);
}

// The department lines of the daily report: amounts per department and column, and the
// registrations per department.
struct DeptColumns {
    // Department number to column number to amount. Only amounts that have a column are here.
    std::map<qint64, std::map<int, Money>> cells;
    // Kept apart from the cells because an invoice item without a usable column counts here but in
    // no cell; adding up the cells could fall short of this.
    std::map<qint64, Money> totals;
    // Counts, not money; they come from a query of their own and may name departments that have no
    // income.
    std::map<qint64, qint64> registrations;
};

// SP_SF_MZKSSR_RBB000 (invoice items, SFXM + the item's two-digit code) and SP_SF_MZHSSR_RBB000
// (accounting items, SFXM + BM_PARAMS.XLH000, lines of no listed item under 80): one BM_YYSFTJ
// line per department with income or registrations, XMHJ00 its total, SFXM99 its registrations
// (not cancelled, by registration time and department), and the total line 999999999.
void deptDaily(ProcCall& call, bool byAccounting)
{
    db::Connection& db = call.db();
    const auto period = incomePeriod(call);
    if (!period)
        return;
    IncomeLines::Filter f;
    f.period = *period;
    f.pay = IncomeLines::payClass(call.str(Utf8("AS_SFYB00")));
    // Chooses whether a line counts for the department that carried out the service or for the one
    // that ordered it. The same expression is then used in SELECT and GROUP BY.
    f.basis = call.str(Utf8("AS_TJLB00")).trimmed() == u"1" ? IncomeLines::DeptBasis::Executing : IncomeLines::DeptBasis::Ordering;
    f.deptName = incomeDeptName(call, "AS_KSMC00");
    f.branch = incomeBranch(call, "AS_YYID00");
    if (const QString cls = call.str(Utf8("AS_YBMC00")).trimmed(); !cls.isEmpty() && cls != AllPatients)
        f.patientClass = cls;
    const tables::Fragment w = IncomeLines::where(f);
    const QString dept = IncomeLines::department(f.basis);
    const QString code = byAccounting ? IncomeLines::accountingCode() : IncomeLines::invoiceCode();
    DeptColumns d;
    const std::map<QString, int> accounting = byAccounting ? accountingColumns(db) : std::map<QString, int>{};
    for (const db::Row& r : db.query(Utf8("SELECT ") + dept + Utf8(" AS KS, ") + code + Utf8(" AS NO, SUM(") +
                                         IncomeLines::amount(IncomeLines::feeKind(call.str(Utf8("AS_FYFSLB")))) +
                                         Utf8(") AS JE FROM ") + IncomeLines::from() + Utf8(" WHERE ") + w.sql + Utf8(" GROUP BY ") +
                                         dept + Utf8(", ") + code,
                                     w.params)) {
        const qint64 ks = r.integer(u"KS");
        const Money je = r.money(u"JE");
        // Added before the column is chosen, so that the total does not depend on whether the item
        // has one.
        d.totals[ks] += je;
        int column = 0;
        if (byAccounting) {
            const auto it = accounting.find(r.str(u"NO").trimmed());
            // Numbers above 97 are not used for items, which keeps SFXM99 free for the
            // registrations. An item numbered 12 goes to SFXM12, one numbered 98 goes to SFXM80
            // with the unlisted codes.
            column = it == accounting.end() || it->second > 97 ? OtherAccountingColumn : it->second;
        } else {
            column = r.str(u"NO").trimmed().toInt();
            if (column < 1 || column > 97)
                column = 0; // counted in the line's total only
        }
        if (column > 0)
            d.cells[ks][column] += je;
    }
    // Registrations: the registration's department, its hospital and its fee class.
    tables::Fragment reg = tables::HandIns::within(f.period, Utf8("r.GHRQ00"), Utf8("r.GHSJ00"), Utf8("reg")) &&
                           tables::Fragment{tables::Registrations::notCancelled(u"r"), {}};
    // Registrations are not fee lines, so the filter's conditions are written again here against
    // SF_BRXXB0, under bind names of their own. Department, branch and patient class apply; the
    // payment class, fee kind and department basis do not, so changing those alters the income but
    // leaves SFXM99 as it was.
    if (!f.deptName.isEmpty())
        reg = reg && tables::Fragment{Utf8("r.GHKS00 IN (SELECT BMBH00 FROM BM_BMBM00 WHERE BMMC00 = :regks)"),
                                      Binds({{"regks", f.deptName}})};
    if (!f.branch.isEmpty())
        reg = reg && tables::Fragment{Utf8("r.GHKS00 IN (SELECT BMBH00 FROM BM_BMBM00 WHERE YYID00 = :regyy)"),
                                      Binds({{"regyy", f.branch}})};
    if (!f.patientClass.isEmpty())
        reg = reg && tables::Fragment{Utf8("r.FBBH00 IN (SELECT FBBH00 FROM IC_YBBRLB WHERE YBMC00 = :regyb)"),
                                      Binds({{"regyb", f.patientClass}})};
    for (const db::Row& r : db.query(Utf8("SELECT COALESCE(r.GHKS00, 0) AS KS, COUNT(*) AS N FROM SF_BRXXB0 r WHERE ") + reg.sql +
                                         Utf8(" GROUP BY COALESCE(r.GHKS00, 0)"),
                                     reg.params))
        d.registrations[r.integer(u"KS")] = r.integer(u"N");

    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    // The union of both sources, in number order. A department with registrations but no income
    // gets a line with total zero, and one with income but no registrations gets 0 in SFXM99.
    std::set<qint64> depts;
    for (const auto& [ks, t] : d.totals)
        depts.insert(ks);
    for (const auto& [ks, n] : d.registrations)
        depts.insert(ks);
    std::map<int, Money> grand;
    Money grandTotal;
    qint64 grandRegistrations = 0;
    for (const qint64 ks : depts) {
        // A copy, so that column 99 set below does not get into the collected cells. For a
        // department with registrations only, operator[] supplies an empty map.
        std::map<int, Money> cells = d.cells[ks];
        for (const auto& [n, je] : cells)
            grand[n] += je;
        const qint64 regs = d.registrations.count(ks) ? d.registrations[ks] : 0;
        grandRegistrations += regs;
        // The amount columns take Money, so a count is stored as that many whole units: 3
        // registrations become 300 fen, which reads as 3.00. It is not added to XMHJ00, which
        // holds income alone.
        cells[99] = Money::fromFen(regs * 100);
        grandTotal += d.totals[ks];
        writeItemRow(db, batch, ks, departmentName(db, ks), d.totals[ks], cells);
    }
    // Set after the loop from the summed count, because the cells were added to grand before their
    // column 99 existed.
    grand[99] = Money::fromFen(grandRegistrations * 100);
    writeItemRow(db, batch, IncomeTotalKey, Utf8(" 总 计"), grandTotal, grand);
}

void deptDailyByInvoiceItem(ProcCall& call) { deptDaily(call, false); }
void deptDailyByAccountingItem(ProcCall& call) { deptDaily(call, true); }

// SP_SF_KSSRSX_RBB000: one BM_MZSRTJ line per item and department (XMBH01 the invoice or
// accounting item code, XMBH02 the department number, 0 for a line without one).
void deptDailyByItem(ProcCall& call)
{
    db::Connection& db = call.db();
    const auto period = incomePeriod(call);
    if (!period)
        return;
    IncomeLines::Filter f;
    f.period = *period;
    f.basis = call.str(Utf8("AS_KSLB00")).trimmed() == u"1" ? IncomeLines::DeptBasis::Executing : IncomeLines::DeptBasis::Ordering;
    const QString deptText = call.str(Utf8("AS_KSBH00")).trimmed();
    bool ok = false;
    // Blank text fails the conversion and is refused; "-1" alone means every department. Zero is
    // passed on as a department number like any other.
    const qint64 deptNo = deptText.toLongLong(&ok);
    if (!ok)
        return call.refuse(Utf8("科室编号不正确!"), Utf8("AS_KSBH00=") + deptText);
    if (deptNo != -1)
        f.dept = deptNo;
    f.branch = incomeBranch(call, "AS_YYID00");
    if (const QString cls = call.str(Utf8("AS_YBMC00")).trimmed(); !cls.isEmpty() && cls != AllPatients)
        f.patientClass = cls;
    // In this procedure AS_TJLB00 picks accounting or invoice items, AS_KSLB00 the department
    // basis and AS_JZLB00 the fee kind, unlike the daily report above, where AS_TJLB00 is the
    // basis.
    const bool byAccounting = call.str(Utf8("AS_TJLB00")).trimmed() == u"1";
    const tables::Fragment w = IncomeLines::where(f);
    const QString dept = IncomeLines::department(f.basis);
    const QString code = byAccounting ? IncomeLines::accountingCode() : IncomeLines::invoiceCode();
    const QString name = byAccounting ? Utf8("MAX(a.HXXMMC)") : Utf8("MAX(fp.XMMC00)");
    // Joined only for the item's name. BH0000 must be unique in BM_YYHSXM, and BMBH00 in BM_BMBM00
    // below, since a second match would repeat the fee line and count its amount twice in the SUM.
    // Left joins keep lines whose code or department is not listed.
    const QString join = byAccounting ? Utf8(" LEFT JOIN BM_YYHSXM a ON a.BH0000 = hs.BH0000") : QString();
    const db::ResultSet rows = db.query(Utf8("SELECT ") + code + Utf8(" AS NO, ") + name + Utf8(" AS MC, ") + dept +
                                            Utf8(" AS KS, MAX(d.BMMC00) AS KSMC, SUM(") +
                                            IncomeLines::amount(IncomeLines::feeKind(call.str(Utf8("AS_JZLB00")))) +
                                            Utf8(") AS JE FROM ") + IncomeLines::from() + join +
                                            Utf8(" LEFT JOIN BM_BMBM00 d ON d.BMBH00 = ") + dept + Utf8(" WHERE ") + w.sql +
                                            Utf8(" GROUP BY ") + code + Utf8(", ") + dept + Utf8(" ORDER BY 1 NULLS LAST, 3"),
                                        w.params);
    const qint64 batch = db.nextValue(Utf8("SQ_BM_MZSRTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    int order = 0;
    // Rows are written in query order: by item code with the lines without a code last, then by
    // department. There is no total line, so when nothing matched the batch number is returned
    // with no rows under it.
    for (const db::Row& r : rows)
        writeIncomeLine(db, batch, ++order, r.isNull(u"NO") ? db::Value() : db::Value(r.str(u"NO").trimmed()),
                        r.isNull(u"NO") ? Utf8("其它") : r.str(u"MC").trimmed(), r.money(u"JE"),
                        QString::number(r.integer(u"KS")), r.str(u"KSMC").trimmed());
}

// SP_SF_MZKSSR_CSRBB0 (quantities) and SP_SF_MZKSSR_XMSR00 (amounts): one BM_YYSFTJ line per
// charge item (BMBH00 its SFXMID, YPHJ00 its catalogue price or 999999), one column per department
// with lines, numbered 01 ... in department order with the numbers in BM_GHKSTJ_KSDY00, and the
// total line 999999999.
void deptItems(ProcCall& call, bool counts)
{
    db::Connection& db = call.db();
    const auto period = incomePeriod(call);
    if (!period)
        return;
    IncomeLines::Filter f;
    f.period = *period;
    f.basis = IncomeLines::deptBasis(call.str(Utf8("AS_TJLB00")));
    f.deptName = incomeDeptName(call, "AS_KSMC00");
    f.branch = incomeBranch(call, "AS_YYID00");
    if (const QString cls = call.str(Utf8("AS_FBMC00")).trimmed(); !cls.isEmpty() && cls != AllPatients)
        f.feeClassName = cls;
    const tables::Fragment w = IncomeLines::where(f);
    const QString dept = IncomeLines::department(f.basis);
    // Quantities and amounts take the same path from here on. With counts, the Money values below
    // hold quantities, so the row totals are sums of quantities too.
    const QString measure = counts ? Utf8("COALESCE(m.XMSL00, 0)") : IncomeLines::amount(IncomeLines::FeeKind::All);
    const db::ResultSet rows = db.query(Utf8("SELECT m.XMBH00 AS XM, ") + dept + Utf8(" AS KS, MAX(it.SFJE00) AS DJ, SUM(") + measure +
                                            Utf8(") AS JE FROM ") + IncomeLines::from() + Utf8(" WHERE ") + w.sql +
                                            Utf8(" GROUP BY m.XMBH00, ") + dept,
                                        w.params);
    // The first pass only collects the departments. Their numbers can be given once all are known,
    // because the column order follows the department number and not the order of the rows.
    std::map<qint64, int> columnOf;
    for (const db::Row& r : rows)
        columnOf.emplace(r.integer(u"KS"), 0);
    // Each department needs an SFXM column of its own. The check stands before the batch number
    // and the first insert, so a refusal leaves neither column names nor lines behind.
    if (columnOf.size() > 250)
        return call.refuse(Utf8("统计科室数超过250个,无法统计!"), Utf8("%1").arg(columnOf.size()));
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    int n = 0;
    // Departments 12, 30 and 105 become columns 01, 02 and 03. The numbers hold for this batch
    // only, so a reader must look up the headings in BM_GHKSTJ_KSDY00 under the same ID0000.
    for (auto& [ks, column] : columnOf) {
        column = ++n;
        db.exec(Utf8("INSERT INTO BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSMC, GHKSBH) VALUES (:id, :bh, :mc, :ks)"),
                Binds({{"id", batch}, {"bh", incomeColumnNumber(column)}, {"mc", departmentName(db, ks)}, {"ks", ks}}));
    }
    struct ItemLine {
        std::map<int, Money> cells;
        Money total;
        db::Value price;
    };
    std::map<qint64, ItemLine> items;
    ItemLine grand;
    for (const db::Row& r : rows) {
        ItemLine& l = items[r.integer(u"XM")];
        // Always finds an entry, since columnOf was filled from these same rows.
        const int column = columnOf[r.integer(u"KS")];
        const Money je = r.money(u"JE");
        l.cells[column] += je;
        l.total += je;
        // Set again by each department's row of the item, so the last row read decides the price.
        l.price = r.isNull(u"DJ") ? db::Value(999999) : db::Value(r.money(u"DJ"));
        grand.cells[column] += je;
        grand.total += je;
    }
    // The label is left empty; the charge item is known by its number in BMBH00 alone.
    for (const auto& [item, l] : items)
        writeItemRow(db, batch, item, QString(), l.total, l.cells, l.price);
    writeItemRow(db, batch, IncomeTotalKey, Utf8(" 总 计"), grand.total, grand.cells, 999999);
}

void deptItemCounts(ProcCall& call) { deptItems(call, true); }
void deptItemIncome(ProcCall& call) { deptItems(call, false); }

// SP_SF_KSSRHZ_RBB000: per invoice item (XMBH01 its code) a line per department (XMMC01 its name)
// and the item's line " 小计" with the item's total.
void incomeSummaryDaily(ProcCall& call)
{
    db::Connection& db = call.db();
    const auto period = incomePeriod(call);
    if (!period)
        return;
    IncomeLines::Filter f;
    f.period = *period;
    f.pay = IncomeLines::payClass(call.str(Utf8("AS_TJLB00")));
    f.basis = call.str(Utf8("AS_KSLB00")).trimmed() == u"1" ? IncomeLines::DeptBasis::Executing : IncomeLines::DeptBasis::Ordering;
    f.deptName = incomeDeptName(call, "AS_KSMC00");
    // Blank and "0" both mean every cashier; any other text is matched as a name.
    if (const QString who = call.str(Utf8("AS_CZYXM0")).trimmed(); !who.isEmpty() && who != u"0")
        f.cashierName = who;
    const tables::Fragment w = IncomeLines::where(f);
    const QString dept = IncomeLines::department(f.basis);
    const db::ResultSet rows =
        db.query(Utf8("SELECT ") + IncomeLines::invoiceCode() + Utf8(" AS NO, ") + dept + Utf8(" AS KS, MAX(d.BMMC00) AS KSMC, SUM(") +
                     IncomeLines::amount(IncomeLines::feeKind(call.str(Utf8("AS_FYFSLB")))) + Utf8(") AS JE FROM ") +
                     IncomeLines::from() + Utf8(" LEFT JOIN BM_BMBM00 d ON d.BMBH00 = ") + dept + Utf8(" WHERE ") + w.sql +
                     Utf8(" GROUP BY ") + IncomeLines::invoiceCode() + Utf8(", ") + dept + Utf8(" ORDER BY 1 NULLS LAST, 2"),
                 w.params);
    const qint64 batch = db.nextValue(Utf8("SQ_BM_MZSRTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    // Keyed by the trimmed code, with an empty key for lines that have none; that key is turned
    // back into null when written.
    std::map<QString, Money> subtotals;
    // Remembers the codes as first met. The map would put the empty key first, whereas the query
    // puts lines without a code last, and the subtotals keep the query's order.
    std::vector<QString> order;
    int n = 0;
    for (const db::Row& r : rows) {
        const QString no = r.str(u"NO").trimmed();
        if (!subtotals.count(no))
            order.push_back(no);
        subtotals[no] += r.money(u"JE");
        // A department missing from the dictionary shows its number.
        QString name = r.str(u"KSMC").trimmed();
        if (name.isEmpty())
            name = QString::number(r.integer(u"KS"));
        writeIncomeLine(db, batch, ++n, no.isEmpty() ? db::Value() : db::Value(no), name, r.money(u"JE"));
    }
    for (const QString& no : order)
        writeIncomeLine(db, batch, ++n, no.isEmpty() ? db::Value() : db::Value(no), Utf8(" 小计"), subtotals[no]);
}

} // namespace

// Binds the procedure names to the functions above. All are registered as writing, since each
// inserts its result rows even though it only reads the fee data.
void registerIncomeStatisticsProcedures(Registry& r)
{
    // Puts the four period inputs first and AD_ID0000 after the procedure's own inputs.
    // incomePeriod reads those four by name, so a procedure declared without this helper would
    // have to list them itself.
    const auto period = [](std::vector<db::ProcParam> more) {
        std::vector<db::ProcParam> p{inParam("AS_KSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSRQ00"), inParam("AS_JSSJ00")};
        p.insert(p.end(), more.begin(), more.end());
        p.push_back(outParam("AD_ID0000"));
        return withMessages(std::move(p));
    };
    r.procedure({Utf8("SP_SF_MZFPSR_TJ0000"),
                 period({inParam("AS_HSXMMC", Utf8("所有项目")), inParam("AS_XXLB00", Utf8("0")), inParam("AS_TJLB00", Utf8("0")),
                         inParam("AS_FYFSLB", Utf8("0")), inParam("AS_FBBH00", Utf8("-1")), inParam("AS_BRFBMC", AllPatients),
                         inParam("as_YYJC00", Utf8("0")), inParam("AS_SFDZX0", Utf8("N"))}),
                 incomeByItem, db::ProcAccess::Writes});
    // One list for both daily reports, because they run the same function and differ only in which
    // item code chooses the column. An input added for one is declared for the other as well.
    const std::vector<db::ProcParam> daily{inParam("AS_KSMC00", AllDepartments), inParam("AS_SFYB00", Utf8("0")),
                                           inParam("AS_TJLB00", Utf8("0")), inParam("AS_FYFSLB", Utf8("0")),
                                           inParam("AS_YBMC00", AllPatients), inParam("AS_YYID00", Utf8("0"))};
    r.procedure({Utf8("SP_SF_MZKSSR_RBB000"), period(daily), deptDailyByInvoiceItem, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_MZHSSR_RBB000"), period(daily), deptDailyByAccountingItem, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_KSSRSX_RBB000"),
                 period({inParam("AS_KSBH00", Utf8("-1")), inParam("AS_TJLB00", Utf8("0")), inParam("AS_KSLB00", Utf8("0")),
                         inParam("AS_JZLB00", Utf8("0")), inParam("AS_YBMC00", AllPatients), inParam("AS_YYID00", Utf8("0"))}),
                 deptDailyByItem, db::ProcAccess::Writes});
    // Shared by the quantity and the amount report, which both run deptItems.
    const std::vector<db::ProcParam> items{inParam("AS_FBMC00", AllPatients), inParam("AS_TJLB00", Utf8("1")),
                                           inParam("AS_KSMC00", AllDepartments), inParam("AS_YYID00", Utf8("0")),
                                           inParam("as_TJXMLB", Utf8("发票项目"))};
    r.procedure({Utf8("SP_SF_MZKSSR_CSRBB0"), period(items), deptItemCounts, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_MZKSSR_XMSR00"), period(items), deptItemIncome, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_KSSRHZ_RBB000"),
                 period({inParam("AS_TJLB00", Utf8("0")), inParam("AS_FYFSLB", Utf8("0")), inParam("AS_KSLB00", Utf8("0")),
                         inParam("AS_CZYXM0", Utf8("0")), inParam("AS_KSMC00", AllDepartments)}),
                 incomeSummaryDaily, db::ProcAccess::Writes});
}

} // namespace his::server
