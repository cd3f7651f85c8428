// The insured settlement report over the insured month: its pages by centre and sub-centre, by
// operator, by patient and by settlement, and its departments, each equal to the test's own sums
// of the fixture's settlements, with the total as stored ("Y") or less the commercial parts ("N").
#include "InsuredFixture.h"
#include "reports/engine/DaySumWorker.h"
#include "reports/engine/InsuredSettlementReport.h"
#include "server/tables/FeeLines.h"
#include "server/tables/IncomeDays.h"
#include <algorithm>
#include <cmath>
#include <optional>
#include <map>
#include <set>

namespace his::test {
namespace {

using reports::ReportInputs;
using reports::SettlementReportOptions;
using reports::StatisticResult;
using Settlement = InsuredMonth::Settlement;

// The helpers here turn both sides into the same shape. expected() adds up the fixture's
// settlements under a key, got() adds up a page's rows under the same key, and comparing the two
// maps checks a whole page at once, including keys that should not be there.
class InsuredSettlementReportTest : public InsuredMonthTest {
protected:
    // Hides the base class's november() and adds three more choices. The tests start from this and
    // overwrite single entries; "-1" under edbrlbmc is the value that leaves the category open, as
    // the narrowing tests replace it with a letter.
    static ReportInputs november()
    {
        ReportInputs in = InsuredMonthTest::november();
        in.values.insert(S("edYYJC00"), S("0"));
        in.values.insert(S("edbrlbmc"), S("-1"));
        in.values.insert(S("CBGFBR"), S("0"));
        return in;
    }
    // The first name is the centre and the second the sub-centre. Types 31 and 32 share a centre
    // and differ in the second name, so a page key needs both.
    static std::pair<QString, QString> centreOf(const Settlement& s)
    {
        static const std::map<QString, std::pair<QString, QString>> names = {{S("31"), {S("市医保"), S("市医保")}},
                                                                             {S("32"), {S("市医保"), S("市医保慢病")}},
                                                                             {S("41"), {S("新农合"), S("新农合")}},
                                                                             {S("Z1"), {S("铁路医保"), S("铁路医保")}},
                                                                             {S("11"), {S("职工医保"), S("职工医保")}},
                                                                             {S("12"), {S("居民医保"), S("居民医保")}}};
        // at() throws for a type that is not in the table, so a settlement added to the fixture
        // with a new type stops the test instead of being summed under an empty name.
        return names.at(S(s.type));
    }
    // The settlements November's report counts.
    static bool counted(const Settlement& s) { return InsuredMonth::insured(s) && inNovember(s); }
    // The net form takes off parts[3] and parts[4], which are held in fen. It must stay in step
    // with the "N" total of pagesGroupedBySql, which subtracts two columns from the stored total.
    static Money total(const Settlement& s, bool gross)
    {
        return gross ? s.total() : s.total() - Money::fromFen(s.parts[3]) - Money::fromFen(s.parts[4]);
    }
    // Total, self-paid and pooled fund of each key's settlements.
    using Cells = std::map<QString, std::tuple<Money, Money, Money>>;
    // With the partial refund in the month, the three added settlements give 80.00 - 80.00 + 50.00
    // = 50.00 in total, 20.00 - 20.00 + 15.00 = 15.00 self-paid and 55.00 - 55.00 + 30.00 = 30.00
    // from the fund, under their own key and again under 合计.
    Cells expected(bool gross, const std::function<QString(const Settlement&)>& key) const
    {
        Cells out;
        for (const Settlement& s : month.settlements) {
            if (!counted(s))
                continue;
            // A settlement is added twice, once under its own key and once under the total row's
            // key, so the page's total row is checked by the same map comparison as its other
            // rows. A key function must therefore not return 合计 itself.
            for (const QString& k : {key(s), S("合计")}) {
                auto& [t, self, fund] = out[k];
                t += total(s, gross);
                // parts[0] is compared with GHKS03 and parts[2] with GHKS05 in got(); the tuple
                // order here and there must stay the same.
                self += Money::fromFen(s.parts[0]);
                fund += Money::fromFen(s.parts[2]);
            }
        }
        return out;
    }
    // Rows that share a key are added together, so a key may be coarser than the page's own
    // grouping and the sums still compare.
    static Cells got(const StatisticResult& r, int page, const std::function<QString(const db::Row&)>& key)
    {
        Cells out;
        for (const db::Row& row : r.rows) {
            if (row.integer(u"PAGE") != page)
                continue;
            // The total row is known by the text in its GHRQ00 column, which on the other rows
            // holds the centre. It is tested before key() is called, because that row has no
            // centre or operator to build a key from.
            const QString k = row.str(u"GHRQ00").trimmed() == u"合计" ? S("合计") : key(row);
            auto& [t, self, fund] = out[k];
            t += row.money(u"XMHJ00");
            self += row.money(u"GHKS03");
            fund += row.money(u"GHKS05");
        }
        return out;
    }
};

// The same reports with and without a partial refund of a city settlement: 80.00 settled, reversed
// the next day, and the rest (50.00, one of its two items) settled again naming the refunded one.
class InsuredSettlementRowsTest : public InsuredSettlementReportTest, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter decides whether the three settlements exist at all, so the same test bodies
    // check the plain month and the month with a refund.
    void extend(InsuredMonth& m) override
    {
        if (!GetParam())
            return;
        using C = ReportMonth;
        // The parts 20.00 + 5.00 + 55.00 make 80.00, the same as the two lines of 50.00 and 30.00.
        m.settlements.push_back({9808, InsuredMonth::PatientCityA, "20261114", "09:00:00", C::CashierA, "31", "A", "",
                                 {2000, 500, 5500, 0, 0, 0, 0, 0},
                                 {{2, 5000, C::DeptSurgery, InsuredMonth::DoctorWang}, {3, 3000, C::DeptSurgery, InsuredMonth::DoctorWang}}});
        // The reversal carries negative parts and no lines of its own. Its department and items
        // have to be found through the settlement it names, which is why the tests go through
        // month.original().
        m.settlements.push_back({9809, InsuredMonth::PatientCityA, "20261115", "10:00:00", C::CashierB, "31", "A", "",
                                 {-2000, -500, -5500, 0, 0, 0, 0, 0}, {}, 9808});
        // What is settled again is 15.00 + 5.00 + 30.00 = 50.00, the one line that was kept. It
        // names 9808 too, so a settlement that names another is not necessarily negative.
        m.settlements.push_back({9810, InsuredMonth::PatientCityA, "20261115", "10:00:00", C::CashierB, "31", "A", "",
                                 {1500, 500, 3000, 0, 0, 0, 0, 0}, {{2, 5000, C::DeptSurgery, InsuredMonth::DoctorWang}}, 9808});
    }
};

// Bool() yields false and true, so each TEST_P of the suite runs once without the refund and once
// with it.
INSTANTIATE_TEST_SUITE_P(PartialRefund, InsuredSettlementRowsTest, ::testing::Bool());

// One run of the report fills all the pages, so each page is read out of the same result and
// differs just in the key used to add its rows up.
TEST_P(InsuredSettlementRowsTest, PagesSumTheSettlementsByCentreOperatorAndPatientUnderEitherTotal)
{
    for (const bool gross : {true, false}) {
        SCOPED_TRACE(gross ? "Y" : "N");
        SettlementReportOptions o;
        o.grossTotal = gross;
        const StatisticResult r = run(reports::insuredSettlementReport(o), november());
        const auto centre = [](const Settlement& s) { return centreOf(s).first + u'/' + centreOf(s).second; };
        // Text columns are trimmed before they become keys, so padding in the stored names cannot
        // make two equal centres differ.
        const auto rowCentre = [](const db::Row& row) { return row.str(u"GHRQ00").trimmed() + u'/' + row.str(u"FZXMC0").trimmed(); };
        EXPECT_EQ(got(r, 2, rowCentre), expected(gross, centre));
        // The insurer's own settlements have no operator.
        const auto byOperator = [&](const Settlement& s) {
            // Cashier 0 gives an empty name, which matches the empty operator cell on the page;
            // the key then ends in a bare slash.
            return centre(s) + u'/' + (s.cashier != 0 ? ReportMonth::cashierName(s.cashier) : QString());
        };
        EXPECT_EQ(got(r, 0, [&](const db::Row& row) { return rowCentre(row) + u'/' + row.str(u"ZWXM00").trimmed(); }),
                  expected(gross, byOperator));
        // The page identifies a patient by the BRBLH0 text, which for the fixture's patients is
        // "Y" followed by the patient number.
        const auto byPatient = [&](const Settlement& s) { return centre(s) + S("/Y%1").arg(s.patient); };
        EXPECT_EQ(got(r, 3, [&](const db::Row& row) { return rowCentre(row) + u'/' + row.str(u"BRBLH0").trimmed(); }),
                  expected(gross, byPatient));
        // The insurance subtotal is the total less the self-paid part; the medical fee uses the raw total.
        for (const db::Row& row : r.rows)
            if (row.integer(u"PAGE") == 2) {
                // Holds for the total row as well as for the centres, and under both totals, since
                // XMHJ00 is already net when the option asks for "N".
                EXPECT_EQ(row.money(u"YBFY00"), row.money(u"XMHJ00") - row.money(u"GHKS03"));
            }
        // The total row ends each page.
        for (const int page : {0, 1, 2, 3}) {
            // Overwritten by each row of the page, so it ends as the page's last label in result
            // order. A page without rows leaves it empty and fails the check too.
            QString last;
            for (const db::Row& row : r.rows)
                if (row.integer(u"PAGE") == page)
                    last = row.str(u"GHRQ00").trimmed();
            EXPECT_EQ(last, S("合计")) << page;
        }
    }
}

// The second report returns two kinds of row in one result: page 5 has the settlements and page 7
// the departments. They are sorted into two maps and compared with sums made from the fixture.
TEST_P(InsuredSettlementRowsTest, TheSettlementListHasEachSettlementAndItsDepartments)
{
    SettlementReportOptions o;
    o.grossTotal = false;
    const StatisticResult r = run(reports::insuredSettlementList(o), november());
    std::map<qint64, Money> settlements, expectedSettlements;
    std::map<QString, std::pair<Money, Money>> departments;   // total, visits
    // A set, because the footer counts people and not settlements: several settlements of one
    // patient count once.
    std::set<qint64> patients;
    for (const Settlement& s : month.settlements)
        if (counted(s)) {
            expectedSettlements[s.number] = total(s, false);
            patients.insert(s.patient);
        }
    for (const db::Row& row : r.rows) {
        if (row.integer(u"PAGE") == 5) {
            settlements[row.integer(u"JZDH00")] = row.money(u"XMHJ00");
            // A spot check of the illness name on one settlement. That the row exists at all is
            // settled by the map comparison further down.
            if (row.integer(u"JZDH00") == 9802) {
                EXPECT_EQ(row.str(u"TSBZMC"), S("糖尿病"));
            }
        } else {
            // Pages other than 5 and 7 are not expected in this result without the per-settlement
            // mode; a stray page ends the test here rather than being taken for a department.
            ASSERT_EQ(row.integer(u"PAGE"), 7);
            // The number of visits travels in a money column, so one visit reads as 1.00.
            departments[row.str(u"FZXMC0").trimmed()] = {row.money(u"XMHJ00"), row.money(u"GHKS54")};
        }
    }
    EXPECT_EQ(settlements, expectedSettlements);
    EXPECT_EQ(reports::settlementListFooter(r), S("合 计(共%1人)").arg(patients.size()));
    // Departments count the stored totals; a reversal takes its visit back.
    std::map<qint64, std::pair<Money, Money>> byDept;
    for (const Settlement& s : month.settlements)
        if (counted(s)) {
            // The department is taken from the original's lines, since a reversal has none of its
            // own and front() on an empty vector is undefined.
            auto& [t, visits] = byDept[month.original(s).lines.front().dept];
            // Uses the full total although the report was run with grossTotal off: that option
            // changes the settlement rows and leaves the department rows alone.
            t += s.total();
            // 100 fen times the sign makes a visit 1.00 or -1.00, to compare with the money column
            // GHKS54.
            visits += Money::fromFen(100 * s.sign());
        }
    // Checked before the loop below, so that a department on the page that the fixture does not
    // have is found as well; the loop alone would look up just the expected ones.
    ASSERT_EQ(departments.size(), byDept.size());
    for (const auto& [dept, cells] : byDept) {
        // The rows are keyed by name while the fixture knows numbers, so the name is read from the
        // department table. A name missing from the page gives a zero pair from operator[] and the
        // comparison fails.
        const QString name = db().queryValue(S("SELECT BMMC00 FROM BM_BMBM00 WHERE BMBH00 = :id"), {{S("id"), dept}}).toString().trimmed();
        EXPECT_EQ(departments[name], cells) << name.toStdString();
    }
}

// Settlements at the edges of a period of three days from 08:00:00 to 17:00:00 and of the whole
// month: at the first and last second and one second outside, and without a time (blank or
// missing) on the first, a middle and the last day. A settlement counts by its date and time
// joined, as the period's ends are: a blank time sorts before the first second of its day, a
// missing one never counts.
class InsuredSettlementEdgesTest : public InsuredSettlementReportTest {
protected:
    // inDays and inMonth are the expected answers for the two periods the test asks for, the three
    // days and the whole of November.
    struct Edge {
        qint64 number;
        const char* date;
        const char* time;   // nullptr: none stored
        bool inDays, inMonth;
    };
    // Two blank times show the rule: 9824 on the 3rd sorts before that day's 08:00:00 and is out,
    // while 9825 on the 5th sorts before 17:00:00 of the last day and is in. For the month, 9830
    // on the 1st sorts before 00:00:00 and is out, 9831 on the 30th is in.
    static constexpr Edge Edges[] = {{9820, "20261103", "08:00:00", true, true},  {9821, "20261103", "07:59:59", false, true},
                                     {9822, "20261105", "17:00:00", true, true},  {9823, "20261105", "17:00:01", false, true},
                                     {9824, "20261103", "", false, true},         {9825, "20261105", "", true, true},
                                     {9826, "20261104", "", true, true},          {9827, "20261104", nullptr, false, false},
                                     {9828, "20261102", "23:59:59", false, true}, {9829, "20261106", "", false, true},
                                     {9830, "20261101", "", false, false},        {9831, "20261130", "", false, true},
                                     {9832, "20261101", "00:00:00", false, true}, {9833, "20261130", "23:59:59", false, true}};
    // All edges are created at noon; the test body then writes the time under test, which may be
    // blank or NULL.
    void extend(InsuredMonth& m) override
    {
        using C = ReportMonth;
        // The number's last two digits go into the amount, so no two edges have the same total:
        // 9820 has 10.20 + 2.00 + 3.00 = 15.20, equal to its line of 1500 + 20 fen. A wrong
        // settlement counted in place of a right one would change the sum.
        for (const Edge& e : Edges)
            m.settlements.push_back({e.number, InsuredMonth::PatientCityA, e.date, "12:00:00", C::CashierA, "31", "A", "",
                                     {1000 + e.number % 100, 200, 300, 0, 0, 0, 0, 0},
                                     {{2, 1500 + e.number % 100, C::DeptSurgery, InsuredMonth::DoctorWang}}});
    }
};

TEST_F(InsuredSettlementEdgesTest, ASettlementCountsByItsDateAndTimeAtThePeriodsEdges)
{
    {
        db::SaveScope save(db());
        for (const Edge& e : Edges) {
            const db::Params jz{{S("jz"), e.number}};
            // The null test has to come first, because the next branch reads the first character
            // through the pointer.
            if (!e.time)
                db().exec(S("UPDATE SF_JZB000 SET JZSJ00 = NULL WHERE JZDH00 = :jz"), jz);
            else if (!*e.time)   // blank, not missing
                db().exec(S("UPDATE SF_JZB000 SET JZSJ00 = '' WHERE JZDH00 = :jz"), jz);
            else
                db().exec(S("UPDATE SF_JZB000 SET JZSJ00 = :sj WHERE JZDH00 = :jz"), {{S("sj"), S(e.time)}, {S("jz"), e.number}});
        }
        save.commit();
    }
    // The times belong to the ends of the period and are not a daily window: 9826, with a blank
    // time on the 4th, counts although it is not between 08:00 and 17:00.
    ReportInputs days = november();
    days.fromDate = QDate(2026, 11, 3);
    days.toDate = QDate(2026, 11, 5);
    days.fromTime = QTime(8, 0);
    days.toTime = QTime(17, 0);
    SettlementReportOptions o;
    // Read from the lines (no day closed yet) and from the closed days' sums.
    for (const QDateTime& at : {QDateTime(QDate(2026, 11, 1), QTime(9, 0)), QDateTime(QDate(2026, 12, 14), QTime(9, 30))})
        for (const bool month : {false, true}) {
            SCOPED_TRACE(at.toString().toStdString() + (month ? " month" : " days"));
            // The clock is what switches the source. On November 1st at 9:00 the month's days are
            // still open, while by December 14th they are closed, and both must list the same
            // settlements.
            fixedClock.set(at);
            // The two branches have different value categories, so the result is a temporary copy,
            // and binding it to a const reference keeps it alive to the end of the loop body.
            const ReportInputs& in = month ? november() : days;
            std::map<qint64, Money> listed;
            for (const db::Row& row : run(reports::insuredSettlementList(o), in).rows)
                if (row.integer(u"PAGE") == 5)
                    listed[row.integer(u"JZDH00")] = row.money(u"XMHJ00");
            // Checks absence as well as presence, so an edge that slips in is reported as clearly
            // as one left out.
            for (const Edge& e : Edges)
                EXPECT_EQ(listed.count(e.number), (month ? e.inMonth : e.inDays) ? 1u : 0u)
                    << e.number << " " << e.date << " " << (e.time ? e.time : "(none)");
            // The first batch counts the same settlements: its total is theirs.
            Money listedTotal;
            // The sum takes in the fixture's other settlements inside the period too, not just the
            // edges, since the report's total row covers them all.
            for (const auto& [number, amount] : listed)
                listedTotal += amount;
            Money total;
            // Both reports are run with the same default options, so their totals are of the same
            // kind and may be compared directly.
            for (const db::Row& row : run(reports::insuredSettlementReport(o), in).rows)
                if (row.integer(u"PAGE") == 2 && row.str(u"GHRQ00").trimmed() == u"合计")
                    total = row.money(u"XMHJ00");
            EXPECT_EQ(total, listedTotal);
            // Keeps the equality above from passing on two empty results. The three days hold four
            // of the edges (9820, 9822, 9825 and 9826), so more than four also needs one of the
            // fixture's own settlements.
            EXPECT_GT(listed.size(), 4u);
        }
}

// The inputs are rebuilt from november() between the parts, so that one choice does not carry over
// into the next.
TEST_F(InsuredSettlementReportTest, TheChoicesNarrowTheSettlementsAndAMalformedPeriodIsRefused)
{
    ReportInputs in = november();
    // The operator is chosen by name in a text input, not by number; the three settlements
    // expected are those of this cashier.
    in.texts.insert(S("edCZY000"), ReportMonth::cashierName(ReportMonth::CashierB));
    const StatisticResult r = run(reports::insuredSettlementList(SettlementReportOptions{}), in);
    std::set<qint64> listed;
    for (const db::Row& row : r.rows)
        if (row.integer(u"PAGE") == 5)
            listed.insert(row.integer(u"JZDH00"));
    EXPECT_EQ(listed, (std::set<qint64>{9802, 9804, 9805}));
    in = november();
    // Replaces the open "-1" with one category, which in the fixture belongs to settlement 9803
    // alone.
    in.values.insert(S("edbrlbmc"), S("C"));
    listed.clear();
    for (const db::Row& row : run(reports::insuredSettlementList(SettlementReportOptions{}), in).rows)
        if (row.integer(u"PAGE") == 5)
            listed.insert(row.integer(u"JZDH00"));
    EXPECT_EQ(listed, (std::set<qint64>{9803}));
    in = november();
    // A default QDate is invalid. The run is expected to come back with ok false, so StatisticRun
    // is used directly here and its result inspected.
    in.fromDate = QDate();
    const reports::ReportDescription d = reports::insuredSettlementReport(SettlementReportOptions{});
    reports::StatisticRun bad(db(), d);
    EXPECT_FALSE(bad.run(in).ok);
}

// Covers both the content of page 1 with the two extra options and the column rules that show it,
// since a field may be in the rows and still have no column.
TEST_F(InsuredSettlementReportTest, ByDoctorTheDetailsCarryTheSettlementDateAndTheDepartment)
{
    SettlementReportOptions o;
    o.byDoctor = true;
    o.withDepartment = true;
    const StatisticResult r = run(reports::insuredSettlementReport(o), november());
    std::set<std::pair<QString, QString>> dated;   // patient, date
    for (const db::Row& row : r.rows)
        if (row.integer(u"PAGE") == 1 && row.str(u"GHRQ00").trimmed() != u"合计") {
            // GHKS99 holds the date as a number, 20261114 for November 14th, so its decimal text
            // can be compared with the fixture's date string. Two settlements of a patient on one
            // day make one entry in the set.
            dated.insert({row.str(u"BRBLH0").trimmed(), QString::number(row.integer(u"GHKS99"))});
            EXPECT_FALSE(row.str(u"BMMC00").trimmed().isEmpty()) << "the registration department named";
        }
    std::set<std::pair<QString, QString>> expectedDates;
    for (const Settlement& s : month.settlements)
        if (counted(s))
            expectedDates.insert({S("Y%1").arg(s.patient), S(s.date)});
    EXPECT_EQ(dated, expectedDates);
    const auto columns = reports::settlementPageColumns(1, o);
    // Field and caption must match in the same column rule; a right caption over another field
    // does not count.
    const auto has = [&](const char* field, const char* caption) {
        return std::any_of(columns.begin(), columns.end(), [&](const reports::ColumnRule& c) { return c.field == S(field) && c.caption == S(caption); });
    };
    EXPECT_TRUE(has("ZWXM00", "就诊医生"));
    EXPECT_TRUE(has("GHKS99", "结算日期"));
    EXPECT_TRUE(has("BMMC00", "挂号科室"));
    // The counterpart: with the default options the date column must not be offered.
    const auto plain = reports::settlementPageColumns(1, SettlementReportOptions{});
    EXPECT_FALSE(std::any_of(plain.begin(), plain.end(), [](const reports::ColumnRule& c) { return c.field == u"GHKS99"; }));
}

// Which item columns appear depends on the data. A column is wanted for an item that has an amount
// anywhere on the page, and is captioned with that item's name.
TEST_F(InsuredSettlementReportTest, InvoiceItemColumnsComeFromTheWholePageAfterTheOwnColumns)
{
    SettlementReportOptions o;
    o.itemColumns = true;
    const StatisticResult r = run(reports::insuredSettlementReport(o), november());
    const std::map<int, QString> names = reports::invoiceItemCaptions(db());
    // The items the fixture's insured settlements carry, by invoice item number.
    std::set<int> used;
    // Collects the item numbers with a non-zero amount in any counted settlement; an item whose
    // amounts are all zero is not expected to get a column.
    for (const Settlement& s : month.settlements)
        if (counted(s))
            for (const auto& [column, amount] : month.items(s))
                if (!amount.isZero())
                    used.insert(column);
    for (const int page : {1, 3}) {
        const auto own = reports::settlementPageColumns(page, o);
        EXPECT_TRUE(std::none_of(own.begin(), own.end(), [](const reports::ColumnRule& c) { return c.field == u"GHKS15" || c.field == u"GHKS16"; }))
            << "the two subsidies give way to the items";
        std::set<int> shown;
        for (const reports::ColumnRule& c : reports::settlementItemColumns(r, page, o, names)) {
            // In the first batch item n sits in column GHKS(15 + n). For GHKS20 the text after the
            // four letters is 20, and 20 - 15 gives item 5.
            const int item = c.field.mid(4).toInt() - 15;
            shown.insert(item);
            EXPECT_EQ(c.caption, names.at(item));
        }
        std::set<int> expected;
        // Item 1 would sit in GHKS16 and is left out here; the item columns begin with GHKS17,
        // item 2, as they do in the grouped SQL further down.
        for (const int item : used)
            if (item >= 2)
                expected.insert(item);
        EXPECT_EQ(shown, expected) << page;
        // Looking at the page's first row would miss this item, so its presence shows that all
        // rows were searched.
        EXPECT_TRUE(shown.count(5)) << "the railway patient's item, on a later row only";
    }
    // The patients alone by their own option; none without either.
    SettlementReportOptions patients;
    // The same result is used again with other options: the rows still hold the item amounts, and
    // the options passed to settlementItemColumns alone decide whether a page shows them.
    patients.patientItemColumns = true;
    EXPECT_TRUE(reports::settlementItemColumns(r, 1, patients, names).empty());
    EXPECT_FALSE(reports::settlementItemColumns(r, 3, patients, names).empty());
    EXPECT_TRUE(reports::settlementItemColumns(r, 3, SettlementReportOptions{}, names).empty());
}

// Each settlement's own row in both batches: its invoice items in their columns (empty where it
// has none), the drug fee, the accounts, the department and the date or number; then the total
// row and the departments' drug fee, visits, drug share and fee per visit.
TEST_P(InsuredSettlementRowsTest, EachSettlementsRowCarriesItsItemsAndTheSummaryRowsAddThemUp)
{
    // Pointers into month.settlements, valid as long as that vector is not changed. They are
    // sorted by number because the batch rows are expected in that order and are matched by
    // position below.
    std::vector<const Settlement*> insured;
    for (const Settlement& s : month.settlements)
        if (counted(s))
            insured.push_back(&s);
    std::sort(insured.begin(), insured.end(), [](const Settlement* a, const Settlement* b) { return a->number < b->number; });
    // Keeps NULL apart from zero: an item the settlement does not have must be stored as NULL, and
    // money() alone would not show the difference.
    const auto cell = [](const db::Row& row, const QString& column) { return row.isNull(column) ? std::optional<Money>() : row.money(column); };
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "second batch" : "first batch");
        const reports::ReportDescription d =
            second ? reports::insuredSettlementList(SettlementReportOptions{}) : reports::insuredSettlementReport(SettlementReportOptions{});
        reports::StatisticRun statistic(db(), d);
        db::ResultSet batch;
        // The pages show grouped rows, so the ungrouped batch is copied from its table while the
        // run still has it open. The hook must be set before run(); the batch with the highest
        // ID0000 is taken to be the one in progress.
        statistic.whileOpen = [&] {
            batch = db().query(S("SELECT * FROM BM_GHKSTJ WHERE ID0000 = (SELECT MAX(ID0000) FROM BM_GHKSTJ) ORDER BY XH0000"));
        };
        ASSERT_TRUE(statistic.run(november()).ok);
        // Item 1 is in GHKS16 in the first batch and in GHKS21 in the second. The last columns, 37
        // and 49, allow 22 and 29 items.
        const int offset = second ? 20 : 15, last = second ? 49 : 37;
        // Summary rows must follow the settlements. The check also makes batch[i] below valid for
        // all of them.
        ASSERT_GT(batch.size(), insured.size());
        struct Dept {
            Money total, drug;
            qint64 visits = 0;
        };
        std::map<qint64, Dept> depts;
        std::map<QString, std::optional<Money>> totals;
        for (size_t i = 0; i < insured.size(); ++i) {
            const Settlement& s = *insured[i];
            const db::Row& row = batch[i];
            SCOPED_TRACE(s.number);
            EXPECT_EQ(row.integer(u"XH0000"), qint64(i + 1));
            EXPECT_EQ(row.integer(u"GHKS01"), s.patient);
            EXPECT_EQ(row.integer(u"GHKS02"), s.cashier);
            // One column with two meanings: the settlement date as a number in the first batch,
            // the settlement number in the second.
            EXPECT_EQ(row.integer(u"GHKS99"), second ? s.number : QString::fromLatin1(s.date).toLongLong());
            EXPECT_EQ(row.money(u"XMHJ00"), s.total());
            // The fixture stores just the extra amounts a settlement has, so a missing name stands
            // for zero.
            const auto more = [&](const char* k) { return Money::fromFen(s.more.count(S(k)) ? s.more.at(S(k)) : 0); };
            EXPECT_EQ(row.money(u"GHKS51"), more("YBYL11"));
            EXPECT_EQ(row.money(u"GHKS52"), more("YBYL13"));
            // The lowest department number among the original's lines is taken, whatever their
            // order; 0 means none seen yet. Lines of departments 7 and 4 would give 4.
            qint64 dept = 0;
            for (const InsuredMonth::FeeLine& l : month.original(s).lines)
                dept = dept == 0 ? l.dept : std::min(dept, l.dept);
            EXPECT_EQ(row.integer(u"GHKS98"), dept);
            const std::map<int, Money> items = month.items(s);
            // Stays empty until a drug item is met, so a settlement without drugs expects NULL in
            // GHKS10 and not 0.00.
            std::optional<Money> drug;
            for (const auto& [column, amount] : items)
                if (column <= 3)   // 西药费, 中成药费, 中草药费
                    drug = drug.value_or(Money()) + amount;
            EXPECT_EQ(cell(row, S("GHKS10")), drug);
            // Walks all the item columns of the batch, including those the settlement has no item
            // for, which must be NULL.
            for (int item = 1; offset + item <= last; ++item) {
                const QString column = S("GHKS%1").arg(offset + item);
                const auto it = items.find(item);
                EXPECT_EQ(cell(row, column), it == items.end() ? std::optional<Money>() : it->second) << column.toStdString();
                // A column enters the totals when some settlement has that item. The summary
                // comparison then covers these columns and XMHJ00.
                if (it != items.end())
                    totals[column] = totals[column].value_or(Money()) + it->second;
            }
            totals[S("XMHJ00")] = totals[S("XMHJ00")].value_or(Money()) + s.total();
            Dept& d = depts[dept];
            d.total += s.total();
            d.drug += drug.value_or(Money());
            d.visits += s.sign();
        }
        // The batches end differently: the first has a single total row, the second has one row
        // for each department and no total row.
        if (!second) {
            ASSERT_EQ(batch.size(), insured.size() + 1);
            const db::Row& total = batch[insured.size()];
            EXPECT_EQ(total.str(u"GHRQ00"), S("合计"));
            for (const auto& [column, amount] : totals)
                EXPECT_EQ(cell(total, column), amount) << column.toStdString();
            continue;
        }
        // The exact size, checked before the loop, keeps batch[i++] within bounds and rules out
        // further rows.
        ASSERT_EQ(batch.size(), insured.size() + depts.size());
        size_t i = insured.size();
        // The map runs in ascending department number, so this also checks the order in which the
        // department rows are written.
        for (const auto& [dept, d] : depts) {
            const db::Row& row = batch[i++];
            SCOPED_TRACE(dept);
            EXPECT_EQ(row.integer(u"DYID00"), 2);
            EXPECT_EQ(row.integer(u"GHKS98"), dept);
            EXPECT_EQ(row.money(u"XMHJ00"), d.total);
            EXPECT_EQ(row.money(u"GHKS53"), d.drug);
            EXPECT_EQ(row.money(u"GHKS54"), Money::fromYuan(d.visits));
            // Rounds to two decimals, halves away from zero, as the expected share and fee are
            // quotients: drugs of 30.00 in a total of 80.00 give 0.375 and so 0.38.
            const auto fen = [](double v) { return Money::fromDouble(std::round(v * 100) / 100); };
            // A department whose settlements cancel out has a total of zero; the expected share is
            // then 0.00 and no division is done.
            EXPECT_EQ(row.money(u"GHKS55"), d.total.isZero() ? Money() : fen(d.drug.toDouble() / d.total.toDouble()));
            // Visits can cancel in the same way when a settlement and its reversal fall in one
            // department. Otherwise 100.00 over 3 visits gives 33.33.
            EXPECT_EQ(row.money(u"GHKS56"), d.visits == 0 ? Money() : fen(d.total.toDouble() / double(d.visits)));
        }
    }
}

