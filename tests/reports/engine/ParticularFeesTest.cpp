// The particular-fee sets and their cross tables, against the test's own fee lines; the pivot and
// the sheet against sums the test makes itself.
#include "platform/core/Text.h"
#include "reports/engine/ParticularFees.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace his::reports {
namespace {

// Checks how named sets of fee items are saved, edited and deleted, and how the cross table of
// departments, doctors and items is built from them. SetUp stores departments, doctors, items and
// six fee lines; the tests store their sets through keep and read them back through sets. The
// cross-table test hands the statistic's rows on to the sheet and compares it cell by cell. The
// expected figures are worked out by hand from the six lines, so a change to the seed must be
// carried into the tests too.
class ParticularFeesTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000) VALUES (831, '甲科', '831'), (832, '乙科', '832')"));
        save.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00) VALUES (8311, '8311', '医甲', 831), (8312, '8312', '医乙', 831), "
                    "(8321, '8321', '医丙', 832)"));
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00) VALUES (8301, 'B超'), (8302, 'CT'), (8303, '心电图')"));
        // item, ordering dept, ordering doctor, executing dept, executing doctor, amount, day
        int n = 0;
        // Four lines of items 8301 and 8302 fall on 1 to 3 December and add up to 100 + 50 + 300 +
        // 200 = 650. The 50 is the one line ordered in 831 but executed in 832, so it tells the
        // two views apart. The 70 belongs to another item, and the 999 lies a day past the period.
        for (const auto& [item, kd, ky, zd, zy, amount, day] :
             {std::tuple{8301, 831, 8311, 831, 8311, 100, "20261201"}, std::tuple{8301, 831, 8312, 832, 8321, 50, "20261202"},
              std::tuple{8302, 831, 8311, 831, 8311, 300, "20261202"}, std::tuple{8302, 832, 8321, 832, 8321, 200, "20261203"},
              std::tuple{8303, 831, 8311, 831, 8311, 70, "20261203"}, std::tuple{8301, 831, 8311, 831, 8311, 999, "20261204"}})
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, ZXKS00, ZXYS00, CZRQ00) "
                        "VALUES (:n, :n, :i, (SELECT XMMC00 FROM BM_YYSFXM WHERE SFXMID = :i), :je, :kd, :ky, :zd, :zy, :rq)"),
                      {{S("n"), ++n}, {S("i"), item}, {S("je"), Money::fromYuan(amount)}, {S("kd"), kd}, {S("ky"), ky}, {S("zd"), zd},
                       {S("zy"), zy}, {S("rq"), S(day)}});
        save.commit();
    }
    // Each call builds a new object, so a list after a save cannot come from rows held by the
    // object that saved them.
    ParticularFeeSets sets() { return ParticularFeeSets(db(), statisticObject(S("4"))); }
    // Appends to the rows already stored and saves the whole list, so a second call adds its set
    // beside the first. A failed ASSERT leaves this helper but not the calling test.
    void keep(const char* name, std::initializer_list<qint64> items)
    {
        std::vector<FeeSetRow> rows = sets().list();
        for (qint64 i : items)
            rows.push_back({S(name), i, S("x"), {}});
        ASSERT_TRUE(sets().save(rows, {}).saved);
    }
};

