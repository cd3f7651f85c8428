// The day sheet over the report month: every cell is the sum of its settled lines by how the bill
// was settled and its fee class, each row adds up to its total, the total row is the period's
// settled income, and the fund lines are the sums of the insured settlements' parts.
#include "cashier/engine/HandIn.h"
#include "closing/engine/DailyIncome.h"
#include "reports/engine/DaySumWorker.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "ClosingMonthTest.h"
#include "support/ClosingMonth.h"
#include "support/EngineFixtures.h"
#include "CellDiff.h"

#include <gtest/gtest.h>
#include <map>

namespace his::closing {
namespace {

using test::ClosingMonth;
using test::ReportMonth;
using Cells = std::map<std::string, std::string>;   // "row|column" -> amount, zero cells left out

// A span of days whose two times bound only its ends, not each day in it. holds compares date and
// time joined as text, which sorts in time order because both parts have a fixed width and run
// from year down to second. With Cut, 23:59:59 on the 11th and 00:00:00 on the 14th are both
// inside, though a window applied day by day would drop them; 23:59:59 on the 14th is outside.
struct DayPeriod {
    QDate from, to;
    QTime fromTime, toTime;
    bool holds(const QString& date, const QString& time) const
    {
        const QString d1 = from.toString(S("yyyyMMdd")), d2 = to.toString(S("yyyyMMdd"));
        const QString stamp = date + time;
        return date >= d1 && date <= d2 && stamp >= d1 + fromTime.toString(S("HH:mm:ss")) && stamp <= d2 + toTime.toString(S("HH:mm:ss"));
    }
};
const DayPeriod Month{{2026, 11, 1}, {2026, 11, 30}, {0, 0, 0}, {23, 59, 59}};
// Cuts through the insured settlement at the 11th's last second and the class-5 bill at the 14th's first.
const DayPeriod Cut{{2026, 11, 5}, {2026, 11, 14}, {0, 0, 1}, {23, 59, 58}};

// The columns compared cell by cell. The last two stand apart from the split of the total: JMJE00
// holds the reductions, and YBYJJ0 repeats amounts that already sit in a settlement column.
const char* const AmountFields[] = {"HJJE00", "XJJE00", "YJJJE0", "YBJE00", "GHKS06", "GHKS07", "GHKS08", "GHKS09", "JMJE00", "YBYJJ0"};

// Lists the cells that differ, one a line.
void expectSameCells(const std::map<std::string, std::string>& got, const std::map<std::string, std::string>& want, const std::string& what)
{
    EXPECT_EQ(cellDiff(got, want), "") << what;
}

// Keeps the test's own copy of the stored lines and bills, from which expected builds a sheet that
// cellsOf's reading of the real result must match. The copy is a snapshot: after anything settles
// a bill, readLinesAndBills has to run again before the next comparison.
class DailyIncomeTest : public ClosingMonthTest {
protected:
    void SetUp() override
    {
        // The base builds the month, so it must come before the reads below.
        ClosingMonthTest::SetUp();
        readLinesAndBills();
        for (const db::Row& r : db().query(S("SELECT BH0000, HSXMMC FROM BM_YYHSXM")))
            accountingNames[r.str(u"BH0000").trimmed()] = r.str(u"HSXMMC").trimmed();
    }

    // Called by SetUp and again after a settlement, so it starts by emptying the bills.
    void readLinesAndBills()
    {
        lines = ReportMonth::lines(db());
        bills.clear();
        // The left join keeps unsettled bills, so that expected can look up every line's bill with
        // at(), which throws on a missing key. The class comes from the settlement first, then
        // from the bill, then 0. A bill counts as settled only if its number is not 0 and the
        // settlement row exists.
        for (const db::Row& r : db().query(S("SELECT b.DJH000, b.JZDH00, j.JZDH00 AS SETTLED, COALESCE(j.YBDJH0, '0') AS YB, "
                                             "COALESCE(j.JFLBID, b.JFLBID, 0) AS LB FROM SF_BRFY00 b "
                                             "LEFT JOIN SF_JZB000 j ON j.JZDH00 = b.JZDH00")))
            bills[r.integer(u"DJH000")] = {!r.isNull(u"SETTLED") && r.integer(u"JZDH00") != 0, r.str(u"YB").trimmed() != u"0",
                                           r.integer(u"LB") == 1};
    }