// Mode "M": the details one row per settlement of the second batch, the account and reduction
// columns given up.
TEST_F(InsuredSettlementReportTest, TheReportReadFromItsDaySumsEqualsItsLinesAndALateLineDropsItsDay)
{
    // The test compares the reports read from the lines with those read from the stored day sums,
    // proves that the sums really are used, then adds a late line and checks that the affected
    // days are forgotten and can be summed again.
    SettlementReportOptions o;
    o.itemColumns = true;
    // Every cell of both batches' pages as text, in the pages' order.
    const auto read = [&](const QDateTime& at) {
        // The clock stays at this time after read() returns, so a call of departmentOf that
        // follows runs under it too.
        fixedClock.set(at);
        std::vector<std::string> out;
        for (const reports::ReportDescription& d : {reports::insuredSettlementReport(o), reports::insuredSettlementList(o)})
            for (const db::Row& r : run(d, november()).rows) {
                QStringList cells;
                for (int i = 0; i < r.columnCount(); ++i)
                    cells << r.at(i).toString();
                out.push_back(cells.join(u'|').toStdString());
            }
        return out;
    };
    // Looks up the department shown for one settlement on page 5, or -1 when the settlement is not
    // listed.
    const auto departmentOf = [&](qint64 settlement) {
        for (const db::Row& r : run(reports::insuredSettlementList(o), november()).rows)
            if (r.integer(u"PAGE") == 5 && r.integer(u"JZDH00") == settlement)
                return r.integer(u"GHKS98");
        return qint64(-1);
    };
    const auto held = [this](const char* sql) { return db().queryValue(S(sql)).toInt(); };
    // A November settlement of a bill charged on an earlier day (the 2nd), as an account's bills are.
    const Settlement* late = nullptr;
    // Wanted is a settlement that names no other, has lines and lies after the 2nd. The dates are
    // eight digits, so comparing them as text orders them by day.
    for (const Settlement& s : month.settlements)
        if (counted(s) && s.reverses == 0 && !s.lines.empty() && QString::fromLatin1(s.date) > u"20261102") {
            late = &s;
            break;
        }
    ASSERT_NE(late, nullptr);
    const auto write = [this](const QString& sql, const db::Params& p) {
        db::SaveScope save(db());
        db().exec(sql, p);
        save.commit();
    };
    // The fixture's lines carry the settlement's number as their bill number. Moving them to the
    // 2nd makes the settlement depend on two days, the day of the charge and its own, which the
    // counts near the end rely on.
    write(S("UPDATE SF_FYMX00 SET CZRQ00 = '20261102' WHERE DJH000 = :djh"), {{S("djh"), late->number}});
    // On the 1st no day of the month is closed: every settlement is read from its lines.
    const QDateTime before(QDate(2026, 11, 1), QTime(9, 0)), after(QDate(2026, 12, 14), QTime(9, 30));
    const auto fromLines = read(before);
    // Reading before any day is closed must not leave day sums behind, or the second reading would
    // not start from nothing.
    EXPECT_EQ(held("SELECT COUNT(*) FROM SF_JSRHZ0"), 0);
    // The month summed on December 14th, as the background day sums sum it.
    fixedClock.set(after);
    // The result is the number of days summed: all 30 of November, as none was held before.
    ASSERT_EQ(reports::DaySumWorker::sumDays(db(), S("20261101"), S("20261130")), 30);
    const auto fromSums = read(after);
    EXPECT_EQ(held("SELECT COUNT(*) FROM SF_SRRHZT WHERE CZRQ00 LIKE '202611%'"), 30);
    // The settlements have sums of their own beside the day records; without them the comparison
    // below might be between two readings of the lines.
    EXPECT_GT(held("SELECT COUNT(*) FROM SF_JSRHZ0"), 5);
    // Two empty readings would be equal as well, so a fair number of rows is asked for first.
    EXPECT_GT(fromLines.size(), 20u);
    EXPECT_EQ(fromSums, fromLines);

    const qint64 department = departmentOf(late->number);
    // The late line below is ordered by department 1. It can change the settlement's lowest
    // department only if that is above 1 now.
    ASSERT_GT(department, 1);
    // A number that no line has is planted in the stored sums. If the report shows it, it was read
    // from there and not worked out from the lines.
    write(S("UPDATE SF_JSRHZ0 SET KDKS00 = 4242 WHERE JZDH00 = :jz"), {{S("jz"), late->number}});
    EXPECT_EQ(departmentOf(late->number), 4242) << "read from the day's sums";

    // A line ordered by department 1, written later on the 2nd under the settled bill as a
    // charge save writes it: the bill's day and the settlement's own day are dropped, and the
    // settlement is read from its lines again.
    {
        db::SaveScope save(db());
        tables::FeeLines::insert(db(), late->number, {.item = 8001, .name = S("后补项目"), .quantity = 1, .total = Money::fromYuan(1),
                                                      .orderingDept = 1, .orderingDoctor = InsuredMonth::DoctorLi, .execDept = 1},
                                 S("20261102"), S("16:00:00"));
        // Called with the bill's number and before the commit, so the new line and the dropping of
        // the days are saved together.
        tables::IncomeDays::forgetBill(db(), late->number);
        save.commit();
    }
    EXPECT_EQ(held("SELECT COUNT(*) FROM SF_SRRHZT WHERE CZRQ00 = '20261102'"), 0);
    // The settlement's own day has no new line, but its sums include this settlement, so it has to
    // go as well.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_SRRHZT WHERE CZRQ00 = :rq"), {{S("rq"), S(late->date)}}).toInt(), 0);
    // The department is now the lowest of the lines again, which is 1 because of the late line;
    // the planted 4242 has gone with the dropped day.
    EXPECT_EQ(departmentOf(late->number), 1);
    // Summed again, the month still equals its lines.
    fixedClock.set(after);
    // Just the two dropped days are summed again, the 2nd and the settlement's day; the other 28
    // are still held.
    EXPECT_EQ(reports::DaySumWorker::sumDays(db(), S("20261101"), S("20261130")), 2);
    const auto resummed = read(after);
    // Done after the reading from the sums and before the one from the lines. With no day held any
    // more, the last reading has the lines alone to work from.
    write(S("DELETE FROM SF_SRRHZT"), {});
    EXPECT_EQ(resummed, read(before));
}

