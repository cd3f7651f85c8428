// The income statistics over a month saved through the charge save and the hand-in: every cell of
// every batch equals the test's own sum over the stored fee lines, option by option; the grand
// totals equal the period's bills, its settlements and the confirmed hand-in sheets.
#include "cashier/engine/HandIn.h"
#include "platform/core/Text.h"
#include "reports/engine/DaySumWorker.h"
#include "reports/engine/DeptIncomeSummary.h"
#include "reports/engine/DeptItemStatistics.h"
#include "reports/engine/IncomeSummaryDaily.h"
#include "reports/engine/StatisticRun.h"
#include "platform/db/StoredProc.h"
#include "server/tables/HandIns.h"
#include "support/EngineFixtures.h"
#include "support/ReportMonth.h"
#include "support/Stations.h"

#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace his::test {
namespace {

using Line = ReportMonth::Line;
using Cells = std::map<QString, Money>;

// Holds borrowed C strings and copies nothing, so the text behind them must outlive the period.
// The constants below point at literals; a period built at run time has to keep its strings in
// named variables, as the hand-in sheets' cut-off periods do.
struct Period {
    const char *fromDate, *fromTime, *toDate, *toTime;
    bool holds(const Line& l) const
    {
        // Text comparison works because dates and times have fixed width and run from the largest
        // unit to the smallest. Both ends are included: under Cut a line stamped 2026110100:00:00
        // is out, being below 2026110100:00:01, while one at 2026110523:59:59 is in.
        return l.date >= S(fromDate) && l.date <= S(toDate) && l.stamp() >= S(fromDate) + S(fromTime) && l.stamp() <= S(toDate) + S(toTime);
    }
};
// The whole month, and a cut through two days' edges (a charge at 00:00:00 and ones at 23:59:59).
const Period Month{"20261101", "00:00:00", "20261130", "23:59:59"};
const Period Cut{"20261101", "00:00:01", "20261105", "23:59:59"};
const Period Periods[] = {Month, Cut};

Money feeKindOf(const Line& l, const QString& kind)
{
    // Kinds 1, 2 and 3 pick the self-paid, charged and reduced amounts; any other string, the
    // usual 0 among them, falls through to the line's total.
    return kind == u"1" ? l.selfPaid : kind == u"2" ? l.charged : kind == u"3" ? l.reduced : l.total;
}

// Compares the statistics procedures with sums the test makes itself from the stored fee lines.
// run executes a procedure in a save that is rolled back, so it leaves no batch; sumRun, sumDays
// and reduce commit, so what they change is seen by the statistics that follow. lines is a
// snapshot from SetUp, and a test that saves a charge or a reduction has to read the lines again
// before comparing with them.
class IncomeStatisticsTest : public EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        month = ReportMonth::standard();
        month.build(db(), fixedClock);
        lines = ReportMonth::lines(db());
        // Guards the comparisons against passing on nothing: with no lines, each expected sum
        // would be zero and an empty batch would match it.
        ASSERT_GT(lines.size(), 40u);
    }

    // Runs the statistic in a save of its own, reads its batch with `select` and rolls back.
    db::ResultSet run(const char* procedure, const Period& p, const std::vector<std::pair<const char*, QString>>& inputs,
                      const QString& select)
    {
        // The batch has to be read inside this save, because the rollback takes its rows away;
        // callers get the finished result set and cannot query the batch afterwards. An input a
        // caller leaves out is not set here, so the procedure runs without it.
        db::SaveScope save(db());
        db::StoredProc sp(db(), S(procedure));
        sp.set(S("AS_KSRQ00"), S(p.fromDate));
        sp.set(S("AS_KSSJ00"), S(p.fromTime));
        sp.set(S("AS_JSRQ00"), S(p.toDate));
        sp.set(S("AS_JSSJ00"), S(p.toTime));
        for (const auto& [name, value] : inputs)
            sp.set(S(name), value);
        sp.execProc();
        EXPECT_EQ(sp.str(S("AS_YHMSG0")).trimmed(), QString()) << procedure << " " << sp.str(S("AS_SYSMSG")).toStdString();
        const db::ResultSet rows = db().query(select, {{S("id"), sp.integer(S("AD_ID0000"))}});
        save.rollback();
        return rows;
    }

    // Sums every closed day of the period through the statistic's own day-sum procedure, a save
    // per day; the days summed.
    int sumDays(const Period& p)
    {
        // Each call takes at most one day and commits it, so the next call finds the following
        // unsummed one; the loop ends when the returned day is empty. A period already summed in
        // full gives 0, which the tests use to check that nothing was left or dropped.
        int days = 0;
        while (!sumRun(p, 1).first.isEmpty())
            ++days;
        return days;
    }
    qint64 summedDays() { return db().queryValue(S("SELECT COUNT(*) FROM SF_SRRHZT")).toInt(); }
    // Sums the period's next run of at most `most` days not summed yet in a save of its own: the
    // last day summed (empty when none was left) and how many.
    std::pair<QString, qint64> sumRun(const Period& p, int most)
    {
        db::SaveScope save(db());
        db::StoredProc sp(db(), S("SP_SF_SRRHZ0_ADD000"));
        sp.set(S("AS_KSRQ00"), S(p.fromDate));
        sp.set(S("AS_KSSJ00"), S(p.fromTime));
        sp.set(S("AS_JSRQ00"), S(p.toDate));
        sp.set(S("AS_JSSJ00"), S(p.toTime));
        sp.set(S("AD_ZDTS00"), most);
        sp.execProc();
        // Unlike run, this keeps its work: the day sums must stay for later statistics and for the
        // next run to go on after them.
        save.commit();
        return {sp.str(S("AS_RQ0000")).trimmed(), sp.integer(S("AD_TS0000"))};
    }

    // Reduces by `amount` the last line of `item` stamped on `day` through the reduction save,
    // approved by finance on December 1st.
    void reduce(const QString& day, qint64 item, const QString& amount)
    {
        // The highest line number is taken as the last line. The item must have a line on that
        // day, since MAX over no rows yields null and there would be nothing to reduce.
        const qint64 line = db().queryValue(S("SELECT MAX(MXID00) FROM SF_FYMX00 WHERE CZRQ00 = :rq AND XMBH00 = :item"),
                                            {{S("rq"), day}, {S("item"), item}})
                                .toInt();
        db::SaveScope save(db());
        db::StoredProc sp(db(), S("SP_SF_FYMX00_JM0000"));
        sp.set(S("AD_CZY000"), ReportMonth::CashierA);
        sp.set(S("AS_CZYXM0"), ReportMonth::cashierName(ReportMonth::CashierA));
        sp.set(S("AD_MXID00"), line);
        sp.set(S("AD_JMJE00"), amount);
        sp.set(S("AS_JMYY00"), S("困难"));
        sp.set(S("AS_JMRQ00"), S("20261201"));
        sp.set(S("AS_CZBZ00"), S("1"));
        sp.set(S("AD_PZRID0"), ReportMonth::Finance);
        sp.execProc();
        ASSERT_EQ(sp.str(S("AS_YHMSG0")).trimmed(), QString()) << sp.str(S("AS_SYSMSG")).toStdString();
        save.commit();
    }

    Cells expected(const std::function<bool(const Line&)>& keep, const std::function<QString(const Line&)>& key,
                   const std::function<Money(const Line&)>& value)
    {
        // Adds the value of each kept line under its key, so several lines of one cell accumulate.
        // A key no kept line has is missing from the map rather than zero, which expectCells
        // allows for.
        Cells c;
        for (const Line& l : lines)
            if (keep(l))
                c[key(l)] += value(l);
        return c;
    }

    ReportMonth month;
    std::vector<Line> lines;
};

// The department income summary's window over November with its defaults.
reports::ReportInputs novemberSummaryInputs()
{
    reports::ReportInputs in;
    in.fromDate = QDate(2026, 11, 1);
    in.toDate = QDate(2026, 11, 30);
    in.fromTime = QTime(0, 0);
    in.toTime = QTime(23, 59, 59);
    in.values = {{S("edZXKSMC"), S("所有科室")}, {S("edZFLBMC"), S("0")}, {S("Ra_all"), S("0")}, {S("ExpandComboBox1"), S("0")},
                 {S("edYYJC00"), S("0")},       {S("ckJZSJ"), S("0")}};
    return in;
}

// Compares in both directions and treats a missing cell as zero. A wanted cell the batch lacks
// passes only when its sum is zero, and a cell that was not expected passes only when its amount
// is zero, so zero cells may be present or absent without mattering.
void expectCells(const Cells& got, const Cells& want, const std::string& what)
{
    for (const auto& [key, amount] : want)
        EXPECT_EQ(got.count(key) ? got.at(key) : Money(), amount) << what << " cell " << key.toStdString();
    for (const auto& [key, amount] : got)
        if (!want.count(key)) {
            EXPECT_EQ(amount, Money()) << what << " extra cell " << key.toStdString();
        }
}

// A code outside the month's accounting items is collected under 其它, matching how the report names
// lines it has no ordered item for.
QString accountingName(const QString& code)
{
    for (const auto& a : ReportMonth::accountingItems())
        if (S(a.code) == code)
            return S(a.name);
    return S("其它");
}

// Column 80 gathers the codes without an accounting item of their own. It is also the marker by
// which the department income summary's test leaves those lines out of its column cells while
// still counting them in the totals.
QString accountingColumn(const QString& code)
{
    for (const auto& a : ReportMonth::accountingItems())
        if (S(a.code) == code)
            return S(a.column);
    return S("80");
}

// Departments are split by number: 199 and below belong to the main branch, 200 and above to the
// south one.
QString branchOf(qint64 dept) { return S(dept >= 200 ? ReportMonth::BranchSouth : ReportMonth::BranchMain); }

