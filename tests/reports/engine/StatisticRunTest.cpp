// The department income summary run through the report frame: which lines count under each
// option, the captions read with the batch, a refusal, no scratch row left behind, and another
// station's charge committing while a statistic is open.
#include "IncomeFixture.h"
#include "platform/db/StoredProc.h"
#include "reports/engine/DeptIncomeSummary.h"
#include "reports/engine/StatisticRun.h"
#include "session/LoginValues.h"
#include "support/Stations.h"

#include <gtest/gtest.h>

namespace his::reports {
namespace {

// These tests run one report, the department income summary, over a single day from 08:00 to
// 17:00. day() gives the inputs and each test changes the one it is about; the result is compared
// as text through cells() or looked at directly. The whileOpen hook of StatisticRun lets a test
// act while the statistic is still open, and scratchRows() shows what is left in the work tables
// afterwards. The last two tests need no database and sort results built by hand.
class StatisticRunTest : public IncomeDayTest {
protected:
    ReportInputs day() const
    {
        ReportInputs in;
        in.fromDate = in.toDate = QDate(2026, 12, 14);
        in.fromTime = QTime(8, 0);
        in.toTime = QTime(17, 0);
        // The department is passed by name and not by code, with "所有科室" standing for no
        // restriction.
        in.values = {{S("edZXKSMC"), S("所有科室")}, {S("edZFLBMC"), S("0")}, {S("Ra_all"), S("0")}, {S("ExpandComboBox1"), S("0")},
                     {S("edYYJC00"), S("0")},       {S("ckJZSJ"), S("0")}};
        return in;
    }
    // Each row as "label:total[ column=amount ...]" over the visible item columns.
    static QStringList cells(const StatisticResult& r)
    {
        QStringList out;
        const std::vector<ResultColumn> columns = resultColumns(deptIncomeSummary(), r);
        for (const db::Row& row : r.rows) {
            QString text = row.str(u"GHRQ") + row.str(u"BMMC").trimmed() + u':' + row.money(u"XMHJ00").toString();
            // Only visible item columns with a value are printed, so a total can exceed its items:
            // 外科 shows 57.00 with 50.00 listed, and the other 7.00 have no visible column.
            for (size_t i = 0; i < columns.size(); ++i)
                if (columns[i].visible && columns[i].field.startsWith(S("SFXM")) && !row.isNull(columns[i].field))
                    text += u' ' + columns[i].caption + u'=' + row.money(columns[i].field).toString();
            out << text;
        }
        return out;
    }
    qint64 scratchRows()
    {
        // The two work tables are counted together, so a zero means that both are empty.
        return db().queryValue(S("SELECT COUNT(*) FROM BM_YYSFTJ")).toInt() + db().queryValue(S("SELECT COUNT(*) FROM BM_GHKSTJ_KSDY00")).toInt();
    }
};

TEST_F(StatisticRunTest, DefaultInputsAreThoseOfTheWindowOnOpening)
{
    // The inputs are turned into procedure parameters without a run: the date loses its dashes and
    // the times get seconds. AS_YJHSXM arrives as "00", although no input holds that text.
    const QHash<QString, QString> p = StatisticRun::procedureInputs(deptIncomeSummary(), day());
    EXPECT_EQ(p.value(S("AS_KSRQ00")), S("20261214"));
    EXPECT_EQ(p.value(S("AS_KSSJ00")), S("08:00:00"));
    EXPECT_EQ(p.value(S("AS_JSSJ00")), S("17:00:00"));
    // Names and values are paired by position, so a new parameter needs an entry in both arrays
    // and a higher loop bound.
    const char* const names[] = {"AS_TJLB00", "AS_FYFSLB", "AS_SJLB00", "AS_TJFS00", "AS_YJHSXM", "AS_KSMC00", "AS_YYID00"};
    const char* const values[] = {"0", "0", "0", "0", "00", "所有科室", "0"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(p.value(S(names[i])), S(values[i])) << names[i];
}

TEST_F(StatisticRunTest, EachOptionSumsItsOwnLines)
{
    // The first case, with 187.00 in total, is the measure for the others. The payment classes 1
    // and 2 split it into 157.00 + 30.00, and the fee kinds 1 and 2 into 167.00 + 20.00. Fee kind
    // 3 overlaps with these, since its 5.00 would make the sum too large. A fee kind keeps a
    // department whose amount is 0.00, whereas a payment class leaves out a department without
    // lines. An unknown department gives no row, not even a total.
    struct Case {
        const char* name;
        const char* value;
        QStringList rows;
    } cases[] = {
        {"", "", {S("内科:130.00 检查费=100.00 治疗费=30.00"), S("外科:57.00 治疗费=50.00"), S("合计:187.00 检查费=100.00 治疗费=80.00")}},
        {"ckJZSJ", "1", {S("内科:100.00 检查费=100.00"), S("外科:57.00 治疗费=50.00"), S("合计:157.00 检查费=100.00 治疗费=50.00")}},
        {"edZFLBMC", "1", {S("内科:100.00 检查费=100.00"), S("外科:57.00 治疗费=50.00"), S("合计:157.00 检查费=100.00 治疗费=50.00")}},
        {"edZFLBMC", "2", {S("内科:30.00 治疗费=30.00"), S("合计:30.00 治疗费=30.00")}},
        {"Ra_all", "1", {S("内科:110.00 检查费=80.00 治疗费=30.00"), S("外科:57.00 治疗费=50.00"), S("合计:167.00 检查费=80.00 治疗费=80.00")}},
        {"Ra_all", "2", {S("内科:20.00 检查费=20.00 治疗费=0.00"), S("外科:0.00 治疗费=0.00"), S("合计:20.00 检查费=20.00 治疗费=0.00")}},
        {"Ra_all", "3", {S("内科:5.00 检查费=0.00 治疗费=5.00"), S("外科:0.00 治疗费=0.00"), S("合计:5.00 检查费=0.00 治疗费=5.00")}},
        {"edZXKSMC", "外科", {S("外科:57.00 治疗费=50.00"), S("合计:57.00 治疗费=50.00")}},
        {"edZXKSMC", "眼科", {}},
        {"edYYJC00", "1", {S("内科:130.00 检查费=100.00 治疗费=30.00"), S("合计:130.00 检查费=100.00 治疗费=30.00")}},
    };
    for (const Case& c : cases) {
        ReportInputs in = day();
        if (*c.name)
            in.values[S(c.name)] = S(c.value);
        StatisticRun run(db(), deptIncomeSummary());
        const StatisticResult r = run.run(in);
        ASSERT_TRUE(r.ok) << c.name << r.message.toStdString();
        EXPECT_EQ(cells(r), c.rows) << c.name << '=' << c.value;
    }
}

TEST_F(StatisticRunTest, NumberedColumnsWithoutCaptionAreHidden)
{
    StatisticRun run(db(), deptIncomeSummary());
    const StatisticResult r = run.run(day());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(LookupItemColumnCaption(r, S("SFXM02")), S("检查费"));
    // A numbered column that has no caption in this batch gives an empty text, and that is what
    // hides it in the list below.
    EXPECT_EQ(LookupItemColumnCaption(r, S("SFXM01")), QString());
    QStringList shown;
    for (const ResultColumn& c : resultColumns(deptIncomeSummary(), r))
        if (c.visible)
            shown << c.caption;
    EXPECT_EQ(shown, (QStringList{S("项目"), S("科室"), S("合计"), S("检查费"), S("治疗费")}));
}

TEST_F(StatisticRunTest, ARefusalComesBackWithTheProcedureTexts)
{
    ReportInputs in = day();
    // A default QTime is invalid, which leaves the period without an end.
    in.toTime = QTime();
    StatisticRun run(db(), deptIncomeSummary());
    const StatisticResult r = run.run(in);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, S("统计时间不正确!"));
    EXPECT_TRUE(r.rows.empty());
}

TEST_F(StatisticRunTest, NoScratchRowOutlivesTheRunAndNothingStaysOpen)
{
    StatisticRun run(db(), deptIncomeSummary());
    // The count starts at 0, so the check for 3 also fails if the hook is never called.
    qint64 during = 0;
    run.whileOpen = [&] { during = db().queryValue(S("SELECT COUNT(*) FROM BM_YYSFTJ")).toInt(); };
    const StatisticResult r = run.run(day());
    ASSERT_TRUE(r.ok);
    // The work table holds the three result rows while the statistic is open: two departments and
    // the total.
    EXPECT_EQ(during, 3);
    EXPECT_EQ(r.rows.size(), 3);
    EXPECT_FALSE(db().inSave());
    EXPECT_EQ(scratchRows(), 0);
}

TEST_F(StatisticRunTest, AnotherStationsChargeCommitsWhileAStatisticIsOpen)
{
    // The short timeout lets a blocked charge fail after 300 ms and not hold up the test for the
    // default time.
    db::setBusyTimeoutMs(300);
    StatisticRun run(db(), deptIncomeSummary());
    // Both start at values that fail the checks below, so a hook that never ran cannot pass for a
    // success.
    int failed = -1;
    bool locked = true;
    run.whileOpen = [&] {
        locked = db().holdsWriteLock();
        // The station writes over its own connection, as it must: a charge over db() would never
        // have to wait for a lock held by the statistic.
        failed = test::runStations(1, [](db::Connection& c, int) {
            db::SaveScope save(c);
            c.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, CZRQ00, CZSJ00) VALUES (84, 0, 0, '20261214', '11:00:00')"));
            save.commit();
        });
    };
    const StatisticResult r = run.run(day());
    // The timeout applies beyond this test, so it is put back before the assertion, which could
    // leave the function early.
    db::setBusyTimeoutMs(db::DefaultBusyTimeoutMs);
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(locked);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE DJH000 = 84")).toInt(), 1);
    EXPECT_EQ(scratchRows(), 0);
}

TEST_F(StatisticRunTest, TheTitleNamesBranchPaymentClassAndFeeKind)
{
    session::gHospitalShortName = S("人民医院");
    ReportInputs in = day();
    // Index 0 stands for all branches and gives "(全部)" after the hospital's name. A chosen branch,
    // further down, replaces the hospital's name with its own trimmed text.
    in.indexes[S("edYYJC00")] = 0;
    in.texts[S("edZFLBMC")] = S("现金");
    in.indexes[S("Ra_all")] = 1;
    in.texts[S("Ra_all")] = S("自付");
    in.suffix = deptIncomeSummary().titleSuffix(in);
    EXPECT_EQ(deptIncomeSummaryTitle(in), S("人民医院(全部)门诊科室(现金)收入汇总报表(自付)"));
    in.indexes[S("edYYJC00")] = 2;
    in.texts[S("edYYJC00")] = S(" 分院 ");
    // A blank payment class drops out together with its brackets.
    in.texts[S("edZFLBMC")] = S(" ");
    // The text "自付" is still in the inputs, but index 0 keeps it out of the title. The suffix is
    // worked out again because it was stored before these changes.
    in.indexes[S("Ra_all")] = 0;
    in.suffix = deptIncomeSummary().titleSuffix(in);
    EXPECT_EQ(deptIncomeSummaryTitle(in), S("分院门诊科室收入汇总报表"));
}

// Sort marks on the result: numbers as numbers, names by their GBK bytes, empty values last (first
// descending), several marks in their order, a mark on a missing field left out.
TEST(SortResultRows, MarksOrderTheRowsAsTheDatabaseWould)
{
    StatisticResult r;
    r.rows = db::ResultSet(QStringList{S("BRXM00"), S("XMHJ00"), S("BZ")});
    // 王五 and 李四 have the same amount on purpose, and their notes b and a run against the order in
    // which they are added. This shows whether a tie keeps its order or is settled by a second
    // mark.
    const std::vector<std::tuple<const char*, qint64, const char*>> rows{
        {"王五", 1000, "b"}, {"张三", 900, ""}, {"李四", 1000, "a"}, {"", 50, "c"}, {"阿大", 10000, "a"}};
    for (const auto& [name, fen, note] : rows)
        r.rows.append({db::Value(S(name)), db::Value(Money::fromFen(fen)), db::Value(S(note))});
    const auto order = [&](std::vector<RowSortKey> keys) {
        // Sorting changes the result in place, so each case works on a fresh copy in the original
        // order.
        StatisticResult copy = r;
        sortResultRows(copy, keys);
        QStringList names;
        for (const db::Row& row : copy.rows)
            names << (row.str(u"BRXM00").isEmpty() ? S("-") : row.str(u"BRXM00"));
        return names.join(u',');
    };
    struct Case {
        std::vector<RowSortKey> keys;
        const char* expected;
    };
    // Rows with equal marks keep their order: by amount alone 王五 stays before 李四, ascending and
    // descending. With the note as second mark 李四 comes first, as a is before b. The column name
    // is found in lower case too, and with only an unknown column the rows stay as added.
    const std::vector<Case> cases{
        {{{S("XMHJ00"), false}}, "-,张三,王五,李四,阿大"},
        {{{S("xmhj00"), true}}, "阿大,王五,李四,张三,-"},
        {{{S("BRXM00"), false}}, "阿大,李四,王五,张三,-"},
        {{{S("BRXM00"), true}}, "-,张三,王五,李四,阿大"},
        {{{S("XMHJ00"), true}, {S("BZ"), false}}, "阿大,李四,王五,张三,-"},
        {{{S("BZ"), false}, {S("XMHJ00"), false}}, "李四,阿大,王五,-,张三"},
        {{{S("NOSUCH"), false}}, "王五,张三,李四,-,阿大"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(order(c.keys), S(c.expected));
}

// PostgreSQL hands NUMERIC amounts over as exact text: a column the database typed as decimal
// still sorts as numbers, not as text ("39.81" after "4.15").
TEST(SortResultRows, ADecimalColumnGivenAsTextSortsAsNumbers)
{
    StatisticResult r;
    r.rows = db::ResultSet(QStringList{S("BRXM00"), S("XMHJ00")});
    // The flags go by column position, so only the amount is marked as decimal.
    r.rows.setDecimalColumns({false, true});
    for (const auto& [name, amount] : std::vector<std::pair<const char*, const char*>>{
             {"甲", "39.81"}, {"乙", "4.15"}, {"丙", "100.00"}, {"丁", "-2.50"}})
        r.rows.append({db::Value(S(name)), db::Value(S(amount))});
    sortResultRows(r, {{S("XMHJ00"), false}});
    QStringList names;
    for (const db::Row& row : r.rows)
        names << row.str(u"BRXM00");
    // Compared as text, 100.00 would come before 39.81 and 4.15, giving 丁,丙,甲,乙.
    EXPECT_EQ(names.join(u','), S("丁,乙,甲,丙"));
}

} // namespace
} // namespace his::reports
