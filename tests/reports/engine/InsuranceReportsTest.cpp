// The insured outpatients' statistics over the report month's insured settlements: every cell
// equals the test's own sum over the settlements it keeps (a reversal counted with its sign),
// the filters each keep their own settlements, and a self-paying settlement never counts.
#include "platform/core/Text.h"
#include "reports/engine/InsuranceReports.h"
#include "reports/engine/StatisticRun.h"
#include "support/EngineFixtures.h"
#include "support/InsuredMonth.h"

#include <gtest/gtest.h>
#include <functional>
#include <map>

namespace his::test {
namespace {

using reports::ReportInputs;
using reports::StatisticResult;
using reports::StatisticRun;
using Settlement = InsuredMonth::Settlement;

// Checks the insured outpatients' reports by working out each figure a second time in C++. SetUp()
// stores the InsuredMonth and keeps it in month, so the reports read from the database the same
// settlements the tests add up. within() and a keep condition choose the settlements,
// cashierCells() adds them up by field name, and rowCells() reads the same fields from a result
// row so that two maps can be compared. run() executes a report and expects it not to be refused.
// The test that changes stored rows by SQL compares only names, since month does not know of the
// change.
class InsuranceReportsTest : public EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        month = InsuredMonth::standard();
        month.build(db(), fixedClock);
    }
    static ReportInputs period(QDate from, QTime fromTime, QDate to, QTime toTime)
    {
        ReportInputs in;
        in.fromDate = from;
        in.fromTime = fromTime;
        in.toDate = to;
        in.toTime = toTime;
        return in;
    }
    // The end time is the last second of the day, so settlements of the whole of 30 November fall
    // inside.
    static ReportInputs wholeMonth() { return period(QDate(2026, 11, 1), QTime(0, 0), QDate(2026, 11, 30), QTime(23, 59, 59)); }
    StatisticResult run(const reports::ReportDescription& d, const ReportInputs& in)
    {
        StatisticRun r(db(), d);
        StatisticResult result = r.run(in);
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value; after a refusal the caller goes on with the result as it is.
        EXPECT_TRUE(result.ok) << result.message.toStdString() << " " << result.detail.toStdString();
        return result;
    }
    static bool within(const Settlement& s, const ReportInputs& in)
    {
        // Date and time are joined into texts of fixed width, so text order is time order:
        // 2026110309:00:00 comes before 2026110309:00:01. Both ends belong to the period.
        const QString from = in.fromDate.toString(S("yyyyMMdd")) + in.fromTime.toString(S("HH:mm:ss"));
        const QString to = in.toDate.toString(S("yyyyMMdd")) + in.toTime.toString(S("HH:mm:ss"));
        const QString at = S(s.date) + S(s.time);
        return at >= from && at <= to;
    }
    // Field name -> amount of every settlement `keep` keeps: the payment parts under SFXM78-85, the
    // invoice items under their column, the total under XMHJ00.
    std::map<QString, Money> cashierCells(const std::function<bool(const Settlement&)>& keep) const
    {
        // A field appears only once a settlement is kept, so an empty map means that nothing was
        // kept, while a kept amount of zero still leaves its field.
        std::map<QString, Money> cells;
        for (const Settlement& s : month.settlements) {
            if (!InsuredMonth::insured(s) || !keep(s))
                continue;
            // The part's index is added to 78: part 0 goes to SFXM78, part 2 to SFXM80 and part 7
            // to SFXM85.
            for (size_t i = 0; i < 8; ++i)
                cells[S("SFXM%1").arg(78 + i)] += Money::fromFen(s.parts[i]);
            // The column number is padded to two digits, so column 2 becomes SFXM02, the name the
            // result uses.
            for (const auto& [column, amount] : month.items(s))
                cells[QStringLiteral("SFXM%1").arg(column, 2, 10, QLatin1Char('0'))] += amount;
            cells[S("XMHJ00")] += s.total();
        }
        return cells;
    }
    // Reads just the fields the expected map names. Both maps then have the same keys, and a
    // difference between them is a difference of amount.
    static std::map<QString, Money> rowCells(const db::Row& row, const std::map<QString, Money>& expected)
    {
        std::map<QString, Money> got;
        for (const auto& [field, amount] : expected)
            got[field] = row.money(field);
        return got;
    }