    // Both procedures over both periods and every item level: each cell the test's own sum, each
    // row adding up to its total, the total row the settled income.
    void expectEveryCell()
    {
        // Two procedures, two periods and three item levels make twelve runs.
        for (const bool second : {false, true})
            for (const DayPeriod& p : {Month, Cut})
                for (const char* items : {"0", "1", "2"}) {
                    // A copy, so that replacing its variant below does not touch the report's own
                    // description.
                    reports::ReportDescription d = dailyIncomeReport();
                    if (second) {
                        // The original variant is captured by value and called first, so all it
                        // chooses is kept except the procedure, which becomes the one for the
                        // option "Y".
                        d.variant = [site = d.variant](db::Connection& c, const reports::ReportInputs& in) {
                            reports::ReportVariant v = site(c, in);
                            v.procedure = dailyIncomeProcedure(S("Y"));
                            return v;
                        };
                    }
                    const std::string what = std::string(second ? "SP_SF_KCDWFY" : "SP_SF_MZSRTJHSXM") + " items " + items + " " +
                                             p.from.toString(S("yyyyMMdd")).toStdString();
                    reports::StatisticRun run(db(), d);
                    const reports::StatisticResult r = run.run(inputs(p, items));
                    // A failed ASSERT leaves only this helper; the calling test goes on with its
                    // next statement.
                    ASSERT_TRUE(r.ok) << what << " " << r.message.toStdString() << " " << r.detail.toStdString();
                    const Cells want = expected(p, S(items), second), got = cellsOf(r);
                    expectSameCells(got, want, what);
                    ASSERT_FALSE(r.rows.empty());
                    EXPECT_EQ(r.rows[r.rows.size() - 1].str(u"MC0000"), S("合  计")) << "the total row sorts last by its code";
                    for (const db::Row& row : r.rows) {
                        // These columns share out the total, each line falling in one of them.
                        // YBYJJ0 is left out because its amounts would count twice, and JMJE00
                        // because a reduction is no part of the split.
                        Money parts;
                        for (const char* f : {"XJJE00", "YJJJE0", "YBJE00", "GHKS06", "GHKS07", "GHKS08", "GHKS09", "GHKS10"})
                            parts += row.money(QString::fromUtf8(f));
                        EXPECT_EQ(parts, row.money(u"HJJE00")) << what << " row " << row.str(u"MC0000").toStdString();
                    }
                    // Summed straight from the lines, without the row and column choices of
                    // expected, so a mistake in those cannot hide here.
                    const Money settled = ReportMonth::sum(
                        lines, [&](const ReportMonth::Line& l) { return std::get<0>(bills.at(l.bill)) && p.holds(l.date, l.time); },
                        [](const ReportMonth::Line& l) { return l.total; });
                    EXPECT_EQ(r.rows[r.rows.size() - 1].money(u"HJJE00"), settled) << what;
                    // Keeps the check above from passing as zero against zero.
                    EXPECT_GT(settled, Money()) << what;
                }
    }
    // One row stands for one summed day, so a fully summed November gives 30.
    qint64 summedDays() { return db().queryValue(S("SELECT COUNT(*) FROM SF_SRRHZT")).toInt(); }

    // The item level goes in as text: "0" for invoice items, "1" and "2" for the two accounting
    // levels. Another value, such as "7", makes the run refuse.
    reports::ReportInputs inputs(const DayPeriod& p, const char* items, const char* insuranceClass = "全部") const
    {
        reports::ReportInputs in;
        in.fromDate = p.from;
        in.toDate = p.to;
        in.fromTime = p.fromTime;
        in.toTime = p.toTime;
        in.values.insert(S("ComboBox1"), S(items));
        in.values.insert(S("EX_YBLB"), S(insuranceClass));
        return in;
    }