TEST_F(ParticularFeesTest, SetsAreSavedWithTheirKeyAndABlankNameIsRefused)
{
    EXPECT_EQ(statisticObject(S("4")), S("0"));
    EXPECT_EQ(statisticObject(S("2")), S("1"));
    keep(" 影像 ", {8301, 8302});
    std::vector<FeeSetRow> rows = sets().list();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, S("影像")) << "stored trimmed";
    // keep passed "x" as the item name, so the name read back does not come from the saved text.
    EXPECT_EQ(rows[0].itemName, S("B超"));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM XT_TSTJXM WHERE TJDX00 = '0'")).toInt(), 2);

    // The faulty row is added behind the two stored ones, so the reported row is index 2, counted
    // from zero. Two spaces count as a blank name.
    const std::tuple<const char*, qint64, const char*, const char*> refusals[] = {
        {"  ", 8303, "x", "报表名称必须！"}, {"心电", 0, "", "收费项目必须！"}};
    for (const auto& [name, item, itemName, message] : refusals) {
        std::vector<FeeSetRow> edited = rows;
        edited.push_back({S(name), item, S(itemName), {}});
        const ParticularFeeSets::SaveResult r = sets().save(edited, {});
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.message, S(message));
        EXPECT_EQ(r.row, 2);
    }
    EXPECT_EQ(sets().list().size(), 2u) << "nothing of a refused save is written";

    // The same item twice in a set: the key refuses it and the save leaves nothing behind.
    std::vector<FeeSetRow> twice = rows;
    // This row is valid by itself and stands before the duplicate, so a count still at two shows
    // that it was not kept either.
    twice.push_back({S("心电"), 8303, S("心电图"), {}});
    twice.push_back({S("影像"), 8301, S("B超"), {}});
    EXPECT_THROW(sets().save(twice, {}), std::exception);
    EXPECT_EQ(sets().list().size(), 2u);

    // An update by the key as read, a removal, a deletion at once.
    rows[1].item = 8303;
    rows[1].itemName = S("心电图");
    ASSERT_TRUE(sets().save({rows[1]}, {rows[0]}).saved);
    rows = sets().list();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].item, 8303);
    EXPECT_TRUE(sets().deleteRow(rows[0]));
    EXPECT_TRUE(sets().list().empty());
    EXPECT_FALSE(sets().deleteRow({S("影像"), 8301, S("B超"), {}})) << "a row never stored is not deleted";
    // Another system's rows are not seen.
    ParticularFeeSets other(db(), S("1"));
    EXPECT_TRUE(other.list().empty());
}

