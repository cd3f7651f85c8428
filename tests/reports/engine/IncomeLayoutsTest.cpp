// The income windows' statistics run through the frame over the report month: each layout's
// procedure and select, its column rules, the runs per patient class, and the card-deposit account.
#include "platform/core/Text.h"
#include "reports/engine/DeptIncomeDaily.h"
#include "reports/engine/DeptItemStatistics.h"
#include "reports/engine/OutpatientIncome.h"
#include "reports/engine/StatisticRun.h"
#include "support/EngineFixtures.h"
#include "support/ReportMonth.h"

#include <gtest/gtest.h>

namespace his::test {
namespace {

using reports::ReportInputs;
using reports::ResultColumn;
using reports::StatisticResult;
using reports::StatisticRun;
using Line = ReportMonth::Line;

// Builds the standard month in the base fixture's database and then reads its stored fee lines
// back, so the tests compare each report with sums made here from those lines. The lines are a
// snapshot taken once in SetUp: a test that changes fee rows has to read them again before it
// compares.
class IncomeLayoutsTest : public EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        month = ReportMonth::standard();
        month.build(db(), fixedClock);
        lines = ReportMonth::lines(db());
    }
    // The whole month, with the options as each window opens.
    static ReportInputs monthInputs(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        ReportInputs in;
        in.fromDate = QDate(2026, 11, 1);
        in.toDate = QDate(2026, 11, 30);
        in.fromTime = QTime(0, 0, 0);
        in.toTime = QTime(23, 59, 59);
        for (const auto& [name, value] : values) {
            // The same string goes into both maps, so an option reads alike as a value and as a
            // text. A test whose option has a text other than its value has to overwrite the text
            // afterwards, as the outpatient income test does for the payment.
            in.values[S(name)] = S(value);
            in.texts[S(name)] = S(value);
        }
        return in;
    }
    static QStringList shownCaptions(const reports::ReportDescription& d, const StatisticResult& r)
    {
        QStringList out;
        for (const ResultColumn& c : reports::resultColumns(d, r))
            if (c.visible)
                out << c.caption;
        return out;
    }
    Money lineSum(const std::function<bool(const Line&)>& keep, const std::function<Money(const Line&)>& value = {})
    {
        // An empty value function tests false, and the line's total is summed then; callers pass a
        // function only to sum another amount, such as the self-paid part or the quantity.
        return ReportMonth::sum(lines, keep, value ? value : [](const Line& l) { return l.total; });
    }

    ReportMonth month;
    std::vector<Line> lines;
};

ReportInputs dailyInputs(std::initializer_list<std::pair<const char*, const char*>> more)
{
    ReportInputs in = ReportInputs();
    in.fromDate = QDate(2026, 11, 1);
    in.toDate = QDate(2026, 11, 30);
    in.fromTime = QTime(0, 0, 0);
    in.toTime = QTime(23, 59, 59);
    const std::pair<const char*, const char*> defaults[] = {{"edZXKSMC", "所有科室"}, {"edZFLBMC", "0"}, {"edYBLB00", "所有病人"},
                                                            {"edYYJC00", "0"},        {"CB_TJLB", "0"},  {"ckCFKS00", "0"},
                                                            {"Ra_all", "0"},          {"CK_KS", "0"},    {"CheckBox1", "0"},
                                                            {"CBQBXM", "1"}};
    for (const auto& [name, value] : defaults) {
        in.values[S(name)] = S(value);
        in.texts[S(name)] = S(value);
    }
    // Runs after the defaults so that a given option replaces the default of the same name:
    // {"CB_TJLB", "1"} overwrites the "0" set above, and options not given keep their default.
    for (const auto& [name, value] : more) {
        in.values[S(name)] = S(value);
        in.texts[S(name)] = S(value);
    }
    return in;
}

