// The departments' day sheet: three lists side by side with their total lines, and the summary
// line of admissions, discharges, average costs and operations by grade.
#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "reports/engine/DayWorkSheet.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::reports {
namespace {

// SetUp stores figures inside 1 to 3 March 2024 and some just outside, together with rows that
// must be left out for their state, so a wrong filter shows up as a wrong sum.
class DayWorkSheetTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (8651, '内一病区'), (8661, '内科门诊'), (8662, '外科门诊'), (8671, '放射科')"));
        // The row of 4 March holds 99 patients and lies outside the period; including it would
        // turn 10 + 12 = 22 into 121.
        save.exec(S("INSERT INTO ZY_GZRB00 (RQ0000, BQBH00, BRS000, NICU00, YJHL00, TJHL00, WZBR00, SWRS00, ZDCY00) VALUES "
                    "('20240301', 8651, 10, 1, 2, 1, 1, 0, 0), ('20240302', 8651, 12, 1, 3, 0, 0, 1, 1), ('20240304', 8651, 99, 0, 0, 0, 0, 0, 0)"));
        save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, GHRQ00, GHKS00, THBZ00) VALUES (8681, '8681', '20240301', 8661, '1'), "
                    "(8682, '8682', '20240303', 8661, '1'), (8683, '8683', '20240302', 8662, '1'), (8684, '8684', '20240302', 8662, '0')"));
        // Three records fall within the period, and the one of 5 March must not be counted.
        save.exec(S("INSERT INTO YJ_YWZXJL (YJDJH0, ZXRQ00, ZXKSBH) VALUES (1, '20240301', 8671), (2, '20240302', 8671), (3, '20240303', 8671), "
                    "(4, '20240305', 8671)"));
        // Both days carry the same cost figures, so the expected averages are these figures
        // themselves.
        save.exec(S("INSERT INTO ZH_ZHRBXX (RQ0000, RYRS00, CYRS00, ZYHZRZ, MZPJFY) VALUES ('20240301', 3, 2, 1234.5, 150.5), "
                    "('20240302', 1, 0, 1234.5, 150.5)"));
        // Patients 1, 2, 3 and 7 count; 4 (state 1), 5 (not charged) and 6 (not finished) do not.
        save.exec(S("INSERT INTO SS_YW0000 (SSID00, BRID00, SSQSRQ, SSJSRQ, SSZT00, SSFYBZ, SSDJMC) VALUES "
                    "(1, 1, '20240302', '20240302', '2', '2', '大'), (2, 1, '20240303', '20240303', '2', '2', '大手术'), "
                    "(3, 2, '20240301', '20240301', '2', '2', '中手术'), (4, 3, '20240301', '20240301', '2', '2', NULL), "
                    "(5, 4, '20240301', '20240301', '1', '2', '小'), (6, 5, '20240301', '20240301', '2', '1', '小'), "
                    "(7, 6, '20240301', NULL, '2', '2', '小'), (8, 7, '20240303', '20240303', '4', '2', '特大')"));
        save.commit();
    }
};

