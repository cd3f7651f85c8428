// The particular item income: one or all items of a level spread by executing department, the
// split counts the operator types, and the texts of its prints.
#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "reports/IncomeDay.h"
#include "reports/engine/ParticularItems.h"
#include "reports/engine/StatisticRun.h"
#include "session/LoginValues.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::reports {
namespace {

// Runs the particular item statistic for one day and compares its rows as text, then checks the
// refusal of split counts and the texts around the print. SetUp seeds the income day and gives the
// fee lines the date and time of their bills, so that the hours in the inputs can decide which
// lines count. The helper run turns each result row into one string of department, total and shown
// item columns.
class ParticularItemsTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        seedIncomeDay(db());
        db::SaveScope save(db());
        // Each line at its bill's moment.
        save.exec(S("UPDATE SF_FYMX00 SET CZRQ00 = (SELECT b.CZRQ00 FROM SF_BRFY00 b WHERE b.DJH000 = SF_FYMX00.DJH000), "
                    "CZSJ00 = (SELECT b.CZSJ00 FROM SF_BRFY00 b WHERE b.DJH000 = SF_FYMX00.DJH000)"));
        save.commit();
    }
    QStringList run(const char* level, const char* item)
    {
        ReportInputs in;
        in.fromDate = in.toDate = QDate(2026, 12, 14);
        in.fromTime = QTime(8, 0);
        in.toTime = QTime(17, 0);
        // The first box holds the level and the second the item on it; the tests use 00 for all
        // items and 05 for 治疗费 alone.
        in.values = {{S("ExpandComboBox1"), S(level)}, {S("ExpandComboBox2"), S(item)}};
        const StatisticResult r = StatisticRun(db(), particularItems()).run(in);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        QStringList out;
        const std::vector<ResultColumn> columns = resultColumns(particularItems(), r);
        for (const db::Row& row : r.rows) {
            QString text = row.str(u"BMMC") + u':' + row.money(u"XMHJ00").toString();
            // A column that is hidden, or null in this row, leaves no trace in the text, so 外科
            // without 检查费 reads "外科:50.00 治疗费=50.00".
            for (const ResultColumn& c : columns)
                if (c.visible && c.field.startsWith(S("GHKS")) && !row.isNull(c.field))
                    text += u' ' + c.caption + u'=' + row.money(c.field).toString();
            out << text;
        }
        return out;
    }
};

TEST_F(ParticularItemsTest, TheItemsOfALevelSpreadByExecutingDepartment)
{
    // The drug line has no invoice item and counts nowhere; the 18:00 line is outside the hours.
    EXPECT_EQ(run("01", "00"), (QStringList{S("内科:130.00 检查费=100.00 治疗费=30.00"), S("外科:50.00 治疗费=50.00"),
                                         S("合计:180.00 检查费=100.00 治疗费=80.00")}));
    EXPECT_EQ(run("01", "05"), (QStringList{S("内科:30.00 治疗费=30.00"), S("外科:50.00 治疗费=50.00"), S("合计:80.00 治疗费=80.00")}));
    // An item that matches nothing gives no rows, not even the 合计 row.
    EXPECT_TRUE(run("01", "99").isEmpty());
}

TEST_F(ParticularItemsTest, SplitCountsMustBePositiveWholeNumbers)
{
    // A null refusal marks accepted input; edit is 0 when the column count is refused and 1 for
    // the row count. A lone space counts as empty, while "1.5" and "2 5" get the same message as
    // 0.
    struct Case {
        const char* columns;
        const char* rows;
        const char* refusal;
        int edit;
    } cases[] = {{"8", "25", nullptr, 0},
                 {"", "25", "拆分列数不能为空，请重新输入！", 0},
                 {"0", "25", "拆分列数不能为0，请重新输入！", 0},
                 {"8", " ", "拆分行数不能为空，请重新输入！", 1},
                 {"8", "0", "拆分行数不能为0，请重新输入！", 1},
                 {"1.5", "25", "拆分列数不能为0，请重新输入！", 0},
                 {"8", "2 5", "拆分行数不能为0，请重新输入！", 1}};
    for (const Case& c : cases) {
        const auto r = splitCountRefusal(S(c.columns), S(c.rows));
        if (!c.refusal) {
            EXPECT_FALSE(r) << c.columns << '/' << c.rows;
            continue;
        }
        ASSERT_TRUE(r) << c.columns << '/' << c.rows;
        EXPECT_EQ(r->text, S(c.refusal));
        EXPECT_EQ(r->edit, c.edit);
    }
}

TEST_F(ParticularItemsTest, ThePrintTextsNameTheItemAndTheLevel)
{
    // particularItemsTitle takes the hospital name from this global and not from its inputs, so it
    // is set before the call.
    session::gHospitalShortName = S("柚城");
    ReportInputs in;
    in.fromDate = in.toDate = QDate(2026, 12, 14);
    in.fromTime = QTime(8, 0);
    in.toTime = QTime(17, 30);
    // The prints use the displayed texts, not the codes in values: the title names the item from
    // the second box, the period line the level from the first.
    in.texts = {{S("ExpandComboBox1"), S("发票项目")}, {S("ExpandComboBox2"), S("所有项目")}};
    EXPECT_EQ(particularItemsTitle(in), S("柚城(所有项目)门诊记帐收入分科报表"));
    EXPECT_EQ(particularItemsPeriod(in), S("统计时间:2026-12-14 08:00:00 至 2026-12-14 17:30:00   (按发票项目)统计"));
    EXPECT_EQ(particularItemsFooter(S("张三"), QDate(2026, 12, 14)),
              S("分管院长:      科主任:      制单人:张三  出纳：      会计：     复核：    制表时间:2026-12-14"));
}

} // namespace
} // namespace his::reports