TEST_F(IncomeLayoutsTest, TheDepartmentDailyReportPicksItsLayoutByItsOptions)
{
    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> options;
        const char* firstField;
        qint64 onlyDept;   // the item layout's department, 0 for all
    };
    // The options decide both the layout and the department rule. With CK_KS at 1 the item layout
    // comes back, whose first field is XMMC01; without it the department layout starts with
    // BMBH00. The fourth case also sets ckCFKS00, so its sum is over the lines surgery executed,
    // not the ones it ordered.
    const Case cases[] = {
        {{}, "BMBH00", 0},
        {{{"CB_TJLB", "1"}}, "BMBH00", 0},
        {{{"CK_KS", "1"}}, "XMMC01", 0},
        {{{"CK_KS", "1"}, {"edZXKSMC", "外科"}, {"ckCFKS00", "1"}}, "XMMC01", ReportMonth::DeptSurgery},
        // A department that is not in the dictionary is every department ("-1").
        {{{"CK_KS", "1"}, {"edZXKSMC", "眼科"}}, "XMMC01", 0},
    };
    for (const Case& c : cases) {
        const ReportInputs in = dailyInputs(c.options);
        StatisticRun run(db(), reports::deptIncomeDaily());
        const StatisticResult r = run.run(in);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        ASSERT_FALSE(r.rows.empty());
        EXPECT_EQ(r.rows.columns().first().toUpper(), S(c.firstField));
        const bool executing = in.value(S("ckCFKS00")) == u"1";
        Money total;
        // The two layouts carry their total differently. Item rows are details and are added up,
        // while the department layout has a ready grand total in the row numbered 999999999;
        // adding its department rows to that one would count each amount twice.
        if (S(c.firstField) == u"XMMC01") {
            for (const db::Row& row : r.rows) {
                total += row.money(u"XMJE01");
                if (c.onlyDept) {
                    EXPECT_EQ(row.str(u"BMBH00").toLongLong(), c.onlyDept);
                }
            }
        } else {
            for (const db::Row& row : r.rows)
                if (row.integer(u"BMBH00") == 999999999)
                    total = row.money(u"XMHJ00");
        }
        EXPECT_EQ(total, lineSum([&](const Line& l) {
                      return !c.onlyDept || (executing ? l.execDept : l.orderingDept) == c.onlyDept;
                  }));
    }
}

TEST_F(IncomeLayoutsTest, TheDepartmentDailyReportsColumnsFollowItsCheckBoxes)
{
    StatisticRun run(db(), reports::deptIncomeDaily());
    // Accounting items: the lines of no ordered item count under "其它"; every captioned column shows.
    StatisticResult r = run.run(dailyInputs({{"CB_TJLB", "1"}}));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(shownCaptions(reports::deptIncomeDaily(), r),
              (QStringList{S("科室名称"), S("合计"), S("挂号人次"), S("检查"), S("西药"), S("治疗"), S("化验"), S("其它")}));
    // The department numbers on; a column whose total is zero off without "显示全部项目".
    r = run.run(dailyInputs({{"CB_TJLB", "1"}, {"CheckBox1", "1"}, {"CBQBXM", "0"}, {"edZXKSMC", "外科"}}));
    ASSERT_TRUE(r.ok);
    const QStringList shown = shownCaptions(reports::deptIncomeDaily(), r);
    EXPECT_EQ(shown.first(), S("科室编号"));
    QStringList want{S("科室编号"), S("科室名称"), S("合计"), S("挂号人次")};
    for (const auto& a : ReportMonth::accountingItems())
        if (!lineSum([&](const Line& l) { return l.orderingDept == ReportMonth::DeptSurgery && l.accountingCode == S(a.code); }).isZero())
            want << S(a.name);
    for (const QString& name : want)
        EXPECT_TRUE(shown.contains(name)) << name.toStdString();
    // Together with the contains checks, the size rules out surplus columns. Lines of code 05 fall
    // under a column the list above does not name, so one more is allowed exactly when surgery's
    // lines of that code do not sum to zero.
    EXPECT_EQ(shown.size(), want.size() + (lineSum([](const Line& l) {
                                              return l.orderingDept == ReportMonth::DeptSurgery && l.accountingCode == u"05";
                                          }).isZero() ? 0 : 1));
}