// In this mode page 1 is filled by the second batch, one settlement after another, and must agree
// with the net totals of the fixture.
TEST_F(InsuredSettlementReportTest, PerSettlementTheDetailsAreTheSecondBatchsSettlements)
{
    SettlementReportOptions o;
    o.perSettlement = true;
    o.grossTotal = false;
    const StatisticResult r = run(reports::insuredSettlementList(o), november());
    std::map<qint64, Money> got, expected;
    std::map<qint64, QString> operators;
    qint64 previous = 0;
    for (const db::Row& row : r.rows)
        if (row.integer(u"PAGE") == 1) {
            // On these rows GHKS99 holds the settlement number, as the rows come from the second
            // batch.
            const qint64 number = row.integer(u"GHKS99");
            EXPECT_GE(number, previous) << "by settlement number";
            previous = number;
            // Amounts are added and not assigned, so if a settlement were listed twice its sum
            // would be wrong and the comparison would fail.
            got[number] += row.money(u"XMHJ00");
            operators[number] = row.str(u"ZWXM00").trimmed();
            EXPECT_FALSE(row.str(u"BRBLH0").trimmed().isEmpty());
        }
    for (const Settlement& s : month.settlements)
        if (counted(s))
            expected[s.number] = total(s, false);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(operators[9802], ReportMonth::cashierName(ReportMonth::CashierB));
    const auto columns = reports::settlementPageColumns(1, o);
    EXPECT_TRUE(std::none_of(columns.begin(), columns.end(), [](const reports::ColumnRule& c) { return c.field == u"GHKS08" || c.field == u"GHKS09"; }));
    // Without the mode the second batch has no detail rows.
    const StatisticResult plain = run(reports::insuredSettlementList(SettlementReportOptions{}), november());
    EXPECT_TRUE(std::none_of(plain.rows.begin(), plain.rows.end(), [](const db::Row& row) { return row.integer(u"PAGE") == 1; }));
}