TEST_F(IncomeStatisticsTest, TheOutpatientIncomeReportsItemsAreTheSumsOfTheirLines)
{
    struct Case {
        const char *byAccounting, *payClass, *feeKind, *feeClass, *patientClass, *branch, *item;
    };
    // Eleven cases run over two periods, so 22 batches are checked. A 0, a -1 or an 所有 name leaves
    // a filter off; the ninth case sets pay class, fee class, patient class and branch together to
    // show that the filters combine.
    const Case cases[] = {
        {"0", "0", "0", "-1", "所有病人", "0", "所有项目"},  {"0", "1", "1", "-1", "所有病人", "0", "所有项目"},
        {"0", "2", "0", "-1", "所有病人", "0", "所有项目"},  {"0", "0", "2", "2", "所有病人", "0", "所有项目"},
        {"0", "0", "3", "-1", "所有病人", "0", "所有项目"},  {"0", "0", "0", "-1", "公费病人", "0", "所有项目"},
        {"0", "0", "0", "-1", "所有病人", "南院", "所有项目"}, {"1", "0", "0", "-1", "所有病人", "0", "所有项目"},
        {"1", "1", "1", "1", "普通病人", "本院", "所有项目"}, {"1", "0", "0", "-1", "所有病人", "0", "检查(02)"},
        {"1", "1", "0", "-1", "所有病人", "0", "化验(04)"},
    };
    for (const Period& p : Periods)
        for (const Case& c : cases) {
            const std::string what = std::string(p.fromTime) + " " + c.byAccounting + c.payClass + c.feeKind + c.feeClass + " " +
                                     c.patientClass + " " + c.branch + " " + c.item;
            const db::ResultSet rows = run("SP_SF_MZFPSR_TJ0000", p,
                                           {{"AS_HSXMMC", S(c.item)}, {"AS_XXLB00", S(c.byAccounting)}, {"AS_TJLB00", S(c.payClass)},
                                            {"AS_FYFSLB", S(c.feeKind)}, {"AS_FBBH00", S(c.feeClass)}, {"AS_BRFBMC", S(c.patientClass)},
                                            {"as_YYJC00", S(c.branch)}, {"AS_SFDZX0", S("N")}},
                                           S("SELECT * FROM BM_MZSRTJ WHERE ID0000 = :id ORDER BY ORDER0"));
            Cells got;
            Money total;
            bool halves = false;
            for (const db::Row& r : rows) {
                // The total row is taken out of the cells, since no item has that name and it
                // would turn up as an extra cell; it is compared on its own below.
                if (r.str(u"XMMC01").trimmed() == u"合计") {
                    total = r.money(u"XMJE01");
                    continue;
                }
                got[r.str(u"XMMC01").trimmed()] += r.money(u"XMJE01");
                // A row can carry a second item beside the first, in XMMC02 and XMJE02. Both
                // halves go into the same map, so an item's amount is found whichever side it
                // stands on.
                if (!r.str(u"XMMC02").trimmed().isEmpty()) {
                    got[r.str(u"XMMC02").trimmed()] += r.money(u"XMJE02");
                    halves = true;
                }
            }
            const bool oneItem = S(c.item) != u"所有项目";
            // Takes the two characters after the bracket: in 检查(02) the bracket is at index 2, so
            // mid(3, 2) gives 02.
            const QString code = oneItem ? S(c.item).mid(S(c.item).indexOf(u'(') + 1, 2) : QString();
            const auto keep = [&](const Line& l) {
                // The conditions mirror the inputs one by one. Pay class 1 stands for account
                // class 0 and 2 for account class 1; patient class 公费病人 stands for fee class 2 and
                // 普通病人 for 1. The branch follows the ordering department, not the executing one.
                return p.holds(l) && (S(c.payClass) == u"0" || l.accountClass == (S(c.payClass) == u"1" ? 0 : 1)) &&
                       (S(c.feeClass) == u"-1" || l.feeClass == S(c.feeClass).toLongLong()) &&
                       (S(c.patientClass) == u"所有病人" || l.feeClass == (S(c.patientClass) == u"公费病人" ? 2 : 1)) &&
                       (S(c.branch) == u"0" || branchOf(l.orderingDept) == (S(c.branch) == u"南院" ? S(ReportMonth::BranchSouth)
                                                                                                   : S(ReportMonth::BranchMain))) &&
                       (!oneItem || l.accountingCode == code);
            };
            const Cells want = expected(
                keep,
                [&](const Line& l) {
                    // The cell's name changes with the options: with one item chosen the report
                    // breaks it down by charge item, otherwise it lists accounting items or
                    // invoice items.
                    return oneItem ? l.itemName : S(c.byAccounting) == u"1" ? accountingName(l.accountingCode) : l.invoiceName;
                },
                [&](const Line& l) { return feeKindOf(l, S(c.feeKind)); });
            expectCells(got, want, what);
            EXPECT_EQ(total, ReportMonth::sum(lines, keep, [&](const Line& l) { return feeKindOf(l, S(c.feeKind)); })) << what;
            // A second half is allowed only for the total fee kind, and not when a pay class and a
            // single item are both set. The last case, 化验(04) with pay class 1, must therefore
            // come back in one half. Where two halves are allowed, their presence is not demanded.
            const bool bothHalves = S(c.feeKind) == u"0" && !(S(c.payClass) != u"0" && oneItem);
            if (!bothHalves) {
                EXPECT_FALSE(halves) << what;
            }
        }
}