    // The test's own sheet: each settled line of the period under its item and column.
    Cells expected(const DayPeriod& p, const QString& items, bool cardInsurance) const
    {
        std::map<QString, Money> c;
        for (const ReportMonth::Line& l : lines) {
            const auto& [settled, insured, card] = bills.at(l.bill);
            // The period is tested against the line's own date and time, not against when its bill
            // was settled.
            if (!settled || !p.holds(l.date, l.time))
                continue;
            QString row;
            // Level 0 takes the invoice item, with one shared row for lines without a code. The
            // other levels cut the accounting code: 0901 goes under the name of 09 at level 1 and
            // of 0901 at level 2. A code without a name throws.
            if (items == u"0")
                row = l.invoiceCode.isEmpty() ? S("其它") : l.invoiceName;
            else
                row = accountingNames.at(l.accountingCode.left(items == u"1" ? 2 : 4));
            // The order decides where a bill with several traits goes: fee class 2, 4 or 5 wins
            // over insured, insured over card, and cash takes the rest. An insured card bill of
            // class 1 therefore lands in YBJE00, and an insured bill of class 2 in GHKS06.
            const QString column = l.feeClass == 2   ? S("GHKS06")
                                   : l.feeClass == 4 ? S("GHKS07")
                                   : l.feeClass == 5 ? S("GHKS08")
                                   : insured         ? S("YBJE00")
                                   : card            ? S("YJJJE0")
                                                     : S("XJJE00");
            // Each line is added twice, to its item's row and to the total row.
            for (const QString& r : {row, S("合  计")}) {
                c[r + S("|HJJE00")] += l.total;
                c[r + u'|' + column] += l.total;
                c[r + S("|JMJE00")] += l.reduced;
                // An additional entry, not another branch of the split: the same amount is already
                // in its settlement column. Only the second procedure is expected to fill it.
                if (cardInsurance && insured && card)
                    c[r + S("|YBYJJ0")] += l.total;
            }
        }
        Cells out;
        // Amounts that cancel to zero are left out, as cellsOf leaves them out; otherwise a zero
        // cell would show as a difference.
        for (const auto& [key, amount] : c)
            if (amount != Money())
                out[key.toStdString()] = amount.toString().toStdString();
        return out;
    }

    // The row name is used untrimmed, so the inner spaces of the total row's name must match those
    // in expected.
    static Cells cellsOf(const reports::StatisticResult& r)
    {
        Cells c;
        for (const db::Row& row : r.rows)
            for (const char* f : AmountFields)
                if (const Money m = row.money(QString::fromUtf8(f)); m != Money())
                    c[(row.str(u"MC0000") + u'|' + S(f)).toStdString()] = m.toString().toStdString();
        return c;
    }