// Page 4 reads the maternity and work-injury settlements themselves: their parts by centre and
// the total row, narrowed by the operator, the centre and the category.
TEST_F(InsuredSettlementReportTest, TheMaternityPageSumsItsSettlementsByCentre)
{
    {
        // The fixture's settlements get what this page selects by: names for two categories, and
        // visits of a kind to which the settlements are tied.
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, BRLBMC) VALUES ('31', 'A', 3, '城镇职工'), ('41', 'C', 3, '城乡居民')"));
        // 9804 and 9805 share one visit. 9802 gets an ordinary visit and appears in none of the
        // expected sums, which shows that the kind of visit is what lets a settlement in.
        for (const auto& [visit, kind, settlements] : {std::tuple{99801, "生育", std::vector<int>{9801}},
                                                       std::tuple{99804, "工伤", std::vector<int>{9804, 9805}},
                                                       std::tuple{99803, "生育", std::vector<int>{9803}},
                                                       std::tuple{99802, "普通", std::vector<int>{9802}}}) {
            save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BXLB00) VALUES (:id, :id, :kind)"), {{S("id"), visit}, {S("kind"), S(kind)}});
            for (const int jz : settlements)
                save.exec(S("UPDATE SF_JZB000 SET MZID00 = :id WHERE JZDH00 = :jz"), {{S("id"), visit}, {S("jz"), jz}});
        }
        save.commit();
    }
    // Adds up the named settlements straight from the fixture, so the cases below can state which
    // settlements a row consists of instead of amounts.
    const auto sums = [&](std::initializer_list<qint64> numbers) {
        std::pair<Money, Money> out;   // self-paid, pooled fund
        for (const Settlement& s : month.settlements)
            if (std::find(numbers.begin(), numbers.end(), s.number) != numbers.end()) {
                out.first += Money::fromFen(s.parts[0]);
                out.second += Money::fromFen(s.parts[2]);
            }
        return out;
    };
    struct Case {
        const char* name;
        const char* operatorName;
        int centreIndex;
        const char* centre;
        const char* category;
        std::map<QString, std::pair<Money, Money>> expected;
    };
    // The centres left out of a case must be missing from the page, not present with zeros,
    // because the maps are compared as a whole.
    const std::vector<Case> cases{
        {"all", "", 0, "", "-1", {{S("市医保"), sums({9801, 9804, 9805})}, {S("新农合"), sums({9803})}, {S("合计"), sums({9801, 9803, 9804, 9805})}}},
        {"one operator", "B", 0, "", "-1", {{S("市医保"), sums({9804, 9805})}, {S("合计"), sums({9804, 9805})}}},
        {"one centre", "", 2, "新农合", "-1", {{S("新农合"), sums({9803})}, {S("合计"), sums({9803})}}},
        {"one category", "", 0, "", "A", {{S("市医保"), sums({9801, 9804, 9805})}, {S("合计"), sums({9801, 9804, 9805})}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportInputs in = november();
        // The text in the case serves as a switch: any non-empty value selects cashier B, whose
        // name is what the input receives.
        if (*c.operatorName)
            in.texts.insert(S("edCZY000"), ReportMonth::cashierName(ReportMonth::CashierB));
        // The centre is passed both as an index and as a text; index 0 with an empty text leaves
        // it open.
        in.indexes.insert(S("edYBZXMC"), c.centreIndex);
        in.texts.insert(S("edYBZXMC"), S(c.centre));
        in.values.insert(S("edbrlbmc"), S(c.category));
        std::map<QString, std::pair<Money, Money>> got;
        const db::ResultSet rows = reports::maternityWorkInjury(db(), in);
        for (const db::Row& row : rows)
            got[row.str(u"YBMC00").trimmed()] = {row.money(u"ZFJE00"), row.money(u"TCJJZF")};
        EXPECT_EQ(got, c.expected);
        // Must come before the next line, since size() - 1 on an empty result would point outside
        // it.
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[rows.size() - 1].str(u"YBMC00"), S("合计")) << "the total row last";
    }
}

