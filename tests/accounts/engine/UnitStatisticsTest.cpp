// The contracted-unit patient statistics: each patient's charges by invoice item and date, the
// account part, and the total row, equal to the sums of the settlements in the range.
#include "accounts/engine/UnitStatistics.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::accounts {
namespace {

// The parse result is dereferenced unchecked, so the text must be a well-formed amount; meant for
// literals in this test.
Money statYuan(const char* t) { return *Money::parse(QString::fromUtf8(t)); }

// Seeds two units, three patients and five settlements, chosen so that a settlement can drop out
// for its time or for its patient having no unit.
class UnitStatisticsTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_TYDWB0 (DWID00, DWBH00, DWMC00, SFYX00) VALUES (1, 'TY01', '岚舟港务集团', 'Y'), (2, 'TY02', '岚舟纺织厂', 'Y')"));
        db().exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (11, '西药费', '01'), (12, '检查费', '02')"));
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, TYDWID) VALUES (931, 'B931', '甲', '男', 1), "
                    "(932, 'B932', '乙', '女', 2), (933, 'B933', '丙', '男', NULL)"));
        // Settlements: 931 twice on the 14th, 932 once, 933 (no unit) once, and 931 outside the range.
        const struct {
            qint64 no, patient;
            const char* date;
            const char* time;
            const char* account;
            const char* drug;
            const char* check;
        } settlements[] = {{1, 931, "20261214", "09:00:00", "10", "12.30", "5"},
                           {2, 931, "20261214", "10:00:00", "0", "7.70", "0"},
                           {3, 932, "20261214", "11:00:00", "3.5", "0", "40"},
                           {4, 933, "20261214", "11:00:00", "0", "99", "0"},
                           {5, 931, "20261214", "18:00:00", "0", "50", "0"}};
        for (const auto& s : settlements) {
            db().exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00, JZRQ00, JZSJ00, JZJE00) VALUES (:no, 0, :p, :d, :t, :jz)"),
                      {{S("no"), s.no}, {S("p"), s.patient}, {S("d"), S(s.date)}, {S("t"), S(s.time)}, {S("jz"), statYuan(s.account)}});
            // Both invoice items get a row for every settlement, even at amount 0, so a zero is
            // stored as a line and not left out.
            db().exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) VALUES (:no, 11, '西药费', :a), (:no2, 12, '检查费', :b)"),
                      {{S("no"), s.no}, {S("a"), statYuan(s.drug)}, {S("no2"), s.no}, {S("b"), statYuan(s.check)}});
        }
        save.commit();
    }
};

TEST_F(UnitStatisticsTest, TheTotalsAreTheSumsOfTheUnitsSettlements)
{
    // The range ends at 17:00:00, so settlement 5 at 18:00:00 stays out; its 50 would otherwise
    // raise the first patient to 75. The empty last entry sets no unit, yet 933 is still missing
    // because he belongs to none.
    const UnitStatRun all = RunUnitStatistics(db(), {S("20261214"), S("08:00:00"), S("20261214"), S("17:00:00"), {}});
    ASSERT_TRUE(all.done) << all.message.toStdString();
    ASSERT_EQ(all.rows.size(), 3);
    EXPECT_EQ(all.rows[0].str(u"BRBLH0"), S("B931"));
    // Settlements 1 and 2 merge into one row: 12.30 + 7.70 = 20 for item 01, 5 + 0 = 5 for item
    // 02, together 25. GHKS99 holds the account part, 10 + 0, which is not added to XMHJ00.
    EXPECT_EQ(all.rows[0].money(u"GHKS01"), statYuan("20"));
    EXPECT_EQ(all.rows[0].money(u"GHKS02"), statYuan("5"));
    EXPECT_EQ(all.rows[0].money(u"XMHJ00"), statYuan("25"));
    EXPECT_EQ(all.rows[0].money(u"GHKS99"), statYuan("10"));
    EXPECT_EQ(all.rows[1].str(u"BRBLH0"), S("B932"));
    EXPECT_EQ(all.rows[1].money(u"XMHJ00"), statYuan("40"));
    // The total row sorts by its text among the record numbers.
    EXPECT_EQ(all.rows[2].str(u"BRBLH0"), S("合计"));
    // 25 + 40 = 65. The 99 of the patient without a unit would show here if he were counted.
    EXPECT_EQ(all.rows[2].money(u"XMHJ00"), statYuan("65"));
    EXPECT_EQ(all.rows[2].money(u"GHKS99"), statYuan("13.5"));

    // Naming a unit leaves patient 932 alone, and the total row is computed over the rows left: 40
    // and not 65.
    const UnitStatRun one = RunUnitStatistics(db(), {S("20261214"), S("08:00:00"), S("20261214"), S("17:00:00"), S("岚舟纺织厂")});
    ASSERT_EQ(one.rows.size(), 2);
    EXPECT_EQ(one.rows[1].money(u"XMHJ00"), statYuan("40"));

    // The checks below go by position in the run's own column list, so a column put in ahead of
    // these shifts the indexes.
    const std::vector<UnitStatColumn> columns = UnitStatColumns(db(), all.rows.columns());
    EXPECT_EQ(columns[6].label, S("西药费"));
    EXPECT_FALSE(columns[6].hidden);
    EXPECT_TRUE(columns[8].hidden) << "no invoice item 03";
    EXPECT_TRUE(columns[5].hidden) << "no invoice item 99";
    // A run must not leave a save open on the connection it was given.
    EXPECT_FALSE(db().inSave());
}

} // namespace
} // namespace his::accounts