TEST_F(IncomeLayoutsTest, TheDepartmentItemStatisticsCountsOrSumsByItemKind)
{
    struct Case {
        const char *measure, *kind;
        bool priceShown;
    };
    const Case cases[] = {{"1", "发票项目", false}, {"0", "发票项目", false}, {"1", "所有项目", true},
                          {"1", "一级核算项目", false}, {"0", "二级核算项目", false},
                          // A name is bound, never part of the statement.
                          {"1", "x' OR '1'='1", false}};
    for (const Case& c : cases) {
        ReportInputs in = monthInputs({{"edZXKSMC", "所有科室"}, {"edXMLB", c.kind}, {"edYYJC00", "0"}, {"rbKDKS", "1"}, {"CheckBox1", "0"},
                                       {"ckSLTJ", c.measure}});
        StatisticRun run(db(), reports::deptItemStatistics());
        const StatisticResult r = run.run(in);
        ASSERT_TRUE(r.ok) << c.kind << r.message.toStdString();
        const std::vector<ResultColumn> columns = reports::resultColumns(reports::deptItemStatistics(), r);
        Money total;
        int totalLines = 0;
        // The total line is recognised by its label, leading blank included, in XMMC00 when the
        // batch has that field and in the first column otherwise. Counting the matches makes a
        // missing or doubled total line fail before its amount is looked at.
        for (const db::Row& row : r.rows)
            if ((row.has(S("XMMC00")) ? row.str(u"XMMC00") : row.at(0).toString()) == u" 总 计") {
                total = row.money(u"XMHJ00");
                ++totalLines;
            }
        EXPECT_EQ(totalLines, 1) << c.kind;
        const bool counts = S(c.measure) == u"0";
        // The quoted name must match no item and leave a zero total. Were it spliced into the
        // statement, its OR '1'='1' would hold for each row and the total would be that of the
        // whole month.
        if (S(c.kind).startsWith(u'x')) {
            EXPECT_EQ(total, Money()) << "no item of that name";
        } else {
            EXPECT_EQ(total, lineSum([](const Line&) { return true; }, [&](const Line& l) { return counts ? l.quantity : l.total; }))
                << c.kind;
        }
        for (const ResultColumn& col : columns) {
            if (col.field.toUpper() == u"SFJE00") {
                EXPECT_EQ(col.visible, c.priceShown) << c.kind;
                EXPECT_TRUE(col.plain);
            }
            if (col.field.toUpper() == u"XMHJ00") {
                EXPECT_EQ(col.count, counts);
            }
        }
    }
    // Counts show whole, without decimals; a refusal names its measure.
    ResultColumn count;
    // The thousands separator stays, so 12345 shows as 12,345, and a zero gives an empty cell
    // rather than 0.
    count.amount = count.count = true;
    EXPECT_EQ(reports::cellText(count, db::Value(Money::fromYuan(12345))), S("12,345"));
    EXPECT_EQ(reports::cellText(count, db::Value(Money())), QString());
    for (const auto& [measure, failure] : {std::pair{"0", "门诊科室项目统计失败!"}, std::pair{"1", "门诊科室收入统计失败!"}}) {
        ReportInputs in = monthInputs({{"edXMLB", "发票项目"}, {"rbKDKS", "1"}, {"ckSLTJ", measure}});
        // A null end time makes the run fail, which is the way to reach failureText; the text must
        // follow the measure asked for, counts or income.
        in.toTime = QTime();
        StatisticRun run(db(), reports::deptItemStatistics());
        const StatisticResult r = run.run(in);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failureText, S(failure));
    }
}