// The window's pages as the database would group the batch: each page's grouping and order in
// SQL, the oracle the pages summed in code must equal.
QString pagesGroupedBySql(const SettlementReportOptions& o)
{
    // Repeats a piece of SQL for a range of columns. list(3, 9, ", SUM(A.%1) AS %1") starts with
    // ", SUM(A.GHKS03) AS GHKS03": arg() replaces both marks, the number is padded to two digits,
    // and the leading comma lets the pieces be joined as they are.
    const auto list = [](int from, int to, const char* form) {
        QString out;
        for (int i = from; i <= to; ++i)
            out += QString::fromLatin1(form).arg(S("GHKS%1").arg(i, 2, 10, QLatin1Char('0')));
        return out;
    };
    // Without COALESCE a NULL in one of the parts would make the row's whole difference NULL, and
    // SUM would then skip that row's total.
    const QString total = o.grossTotal ? S("SUM(A.XMHJ00)") : S("SUM(COALESCE(A.XMHJ00, 0) - COALESCE(A.GHKS06, 0) - COALESCE(A.GHKS07, 0))");
    const QString sums = list(3, 9, ", SUM(A.%1) AS %1") + S(", ") + total +
                         S(" AS XMHJ00, COALESCE(SUM(A.GHKS10), 0) AS GHKS10, COALESCE(SUM(A.XMHJ00), 0) - COALESCE(SUM(A.GHKS10), 0) AS GHKS11") +
                         list(12, 16, ", SUM(A.%1) AS %1") + S(", SUM(A.GHKS51) AS GHKS51, SUM(A.GHKS52) AS GHKS52");
    const bool withItems = o.itemColumns || o.patientItemColumns;
    const QString items = withItems ? list(17, 37, ", SUM(A.%1) AS %1") : QString();
    // Pages 0 and 2 have no items but must still supply the columns, because the branches of a
    // UNION ALL need the same number of columns in the same order.
    const QString noItems = withItems ? list(17, 37, ", CAST(NULL AS NUMERIC) AS %1") : QString();
    // Left joins throughout: a settlement without a cashier or patient stays in the sums and
    // merely has no name.
    const QString from = S(" from BM_GHKSTJ A LEFT JOIN BM_YGBM00 C ON C.YGBH00 = CAST(A.GHKS02 AS BIGINT) ");
    const QString patients = S("LEFT JOIN BM_BRXXB0 B ON B.BRID00 = CAST(A.GHKS01 AS BIGINT) LEFT JOIN BM_BMBM00 D ON D.BMBH00 = CAST(A.GHKS98 AS BIGINT) ");
    const QString where = S(" where A.ID0000 = :lvID0000 ");
    // The total row gets an empty text in these fields instead of the NULL its failed joins would
    // give. rowText tells the two apart, so the difference matters to the comparison.
    const auto blank = [](const char* field) { return S("CASE WHEN TRIM(A.GHRQ00) = '合计' THEN '' ELSE ") + S(field) + S(" END"); };
    const QString department = o.withDepartment ? S("D.BMMC00") : S("''");
    // Added to the grouping only together with the selected column; without the option the column
    // is a constant and the rows are not split by department.
    const QString byDepartment = o.withDepartment ? S(", D.BMMC00") : QString();
    // Page 0 groups by operator within the centre and skips batch rows whose stored total is zero,
    // a condition the other pages do not have.
    QString sql = S("select 0 AS PAGE, A.GHRQ00, A.BEIZHU AS FZXMC0, C.ZWXM00, NULL AS BRBLH0, NULL AS YBKH00, NULL AS BRXM00, NULL AS BRXB00, "
                    "NULL AS BRZTQK, NULL AS TYDWMC, NULL AS BMMC00, CAST(NULL AS NUMERIC) AS GHKS99") + sums +
                  S(", CAST(NULL AS NUMERIC) AS YBFY00") + noItems + from + where + S(" and A.XMHJ00 <> 0 group by A.GHRQ00, C.ZWXM00, A.BEIZHU");
    // The details, by patient and operator. The date column takes part in the grouping only by
    // doctor, so without that option a patient's settlements on different days fall into one row.
    sql += S(" union all select 1, A.GHRQ00, A.BEIZHU, ") + blank("C.ZWXM00") + S(", ") + blank("B.BRBLH0") + S(", B.YBKH00, ") +
           blank("B.BRXM00") + S(", ") + blank("B.BRXB00") + S(", B.BRZTQK, B.TYDWMC, ") + department + S(", ") +
           (o.byDoctor ? S("A.GHKS99") : S("NULL")) + sums + S(", NULL") + items + from + patients + where +
           S(" group by A.GHRQ00, B.BRBLH0, B.YBKH00, B.BRXM00, B.BRXB00, C.ZWXM00, B.BRZTQK, B.TYDWMC, A.BEIZHU") + byDepartment +
           (o.byDoctor ? S(", A.GHKS99") : QString());
    // The one page that fills YBFY00: the chosen total, gross or net, less the self-paid part.
    sql += S(" union all select 2, A.GHRQ00, A.BEIZHU, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL") + sums + S(", ") + total +
           S(" - COALESCE(SUM(A.GHKS03), 0)") + noItems + from + where + S(" group by A.GHRQ00, A.BEIZHU");
    // Like the details but without the operator, so a patient served by two cashiers has one row
    // for each centre and sub-centre.
    sql += S(" union all select 3, A.GHRQ00, A.BEIZHU, NULL, ") + blank("B.BRBLH0") + S(", B.YBKH00, ") + blank("B.BRXM00") + S(", ") +
           blank("B.BRXB00") + S(", NULL, NULL, ") + department + S(", NULL") + sums + S(", NULL") + items + from + patients + where +
           S(" group by A.GHRQ00, B.BRBLH0, B.YBKH00, B.BRXM00, B.BRXB00, A.BEIZHU") + byDepartment;
    // The CASE puts the total row after the centres of its page, whatever place its text would
    // take in the sort.
    return S("select * from (") + sql +
           S(") u order by u.PAGE, CASE WHEN TRIM(u.GHRQ00) = '合计' THEN 1 ELSE 0 END, u.GHRQ00, u.FZXMC0, u.ZWXM00, u.BRBLH0, u.GHKS99");
}