TEST_F(ParticularFeesTest, TheCrossTableEqualsTheTestsOwnPivot)
{
    keep("影像", {8301, 8302});
    keep("心电", {8303});
    EXPECT_EQ(sets().reportNames(), (QStringList{S("影像"), S("心电")}));
    const QDate from(2026, 12, 1), to(2026, 12, 3);
    // By ordering doctor the 50 goes to 医乙 in 甲科, and the columns 2 to 7 are 医甲, 医乙, 小计, 医丙, 小计,
    // 合计. By executing doctor it goes to 医丙 in 乙科, 医乙 drops out and 合计 stands in column 6. The
    // grand total is 650 both times.
    for (const bool ordering : {false, true}) {
        const ParticularFeeSets::Statistic s = sets().statistic(from, to, S("影像"), ordering);
        ASSERT_TRUE(s.ok) << s.error.toStdString();
        // The test's own sums: department -> doctor -> item, names in GBK order.
        struct Gbk {
            // GBK puts 甲 before 乙, while the plain QString order by code point would put 乙科 first
            // and shift the expected columns.
            bool operator()(const QString& a, const QString& b) const { return text::compareGbk(a, b) < 0; }
        };
        std::map<QString, std::map<QString, std::map<QString, Money>, Gbk>, Gbk> mine;
        if (ordering) {
            mine[S("甲科")][S("医甲")][S("B超")] += Money::fromYuan(100);
            mine[S("甲科")][S("医乙")][S("B超")] += Money::fromYuan(50);   // ordered here, done in 乙科
            mine[S("甲科")][S("医甲")][S("CT")] += Money::fromYuan(300);
            mine[S("乙科")][S("医丙")][S("CT")] += Money::fromYuan(200);
        } else {
            mine[S("甲科")][S("医甲")][S("B超")] += Money::fromYuan(100);
            mine[S("乙科")][S("医丙")][S("B超")] += Money::fromYuan(50);
            mine[S("甲科")][S("医甲")][S("CT")] += Money::fromYuan(300);
            mine[S("乙科")][S("医丙")][S("CT")] += Money::fromYuan(200);
        }
        const CrossSheet sheet = ParticularFeeSets::sheet(s.rows, from, to, QDate(2026, 12, 14), S("张三"));
        EXPECT_EQ(sheet.text(1, 1), S("特定费用统计报表"));
        EXPECT_EQ(sheet.text(2, 1), S("日期：2026-12-01至2026-12-03    打印日期：2026-12-14    打印人：张三"));
        EXPECT_EQ(sheet.text(3, 1), QString());
        EXPECT_EQ(sheet.text(4, 1), S("收费项目名称"));
        const QStringList items{S("B超"), S("CT")};
        EXPECT_EQ(sheet.text(5, 1), items[0]);
        EXPECT_EQ(sheet.text(6, 1), items[1]);
        EXPECT_EQ(sheet.text(7, 1), S("合计"));
        // Columns: each department's doctors, its "小计", and "合计" last.
        int column = 2;
        Money grand;
        for (const auto& [dept, doctors] : mine) {
            EXPECT_EQ(sheet.text(3, column), dept);
            const int first = column;
            Money deptTotal;
            for (const auto& [doctor, amounts] : doctors) {
                EXPECT_EQ(sheet.text(4, column), doctor);
                Money doctorTotal;
                for (int i = 0; i < 2; ++i) {
                    // A doctor may lack an item, as 医乙 lacks CT; at would throw there, and the
                    // cell is expected to show a formatted zero, not an empty text.
                    const Money m = amounts.count(items[i]) ? amounts.at(items[i]) : Money();
                    EXPECT_EQ(sheet.text(5 + i, column), m.toString(2)) << dept.toStdString() << doctor.toStdString() << i;
                    doctorTotal += m;
                }
                EXPECT_EQ(sheet.text(7, column), doctorTotal.toString(2));
                deptTotal += doctorTotal;
                ++column;
            }
            EXPECT_EQ(sheet.text(4, column), S("小计"));
            EXPECT_EQ(sheet.text(7, column), deptTotal.toString(2));
            grand += deptTotal;
            // The department's name spans its doctors and its subtotal.
            bool merged = column == first;
            for (const CrossSheet::Merge& m : sheet.merges)
                merged = merged || (m.top == 3 && m.left == first && m.right == column);
            EXPECT_TRUE(merged) << dept.toStdString();
            ++column;
        }
        EXPECT_EQ(sheet.text(3, column), S("合计"));
        EXPECT_EQ(sheet.text(7, column), grand.toString(2));
        EXPECT_EQ(sheet.columns, column);
        EXPECT_EQ(sheet.rows, 7);
    }
    // A period whose first days have no lines, and one ending on a day without lines, read the
    // days between that have them.
    const auto sumOf = [&](const QDate& f, const QDate& t) {
        const ParticularFeeSets::Statistic s = sets().statistic(f, t, S("影像"), false);
        // A fatal ASSERT returns void and would not compile in a lambda that returns a pair.
        EXPECT_TRUE(s.ok) << s.error.toStdString();
        Money sum;
        for (const db::Row& r : s.rows)
            sum += r.money(u"HJJE00");
        return std::pair{s.rows.size(), sum};
    };
    EXPECT_EQ(sumOf(QDate(2026, 11, 28), QDate(2026, 12, 3)), std::pair(4, Money::fromYuan(650)));
    // 50 + 300 + 200 + 999 = 1549: the line of 4 December now counts and the 100 of 1 December
    // drops out.
    EXPECT_EQ(sumOf(QDate(2026, 12, 2), QDate(2026, 12, 31)), std::pair(4, Money::fromYuan(1549)));
    // A set without fee lines in the period gives nothing.
    const ParticularFeeSets::Statistic none = sets().statistic(QDate(2026, 11, 1), QDate(2026, 11, 30), S("影像"), false);
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(buildPivot(none.rows, {{S("BMMC00"), S("ZWXM00")}, S("XMMC00"), S("HJJE00")}).empty());
}

} // namespace
} // namespace his::reports