TEST_F(IncomeStatisticsTest, TheDepartmentDailyReportsCellsAreTheSumsOfTheirLines)
{
    struct Case {
        const char *procedure, *basis, *feeKind, *dept, *branch, *patientClass;
    };
    const Case cases[] = {
        {"SP_SF_MZKSSR_RBB000", "0", "0", "所有科室", "0", "所有病人"}, {"SP_SF_MZKSSR_RBB000", "1", "1", "所有科室", "0", "所有病人"},
        {"SP_SF_MZKSSR_RBB000", "0", "0", "外科", "0", "所有病人"},     {"SP_SF_MZKSSR_RBB000", "1", "0", "所有科室", "000002", "公费病人"},
        {"SP_SF_MZHSSR_RBB000", "0", "0", "所有科室", "0", "所有病人"}, {"SP_SF_MZHSSR_RBB000", "1", "2", "所有科室", "000001", "所有病人"},
    };
    for (const Period& p : Periods)
        for (const Case& c : cases) {
            const std::string what = std::string(c.procedure) + " " + p.fromTime + " " + c.basis + c.feeKind + " " + c.dept + " " +
                                     c.branch + " " + c.patientClass;
            const bool accounting = S(c.procedure) == u"SP_SF_MZHSSR_RBB000";
            QString select = S("SELECT BMBH00, XMHJ00");
            for (int n = 1; n <= 99; ++n)
                select += S(", SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
            const db::ResultSet rows = run(c.procedure, p,
                                           {{"AS_KSMC00", S(c.dept)}, {"AS_SFYB00", S("0")}, {"AS_TJLB00", S(c.basis)},
                                            {"AS_FYFSLB", S(c.feeKind)}, {"AS_YBMC00", S(c.patientClass)}, {"AS_YYID00", S(c.branch)}},
                                           select + S(" FROM BM_YYSFTJ WHERE ID0000 = :id"));
            // Basis 1 counts a line for the department that carried it out, anything else for the
            // one that ordered it. The department filter, the branch filter and the cell keys
            // below all go through this function, so they change over together.
            const auto deptOf = [&](const Line& l) { return S(c.basis) == u"1" ? l.execDept : l.orderingDept; };
            const auto keep = [&](const Line& l) {
                return p.holds(l) && (S(c.dept) == u"所有科室" || ReportMonth::deptName(deptOf(l)) == S(c.dept)) &&
                       (S(c.branch) == u"0" || branchOf(deptOf(l)) == S(c.branch)) &&
                       (S(c.patientClass) == u"所有病人" || l.feeClass == 2);
            };
            const auto column = [&](const Line& l) { return accounting ? accountingColumn(l.accountingCode) : l.invoiceCode; };
            const auto value = [&](const Line& l) { return feeKindOf(l, S(c.feeKind)); };
            Cells got;
            for (const db::Row& r : rows) {
                const QString dept = QString::number(r.integer(u"BMBH00"));
                // The row's total and its columns share one map under keys such as "102 total" and
                // "102 02". Zero columns are left out to keep the map small; a wanted non-zero
                // cell that is missing is still caught by expectCells.
                got[dept + S(" total")] = r.money(u"XMHJ00");
                for (int n = 1; n <= 98; ++n)
                    if (const Money m = r.money(S("SFXM%1").arg(n, 2, 10, QLatin1Char('0'))); !(m == Money()))
                        got[dept + S(" ") + S("%1").arg(n, 2, 10, QLatin1Char('0'))] = m;
            }
            // The expected map is built in four layers: department by column, department total,
            // column total and grand total, the last two under the number 999999999 that the
            // batch's total row carries. The grand total is set even when no line qualifies, and
            // is then zero.
            Cells want = expected(keep, [&](const Line& l) { return QString::number(deptOf(l)) + S(" ") + column(l); }, value);
            for (const auto& [k, m] : expected(keep, [&](const Line& l) { return QString::number(deptOf(l)) + S(" total"); }, value))
                want[k] = m;
            for (const auto& [k, m] : expected(keep, [&](const Line& l) { return S("999999999 ") + column(l); }, value))
                want[k] = m;
            want[S("999999999 total")] = ReportMonth::sum(lines, keep, value);
            expectCells(got, want, what);
        }
}

TEST_F(IncomeStatisticsTest, TheItemByDepartmentLinesAreTheSumsOfTheirLines)
{
    struct Case {
        const char *dept, *byAccounting, *basis, *feeKind;
    };
    // Department -1 stands for all of them, while 102 and 103 narrow the run to one. The third
    // field picks ordering or executing department, so the last case covers the lines department
    // 103 carried out, grouped by accounting item.
    const Case cases[] = {{"-1", "0", "0", "0"}, {"-1", "1", "1", "1"}, {"102", "0", "0", "0"}, {"103", "1", "1", "0"}};
    for (const Period& p : Periods)
        for (const Case& c : cases) {
            const std::string what = std::string(p.fromTime) + " " + c.dept + " " + c.byAccounting + c.basis + c.feeKind;
            const db::ResultSet rows = run("SP_SF_KSSRSX_RBB000", p,
                                           {{"AS_KSBH00", S(c.dept)}, {"AS_TJLB00", S(c.byAccounting)}, {"AS_KSLB00", S(c.basis)},
                                            {"AS_JZLB00", S(c.feeKind)}, {"AS_YBMC00", S("所有病人")}, {"AS_YYID00", S("0")}},
                                           S("SELECT * FROM BM_MZSRTJ WHERE ID0000 = :id"));
            Cells got;
            for (const db::Row& r : rows)
                got[r.str(u"XMBH01").trimmed() + S(" ") + r.str(u"XMBH02").trimmed()] += r.money(u"XMJE01");
            const auto deptOf = [&](const Line& l) { return S(c.basis) == u"1" ? l.execDept : l.orderingDept; };
            const Cells want = expected(
                [&](const Line& l) { return p.holds(l) && (S(c.dept) == u"-1" || deptOf(l) == S(c.dept).toLongLong()); },
                [&](const Line& l) {
                    return (S(c.byAccounting) == u"1" ? l.accountingCode : l.invoiceCode) + S(" ") + QString::number(deptOf(l));
                },
                [&](const Line& l) { return feeKindOf(l, S(c.feeKind)); });
            expectCells(got, want, what);
        }
}

TEST_F(IncomeStatisticsTest, TheDepartmentItemStatisticsCountsAndIncomeAreTheSumsOfTheirLines)
{
    struct Case {
        const char *procedure, *basis, *feeClass, *dept;
    };
    // SP_SF_MZKSSR_XMSR00 reports money and SP_SF_MZKSSR_CSRBB0 quantities over the same batch
    // layout. Basis 2 is mixed: laboratory work goes to the laboratory and other work to the
    // department that ordered it.
    const Case cases[] = {{"SP_SF_MZKSSR_XMSR00", "0", "所有病人", "所有科室"}, {"SP_SF_MZKSSR_XMSR00", "1", "公费", "所有科室"},
                          {"SP_SF_MZKSSR_XMSR00", "2", "所有病人", "所有科室"}, {"SP_SF_MZKSSR_CSRBB0", "1", "所有病人", "检验科"},
                          {"SP_SF_MZKSSR_CSRBB0", "0", "自费", "所有科室"}};
    for (const Period& p : Periods)
        for (const Case& c : cases) {
            const std::string what = std::string(c.procedure) + " " + p.fromTime + " " + c.basis + " " + c.feeClass + " " + c.dept;
            QString select = S("SELECT a.BMBH00, a.XMHJ00, a.YPHJ00");
            for (int n = 1; n <= 20; ++n)
                select += S(", a.SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
            const db::ResultSet rows = run(c.procedure, p,
                                           {{"AS_FBMC00", S(c.feeClass)}, {"AS_TJLB00", S(c.basis)}, {"AS_KSMC00", S(c.dept)},
                                            {"AS_YYID00", S("0")}, {"as_TJXMLB", S("所有项目")}},
                                           select + S(" FROM BM_YYSFTJ a WHERE a.ID0000 = :id"));
            // The columns' departments, read in the same save as the batch.
            std::map<int, qint64> deptOfColumn;
            {
                // The batch names its columns only by number, and the first run's mapping went
                // with its rollback. The procedure therefore runs a second time for the same
                // period, and the test relies on both runs numbering the departments alike.
                db::SaveScope save(db());
                db::StoredProc sp(db(), S(c.procedure));
                sp.set(S("AS_KSRQ00"), S(p.fromDate));
                sp.set(S("AS_KSSJ00"), S(p.fromTime));
                sp.set(S("AS_JSRQ00"), S(p.toDate));
                sp.set(S("AS_JSSJ00"), S(p.toTime));
                sp.set(S("AS_FBMC00"), S(c.feeClass));
                sp.set(S("AS_TJLB00"), S(c.basis));
                sp.set(S("AS_KSMC00"), S(c.dept));
                sp.execProc();
                for (const db::Row& r : db().query(S("SELECT BH0000, GHKSBH FROM BM_GHKSTJ_KSDY00 WHERE ID0000 = :id"),
                                                   {{S("id"), sp.integer(S("AD_ID0000"))}}))
                    deptOfColumn[r.str(u"BH0000").toInt()] = r.integer(u"GHKSBH");
                save.rollback();
            }
            const bool counts = S(c.procedure) == u"SP_SF_MZKSSR_CSRBB0";
            const auto deptOf = [&](const Line& l) {
                // A line ordered by surgery and done by the laboratory counts for surgery under
                // basis 0 and for the laboratory under 1 and 2. One done by another department
                // than the laboratory counts for that department under 1 but for the ordering one
                // under 2.
                if (S(c.basis) == u"1")
                    return l.execDept;
                if (S(c.basis) == u"2" && l.execDept == ReportMonth::DeptLab)
                    return l.execDept;
                return l.orderingDept;
            };
            const auto keep = [&](const Line& l) {
                return p.holds(l) && (S(c.feeClass) == u"所有病人" || l.feeClass == (S(c.feeClass) == u"公费" ? 2 : 1)) &&
                       (S(c.dept) == u"所有科室" || ReportMonth::deptName(deptOf(l)) == S(c.dept));
            };
            const auto value = [&](const Line& l) { return counts ? l.quantity : l.total; };
            Cells got;
            for (const db::Row& r : rows) {
                const QString item = QString::number(r.integer(u"BMBH00"));
                got[item + S(" total")] = r.money(u"XMHJ00");
                for (int n = 1; n <= 20; ++n)
                    if (const Money m = r.money(S("SFXM%1").arg(n, 2, 10, QLatin1Char('0'))); !(m == Money())) {
                        // Column numbers are turned into department numbers before comparing. A
                        // column with money but no mapping gets department 0 from the map's
                        // default, and shows up as an extra cell instead of passing unseen.
                        got[item + S(" ") + QString::number(deptOfColumn[n])] = m;
                    }
                if (r.integer(u"BMBH00") != 999999999) {
                    EXPECT_EQ(r.money(u"YPHJ00"), itemPrice(r.integer(u"BMBH00"))) << what;
                }
            }
            Cells want = expected(keep, [&](const Line& l) { return QString::number(l.item) + S(" ") + QString::number(deptOf(l)); }, value);
            for (const auto& [k, m] : expected(keep, [&](const Line& l) { return QString::number(l.item) + S(" total"); }, value))
                want[k] = m;
            for (const auto& [k, m] : expected(keep, [&](const Line& l) { return S("999999999 ") + QString::number(deptOf(l)); }, value))
                want[k] = m;
            want[S("999999999 total")] = ReportMonth::sum(lines, keep, value);
            expectCells(got, want, what);
        }
}

// Runs the same statistic twice, before and after the parameter is set, and derives the expected
// merge from the first result. The plain run is therefore the yardstick here rather than the fee
// lines.
TEST_F(IncomeStatisticsTest, TheItemStatisticsKeepsTheNamedDepartmentsAndAddsTheRestIntoOutpatient)
{
    reports::ReportInputs in;
    in.fromDate = QDate(2026, 11, 1);
    in.toDate = QDate(2026, 11, 30);
    in.fromTime = QTime(0, 0);
    in.toTime = QTime(23, 59, 59);
    in.values = {{S("edZXKSMC"), S("所有科室")}, {S("edYYJC00"), S("0")}, {S("rbKDKS"), S("1")}, {S("ckSLTJ"), S("1")}};
    in.texts = {{S("edXMLB"), S("二级核算项目")}, {S("edZXKSMC"), S("所有科室")}};
    const auto statistic = [&] {
        reports::StatisticRun run(db(), reports::deptItemStatistics());
        const reports::StatisticResult r = run.run(in);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r;
    };
    // Each line's amount by department name, from the plain statistic.
    const reports::StatisticResult plain = statistic();
    std::map<QString, std::map<QString, Money>> byDept;
    // A column such as SFXM07 has its department name in captions under the key 07, the part
    // mid(4) leaves. SFXM columns without a caption are skipped, so the map goes from item name to
    // department name to amount.
    for (const db::Row& r : plain.rows)
        for (const QString& c : plain.rows.columns())
            if (c.startsWith(S("SFXM")) && plain.captions.contains(c.mid(4)))
                byDept[r.str(u"HSXMMC")][plain.captions.value(c.mid(4))] += r.money(c);
    // The map's outer key is the item name, so this asks for at least three items, not
    // departments.
    ASSERT_GE(byDept.size(), 3u);

    // "5,12" kept: here the internal and the laboratory department; a word in the list is left out.
    setSystemParameter(db(), "SF_MZKSXMTJBLKSBH", "101,x,103");
    const reports::StatisticResult merged = statistic();
    setSystemParameter(db(), "SF_MZKSXMTJBLKSBH", "");
    ASSERT_EQ(merged.rows.size(), plain.rows.size());
    QStringList shown;
    for (const QString& c : merged.rows.columns())
        if (c.startsWith(S("SFXM")))
            shown << merged.captions.value(c.mid(4));
    shown.sort();
    EXPECT_EQ(shown, (QStringList{S("内科"), S("检验科")}));
    for (const db::Row& r : merged.rows) {
        const auto& want = byDept[r.str(u"HSXMMC")];
        // What the plain run held for the departments not kept has to reappear as one amount in
        // MZ0000: nothing may be lost and nothing of the two kept ones counted again.
        Money rest;
        for (const auto& [dept, amount] : want)
            if (dept != S("内科") && dept != S("检验科"))
                rest += amount;
        EXPECT_EQ(r.money(u"MZ0000"), rest) << r.str(u"HSXMMC").toStdString();
        for (const QString& c : merged.rows.columns())
            if (c.startsWith(S("SFXM"))) {
                EXPECT_EQ(r.money(c), want.count(merged.captions.value(c.mid(4))) ? want.at(merged.captions.value(c.mid(4))) : Money())
                    << r.str(u"HSXMMC").toStdString() << " " << c.toStdString();
            }
    }
    const std::vector<reports::ResultColumn> columns = reports::resultColumns(reports::deptItemStatistics(), merged);
    EXPECT_TRUE(std::any_of(columns.begin(), columns.end(), [](const reports::ResultColumn& c) { return c.field == u"MZ0000" && c.caption == S("门诊") && c.visible; }));
}

TEST_F(IncomeStatisticsTest, TheIncomeSummaryDailyHasADepartmentLinePerItemAndItsSubtotal)
{
    struct Case {
        const char *payClass, *feeKind, *basis, *cashier, *dept;
    };
    const Case cases[] = {{"0", "0", "0", "0", "所有科室"}, {"1", "1", "1", "王收费", "所有科室"}, {"0", "0", "1", "0", "检验科"},
                          {"2", "0", "0", "0", "所有科室"}};
    for (const Period& p : Periods)
        for (const Case& c : cases) {
            const std::string what = std::string(p.fromTime) + " " + c.payClass + c.feeKind + c.basis + " " + c.cashier + " " + c.dept;
            const db::ResultSet rows = run("SP_SF_KSSRHZ_RBB000", p,
                                           {{"AS_TJLB00", S(c.payClass)}, {"AS_FYFSLB", S(c.feeKind)}, {"AS_KSLB00", S(c.basis)},
                                            {"AS_CZYXM0", S(c.cashier)}, {"AS_KSMC00", S(c.dept)}},
                                           S("SELECT XMBH01, XMMC01, XMJE01 FROM BM_MZSRTJ WHERE ID0000 = :id"));
            const auto deptOf = [&](const Line& l) { return S(c.basis) == u"1" ? l.execDept : l.orderingDept; };
            const auto keep = [&](const Line& l) {
                return p.holds(l) && (S(c.payClass) == u"0" || l.accountClass == (S(c.payClass) == u"1" ? 0 : 1)) &&
                       (S(c.cashier) == u"0" || l.cashierName == S(c.cashier)) &&
                       (S(c.dept) == u"所有科室" || ReportMonth::deptName(deptOf(l)) == S(c.dept));
            };
            const auto value = [&](const Line& l) { return feeKindOf(l, S(c.feeKind)); };
            Cells got;
            // The name is not trimmed, because the subtotal line is told apart by the blank in
            // front of 小计. Joined to the code by another blank, it gives a key with two blanks in
            // the middle, which is why the expected subtotal key below has two as well.
            for (const db::Row& r : rows)
                got[r.str(u"XMBH01").trimmed() + S(" ") + r.str(u"XMMC01")] += r.money(u"XMJE01");
            Cells want = expected(keep, [&](const Line& l) { return l.invoiceCode + S(" ") + ReportMonth::deptName(deptOf(l)); }, value);
            for (const auto& [k, m] : expected(keep, [&](const Line& l) { return l.invoiceCode + S("  小计"); }, value))
                want[k] = m;
            expectCells(got, want, what);
        }
}

// A cash settlement cancelled gives its cash back and opens its bills again unpaid: the cash
// income no longer holds its lines, neither where it was charged nor where it was cancelled.
TEST_F(IncomeStatisticsTest, ACancelledCashSettlementLeavesTheCashIncomeSummary)
{
    // Reaches past the month to the end of December, so that lines the cancellation stamps later
    // than the charge can still be inside the period and would be noticed if the cash income held
    // them.
    const Period wide{"20261101", "00:00:00", "20261231", "23:59:59"};
    const auto cashIncome = [&] {
        Money total;
        // Adds up the subtotal lines alone; the department lines hold the same money again and
        // would double the figure.
        for (const db::Row& r : run("SP_SF_KSSRHZ_RBB000", wide,
                                    {{"AS_TJLB00", S("1")}, {"AS_FYFSLB", S("0")}, {"AS_KSLB00", S("0")}, {"AS_CZYXM0", S("0")},
                                     {"AS_KSMC00", S("所有科室")}},
                                    S("SELECT XMJE01 FROM BM_MZSRTJ WHERE ID0000 = :id AND XMMC01 = ' 小计'")))
            total += r.money(u"XMJE01");
        return total;
    };
    // Picks the lowest-numbered settlement that is cash, positive, without an insurer's number and
    // not yet cancelled, the last meaning that no other settlement names it in CXJZDH. The cashier
    // who made it is passed to the cancellation below.
    const db::Row settlement =
        db().query(S("SELECT JZDH00, JZY000, CZYXM0, HJJE00 FROM SF_JZB000 j WHERE JFLBID = 0 AND HJJE00 > 0 AND COALESCE(YBDJH0, '0') "
                     "IN ('', '0') AND NOT EXISTS (SELECT 1 FROM SF_JZB000 r WHERE r.CXJZDH = j.JZDH00) ORDER BY JZDH00"))
            .first();
    ASSERT_GT(settlement.money(u"HJJE00"), Money());
    const Money before = cashIncome();
    {
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_CANCEL_JS0000"));
        p.set(S("AD_JZDH00"), settlement.integer(u"JZDH00"));
        p.set(S("AD_CZY000"), settlement.integer(u"JZY000"));
        p.set(S("AS_CZYXM0"), settlement.str(u"CZYXM0"));
        p.execProc();
        ASSERT_EQ(p.str(S("AS_YHMSG0")).trimmed(), QString()) << p.str(S("AS_SYSMSG")).toStdString();
        save.commit();
    }
    // The income must fall by the settlement's whole amount, exactly once: less would mean lines
    // of its bills are still counted, more that the reversal is taken off as well.
    EXPECT_EQ(before - cashIncome(), settlement.money(u"HJJE00"));
}

// The department income summary: a line per executing department, the line "合计" (key 1), by
// charge time or by the time of the settlement that settled the bill.
TEST_F(IncomeStatisticsTest, TheDepartmentIncomeSummarysCellsAreTheSumsOfTheirLines)
{
    std::map<qint64, std::pair<QString, QString>> settledAt;   // bill -> settlement date, time
    for (const db::Row& r : db().query(S("SELECT b.DJH000, j.JZRQ00, j.JZSJ00 FROM SF_BRFY00 b JOIN SF_JZB000 j ON j.JZDH00 = b.JZDH00")))
        settledAt[r.integer(u"DJH000")] = {r.str(u"JZRQ00"), r.str(u"JZSJ00")};
    struct Case {
        const char *timeBasis, *feeKind, *spread, *payClass;
    };
    // Every time basis, fee kind, column spread and payment class at least once; self-paid over every
    // class too, where the reduced deposit line makes it differ from the total.
    const Case cases[] = {{"0", "0", "0", "0"}, {"1", "0", "0", "0"}, {"0", "1", "2", "1"}, {"1", "0", "2", "0"}, {"0", "0", "0", "2"},
                          {"0", "2", "0", "0"}, {"0", "3", "2", "0"}, {"1", "3", "0", "2"}, {"0", "0", "1", "1"}, {"1", "1", "1", "2"},
                          {"1", "2", "2", "1"}, {"0", "1", "0", "0"}};
    // Read from the lines, then with the month's closed days summed: the same cells.
    for (const bool summed : {false, true}) {
    if (summed) {
        // The second pass repeats all the cases after each day of November has been summed. Since
        // run rolls its batches back, the two passes differ only in where the procedure finds the
        // amounts.
        EXPECT_EQ(sumDays(Month), 30);
        EXPECT_EQ(summedDays(), 30);
    }
    for (const Period& p : Periods)
        for (const Case& c : cases) {
            const std::string what = std::string(p.fromTime) + " " + c.timeBasis + c.feeKind + c.spread + c.payClass + (summed ? " summed" : "");
            QString select = S("SELECT BMBH00, XMHJ00");
            for (int n = 1; n <= 20; ++n)
                select += S(", SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
            const db::ResultSet rows = run("SP_SF_KSSRMX_RBB000", p,
                                           {{"AS_TJLB00", S(c.payClass)}, {"AS_FYFSLB", S(c.feeKind)}, {"AS_SJLB00", S(c.timeBasis)},
                                            {"AS_TJFS00", S(c.spread)}, {"AS_YJHSXM", S("00")}, {"AS_KSMC00", S("所有科室")},
                                            {"AS_YYID00", S("0")}},
                                           select + S(" FROM BM_YYSFTJ WHERE ID0000 = :id"));
            const auto keep = [&](const Line& l) {
                if (S(c.payClass) != u"0" && l.accountClass != (S(c.payClass) == u"1" ? 0 : 1))
                    return false;
                if (S(c.timeBasis) == u"0")
                    return p.holds(l);
                if (!settledAt.count(l.bill))
                    return false;
                // The line is copied with its bill's settlement moment put in place of its own, so
                // the same period test serves both time bases. A charge of the 4th settled on the
                // 8th is inside Cut by charge time but outside it by settlement time, as Cut ends
                // on the 5th.
                Line at = l;
                at.date = settledAt[l.bill].first;
                at.time = settledAt[l.bill].second;
                return p.holds(at);
            };
            const auto column = [&](const Line& l) {
                // Spread 0 puts invoice codes in the columns. Spread 1 first shortens the
                // accounting code to its leading two characters, so 0201 would land with 02, while
                // spread 2 looks up the full code.
                return S(c.spread) == u"0" ? l.invoiceCode : accountingColumn(S(c.spread) == u"1" ? l.accountingCode.left(2) : l.accountingCode);
            };
            const auto value = [&](const Line& l) { return feeKindOf(l, S(c.feeKind)); };
            Cells got;
            for (const db::Row& r : rows) {
                const QString dept = QString::number(r.integer(u"BMBH00"));
                got[dept + S(" total")] = r.money(u"XMHJ00");
                for (int n = 1; n <= 20; ++n)
                    if (const Money m = r.money(S("SFXM%1").arg(n, 2, 10, QLatin1Char('0'))); !(m == Money()))
                        got[dept + S(" ") + S("%1").arg(n, 2, 10, QLatin1Char('0'))] = m;
            }
            // Lines of no ordered accounting item count in the totals only.
            const auto inColumn = [&](const Line& l) { return keep(l) && column(l) != u"80"; };
            // Two filters are needed: the column cells use inColumn, the row totals use keep. A
            // row's total can therefore differ from the sum of its columns by the lines of column
            // 80.
            Cells want = expected(inColumn, [&](const Line& l) { return QString::number(l.execDept) + S(" ") + column(l); }, value);
            for (const auto& [k, m] : expected(keep, [&](const Line& l) { return QString::number(l.execDept) + S(" total"); }, value))
                want[k] = m;
            for (const auto& [k, m] : expected(inColumn, [&](const Line& l) { return S("1 ") + column(l); }, value))
                want[k] = m;
            // The grand total is wanted as soon as the batch has a row, even at zero. With an
            // empty batch it is left out, and the department cells alone tell whether the
            // emptiness is right.
            if (!rows.empty())
                want[S("1 total")] = ReportMonth::sum(lines, keep, value);
            expectCells(got, want, what);
        }
    }
}

TEST_F(IncomeStatisticsTest, ALateReductionOfASummedDayIsCountedOnThatDay)
{
    // A deposit charge of the 20th left unsettled, the month summed on December 1st, then the
    // line reduced that morning: the 20th's sums are dropped and read again.
    ReportMonth::Charge late{.visit = 30, .at = QDateTime(QDate(2026, 11, 20), QTime(10, 0)), .cashier = ReportMonth::CashierA,
                             .orderingDept = ReportMonth::DeptInternal, .feeClass = ReportMonth::FeeClassSelf, .deposit = true,
                             .lines = {{3, 2, ReportMonth::DeptSurgery}}};
    {
        db::SaveScope save(db());
        // A deposit charge draws on the patient's account, so one is opened with 5000 if the
        // patient has none; an existing account is left as it is.
        db().exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE) SELECT :id, 1, 5000, 5000, 0, 0 "
                    "WHERE NOT EXISTS (SELECT 1 FROM SF_BRZHXX WHERE BRID00 = :id)"),
                  {{S("id"), patientOf(late.visit, month.size)}});
        save.commit();
    }
    // The clock is set to the 20th before the save and to December 1st after it, so that the
    // charge is part of that day by the time the month is summed. Were the month summed first, the
    // charge itself would drop the day and hide what the reduction does.
    fixedClock.set(late.at);
    month.save(db(), late);
    fixedClock.set(QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
    ASSERT_EQ(sumDays(Month), 30);
    const auto reducedOn20th = [](const Line& l) { return l.date == u"20261120"; };
    const Money before = ReportMonth::sum(ReportMonth::lines(db()), reducedOn20th, [](const Line& l) { return l.reduced; });
    reduce(S("20261120"), 3, S("1.50"));
    // Only the 20th loses its sums; the other 29 days stay summed, and the statistics below have
    // to combine stored sums with one day read from its lines.
    EXPECT_EQ(summedDays(), 29);
    lines = ReportMonth::lines(db());
    for (const char* kind : {"0", "1", "3"}) {
        // SJYSXM = '0' picks the department's own line; the grand total is the line with '9',
        // asked for further down.
        const db::ResultSet rows = run("SP_SF_KSSRMX_RBB000", Month, {{"AS_FYFSLB", S(kind)}},
                                       S("SELECT XMHJ00 FROM BM_YYSFTJ WHERE ID0000 = :id AND BMBH00 = %1 AND SJYSXM = '0'")
                                           .arg(ReportMonth::DeptSurgery));
        ASSERT_EQ(rows.size(), 1) << kind;
        EXPECT_EQ(rows.first().money(u"XMHJ00"),
                  ReportMonth::sum(lines, [&](const Line& l) { return Month.holds(l) && l.execDept == ReportMonth::DeptSurgery; },
                                   [&](const Line& l) { return feeKindOf(l, S(kind)); }))
            << kind;
    }
    EXPECT_EQ(ReportMonth::sum(lines, reducedOn20th, [](const Line& l) { return l.reduced; }), before + Money::fromFen(150));
    // The next run's summing takes the day in again, with the reduction.
    EXPECT_EQ(sumDays(Month), 1);
    const db::ResultSet reduced = run("SP_SF_KSSRMX_RBB000", Month, {{"AS_FYFSLB", S("3")}},
                                      S("SELECT XMHJ00 FROM BM_YYSFTJ WHERE ID0000 = :id AND SJYSXM = '9'"));
    ASSERT_EQ(reduced.size(), 1);
    EXPECT_EQ(reduced.first().money(u"XMHJ00"),
              ReportMonth::sum(lines, [](const Line& l) { return Month.holds(l); }, [](const Line& l) { return l.reduced; }));
    EXPECT_EQ(db().queryValue(S("SELECT COALESCE(SUM(JMJE00), 0) FROM SF_SRRHZ0 WHERE CZRQ00 = '20261120'")).toMoney(),
              before + Money::fromFen(150));
}

TEST_F(IncomeStatisticsTest, ASaveDropsTheSumsOfTheClosedDayItChangesAndNoOther)
{
    // The month summed on December 1st; then, each on its own, today's cash charge (lines of the
    // 1st, never summed) and a reduction of a line of the 20th's unsettled deposit bill.
    struct Case {
        const char* what;
        std::function<void()> save;
        const char* changedDay;   // the closed day whose sums the save drops; empty: none
    };
    const Case cases[] = {
        {"today's cash charge",
         [&] {
             month.save(db(), {.visit = 31, .at = QDateTime(QDate(2026, 12, 1), QTime(9, 40)), .cashier = ReportMonth::CashierB,
                               .orderingDept = ReportMonth::DeptInternal, .feeClass = ReportMonth::FeeClassSelf, .deposit = false,
                               .lines = {{3, 2, ReportMonth::DeptSurgery}, {9, 1, ReportMonth::DeptLab}}});
         },
         ""},
        {"a reduction of a line of the 20th", [&] { reduce(S("20261120"), 9, S("0.70")); }, "20261120"},
    };
    // Each summed day's totals as held, and the months held.
    const auto held = [&] {
        // Turns the day marks and month marks into one map: a day such as 20261120 with its total
        // and reduced sums as text, and 202611 with a fixed word. Comparing two such maps shows a
        // dropped mark and equally a changed amount on a day that should have been left alone.
        std::map<QString, QString> out;
        for (const db::Row& r : db().query(S("SELECT t.CZRQ00, (SELECT SUM(HJJE00) FROM SF_SRRHZ0 s WHERE s.CZRQ00 = t.CZRQ00) AS HJ, "
                                             "(SELECT SUM(JMJE00) FROM SF_SRRHZ0 s WHERE s.CZRQ00 = t.CZRQ00) AS JM FROM SF_SRRHZT t")))
            out[r.str(u"CZRQ00").trimmed()] = r.money(u"HJ").toString(2) + S(" ") + r.money(u"JM").toString(2);
        for (const db::Row& r : db().query(S("SELECT NY0000 FROM SF_SRRHYT")))
            out[r.str(u"NY0000").trimmed()] = S("month");
        return out;
    };
    fixedClock.set(QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
    ASSERT_EQ(sumDays(Month), 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must start from a month summed in full, or the comparison of marks would mix
        // its effect with the previous one's.
        ASSERT_EQ(sumDays(Month), 0);
        std::map<QString, QString> want = held();
        ASSERT_EQ(want.size(), 31u);
        ASSERT_EQ(want.count(S("202611")), 1u);
        c.save();
        if (*c.changedDay) {
            // Dropping one day takes the month's mark with it, since a month counts as summed only
            // while all its days are. The other 29 days must remain with their amounts unchanged.
            want.erase(S(c.changedDay));
            want.erase(S("202611"));
        }
        EXPECT_EQ(held(), want);
        // The month's report counts the change at once, the changed day read from its lines.
        lines = ReportMonth::lines(db());
        for (const char* kind : {"0", "3"})
            for (const qint64 dept : {ReportMonth::DeptSurgery, ReportMonth::DeptLab}) {
                const db::ResultSet rows = run("SP_SF_KSSRMX_RBB000", Month, {{"AS_FYFSLB", S(kind)}},
                                               S("SELECT XMHJ00 FROM BM_YYSFTJ WHERE ID0000 = :id AND BMBH00 = %1 AND SJYSXM = '0'").arg(dept));
                ASSERT_EQ(rows.size(), 1) << kind << " " << dept;
                EXPECT_EQ(rows.first().money(u"XMHJ00"),
                          ReportMonth::sum(lines, [&](const Line& l) { return Month.holds(l) && l.execDept == dept; },
                                           [&](const Line& l) { return feeKindOf(l, S(kind)); }))
                    << kind << " " << dept;
            }
        // Summed again, the day holds the change.
        EXPECT_EQ(sumDays(Month), *c.changedDay ? 1 : 0);
        if (*c.changedDay) {
            EXPECT_EQ(db().queryValue(S("SELECT SUM(JMJE00) FROM SF_SRRHZ0 WHERE CZRQ00 = :rq"), {{S("rq"), S(c.changedDay)}}).toMoney(),
                      ReportMonth::sum(lines, [&](const Line& l) { return l.date == S(c.changedDay); }, [](const Line& l) { return l.reduced; }));
        }
    }
}

TEST_F(IncomeStatisticsTest, GrandTotalsAreThePeriodsBillsSettlementsAndConfirmedSheets)
{
    for (const Period& p : Periods) {
        // The same period in the form the hand-in code uses, so the bills and settlements are
        // selected by its own period condition rather than by Period::holds.
        const tables::HandIns::Period hp{S(p.fromDate), S(p.fromTime), S(p.toDate), S(p.toTime)};
        const db::ResultSet rows = run("SP_SF_MZFPSR_TJ0000", p, {},
                                       S("SELECT XMJE01 FROM BM_MZSRTJ WHERE ID0000 = :id AND XMMC01 = '合计'"));
        ASSERT_EQ(rows.size(), 1);
        const tables::Fragment bills = tables::HandIns::within(hp, S("CZRQ00"), S("CZSJ00"), S("b"));
        // This check goes around the fee lines: the statistic is compared with the amounts stored
        // on whole bills, so a bill that differs from the sum of its lines would show here.
        EXPECT_EQ(rows.first().money(u"XMJE01"), db().queryValue(S("SELECT COALESCE(SUM(HJJE00), 0) FROM SF_BRFY00 WHERE ") + bills.sql,
                                                                bills.params).toMoney()) << p.fromTime;
        // Cash charges were settled at once: their income is what the period's settlements hold.
        const db::ResultSet cash = run("SP_SF_MZFPSR_TJ0000", p, {{"AS_TJLB00", S("1")}},
                                       S("SELECT XMJE01 FROM BM_MZSRTJ WHERE ID0000 = :id AND XMMC01 = '合计'"));
        const tables::Fragment settled = tables::HandIns::within(hp, S("JZRQ00"), S("JZSJ00"), S("s"));
        EXPECT_EQ(cash.first().money(u"XMJE01"),
                  db().queryValue(S("SELECT COALESCE(SUM(HJJE00), 0) FROM SF_JZB000 WHERE JFLBID = 0 AND ") + settled.sql, settled.params)
                      .toMoney()) << p.fromTime;
        // By settlement time, the department summary's grand total is what the period's
        // settlements settled, account bills settled days after their charge included.
        const db::ResultSet bySettlement =
            run("SP_SF_KSSRMX_RBB000", p, {{"AS_SJLB00", S("1")}}, S("SELECT XMHJ00 FROM BM_YYSFTJ WHERE ID0000 = :id AND SJYSXM = '9'"));
        ASSERT_EQ(bySettlement.size(), 1) << p.fromTime;
        EXPECT_EQ(bySettlement.first().money(u"XMHJ00"),
                  db().queryValue(S("SELECT COALESCE(SUM(HJJE00), 0) FROM SF_JZB000 WHERE ") + settled.sql, settled.params).toMoney())
            << p.fromTime;
    }
    // The month holds the registrations (two with a card's deposit) and the refund it was built with.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_FYMX00 WHERE XMBH00 = :id"), {{S("id"), ReportMonth::RegistrationFeeItem}}).toInt(),
              int(month.registrations.size()));
    EXPECT_EQ(db().queryValue(S("SELECT COALESCE(SUM(HJJE00), 0) FROM SF_FYMX00 WHERE XMBH00 = :id"), {{S("id"), ReportMonth::CardFeeItem}})
                  .toMoney(),
              ReportMonth::cardFee() * 2);
    EXPECT_GT(db().queryValue(S("SELECT COUNT(*) FROM SF_FYMX00 WHERE CXBZ00 = 'C'")).toInt(), 0);
    // The account bills settled later are part of the month.
    EXPECT_GT(db().queryValue(S("SELECT COUNT(*) FROM SF_BRFY00 b JOIN SF_JZB000 j ON j.JZDH00 = b.JZDH00 WHERE b.JFLBID = 1 "
                                "AND j.JZRQ00 > b.CZRQ00")).toInt(), 0);
    // Over each confirmed sheet's cut-off period, the cashier's self-paid cash income is what the
    // sheet took for its invoices.
    int confirmed = 0;
    // handIns and sheets run in parallel: entry i of one belongs to entry i of the other.
    for (size_t i = 0; i < month.handIns.size(); ++i) {
        if (!month.handIns[i].confirmed)
            continue;
        ++confirmed;
        // The cut-off period: from just after the cashier's previous cut-off (or the month's start).
        QDateTime from(QDate(2026, 11, 1), QTime(0, 0, 0));
        // The last match wins, so the list has to be in time order for each cashier. Unconfirmed
        // hand-ins move the start too, since they also cut the cashier's period off. One second is
        // added because periods include both ends: after a cut-off at 17:00:00 the next starts at
        // 17:00:01.
        for (size_t j = 0; j < i; ++j)
            if (month.handIns[j].cashier == month.handIns[i].cashier)
                from = month.handIns[j].cutOff.addSecs(1);
        const QDateTime to = month.handIns[i].cutOff;
        // These strings own the text that the Period below points into, so they have to be named
        // variables in the same scope; pointers into temporaries would dangle as soon as the
        // statement ended.
        const std::string fd = from.toString(S("yyyyMMdd")).toStdString(), ft = from.toString(S("HH:mm:ss")).toStdString(),
                          td = to.toString(S("yyyyMMdd")).toStdString(), tt = to.toString(S("HH:mm:ss")).toStdString();
        const Period cut{fd.c_str(), ft.c_str(), td.c_str(), tt.c_str()};
        // COALESCE over SUM yields one row even when the cashier has no lines, so first() below
        // has a row to read. Only the subtotal lines are added, as the department lines repeat
        // their money.
        const db::ResultSet rows = run("SP_SF_KSSRHZ_RBB000", cut,
                                       {{"AS_TJLB00", S("1")}, {"AS_FYFSLB", S("1")}, {"AS_CZYXM0", ReportMonth::cashierName(month.handIns[i].cashier)}},
                                       S("SELECT COALESCE(SUM(XMJE01), 0) AS JE FROM BM_MZSRTJ WHERE ID0000 = :id AND XMMC01 = ' 小计'"));
        const Money sheet = db().queryValue(S("SELECT COALESCE(SUM(ZJJE00), 0) FROM BM_JKB000 WHERE JKDH00 = :jk AND PJBH00 = '1'"),
                                            {{S("jk"), month.sheets[i]}})
                                .toMoney();
        // A positive sheet rules out two zeros agreeing, and the count after the loop proves that
        // three confirmed sheets were really compared.
        EXPECT_GT(sheet, Money()) << i;
        EXPECT_EQ(rows.first().money(u"JE"), sheet) << "sheet " << i << " " << fd << ft << "-" << td << tt;
    }
    EXPECT_EQ(confirmed, 3);
}

// While the month's department income summary is open on the frame, a cashier at another station
// saves a charge through the charge save: it commits, and the statistic leaves no scratch row.
TEST_F(IncomeStatisticsTest, AnotherStationsChargeSaveCommitsWhileTheMonthsStatisticIsOpen)
{
    const ReportMonth::Charge late{.visit = 31, .at = QDateTime(QDate(2026, 12, 1), QTime(9, 0)), .cashier = ReportMonth::CashierB,
                                   .orderingDept = ReportMonth::DeptInternal, .feeClass = ReportMonth::FeeClassSelf, .deposit = false,
                                   .lines = {{3, 2, ReportMonth::DeptSurgery}}};
    fixedClock.set(late.at);
    const reports::ReportInputs in = novemberSummaryInputs();
    // With a short timeout a charge blocked by the open statistic fails within a moment instead of
    // waiting the default time. The setting is put back right after the run, before the first
    // assertion, so a failing one cannot leave it behind for other tests.
    db::setBusyTimeoutMs(300);
    reports::StatisticRun run(db(), reports::deptIncomeSummary());
    // Both start at a value the checks refuse, so the test also fails if whileOpen is never
    // called.
    int failed = -1;
    bool locked = true;
    run.whileOpen = [&] {
        // Runs while the statistic's result is open: the write lock is looked at on this
        // connection, and the charge is then saved over the connection that runStations supplies.
        locked = db().holdsWriteLock();
        failed = runStations(1, [&](db::Connection& c, int) { month.save(c, late); });
    };
    const reports::StatisticResult r = run.run(in);
    db::setBusyTimeoutMs(db::DefaultBusyTimeoutMs);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_FALSE(r.rows.empty());
    EXPECT_FALSE(locked);
    EXPECT_EQ(failed, 0);
    // Exactly one settled bill for the visit shows that the other station's charge is really in
    // the database, not merely reported without an error.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE MZH000 = :ghh AND JZDH00 <> 0"), {{S("ghh"), registrationNo(late.visit)}})
                  .toInt(),
              1);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_YYSFTJ")).toInt() + db().queryValue(S("SELECT COUNT(*) FROM BM_GHKSTJ_KSDY00")).toInt(), 0);
    EXPECT_FALSE(db().inSave());
}