    std::vector<ReportMonth::Line> lines;
    std::map<qint64, std::tuple<bool, bool, bool>> bills;   // settled, insured, IC card
    // Accounting code to name, for the rows of item levels 1 and 2.
    std::map<QString, QString> accountingNames;
};

TEST_F(DailyIncomeTest, EveryCellIsTheSumOfItsSettledLinesAndEachRowAddsUpToItsTotal)
{
    expectEveryCell();
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_GHKSTJ")).toInt(), 0) << "the batch is scratch";
}

// The closed days are read from their day sums: on December 1st the whole month is summed and every
// cell stays the lines' own. The open account bill of the 20th, settled that morning by a hand-in,
// drops the days of its lines, which count it when read again.
TEST_F(DailyIncomeTest, TheDaySumsGiveTheCellsOfTheLinesAndASettlementDropsItsDays)
{
    fixedClock.set(QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
    // The month summed as the background day sums sum it.
    EXPECT_EQ(reports::DaySumWorker::sumDays(db(), S("20261101"), S("20261130")), 30);
    expectEveryCell();
    // Still 30 after the runs: reading the statistic neither drops nor adds a summed day.
    ASSERT_EQ(summedDays(), 30);
    const auto summedOn20th = [&] { return db().queryValue(S("SELECT COUNT(*) FROM SF_SRRHZ1 WHERE CZRQ00 = '20261120'")).toInt(); };
    EXPECT_GT(db().queryValue(S("SELECT COUNT(*) FROM SF_SRRHZ1")).toInt(), 0);
    const int settledOn20th = summedOn20th();   // the 20th's settled lines, without the open bill's
    // Counts unsettled bills, not lines: EXISTS takes a bill once however many lines it has on the
    // 20th.
    const auto openOn20th = [&] {
        return db().queryValue(S("SELECT COUNT(*) FROM SF_BRFY00 b WHERE b.JZDH00 = 0 AND EXISTS (SELECT 1 FROM SF_FYMX00 m "
                                 "WHERE m.DJH000 = b.DJH000 AND m.CZRQ00 = '20261120')")).toInt();
    };
    // Without an open bill on that day the hand-in would have nothing to settle there, and the
    // checks after it would prove nothing.
    ASSERT_GT(openOn20th(), 0);
    const cashier::Registered handIn =
        cashier::commitHandIn(db(), cashier::HandInSettings{}, ReportMonth::Finance, ReportMonth::cashierName(ReportMonth::Finance),
                              cashier::cashierById(db(), ReportMonth::CashierA), QDate(2026, 12, 1), S("09:00:00"), S("J9"), true);
    ASSERT_TRUE(handIn.ok()) << handIn.message.toStdString() << " " << handIn.detail.toStdString();
    EXPECT_EQ(openOn20th(), 0);
    // The day's mark must go with the settlement, or the sheet would keep reading sums made
    // without the bill.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_SRRHZT WHERE CZRQ00 = '20261120'")).toInt(), 0);
    // The snapshot still holds the bill as unsettled, so expected would leave its lines out.
    readLinesAndBills();
    expectEveryCell();   // the dropped days read from their lines
    // Only the dropped days need summing again, so the test asks for some rather than for 30.
    EXPECT_GT(reports::DaySumWorker::sumDays(db(), S("20261101"), S("20261130")), 0);
    expectEveryCell();
    EXPECT_EQ(summedDays(), 30);
    // The 20th now has more sum rows than before the hand-in, since the newly settled lines are in
    // them.
    EXPECT_GT(summedOn20th(), settledOn20th);
}

// The fee classes other than 1 and 3 take the columns from GHKS06 in class-number order, whatever
// order they were stored in; columns without a class are hidden; the template's slots keep their
// earlier texts where a run names fewer classes.
TEST_F(DailyIncomeTest, FeeClassColumnsAreNamedInClassOrderAndTheRestHidden)
{
    reports::StatisticRun run(db(), dailyIncomeReport());
    const reports::StatisticResult r = run.run(inputs(Month, "0"));
    ASSERT_TRUE(r.ok);
    std::map<QString, std::pair<QString, bool>> shown;
    // Keyed by field, so the checks do not depend on the order of the columns.
    for (const reports::ResultColumn& c : reports::resultColumns(dailyIncomeReport(), r))
        shown[c.field] = {c.caption, c.visible};
    EXPECT_EQ(shown[S("GHKS06")], std::pair(S("公费结算"), true));
    EXPECT_EQ(shown[S("GHKS07")], std::pair(S("合同结算"), true));
    EXPECT_EQ(shown[S("GHKS08")], std::pair(S("离休结算"), true));
    // Classes 2, 4 and 5 take GHKS06 to GHKS08, so the unnamed columns begin at GHKS09.
    EXPECT_FALSE(shown[S("GHKS09")].second);
    EXPECT_FALSE(shown[S("GHKS20")].second);
    EXPECT_EQ(shown[S("MC0000")].first, S("项    目"));
    EXPECT_EQ(shown[S("YJJJE0")].first, S("IC卡结算"));
    QStringList earlier;
    for (int i = 1; i <= 10; ++i)
        earlier << S("旧%1").arg(i);
    // The run names three classes, so slots one to three are replaced, the fourth keeps its
    // earlier text and the list stays ten long.
    const QStringList named = dailyIncomeCaptionSlots(r, earlier);
    EXPECT_EQ(named.mid(0, 4), (QStringList{S("公费结算"), S("合同结算"), S("离休结算"), S("旧4")}));
    EXPECT_EQ(named.size(), 10);
}

TEST_F(DailyIncomeTest, TheFundLinesAreTheSumsOfTheInsuredSettlementsParts)
{
    struct Case {
        const DayPeriod* period;
        const char* insuranceClass;
    };
    for (const Case& c : {Case{&Month, "全部"}, Case{&Month, "职工医保"}, Case{&Month, "居民医保"}, Case{&Cut, "全部"}}) {
        Money personal, pooled, account, fund, civil, own, cardPersonal, cardPooled, cardOwn;
        for (const ClosingMonth::Insured& i : ClosingMonth::insured()) {
            if (!c.period->holds(S(i.date), S(i.time)))
                continue;
            const auto m = [](const char* v) { return *Money::parse(S(v)); };
            // The chosen insurance class narrows the fund line only. The card sums below lie
            // outside this test, so they stay the same for every class over one period.
            if (S(c.insuranceClass) == u"全部" || S(c.insuranceClass) == S(i.insuranceClass)) {
                personal += m(i.personal);
                pooled += m(i.pooled);
                account += m(i.commercialAccount);
                fund += m(i.commercialFund);
                civil += m(i.civilServant);
                own += m(i.own);
            }
            if (i.accountClass == 1) {
                cardPersonal += m(i.personal);
                cardPooled += m(i.pooled);
                cardOwn += m(i.own);
            }
        }
        Money others;
        // Takes bills by their own date and time, whatever the chosen insurance class and whether
        // or not they are settled.
        for (const db::Row& b : db().query(S("SELECT BRFB00, ZFJE00, CZRQ00, CZSJ00 FROM SF_BRFY00")))
            if (b.integer(u"BRFB00") != 1 && b.integer(u"BRFB00") != 3 && c.period->holds(b.str(u"CZRQ00"), b.str(u"CZSJ00")))
                others += b.money(u"ZFJE00");
        const DailyIncomeSummary s = dailyIncomeSummary(db(), inputs(*c.period, "0"), S(c.insuranceClass));
        const std::string what = std::string(c.insuranceClass) + " " + c.period->from.toString(S("yyyyMMdd")).toStdString();
        EXPECT_EQ(s.fundLine().toStdString(),
                  S("医保帐户:%1 统筹基金(医保):%2 统筹基金(新农合):0.00 商保帐户:%3 商保基金:%4 公务员补助:%5 个人自付:%6 "
                    "结算误差:0.00")
                      .arg(personal.toString(), pooled.toString(), account.toString(), fund.toString(), civil.toString(), own.toString())
                      .toStdString())
            << what;
        // Only three card amounts are summed by the test; the other parts are expected as a plain
        // 0.00.
        EXPECT_EQ(s.cardLine(), S("其中：医保帐户IC:%1 统筹基金(医保IC):%2 统筹基金(新农合IC):0.00 商保帐户IC:0.00 商保基金IC:0.00 "
                                  "公务员补助IC:0.00 个人自付IC:%3")
                                    .arg(cardPersonal.toString(), cardPooled.toString(), cardOwn.toString()))
            << what;
        EXPECT_EQ(s.otherOwnPayments, others) << what;
        EXPECT_GT(others, Money()) << what;
        EXPECT_EQ(s.text(), s.fundLine() + S("  其他自付:") + others.toString() + u' ' + s.cardLine());
    }
    // No insured settlement in the period: every amount reads 0.00.
    const DayPeriod empty{{2026, 10, 1}, {2026, 10, 2}, {0, 0, 0}, {23, 59, 59}};
    EXPECT_EQ(dailyIncomeSummary(db(), inputs(empty, "0"), S("全部")).fundLine(),
              S("医保帐户:0.00 统筹基金(医保):0.00 统筹基金(新农合):0.00 商保帐户:0.00 商保基金:0.00 公务员补助:0.00 个人自付:0.00 "
                "结算误差:0.00"));
}

TEST_F(DailyIncomeTest, TheSiteOptionsChooseTheProcedureAndTheCardInsuranceColumn)
{
    struct Case {
        const char *deduct, *apart, *procedure;
        bool shows;
    };
    // The first option alone picks the procedure, and spaces around it do not matter. The card
    // insurance column needs both options at Y, so N with Y still hides it.
    for (const Case& c : {Case{"N", "Y", "SP_SF_MZSRTJHSXM", false}, Case{"Y", "N", "SP_SF_KCDWFY", false},
                          Case{"Y", "Y", "SP_SF_KCDWFY", true}, Case{" N ", "N", "SP_SF_MZSRTJHSXM", false}}) {
        EXPECT_EQ(dailyIncomeProcedure(S(c.deduct)), S(c.procedure)) << c.deduct;
        EXPECT_EQ(dailyIncomeShowsCardInsurance(S(c.deduct), S(c.apart)), c.shows) << c.deduct << c.apart;
    }
    reports::StatisticRun run(db(), dailyIncomeReport());
    reports::ReportInputs bad = inputs(Month, "7");
    const reports::StatisticResult r = run.run(bad);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, S("财务项目不正确!"));
}

} // namespace
} // namespace his::closing