TEST_F(IncomeLayoutsTest, TheOutpatientIncomeReportRunsOncePerPatientClass)
{
    struct Case {
        const char *patientClass, *feeKind, *payment, *item;
        int fields;
        int feeClass;   // 0 every class
        bool rows;
    };
    // The field count tells the batch's shape: seven for the total fee kind over all items, five
    // for the self-paid kind or a single item, and none when no select ran.
    const Case cases[] = {{"", "0", "", "", 7, 0, true},
                          {"公费病人", "0", "", "", 7, 2, true},
                          {"", "1", "", "", 5, 0, true},
                          {"", "0", "现金", "检查(02)", 5, 0, true},
                          // A class no row carries runs nothing.
                          {"无此类别", "0", "", "", 0, 0, false}};
    for (const Case& c : cases) {
        ReportInputs in = monthInputs({{"edFBMC00", c.patientClass}, {"chk_dzx", "N"}, {"edZFLBMC", *c.payment ? "1" : "0"},
                                       {"ckFPXM", *c.item ? "1" : "0"}, {"edHSXM00", c.item}, {"edYYJC00", "0"}, {"EX_FB", "-1"},
                                       {"Ra_all", c.feeKind}});
        // Has to follow monthInputs, which wrote the flag 1 or 0 into both maps: the value stays
        // the flag while the text becomes the payment's name, here 现金 or empty.
        in.texts[S("edZFLBMC")] = S(c.payment);
        StatisticRun run(db(), reports::outpatientIncome());
        const StatisticResult r = run.run(in);
        ASSERT_TRUE(r.ok) << c.patientClass << r.message.toStdString();
        EXPECT_EQ(r.rows.empty(), !c.rows) << c.patientClass;
        if (!c.rows)
            continue;
        EXPECT_EQ(r.rows.columns().size(), c.fields) << c.patientClass << c.feeKind << c.item;
        Money total;
        for (const db::Row& row : r.rows)
            if (row.str(u"XMMC01").trimmed() == u"合计")
                total = row.money(u"XMJE01");
        if (!*c.item) {
            EXPECT_EQ(total, lineSum([&](const Line& l) { return !c.feeClass || l.feeClass == c.feeClass; },
                                     [&](const Line& l) { return S(c.feeKind) == u"1" ? l.selfPaid : l.total; }))
                << c.patientClass << c.feeKind;
        }
    }
}

TEST_F(IncomeLayoutsTest, TheCardDepositAccountSumsTheCardFeeItemsLines)
{
    ReportInputs in = monthInputs({});
    // Starting at noon on the 4th instead of the 1st leaves part of the month before the period,
    // so the amount brought forward is tested as well as the movements within it.
    in.fromDate = QDate(2026, 11, 4);
    in.fromTime = QTime(12, 0, 0);
    // Date and time are joined at fixed width, so comparing them as text with a line's stamp
    // orders them by time: 2026110411:59:59 sorts before this start, and 2026110412:00:00 is
    // already inside.
    const QString from = S("2026110412:00:00"), to = S("2026113023:59:59");
    // The month's card deposits billed with the registrations, and a charge item as one.
    for (const qint64 card : {ReportMonth::CardFeeItem, lines.front().item}) {
        const reports::CardDepositAccount a = reports::readCardDepositAccount(db(), in, card);
        EXPECT_EQ(a.before, lineSum([&](const Line& l) { return l.item == card && l.stamp() < from; })) << card;
        // Positive and negative lines are kept apart, so the reduced part is zero or below. That
        // is why the balance adds it instead of subtracting it.
        EXPECT_EQ(a.added, lineSum([&](const Line& l) { return l.item == card && l.total > Money() && l.stamp() >= from && l.stamp() <= to; }))
            << card;
        EXPECT_EQ(a.reduced, lineSum([&](const Line& l) { return l.item == card && l.total < Money() && l.stamp() >= from && l.stamp() <= to; }))
            << card;
        EXPECT_EQ(a.balance(), a.before + a.added + a.reduced) << card;
    }
    // Both card deposits fall after the noon start, so the added part is two card fees.
    EXPECT_EQ(reports::readCardDepositAccount(db(), in, ReportMonth::CardFeeItem).added, ReportMonth::cardFee() * 2);
    // Nothing at all: every part zero.
    const reports::CardDepositAccount none = reports::readCardDepositAccount(db(), in, 987654321);
    EXPECT_EQ(none.balance(), Money());
    // Amounts below one yuan have no leading zero and larger ones no thousands separator: 0 fen
    // gives .00, -50 gives -.50 and -123456 gives -1234.56.
    const std::pair<qint64, const char*> texts[] = {{0, ".00"}, {1250, "12.50"}, {-50, "-.50"}, {-123456, "-1234.56"}};
    for (const auto& [fen, text] : texts)
        EXPECT_EQ(reports::hashDotZeroZero(Money::fromFen(fen)), S(text));
}

} // namespace
} // namespace his::test