// October and November never summed: more than a month of days, summed before the statistic.
TEST_F(IncomeStatisticsTest, TheDaySumsBeforeAStatisticShowTheirProgressAndStopWhenAsked)
{
    fixedClock.set(QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
    ASSERT_EQ(summedDays(), 0);
    reports::ReportInputs in = novemberSummaryInputs();
    in.fromDate = QDate(2026, 10, 1);
    struct Step {
        int done, total;
        QString day;
    };
    std::vector<Step> steps;
    // The callback records a step and answers whether to go on: with stopAt 1 it says no after the
    // first step, with 100 it never stops a run this short. It counts the steps in the shared
    // vector, so the vector has to be empty when a run begins.
    const auto runUntil = [&](size_t stopAt) {
        reports::StatisticRun run(db(), reports::deptIncomeSummary());
        run.daySumProgress = [&](int done, int total, const QString& day) {
            steps.push_back({done, total, day});
            return steps.size() < stopAt;
        };
        return run.run(in);
    };
    // A week is summed per save: stopped after the first, no statistic, its seven days stay summed.
    ASSERT_EQ(reports::DaysPerSumSave, 7);
    ASSERT_EQ(reports::LiveDaysAtMost, 31);
    const reports::StatisticResult stopped = runUntil(1);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.ok);
    EXPECT_TRUE(stopped.rows.empty());
    ASSERT_EQ(steps.size(), 1u);
    // From October 1st to November 30th there are 31 + 30 = 61 days. The first save takes seven of
    // them and ends on October 7th.
    EXPECT_EQ(steps[0].done, 7);
    EXPECT_EQ(steps[0].total, 61);
    EXPECT_EQ(steps[0].day, S("20261007"));
    EXPECT_EQ(summedDays(), 7);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_YYSFTJ")).toInt(), 0);
    // Run again with 54 days left, it goes on from the eighth day a week at a time; stopped after
    // four weeks, 26 days are left.
    steps.clear();
    EXPECT_TRUE(runUntil(4).stopped);
    // done counts the days of this run and starts again at 7, while total stays the period's 61.
    // The weeks go on from October 8th, so the fourth ends on November 4th and 7 + 28 = 35 days
    // are summed.
    const struct {
        int done;
        const char* day;
    } weeks[] = {{7, "20261014"}, {14, "20261021"}, {21, "20261028"}, {28, "20261104"}};
    ASSERT_EQ(steps.size(), std::size(weeks));
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].done, weeks[i].done) << i;
        EXPECT_EQ(steps[i].total, 61) << i;
        EXPECT_EQ(steps[i].day, S(weeks[i].day)) << i;
    }
    EXPECT_EQ(summedDays(), 35);
    // A month's days or fewer are read from their lines: no progress, nothing summed.
    steps.clear();
    // The 26 days left are within the limit of 31, so the run neither sums nor reports progress,
    // and the stop at 100 is never reached.
    const reports::StatisticResult live = runUntil(100);
    ASSERT_TRUE(live.ok) << live.message.toStdString();
    EXPECT_FALSE(live.stopped);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(summedDays(), 35);
    // Once every day is summed the figures are the same.
    EXPECT_EQ(sumDays(Month), 26);
    const reports::StatisticResult again = runUntil(100);
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(steps.empty());
    ASSERT_EQ(again.rows.size(), live.rows.size());
    ASSERT_GT(live.rows.size(), 1);
    for (int i = 0; i < live.rows.size(); ++i)
        EXPECT_EQ(again.rows[i].money(u"XMHJ00"), live.rows[i].money(u"XMHJ00")) << i;
}