    InsuredMonth month;
};

TEST_F(InsuranceReportsTest, ByCashierEachCashiersSettlementsUnderTheTotalRow)
{
    struct Case {
        const char* name;
        ReportInputs in;
        QString cashierText, centreText;
        std::function<bool(const Settlement&)> keep;
    };
    // The cut starts one second after nine and ends one second before the last second of its day:
    // 09:00:01 on 3 November is inside and 09:00:00 is not; 23:59:58 on 10 November is inside and
    // 23:59:59 is not.
    const ReportInputs cut = period(QDate(2026, 11, 3), QTime(9, 0, 1), QDate(2026, 11, 10), QTime(23, 59, 58));
    // The centre is typed by name, and 市医保 has to bring in the settlements of type 31 and of type
    // 32.
    const Case cases[] = {
        {"month", wholeMonth(), {}, {}, [](const Settlement&) { return true; }},
        {"both ends of a cut", cut, {}, {}, [&](const Settlement& s) { return within(s, cut); }},
        {"one cashier", wholeMonth(), ReportMonth::cashierName(ReportMonth::CashierB), {},
         [](const Settlement& s) { return s.cashier == ReportMonth::CashierB; }},
        {"a centre's two types", wholeMonth(), {}, S("市医保"),
         [](const Settlement& s) { return S(s.type) == u"31" || S(s.type) == u"32"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportInputs in = c.in;
        in.texts = {{S("edCZY000"), c.cashierText}, {S("edYBZXMC"), c.centreText}};
        // The parameters are looked at before the run: a blank choice is handed over as "0", a
        // typed name as it stands.
        const QHash<QString, QString> p = StatisticRun::procedureInputs(reports::insuredByCashier(), in);
        EXPECT_EQ(p.value(S("AS_CZYXM0")), c.cashierText.isEmpty() ? S("0") : c.cashierText);
        EXPECT_EQ(p.value(S("AS_YBZXMC")), c.centreText.isEmpty() ? S("0") : c.centreText);
        const StatisticResult r = run(reports::insuredByCashier(), in);
        std::map<qint64, std::map<QString, Money>> expected;
        // 0: the insurer's own settlements, registered by no cashier.
        for (const qint64 who : {qint64(0), ReportMonth::CashierA, ReportMonth::CashierB}) {
            const auto cells = cashierCells([&](const Settlement& s) { return s.cashier == who && within(s, c.in) && c.keep(s); });
            // A cashier without a kept settlement gets no row, so the size of expected also fixes
            // the number of rows.
            if (!cells.empty())
                expected[who] = cells;
        }
        // The total is added up from the settlements again and not from the cashiers' cells, which
        // makes it a check of its own.
        const auto all = cashierCells([&](const Settlement& s) { return within(s, c.in) && c.keep(s); });
        ASSERT_EQ(r.rows.size(), int(expected.size()) + 1);
        EXPECT_EQ(r.rows[0].integer(u"BMBH00"), 9999999999LL) << "the total row comes first";
        EXPECT_EQ(r.rows[0].str(u"ZWXM00"), S(" 合计 "));
        EXPECT_EQ(rowCells(r.rows[0], all), all);
        // Row 0 is the total. The rest are looked up by BMBH00, so the order of the cashiers is
        // left open.
        for (int i = 1; i < r.rows.size(); ++i) {
            const qint64 who = r.rows[i].integer(u"BMBH00");
            // This must stop the test before expected[who] is used: the operator would create an
            // empty map for an unknown number, and comparing no fields would pass.
            ASSERT_TRUE(expected.count(who)) << who;
            EXPECT_EQ(rowCells(r.rows[i], expected[who]), expected[who]) << who;
            // The row of number 0 belongs to no cashier and has a blank name.
            EXPECT_EQ(r.rows[i].str(u"ZWXM00").trimmed(), who != 0 ? ReportMonth::cashierName(who) : QString());
        }
    }
}

TEST_F(InsuranceReportsTest, ByCashierCaptionsItemsFromTheInvoiceItemsAndHidesTheRest)
{
    const StatisticResult r = run(reports::insuredByCashier(), wholeMonth());
    std::map<QString, reports::ResultColumn> columns;
    // Keyed by the upper-case field name, so the lookups below do not depend on the case the
    // result's columns come in.
    for (const reports::ResultColumn& c : reports::resultColumns(reports::insuredByCashier(), r))
        columns[c.field.toUpper()] = c;
    // Column 2 takes its caption from the invoice item of that number; a numbered column without
    // an item, such as 40, is hidden.
    EXPECT_EQ(columns[S("SFXM02")].caption, S("中成药费"));
    EXPECT_TRUE(columns[S("SFXM02")].visible);
    EXPECT_FALSE(columns[S("SFXM40")].visible) << "no invoice item 40";
    // 78 and 85 are the first and last of the eight payment parts, which are captioned although
    // they are not invoice items.
    EXPECT_EQ(columns[S("SFXM78")].caption, S("现金支付"));
    EXPECT_EQ(columns[S("SFXM85")].caption, S("商业保险支付"));
    EXPECT_TRUE(columns[S("SFXM85")].visible);
    // The number that identifies the row is in the result for lookups but is not shown.
    EXPECT_FALSE(columns[S("BMBH00")].visible);
}

TEST_F(InsuranceReportsTest, IncomeSplitsOrdinaryAndSpecialDiseaseVisits)
{
    struct Case {
        const char* name;
        QString type;
        std::function<bool(const Settlement&)> keep;
    };
    const Case cases[] = {{"all centres", S("*"), [](const Settlement&) { return true; }},
                          {"the city centre of type 32", S("32"), [](const Settlement& s) { return S(s.type) == u"31" || S(s.type) == u"32"; }},
                          {"rural", S("41"), [](const Settlement& s) { return S(s.type) == u"41"; }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportInputs in = wholeMonth();
        // The centre is chosen by a type code in values, not by its name. "*" keeps every centre,
        // and 32 stands for its whole centre, so type 31 is kept too.
        in.values = {{S("edYBZXMC"), c.type}};
        const StatisticResult r = run(reports::insuredIncome(), in);
        std::map<QString, std::map<QString, Money>> expected;
        // All three rows are expected even when a choice keeps nothing for one of them; its total
        // is then compared with zero.
        for (const char* label : {"普通门诊", "门诊特殊病种", "合计"})
            expected[S(label)][S("XMHJ00")] = Money();
        std::map<QString, int> visits;
        for (const Settlement& s : month.settlements) {
            if (!InsuredMonth::insured(s) || !within(s, in) || !c.keep(s))
                continue;
            // Each settlement is added twice, to the row of its kind and to 合计. The disease is
            // read from the original settlement, so a reversal lands in the row it has to reduce.
            // An empty disease text means an ordinary visit.
            for (const QString& row : {S(*month.original(s).disease ? "门诊特殊病种" : "普通门诊"), S("合计")}) {
                for (const auto& [column, amount] : month.items(s))
                    expected[row][QStringLiteral("SFXM%1").arg(column, 2, 10, QLatin1Char('0'))] += amount;
                expected[row][S("XMHJ00")] += s.total();
                // The sign is added rather than one, so a reversal takes back the visit it
                // cancels.
                visits[row] += s.sign();
            }
        }
        ASSERT_EQ(r.rows.size(), 3);
        for (const db::Row& row : r.rows) {
            const QString label = row.str(u"TSBZBZ");
            EXPECT_TRUE(expected.count(label)) << label.toStdString();
            EXPECT_EQ(rowCells(row, expected[label]), expected[label]) << label.toStdString();
            EXPECT_EQ(row.integer(u"SFXM99"), visits[label]) << label.toStdString();
        }
        // Only the place of the total row is fixed; the loop above finds the other two by their
        // label.
        EXPECT_EQ(r.rows[2].str(u"TSBZBZ"), S("合计"));
        const std::vector<reports::ResultColumn> columns = reports::resultColumns(reports::insuredIncome(), r);
        const auto visitColumn = std::find_if(columns.begin(), columns.end(), [](const auto& col) { return col.field.toUpper() == u"SFXM99"; });
        ASSERT_NE(visitColumn, columns.end());
        EXPECT_EQ(visitColumn->caption, S("人次(人)"));
        EXPECT_TRUE(visitColumn->visible);
        // SFXM99 counts visits, so it is shown but must not be treated as an amount of money.
        EXPECT_FALSE(visitColumn->amount);
    }
}

TEST_F(InsuranceReportsTest, XiamenAveragesByDepartmentAndDoctorLeaveReversedSettlementsOut)
{
    for (const char* card : {"0", "1"}) {
        SCOPED_TRACE(card);
        ReportInputs in = wholeMonth();
        in.values = {{S("RadioButton1"), S(card)}};
        const StatisticResult r = run(reports::xiamenAverages(), in);
        struct Cell {
            Money total;
            int bills = 0;
        };
        std::map<std::pair<qint64, qint64>, Cell> expected;
        Cell all;
        for (const Settlement& s : month.settlements) {
            // Both halves of a reversed pair are dropped: the settlement that reverses another,
            // and the one that some other settlement names as reversed. The whole month is
            // searched for the second half, not only the period.
            bool reversed = s.reverses != 0;
            for (const Settlement& o : month.settlements)
                reversed = reversed || o.reverses == s.number;
            // Choice "0" keeps the patients of kind A and choice "1" all the others; the two
            // comparisons differ exactly when the patient does not belong to the choice.
            if (!InsuredMonth::insured(s) || !within(s, in) || reversed || (S(s.patientKind) == u"A") != (S(card) == u"0"))
                continue;
            std::set<std::pair<qint64, qint64>> counted;
            for (const InsuredMonth::FeeLine& l : s.lines) {
                Cell& c = expected[{l.dept, l.doctor}];
                c.total += Money::fromFen(l.fen);
                all.total += Money::fromFen(l.fen);
                // insert() reports true only the first time a department and doctor turn up in
                // this settlement. Three lines of one doctor therefore add three amounts but a
                // single bill.
                if (counted.insert({l.dept, l.doctor}).second)
                    ++c.bills;
            }
            // Counted once per settlement, outside the loop over its lines. A settlement with
            // lines of two doctors is one bill here and one bill in each of their rows, so the
            // total can be less than the sum of the rows.
            ++all.bills;
        }
        ASSERT_EQ(r.rows.size(), int(expected.size()) + 1);
        // Stops before the last row, which is the total and is checked after the loop.
        for (int i = 0; i + 1 < r.rows.size(); ++i) {
            const db::Row& row = r.rows[i];
            const std::pair<qint64, qint64> key{row.integer(u"KDKS00"), 0};
            // The row is matched by department number, department name and total, so it is the
            // amount that tells the doctors of one department apart.
            const auto it = std::find_if(expected.begin(), expected.end(), [&](const auto& e) {
                return e.first.first == key.first && ReportMonth::deptName(e.first.first) == row.str(u"BMMC00").trimmed()
                       && e.second.total == row.money(u"XMHJ00");
            });
            ASSERT_NE(it, expected.end()) << row.str(u"BMMC00").toStdString();
            EXPECT_EQ(row.integer(u"CFS000"), it->second.bills);
            // The average is the total divided by the bills and then rounded to two decimals: 10
            // yuan over 3 bills gives 3.33.
            EXPECT_EQ(row.money(u"PJS000"), Money::fromUnits(roundedDiv(it->second.total.units(), it->second.bills)).rounded(2));
        }
        const db::Row& total = r.rows[r.rows.size() - 1];
        EXPECT_EQ(total.str(u"BMMC00"), S("合计")) << "the total row sorts after the departments";
        EXPECT_EQ(total.money(u"XMHJ00"), all.total);
        EXPECT_EQ(total.integer(u"CFS000"), all.bills);
    }
}

TEST_F(InsuranceReportsTest, XiamenAveragesListDoctorsOfADepartmentInDescendingNumber)
{
    // Two doctors of one department: the city patient of card A twice more, once with each.
    {
        db::SaveScope save(db());
        // Moving the lines of 9802 to this department gives it two doctors, without which there
        // would be no order to see.
        save.exec(S("UPDATE SF_FYMX00 SET KDKS00 = :ks WHERE DJH000 = 9802"), {{S("ks"), ReportMonth::DeptInternal}});
        // The choice "0" below keeps only patients of kind A, so both settlements have to be put
        // into that kind.
        save.exec(S("UPDATE SF_JZB000 SET YBBRLB = 'A' WHERE JZDH00 IN (9802, 9803)"));
        save.commit();
    }
    ReportInputs in = wholeMonth();
    in.values = {{S("RadioButton1"), S("0")}};
    const StatisticResult r = run(reports::xiamenAverages(), in);
    QStringList order;
    for (const db::Row& row : r.rows)
        order << row.str(u"BMMC00").trimmed() + u'/' + row.str(u"ZWXM00").trimmed();
    const QString internal = ReportMonth::deptName(ReportMonth::DeptInternal);
    // The order of the list is the point here: the doctor with the higher number first, then the
    // total row, which has no doctor's name.
    EXPECT_EQ(order, QStringList({internal + S("/王医生"), internal + S("/李医生"), S("合计/")}));
}

TEST_F(InsuranceReportsTest, SpecialDiseasesKeepReversalsUnlessAskedAndFilterByCentreAndGroup)
{
    struct Case {
        const char* name;
        bool withReversed;
        const char* centre;
        const char* group;
        std::vector<qint64> settlements;
    };
    // 9805 is the one that drops out when reversals are left out. 9806 belongs to 铁路 and to 本地
    // alike, and 农合 lists nothing, which also tests the footer of an empty list.
    const Case cases[] = {
        {"all, reversals shown", true, "", "全部", {9802, 9804, 9805, 9806}},
        {"reversals left out", false, "", "全部", {9802, 9804, 9806}},
        {"railway by centre", true, "铁路医保", "全部", {9806}},
        {"railway by group", true, "", "铁路", {9806}},
        {"local", true, "", "本地", {9802, 9804, 9805, 9806}},
        {"rural", true, "", "农合", {}},
        {"a typed group outside the list narrows nothing", true, "", "其他", {9802, 9804, 9805, 9806}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportInputs in = wholeMonth();
        in.texts = {{S("edYBMC00"), S(c.centre)}, {S("CBTJLB"), S(c.group)}};
        in.indexes = {{S("CBYCX"), c.withReversed ? 1 : 0}};
        const StatisticResult r = run(reports::specialDiseases(), in);
        std::vector<qint64> got;
        for (const db::Row& row : r.rows) {
            // GHKS88 carries the settlement number although its name follows the pattern of the
            // amount columns checked below.
            got.push_back(row.integer(u"GHKS88"));
            const auto s = std::find_if(month.settlements.begin(), month.settlements.end(),
                                        [&](const Settlement& x) { return x.number == got.back(); });
            // Stops the test before s is read, since an unknown number would leave it at the end
            // of the list.
            ASSERT_NE(s, month.settlements.end());
            EXPECT_EQ(row.money(u"XMHJ00"), s->total());
            EXPECT_EQ(row.money(u"TCJJZF"), Money::fromFen(s->parts[2]));
            // A settlement that reverses nothing shows a blank here and not a 0.
            EXPECT_EQ(row.str(u"CXJZDH").trimmed(), s->reverses ? QString::number(s->reverses) : QString());
            for (const auto& [column, amount] : month.items(*s))
                EXPECT_EQ(row.money(QStringLiteral("GHKS%1").arg(column, 2, 10, QLatin1Char('0'))), amount) << column;
            // The disease comes from the original settlement, so a reversal shows the name of the
            // one it reverses.
            EXPECT_EQ(row.str(u"TSBZMC"), S(*month.original(*s).disease && S(month.original(*s).disease) == u"T01" ? "糖尿病" : "高血压"));
        }
        // Compared as a list, so the rows must also come in the order given, by ascending number.
        EXPECT_EQ(got, c.settlements);
        // The footer sums the listed settlements, reversals as listed.
        Money total, fund;
        // Added up from the expected numbers and not from the rows, so the footer is checked
        // independently of the amounts read above. A reversal lowers the sum.
        for (const qint64 n : c.settlements) {
            const auto s = std::find_if(month.settlements.begin(), month.settlements.end(), [&](const Settlement& x) { return x.number == n; });
            total += s->total();
            fund += Money::fromFen(s->parts[2]);
        }
        const QHash<QString, Money> sums = reports::footerSums(reports::specialDiseases(), r.rows);
        EXPECT_EQ(sums.value(S("XMHJ00")), total);
        EXPECT_EQ(sums.value(S("TCJJZF")), fund);
        // value() gives zero for a missing field, which suits an empty list; with rows present the
        // item column must really be among the sums.
        EXPECT_TRUE(c.settlements.empty() || sums.contains(S("GHKS21")));
        EXPECT_FALSE(sums.contains(S("GHKS88"))) << "the settlement number is no amount";
    }
}

TEST_F(InsuranceReportsTest, AMalformedPeriodIsRefusedAndNoScratchRowOutlivesARun)
{
    for (const reports::ReportDescription* d :
         {&reports::insuredByCashier(), &reports::insuredIncome(), &reports::xiamenAverages(), &reports::specialDiseases()}) {
        SCOPED_TRACE(d->procedure.toStdString());
        ReportInputs in = wholeMonth();
        // One set of inputs serves all four reports, so the choices of each of them are filled in
        // together.
        in.values = {{S("RadioButton1"), S("1")}, {S("edYBZXMC"), S("*")}};
        QHash<QString, QString> inputs = StatisticRun::procedureInputs(*d, in);
        // One digit short of yyyyMMdd. insert() replaces the end date that procedureInputs() has
        // just produced, so the rest of the parameters stay well formed.
        inputs.insert(S("AS_JSRQ00"), S("2026113"));
        StatisticRun run(db(), *d);
        const StatisticResult refused = run.run(inputs);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.message, S("统计时间不正确!"));
        // The same run object is used again: a refusal must not prevent a following run with a
        // proper period.
        EXPECT_TRUE(run.run(in).ok);
    }
    // Looked at after a refused and a completed run of each report, so both ways out must leave
    // these tables empty.
    for (const char* table : {"BM_YYSFTJ", "BM_GHKSTJ", "BM_GHKSTJ_KSDY00", "BM_XMPJS0"})
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM ") + S(table)).toInt(), 0) << table;
}

TEST_F(InsuranceReportsTest, DeclarationSummaryCountsAccountPaymentsOncePerPatientWithinThePeriod)
{
    struct Case {
        const char* name;
        ReportInputs in;
    };
    const Case cases[] = {{"month", wholeMonth()},
                          {"first half", period(QDate(2026, 11, 1), {}, QDate(2026, 11, 10), {})},
                          {"a period without fees", period(QDate(2026, 10, 1), {}, QDate(2026, 10, 31), {})}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString from = c.in.fromDate.toString(S("yyyyMMdd")), to = c.in.toDate.toString(S("yyyyMMdd"));
        struct Patient {
            int visits = 0;
            Money fees, account;
            // Tells a total of zero from no fee at all: without a settlement the report's total
            // row has a null JE and not 0.
            bool any = false;
        };
        std::map<qint64, Patient> expected;
        Patient all;
        for (const Settlement& s : month.settlements) {
            // A settlement without fee lines is no visit here, so it neither counts nor makes its
            // patient appear.
            if (!InsuredMonth::insured(s) || s.lines.empty() || S(s.date) < from || S(s.date) > to)
                continue;
            // The patient's figures and the total are raised in one pass. A reversal counts as a
            // further visit, unlike in the income report, while its fee is added with its sign.
            for (Patient* p : {&expected[s.patient], &all}) {
                ++p->visits;
                p->fees += s.total();
                p->any = true;
            }
        }
        // Goes over the payments and not the settlements, so a payment is added once however many
        // visits the patient has: 5 yuan with two visits stays 5 and does not become 10. A patient
        // without fees in the period is left out.
        for (const InsuredMonth::AccountPayment& p : InsuredMonth::accountPayments())
            if (p.mode == 8 && S(p.date) >= from && S(p.date) <= to && expected.count(p.patient)) {
                expected[p.patient].account += Money::fromFen(p.fen);
                all.account += Money::fromFen(p.fen);
            }
        const StatisticResult r = run(reports::declarationSummary(), c.in);
        ASSERT_EQ(r.rows.size(), int(expected.size()) + 1);
        EXPECT_EQ(r.rows[0].str(u"BRXM00"), S(" 合计"));
        EXPECT_EQ(r.rows[0].integer(u"SL"), all.visits);
        EXPECT_EQ(r.rows[0].isNull(u"JE"), !all.any);
        EXPECT_EQ(r.rows[0].money(u"JE"), all.fees);
        EXPECT_EQ(r.rows[0].money(u"ZHZF"), all.account);
        for (int i = 1; i < r.rows.size(); ++i) {
            // A patient who was not expected gets a fresh entry here and is compared with zeros.
            const Patient& p = expected[r.rows[i].integer(u"BRID00")];
            EXPECT_EQ(r.rows[i].integer(u"SL"), p.visits);
            EXPECT_EQ(r.rows[i].money(u"JE"), p.fees);
            EXPECT_EQ(r.rows[i].money(u"ZHZF"), p.account);
        }
    }
}

TEST_F(InsuranceReportsTest, DeclarationRegisterSplitsOutpatientAndInpatientByFundPart)
{
    const QDate from(2026, 11, 1), to(2026, 11, 30);
    for (const bool itemChecks : {true, false}) {
        for (const qint64 cashier : {qint64(0), ReportMonth::CashierA}) {
            SCOPED_TRACE(std::to_string(itemChecks) + " " + std::to_string(cashier));
            // The outpatient columns of each kept settlement, by column name.
            std::map<QString, Money> out, in;
            for (const Settlement& s : month.settlements) {
                // Only the text "0" means unregistered; a missing registration counts as
                // registered. The pointer is tested first so that a null is not read as text.
                const bool registered = !s.registration || S(s.registration) != u"0";
                if (!InsuredMonth::insured(s) || S(s.date) < u"20261101" || S(s.date) > u"20261130" || (itemChecks && !registered)
                    || (cashier && s.cashier != cashier))
                    continue;
                // A copy, because the parts and totals are added to it and the month has to stay
                // as it is for the next round.
                std::map<QString, qint64> m = s.more;
                // The order is that of the parts: parts[2] goes to TCJJZF, parts[7] to SYBXZF.
                const char* const names[] = {"ZFJE00", "GRZHZF", "TCJJZF", "SBGRZH", "SBTCJJ", "BJZFE0", "GWYBZ0", "SYBXZF"};
                for (size_t i = 0; i < 8; ++i)
                    m[S(names[i])] += s.parts[i];
                // The map holds fen and passes through fromFen() below, so the total's units are
                // divided by a hundred. Both names are filled because the two variants read the
                // total from different columns.
                m[S("HJJE00")] = m[S("BRZJE0")] = s.total().units() / 100;
                for (const auto& [column, f] : m)
                    out[column] += Money::fromFen(f);
            }
            for (const InsuredMonth::Inpatient& z : month.inpatients) {
                if (S(z.date) > u"20261130" || (itemChecks && S(z.registration) == u"0") || (cashier && z.cashier != cashier))
                    continue;
                // The inpatient columns already come by name and in fen, so nothing has to be
                // derived for them.
                for (const auto& [column, f] : z.fen)
                    in[column] += Money::fromFen(f);
            }
            QHash<QString, QString> binds;
            // Returns the SQL and fills binds with the values it needs; with cashier 0 an empty
            // text is passed and no cashier narrows the rows.
            const QString sql = reports::declarationRegisterQuery(itemChecks, from, to, cashier ? QString::number(cashier) : QString(), binds);
            db::Params params;
            for (auto it = binds.begin(); it != binds.end(); ++it)
                params.push_back({it.key(), it.value()});
            const db::ResultSet rows = db().query(sql, params);
            // Two rows are expected for every combination, outpatients first.
            ASSERT_EQ(rows.size(), 2);
            EXPECT_EQ(rows[0].str(S("项目")), S("门诊支出"));
            EXPECT_EQ(rows[1].str(S("项目")), S("住院支出"));
            for (int r = 0; r < 2; ++r) {
                const std::map<QString, Money>& m = r == 0 ? out : in;
                // A column that no kept settlement has counts as zero, and the lookup does not add
                // it to the map.
                const auto get = [&](const char* column) {
                    const auto it = m.find(S(column));
                    return it == m.end() ? Money() : it->second;
                };
                const Money cash = itemChecks ? get("YBXJZF") + get("SYBXZF") : get("ZFJE00") - get("FYBJE0");
                // With the item checks GWYBZ0 is taken out of the fund: a TCJJZF of 30 with a
                // GWYBZ0 of 5 gives 25, without the checks 30.
                const Money fund = itemChecks ? get("TCJJZF") - get("GWYBZ0") : get("TCJJZF");
                EXPECT_EQ(rows[r].money(S("现金支付")), cash) << r;
                EXPECT_EQ(rows[r].money(S("统筹基金")), fund) << r;
                EXPECT_EQ(rows[r].money(S("账户支付")), get("GRZHZF")) << r;
                EXPECT_EQ(rows[r].money(S("健康账户支付")), get("YBYL11")) << r;
                EXPECT_EQ(rows[r].money(S("共济账户支付")), get("YBYL13")) << r;
                EXPECT_EQ(rows[r].money(S("乙类自付")), get("YLZFJE")) << r;
                EXPECT_EQ(rows[r].money(S("非医保金额")), get("FYBJE0")) << r;
                EXPECT_EQ(rows[r].money(S("支出小计")), itemChecks ? get("HJJE00") : get("BRZJE0")) << r;
            }
        }
    }
    // A period without settlements: zeros everywhere and no family-ward fee.
    QHash<QString, QString> binds;
    const QString sql = reports::declarationRegisterQuery(true, QDate(2026, 10, 1), QDate(2026, 10, 31), {}, binds);
    db::Params params;
    for (auto it = binds.begin(); it != binds.end(); ++it)
        params.push_back({it.key(), it.value()});
    const db::ResultSet empty = db().query(sql, params);
    ASSERT_EQ(empty.size(), 2);
    // The row must hold a real zero, because a null would also read as no amount.
    EXPECT_FALSE(empty[0].isNull(S("支出小计")));
    EXPECT_EQ(empty[1].money(S("现金支付")), Money());
    // No fee at all is an empty optional, which differs from a fee of zero.
    EXPECT_FALSE(reports::familyWardFee(db(), QDate(2026, 10, 1), QDate(2026, 10, 31)).has_value());
    // The family-ward lines of the month times the share each settlement settled.
    EXPECT_EQ(reports::familyWardFee(db(), from, to), Money::fromFen(20000 + 2500));
}

} // namespace
} // namespace his::test