// A row as text, each value with its kind, so that a NULL, a text and an amount stay apart.
QString rowText(const db::Row& r)
{
    QString out;
    for (int i = 0; i < r.columnCount(); ++i) {
        const db::Value v = r.at(i);
        // NULL becomes a dash and a text is put in quotes, so an empty text reads '' and cannot be
        // taken for NULL. The rest goes through toMoney, so a whole number and a decimal of the
        // same value read alike.
        out += (v.isNull() ? S("-") : std::holds_alternative<QString>(v.variant()) ? S("'") + v.toString() + u'\''
                                                                                  : v.toMoney().toString(4)) + u'|';
    }
    return out;
}

// The same report is run twice, with the pages summed in code and with the pages grouped by SQL,
// for several combinations of options. The rows must agree cell by cell.
TEST_F(InsuredSettlementReportTest, PagesSummedInCodeEqualThePagesTheDatabaseGroupsUnderEachSetting)
{
    // Settlements of one patient on two days and by two cashiers, so that the pages group them;
    // one of no cashier and one of no patient beside the others of their centre.
    {
        db::SaveScope save(db());
        // Left open at the end on purpose: the offset and the closing bracket are appended below,
        // and an offset of 4 picks the fifth insured settlement by number.
        const QString insured = S("SELECT JZDH00 FROM SF_JZB000 WHERE COALESCE(TRIM(YBLB00), '') NOT IN ('', '0') ORDER BY JZDH00 LIMIT 1 OFFSET ");
        db().exec(S("UPDATE SF_JZB000 SET JZY000 = 0 WHERE JZDH00 = (") + insured + S("4)"));
        db().exec(S("UPDATE SF_JZB000 SET BRID00 = 0 WHERE JZDH00 = (") + insured + S("5)"));
        db().exec(S("UPDATE SF_JZB000 SET BRID00 = (SELECT MIN(BRID00) FROM SF_JZB000 WHERE COALESCE(TRIM(YBLB00), '') NOT IN ('', '0')) "
                    "WHERE JZDH00 IN (SELECT JZDH00 FROM SF_JZB000 WHERE COALESCE(TRIM(YBLB00), '') NOT IN ('', '0') ORDER BY JZDH00 LIMIT 3)"));
        save.commit();
    }
    struct Case {
        const char* name;
        bool gross, byDoctor, department, items;
    };
    const Case cases[] = {{"as stored", true, false, false, false}, {"less the commercial parts", false, false, false, false},
                          {"by doctor and date", true, true, false, false}, {"with the department", false, false, true, false},
                          {"with the invoice items", true, false, false, true}, {"all of them", false, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettlementReportOptions o;
        o.grossTotal = c.gross;
        o.byDoctor = c.byDoctor;
        o.withDepartment = c.department;
        o.itemColumns = c.items;
        const StatisticResult inCode = run(reports::insuredSettlementReport(o), november());
        reports::ReportDescription grouped = reports::insuredSettlementReport(o);
        // With the code's reader taken away and a result query given, the second run gets its
        // pages from the database while the rest of the description stays the same.
        grouped.readBatch = nullptr;
        grouped.resultSql = pagesGroupedBySql(o);
        const StatisticResult bySql = run(grouped, november());
        ASSERT_GT(bySql.rows.size(), 8);
        // The rows are compared as text by position, so the columns must agree in name and order
        // first.
        ASSERT_EQ(inCode.rows.columns(), bySql.rows.columns());
        // The same rows, and the same order where the order is told (ties may fall either way).
        std::multiset<QString> a, b;
        // The key lists hold the order of the rows, the multisets their full content. A multiset
        // keeps repeated rows, so a row that appears twice on one side and once on the other is
        // noticed.
        QStringList keysA, keysB;
        // The first five columns and GHKS99 are what the SQL orders by, so rows equal in all of
        // them are ties. Leaving out the other columns keeps a different order among ties from
        // failing the test.
        const auto key = [](const db::Row& r) {
            return rowText(r).section(u'|', 0, 4) + u'|' + r.str(u"GHKS99");
        };
        for (const db::Row& r : inCode.rows) {
            a.insert(rowText(r));
            keysA << key(r);
        }
        for (const db::Row& r : bySql.rows) {
            b.insert(rowText(r));
            keysB << key(r);
        }
        EXPECT_EQ(a, b);
        EXPECT_EQ(keysA, keysB);
    }
}

} // namespace
} // namespace his::test