// The statistic sums first only over more than LiveDaysAtMost closed days not summed: at exactly
// 31 it reads them from their lines, at 32 it sums them.
TEST_F(IncomeStatisticsTest, AStatisticSumsFirstOnlyOverMoreThanAMonthOfDaysNeverSummed)
{
    fixedClock.set(QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
    // October 31st to November 30th is 31 days, October 30th to November 30th is 32. At seven days
    // a save the 32 take five saves, four full ones and one of four days, hence five progress
    // calls.
    const struct {
        QDate from;
        int progress;   // the progress calls seen
        int summed;     // the days summed after the statistic
    } cases[] = {{QDate(2026, 10, 31), 0, 0}, {QDate(2026, 10, 30), 5, 32}};
    std::vector<std::vector<Money>> figures;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toString(S("yyyyMMdd")).toStdString());
        {
            db::SaveScope save(db());
            // Removes the day and month marks so that each case begins with no day counted as
            // summed.
            for (const char* table : {"SF_SRRHZT", "SF_SRRHYT"})
                db().exec(S("DELETE FROM ") + S(table));
            save.commit();
        }
        reports::ReportInputs in = novemberSummaryInputs();
        in.fromDate = c.from;
        reports::StatisticRun run(db(), reports::deptIncomeSummary());
        int progress = 0;
        run.daySumProgress = [&](int, int, const QString&) { return ++progress > 0; };
        const reports::StatisticResult r = run.run(in);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(progress, c.progress);
        EXPECT_EQ(summedDays(), c.summed);
        std::vector<Money> amounts;
        for (const db::Row& row : r.rows)
            amounts.push_back(row.money(u"XMHJ00"));
        figures.push_back(amounts);
    }
    ASSERT_GT(figures[0].size(), 1u);
    // The earlier start must not change the figures, so this compares reading the lines with
    // summing the days first, row by row.
    EXPECT_EQ(figures[1], figures[0]);
}