TEST_F(DayWorkSheetTest, TheThreeListsRunSideBySideWithTheirOwnTotalLines)
{
    const StatisticResult r = runDayWork(db(), QDate(2024, 3, 1), QDate(2024, 3, 3));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // The longest list sets the number of rows: two outpatient departments and their total make
    // three, while the other lists need two.
    ASSERT_EQ(r.rows.size(), 3);
    // A null becomes -1, so an empty cell cannot be mistaken for a counted 0.
    const auto n = [](const db::Row& row, const char* f) { return row.isNull(S(f)) ? -1 : int(row.money(S(f)).units() / Money::Scale); };
    EXPECT_EQ(r.rows[0].str(u"BMMC00"), S("内一病区"));
    EXPECT_EQ(n(r.rows[0], "ZYBRS0"), 22);
    EXPECT_EQ(n(r.rows[0], "ZYYJBL"), 5);
    EXPECT_EQ(n(r.rows[0], "ZYTJBL"), 1);
    EXPECT_EQ(n(r.rows[0], "ZYSWRS"), 1);
    // Each total follows directly after its own list's last entry, so the totals stand in
    // different rows.
    EXPECT_EQ(r.rows[1].str(u"BMMC00"), S("合计"));
    EXPECT_EQ(n(r.rows[1], "ZYBRS0"), 22);
    EXPECT_TRUE(r.rows[2].isNull(u"BMMC00")) << "the ward list ends before the outpatient list";
    EXPECT_EQ(n(r.rows[2], "ZYBRS0"), -1);
    EXPECT_EQ(r.rows[0].str(u"BMMC01"), S("内科门诊"));
    // The two registrations are on 1 and 3 March, so both ends of the period are included.
    EXPECT_EQ(n(r.rows[0], "MZGHS0"), 2);
    EXPECT_EQ(r.rows[1].str(u"BMMC01"), S("外科门诊"));
    EXPECT_EQ(n(r.rows[1], "MZGHS0"), 1) << "the cancelled registration is not counted";
    EXPECT_EQ(r.rows[2].str(u"BMMC01"), S("合计"));
    EXPECT_EQ(n(r.rows[2], "MZGHS0"), 3);
    EXPECT_EQ(r.rows[0].str(u"MZJCLB"), S("放射科"));
    EXPECT_EQ(n(r.rows[0], "JCSL00"), 3);
    EXPECT_EQ(r.rows[1].str(u"MZJCLB"), S("合计"));
    EXPECT_TRUE(r.rows[2].isNull(u"MZJCLB"));
}

TEST_F(DayWorkSheetTest, TheFooterSumsEachListWithoutItsTotalLine)
{
    const StatisticResult r = runDayWork(db(), QDate(2024, 3, 1), QDate(2024, 3, 3));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // The rows passed in contain the total lines. Adding those too would double each figure,
    // giving 44 instead of 22.
    const QHash<QString, Money> sums = dayWorkColumnSums(r.rows);
    EXPECT_EQ(sums.value(S("ZYBRS0")), Money::fromYuan(22));
    EXPECT_EQ(sums.value(S("ZYYJBL")), Money::fromYuan(5));
    EXPECT_EQ(sums.value(S("MZGHS0")), Money::fromYuan(3));
    EXPECT_EQ(sums.value(S("JCSL00")), Money::fromYuan(3));
    EXPECT_EQ(sums.value(S("NICU00")), Money::fromYuan(2));
}

TEST_F(DayWorkSheetTest, TheSummaryLineCountsAdmissionsCostsAndOperationsByGrade)
{
    const DayWorkSummary s = dayWorkSummary(db(), QDate(2024, 3, 1), QDate(2024, 3, 3));
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    // Patients are counted, not operations: patient 1 has two of grade 大 but adds one. Patient 2
    // gives 中, patient 3 without a grade gives 其他, and patient 7 gives 特大, which must not also
    // count as 大. All three 小 rows are among those left out, hence 小0.
    EXPECT_EQ(s.text.toStdString(), "入院人数：4 出院人数：2 住院平均费用：1234.5 门诊平均费用：150.50 手术例数：4 其中：特大1 大1 中1 小0 其他1");
    EXPECT_EQ(dayWorkPeriodText(QDate(2024, 3, 1), QDate(2024, 3, 3)), S("2024年03月01日--2024年03月03日"));
}

TEST_F(DayWorkSheetTest, ADayWithoutFiguresGivesNoLine)
{
    const StatisticResult r = runDayWork(db(), QDate(2024, 4, 1), QDate(2024, 4, 1));
    ASSERT_TRUE(r.ok);
    // With no figures even the total lines are absent, yet the summary still prints its full text
    // with zeros.
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(dayWorkSummary(db(), QDate(2024, 4, 1), QDate(2024, 4, 1)).text.toStdString(),
              "入院人数：0 出院人数：0 住院平均费用：0 门诊平均费用：0.00 手术例数：0 其中：特大0 大0 中0 小0 其他0");
}

} // namespace
} // namespace his::reports