// The background day sums on a connection of their own: started on December 1st they sum the
// recent closed days and leave today; a save into the 20th drops that day, which the next look
// sums again with the change; a period asked for is summed; stopped while summing a long stretch,
// the thread ends between saves.
TEST_F(IncomeStatisticsTest, TheBackgroundDaySumsTakeTheRecentClosedDaysAndADaysSaveAndStop)
{
    fixedClock.set(QDateTime(QDate(2026, 12, 1), QTime(9, 40)));
    // Gives today a charge of its own; without it, finding no sums for December 1st would prove
    // nothing.
    month.save(db(), {.visit = 31, .at = QDateTime(QDate(2026, 12, 1), QTime(9, 40)), .cashier = ReportMonth::CashierB,
                      .orderingDept = ReportMonth::DeptInternal, .feeClass = ReportMonth::FeeClassSelf, .deposit = false,
                      .lines = {{3, 2, ReportMonth::DeptSurgery}}});
    const auto heldAfter = [&](const char* day) {
        return db().queryValue(S("SELECT COUNT(*) FROM SF_SRRHZT WHERE CZRQ00 >= :rq"), {{S("rq"), S(day)}}).toInt();
    };
    const auto reducedOn20th = [&] {
        return db().queryValue(S("SELECT COALESCE(SUM(JMJE00), 0) FROM SF_SRRHZ0 WHERE CZRQ00 = '20261120'")).toMoney();
    };
    {
        reports::DaySumWorker worker(db().params(), 62, std::chrono::hours(1));
        // Waiting for idle comes before each look at the sums, as the worker fills them from its
        // own thread at a time the test does not control.
        ASSERT_TRUE(worker.waitIdle(std::chrono::minutes(2)));
        EXPECT_EQ(worker.lastFailure(), QString());
        EXPECT_EQ(summedDays(), 62);
        EXPECT_EQ(heldAfter("20260930"), 62) << "September 30th to November 30th";
        EXPECT_EQ(heldAfter("20261201"), 0) << "today is never summed";
        EXPECT_EQ(worker.daysSummed(), 62);
        EXPECT_FALSE(db().inSave());

        const Money before = reducedOn20th();
        reduce(S("20261120"), 9, S("0.70"));
        EXPECT_EQ(summedDays(), 61);
        worker.rescan();
        ASSERT_TRUE(worker.waitIdle(std::chrono::minutes(1)));
        EXPECT_EQ(summedDays(), 62);
        EXPECT_EQ(reducedOn20th(), before + Money::fromFen(70));
        EXPECT_EQ(reducedOn20th(), ReportMonth::sum(ReportMonth::lines(db()), [](const Line& l) { return l.date == u"20261120"; },
                                                    [](const Line& l) { return l.reduced; }));
        // The counter holds work done, not days held: the 20th was summed twice, which makes 62 +
        // 1 = 63 although 62 days are marked.
        EXPECT_EQ(worker.daysSummed(), 63);

        // A statistic over August, never summed, reads its lines and hands the month to the worker.
        reports::ReportInputs august = novemberSummaryInputs();
        august.fromDate = QDate(2026, 8, 1);
        august.toDate = QDate(2026, 8, 31);
        // August's 31 days do not exceed LiveDaysAtMost, so the statistic itself sums nothing and
        // the 31 new marks come from the worker.
        ASSERT_TRUE(reports::StatisticRun(db(), reports::deptIncomeSummary()).run(august).ok);
        ASSERT_TRUE(worker.waitIdle(std::chrono::minutes(1)));
        EXPECT_EQ(summedDays(), 62 + 31);
        EXPECT_EQ(heldAfter("20260801"), 62 + 31);
    }
    // A worker of four hundred days stopped once it has summed some: it ends between saves.
    reports::DaySumWorker worker(db().params(), 400, std::chrono::hours(1));
    // Polls at most 6000 times with 5 ms between, about 30 seconds, until some days are in, so
    // that stop() meets a worker in the middle of its list and not one yet to begin.
    for (int i = 0; i < 6000 && worker.daysSummed() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(worker.daysSummed(), 0);
    worker.stop();
    const int summed = worker.daysSummed();
    // 93 of the 400 days were summed before, which leaves 307 to do. Fewer than that shows the
    // stop took effect before the list was finished.
    EXPECT_LT(summed, 400 - 93);
    EXPECT_EQ(summedDays(), 93 + summed) << "every day it listed was summed whole";
    EXPECT_TRUE(worker.waitIdle(std::chrono::milliseconds(0)));
    EXPECT_EQ(worker.daysSummed(), summed);
}

TEST_F(IncomeStatisticsTest, ARunOfDaysSumsEveryTableAsItsDaysSummedOneByOne)
{
    // Every summed table's rows as text, sorted, and the month's recheck sums.
    const char* tables[] = {"SF_SRRHZ0", "SF_SRRHZ1", "SF_SRRHZ2", "SF_SRRHZ3", "SF_SRRHZ4", "SF_SRRHZ5", "SF_YSRHZ0", "SF_YSRHZ1",
                            "SF_JSRHZ0", "SF_SRRHZT", "SF_SRRHYT"};
    const auto held = [&] {
        std::map<std::string, std::vector<std::string>> out;
        for (const char* table : tables) {
            std::vector<std::string>& rows = out[table];
            for (const db::Row& r : db().query(S("SELECT * FROM ") + S(table))) {
                QStringList cells;
                // Each row becomes one string of its trimmed cells joined by a bar, whatever
                // columns the table has. Sorting takes out the order of insertion, which may
                // differ between one long save and thirty short ones.
                for (int i = 0; i < r.columnCount(); ++i)
                    cells << r.at(i).toString().trimmed();
                rows.push_back(cells.join(u'|').toStdString());
            }
            std::sort(rows.begin(), rows.end());
        }
        return out;
    };
    // Empties the sums along with the marks, so that the next way of summing starts from nothing
    // and cannot inherit rows from the one before.
    const auto clear = [&] {
        db::SaveScope save(db());
        for (const char* table : tables)
            db().exec(S("DELETE FROM ") + S(table));
        save.commit();
    };
    // Every other settlement insured, for the settlement report's sums.
    {
        db::SaveScope save(db());
        db().exec(S("UPDATE SF_JZB000 SET YBLB00 = '10' WHERE JZDH00 % 2 = 0"));
        save.commit();
    }
    fixedClock.set(QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
    ASSERT_EQ(sumDays(Month), 30);
    const auto dayByDay = held();
    for (const char* table : tables)
        EXPECT_FALSE(dayByDay.at(table).empty()) << table;
    clear();
    // The whole month in one save, then in runs of a week.
    for (const int most : {31, 7}) {
        SCOPED_TRACE(most);
        int runs = 0, days = 0;
        for (;;) {
            const auto [last, count] = sumRun(Month, most);
            if (last.isEmpty()) {
                EXPECT_EQ(count, 0);
                break;
            }
            ++runs;
            days += int(count);
            // The days summed so far give the date expected here: after two runs of seven, days is
            // 14 and the last day must be the 14th. A gap or a repeated day would break this.
            EXPECT_EQ(last, QDate(2026, 11, 1).addDays(days - 1).toString(S("yyyyMMdd")));
        }
        EXPECT_EQ(days, 30);
        // Rounds up: with 31 a run it is 60 / 31 = 1, with 7 a run it is 36 / 7 = 5, four full
        // weeks and one run of two days.
        EXPECT_EQ(runs, (30 + most - 1) / most);
        EXPECT_EQ(held(), dayByDay);
        clear();
    }
}

TEST_F(IncomeStatisticsTest, ARunOfDaysHoldsTheLinesOfBillsFarFromItsOwn)
{
    // A line of the month's first bill stamped late in the month and one of its last bill stamped
    // early: each day of a run still holds every line stamped on it, whatever its bill's number.
    const struct {
        const char* bill;
        const char* day;
    } moved[] = {{"MIN", "20261120"}, {"MAX", "20261103"}};
    {
        db::SaveScope save(db());
        for (const auto& m : moved) {
            // MIN or MAX is put in for the placeholder, giving the settled bill with the lowest or
            // highest number. Its newest line is then stamped on the day chosen above.
            const qint64 bill = db().queryValue(S("SELECT %1(DJH000) FROM SF_BRFY00 WHERE JZDH00 <> 0").arg(S(m.bill))).toInt();
            ASSERT_NE(db().exec(S("UPDATE SF_FYMX00 SET CZRQ00 = :rq WHERE MXID00 = (SELECT MAX(MXID00) FROM SF_FYMX00 WHERE DJH000 = :djh)"),
                                {{S("rq"), S(m.day)}, {S("djh"), bill}}),
                      0);
        }
        save.commit();
    }
    lines = ReportMonth::lines(db());
    fixedClock.set(QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
    while (!sumRun(Month, 7).first.isEmpty()) {
    }
    ASSERT_EQ(summedDays(), 30);
    // Each table's day total: all lines, or the settled bills' lines only.
    const struct {
        const char* table;
        bool settledOnly;
    } tables[] = {{"SF_SRRHZ0", false}, {"SF_SRRHZ1", true}, {"SF_SRRHZ2", false}, {"SF_YSRHZ0", false}, {"SF_YSRHZ1", false}};
    // For both days, the table that holds settled lines only is compared with the lines whose
    // settlement number is not 0. The moved lines belong to settled bills, so they count there as
    // well.
    for (const auto& m : moved)
        for (const auto& t : tables) {
            const QString day = S(m.day);
            EXPECT_EQ(db().queryValue(S("SELECT SUM(HJJE00) FROM %1 WHERE CZRQ00 = :rq").arg(S(t.table)), {{S("rq"), day}}).toMoney(),
                      ReportMonth::sum(lines, [&](const Line& l) { return l.date == day && (!t.settledOnly || l.settlement != 0); },
                                       [](const Line& l) { return l.total; }))
                << t.table << " " << m.day;
        }
}

TEST_F(IncomeStatisticsTest, ADaysSumsHoldEachLineOnceWhateverItsBillAndAmounts)
{
    // On a day of settled cash bills: a line whose bill row is missing, a line of amount 0 paid in
    // parts (an other payer's among them) and flagged "2", a line of no amount or reduction, and
    // one of the day's settlements made an insurer's. Every sum table's day holds each line once,
    // under the rule of that table.
    const qint64 bill = db().queryValue(S("SELECT MIN(DJH000) FROM SF_BRFY00 WHERE JZDH00 <> 0 AND JFLBID = 0")).toInt();
    const QString day = db().queryValue(S("SELECT MIN(CZRQ00) FROM SF_FYMX00 WHERE DJH000 = :djh"), {{S("djh"), bill}}).toString().trimmed();
    const qint64 line = db().queryValue(S("SELECT MIN(MXID00) FROM SF_FYMX00 WHERE DJH000 = :djh"), {{S("djh"), bill}}).toInt();
    const auto add = [&](qint64 toBill, qint64 id, const char* total, const char* self, const char* account, const char* other,
                         const char* reduced, const char* flag) {
        // Copies the template line inside the database and replaces the bill, number, quantity,
        // amounts and flag. What Money::parse gives is dereferenced directly, so the amounts
        // passed in must be well formed.
        db().exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, JMJE00, "
                    "JMBZ00, KDKS00, KDYS00, ZXKS00, ZXYS00, CZRQ00, CZSJ00) SELECT :djh, :id, XMBH00, XMMC00, XMDW00, XMDJ00, 3, :hj, :zf, "
                    ":jz, :gf, :jm, :flag, KDKS00, KDYS00, ZXKS00, ZXYS00, CZRQ00, CZSJ00 FROM SF_FYMX00 WHERE MXID00 = :src"),
                  {{S("djh"), toBill}, {S("id"), id}, {S("hj"), *Money::parse(QString::fromLatin1(total))},
                   {S("zf"), *Money::parse(QString::fromLatin1(self))}, {S("jz"), *Money::parse(QString::fromLatin1(account))},
                   {S("gf"), *Money::parse(QString::fromLatin1(other))}, {S("jm"), *Money::parse(QString::fromLatin1(reduced))},
                   {S("flag"), S(flag)}, {S("src"), line}});
    };
    {
        db::SaveScope save(db());
        // The bill number plus 900000 has no bill row, which gives the unbilled line. The second
        // line has a total of 0 but parts of 4.00, 1.50 and 0.25. The third gets its nulls in the
        // next statement, since add takes amounts only.
        add(bill + 900000, 9000001, "12.30", "10.00", "1.30", "1.00", "0.50", "1");
        add(bill, 9000002, "0.00", "4.00", "1.50", "0.25", "0.70", "2");
        add(bill, 9000003, "0.00", "0.00", "0.00", "0.00", "0.00", "0");
        db().exec(S("UPDATE SF_FYMX00 SET HJJE00 = NULL, JMJE00 = NULL WHERE MXID00 = 9000003"));
        db().exec(S("UPDATE SF_JZB000 SET YBDJH0 = 'YB01' WHERE JZDH00 = (SELECT JZDH00 FROM SF_BRFY00 WHERE DJH000 = :djh)"), {{S("djh"), bill}});
        save.commit();
    }
    fixedClock.set(QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
    while (!sumRun(Month, 7).first.isEmpty()) {
    }
    ASSERT_EQ(summedDays(), 30);

    // The day's lines as stored, each with its bill and settlement when they exist.
    struct Stored {
        bool billed, settled, insurer;
        QString visit;
        Money total, self, charged, reduced, quantity, recheck;
    };
    std::vector<Stored> stored;
    // Left joins keep the lines whose bill or settlement is missing; an inner join would lose the
    // very line added without a bill, and the expected sums would miss it.
    for (const db::Row& r : db().query(S("SELECT m.HJJE00, m.ZFJE00, m.JZJE00, m.GFJE00, m.JMJE00, m.XMSL00, m.KDKS00, b.DJH000 AS BILL, "
                                         "b.JZDH00, b.MZID00, j.JZDH00 AS JZ, j.YBDJH0 FROM SF_FYMX00 m LEFT JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 "
                                         "LEFT JOIN SF_JZB000 j ON j.JZDH00 = b.JZDH00 WHERE m.CZRQ00 = :rq"),
                                       {{S("rq"), day}})) {
        Stored l;
        l.billed = !r.isNull(u"BILL");
        // Settled needs both a settlement number other than 0 on the bill and a settlement row of
        // that number. Insurer adds that the row's YBDJH0 is neither empty nor 0.
        l.settled = l.billed && r.integer(u"JZDH00") != 0 && !r.isNull(u"JZ");
        l.insurer = l.settled && !QStringList{QString(), S("0")}.contains(r.str(u"YBDJH0").trimmed());
        l.visit = r.isNull(u"MZID00") ? QString() : QString::number(r.integer(u"KDKS00")) + u'/' + QString::number(r.integer(u"MZID00"));
        l.total = r.money(u"HJJE00");
        l.self = r.money(u"ZFJE00");
        l.charged = r.money(u"JZJE00") + r.money(u"GFJE00");
        l.reduced = r.money(u"JMJE00");
        l.quantity = r.money(u"XMSL00");
        // A line with a total counts with it; one with a total of 0 counts with its parts. The
        // second added line gives 4.00 + 1.50 + 0.25 = 5.75 here, while the first gives its 12.30.
        l.recheck = l.total.isZero() ? l.self + l.charged : l.total;
        stored.push_back(l);
    }
    const auto sum = [&](const std::function<bool(const Stored&)>& keep, Money Stored::*value) {
        Money m;
        for (const Stored& l : stored)
            if (keep(l))
                m = m + l.*value;
        return m;
    };
    const auto all = [](const Stored&) { return true; };
    const auto billed = [](const Stored& l) { return l.billed; };
    const auto settled = [](const Stored& l) { return l.settled; };
    // The tables differ in which lines they take. SF_YSRHZ0 and SF_SRRHZ4 hold all lines, the one
    // without a bill too; SF_SRRHZ0, SF_SRRHZ2 and SF_YSRHZ1 hold billed lines; SF_SRRHZ1 holds
    // settled ones. The fixed 0.70 is the reduction of the added line flagged 2.
    const struct {
        const char* sql;   // over the day's rows of the table, :rq the day
        Money want;
    } cases[] = {
        {"SELECT SUM(HJJE00) FROM SF_SRRHZ0 WHERE CZRQ00 = :rq", sum(billed, &Stored::total)},
        {"SELECT SUM(ZFJE00) FROM SF_SRRHZ0 WHERE CZRQ00 = :rq", sum(billed, &Stored::self)},
        {"SELECT SUM(JZJE00) FROM SF_SRRHZ0 WHERE CZRQ00 = :rq", sum(billed, &Stored::charged)},
        {"SELECT SUM(JMJE00) FROM SF_SRRHZ0 WHERE CZRQ00 = :rq", sum(billed, &Stored::reduced)},
        {"SELECT SUM(HJJE00) FROM SF_SRRHZ1 WHERE CZRQ00 = :rq", sum(settled, &Stored::total)},
        {"SELECT SUM(JMJE00) FROM SF_SRRHZ1 WHERE CZRQ00 = :rq", sum(settled, &Stored::reduced)},
        {"SELECT SUM(HJJE00) FROM SF_SRRHZ1 WHERE CZRQ00 = :rq AND JSLB00 = 2", sum([](const Stored& l) { return l.insurer; }, &Stored::total)},
        {"SELECT SUM(HJJE00) FROM SF_SRRHZ2 WHERE CZRQ00 = :rq", sum(billed, &Stored::total)},
        {"SELECT SUM(HJJE00) FROM SF_YSRHZ0 WHERE CZRQ00 = :rq", sum(all, &Stored::total)},
        {"SELECT SUM(HJJE00) FROM SF_YSRHZ0 WHERE CZRQ00 = :rq AND DJBZ00 = '0'", sum([](const Stored& l) { return !l.billed; }, &Stored::total)},
        {"SELECT SUM(HJJE00) FROM SF_YSRHZ1 WHERE CZRQ00 = :rq", sum(billed, &Stored::total)},
        {"SELECT SUM(JMJE00) FROM SF_YSRHZ1 WHERE CZRQ00 = :rq", sum(billed, &Stored::reduced)},
        {"SELECT SUM(JMJE00) FROM SF_YSRHZ1 WHERE CZRQ00 = :rq AND JMBZ00 = '2'", *Money::parse(u"0.70")},
        {"SELECT SUM(SRJE00) FROM SF_SRRHZ4 WHERE CZRQ00 = :rq", sum(all, &Stored::recheck)},
        {"SELECT SUM(XMSL00) FROM SF_SRRHZ4 WHERE CZRQ00 = :rq", sum(all, &Stored::quantity)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db().queryValue(S(c.sql), {{S("rq"), day}}).toMoney(), c.want) << c.sql;
    // SF_SRRHZ3 is compared by rows instead of money: one for each pair of KDKS00 and MZID00, so
    // several lines of the same pair count once.
    QSet<QString> visits;
    for (const Stored& l : stored)
        if (l.billed && !l.visit.isEmpty())
            visits.insert(l.visit);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_SRRHZ3 WHERE CZRQ00 = :rq"), {{S("rq"), day}}).toInt(), visits.size());
}

TEST_F(IncomeStatisticsTest, ARunOfDaysEndsBeforeASummedDayAndAtItsMost)
{
    // On December 1st with the 10th summed alone: runs of at most four days from the 1st.
    fixedClock.set(QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
    ASSERT_EQ(sumDays({"20261110", "00:00:00", "20261110", "23:59:59"}), 1);
    // The 10th is already summed, so the third run ends on the 9th with a single day though four
    // are allowed, and the fourth begins on the 11th.
    const struct {
        const char *from, *to;
    } runs[] = {{"20261101", "20261104"}, {"20261105", "20261108"}, {"20261109", "20261109"}, {"20261111", "20261114"}};
    for (const auto& run : runs) {
        const auto [last, count] = sumRun(Month, 4);
        const qint64 days = QDate::fromString(S(run.from), S("yyyyMMdd")).daysTo(QDate::fromString(S(run.to), S("yyyyMMdd"))) + 1;
        EXPECT_EQ(count, days) << run.from;
        EXPECT_EQ(last, S(run.to));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_SRRHZT WHERE CZRQ00 >= :a AND CZRQ00 <= :b"), {{S("a"), S(run.from)}, {S("b"), S(run.to)}})
                      .toInt(),
                  days);
        // Each day of the run holds its own lines' sum, nothing of its neighbours'.
        for (QDate d = QDate::fromString(S(run.from), S("yyyyMMdd")); d <= QDate::fromString(S(run.to), S("yyyyMMdd")); d = d.addDays(1)) {
            const QString day = d.toString(S("yyyyMMdd"));
            EXPECT_EQ(db().queryValue(S("SELECT SUM(HJJE00) FROM SF_SRRHZ0 WHERE CZRQ00 = :rq"), {{S("rq"), day}}).toMoney(),
                      ReportMonth::sum(lines, [&](const Line& l) { return l.date == day; }, [](const Line& l) { return l.total; }))
                << day.toStdString();
        }
    }
    // The 15th to the 30th are still unsummed, so the month must not have its mark yet.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_SRRHYT")).toInt(), 0);
}

TEST_F(IncomeStatisticsTest, AHandInSumsTheLastWeeksClosedDaysNotSummedYet)
{
    // On November 24th, the 18th to the 23rd summed already but the 20th dropped by a late
    // reduction: the hand-in's summing takes the 17th and the 20th, and nothing else.
    fixedClock.set(QDateTime(QDate(2026, 11, 24), QTime(17, 0)));
    // Leaves the 17th unsummed, the seventh closed day back from the 24th; the hand-in's window is
    // the 17th to the 23rd. The 16th and earlier are unsummed as well and must stay so.
    ASSERT_EQ(sumDays({"20261118", "00:00:00", "20261123", "23:59:59"}), 6);
    reduce(S("20261120"), 9, S("0.70"));
    const auto days = [&] {
        QStringList out;
        for (const db::Row& r : db().query(S("SELECT CZRQ00 FROM SF_SRRHZT ORDER BY CZRQ00")))
            out << r.str(u"CZRQ00").trimmed();
        return out;
    };
    ASSERT_FALSE(days().contains(S("20261120")));
    EXPECT_EQ(cashier::sumRecentClosedDays(db()), 2);
    EXPECT_EQ(days(), (QStringList{S("20261117"), S("20261118"), S("20261119"), S("20261120"), S("20261121"), S("20261122"),
                                   S("20261123")}));
    lines = ReportMonth::lines(db());
    EXPECT_EQ(db().queryValue(S("SELECT SUM(JMJE00) FROM SF_SRRHZ0 WHERE CZRQ00 = '20261120'")).toMoney(),
              ReportMonth::sum(lines, [](const Line& l) { return l.date == S("20261120"); }, [](const Line& l) { return l.reduced; }));
    EXPECT_EQ(cashier::sumRecentClosedDays(db()), 0);
}

TEST_F(IncomeStatisticsTest, AStatisticWithABadPeriodOrDepartmentNumberIsRefused)
{
    // November has no 31st, so the first period cannot be valid. The second case hands over a
    // condition where a department number belongs, and has to be refused as not being a number.
    const struct {
        const char* procedure;
        const char* date;
        const char* dept;
        const char* message;
    } cases[] = {{"SP_SF_MZFPSR_TJ0000", "20261131", "-1", "统计时间不正确!"},
                 {"SP_SF_KSSRSX_RBB000", "20261130", "1 OR 1=1", "科室编号不正确!"}};
    for (const auto& c : cases) {
        db::SaveScope save(db());
        db::StoredProc sp(db(), S(c.procedure));
        sp.set(S("AS_KSRQ00"), S("20261101"));
        sp.set(S("AS_KSSJ00"), S("00:00:00"));
        sp.set(S("AS_JSRQ00"), S(c.date));
        sp.set(S("AS_JSSJ00"), S("23:59:59"));
        if (S(c.procedure) == u"SP_SF_KSSRSX_RBB000")
            sp.set(S("AS_KSBH00"), S(c.dept));
        sp.execProc();
        EXPECT_EQ(sp.str(S("AS_YHMSG0")), S(c.message));
        // Looked at before the rollback, so an empty table shows that the refused procedure left
        // no rows itself, not that they were undone.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_MZSRTJ")).toInt(), 0);
        save.rollback();
    }
}

// The income summary daily report's window runs on the frame: its batch is read whole in a scratch
// run that leaves no row behind, the item's subtotal line first with the item's name.
TEST_F(IncomeStatisticsTest, TheIncomeSummaryDailyRunsOnTheFrameAndLeavesNoBatch)
{
    reports::ReportInputs in;
    in.fromDate = QDate(2026, 11, 1);
    in.fromTime = QTime(0, 0, 0);
    in.toDate = QDate(2026, 11, 30);
    in.toTime = QTime(23, 59, 59);
    in.values = {{S("edZFLBMC"), S("0")}, {S("ckKDKS"), S("0")}, {S("Ra_all"), S("0")}};
    reports::StatisticRun run(db(), reports::incomeSummaryDaily());
    const reports::StatisticResult r = run.run(in);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_FALSE(r.rows.empty());
    EXPECT_EQ(r.rows.first().str(u"XMMC01"), S(" 小计"));
    EXPECT_FALSE(r.rows.first().str(u"XMMC00").trimmed().isEmpty());
    // Within an item the subtotal in front carries the item's name; the line after it leaves the
    // name blank.
    EXPECT_EQ(r.rows[1].str(u"XMMC00").trimmed(), QString());
    Money subtotals, lines;
    // Each amount occurs twice in the batch, once in a department line and once in its item's
    // subtotal, so the two sums must be equal and either of them is the month's total.
    for (const db::Row& row : r.rows)
        (row.str(u"XMMC01") == u" 小计" ? subtotals : lines) += row.money(u"XMJE01");
    EXPECT_EQ(subtotals, lines);
    const Period month = Month;
    EXPECT_EQ(subtotals, ReportMonth::sum(this->lines, [&](const Line& l) { return month.holds(l); }, [](const Line& l) { return l.total; }));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_MZSRTJ")).toInt(), 0);
    EXPECT_FALSE(db().inSave());
}

} // namespace
} // namespace his::test
