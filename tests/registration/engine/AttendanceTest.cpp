/*
 * Checks how a day's number tables are confirmed into SF_YSCZXX and how attendance rates are
 * worked out from those copies. confirmDay has to run for a day before its tables count in
 * attendanceStatistics, and it returns how many tables it copied. Both tests add their tables
 * first, with a trailing flag of "1" for a stopped one.
 */
#include "Seed.h"

#include "registration/engine/Attendance.h"
#include "platform/core/Text.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>
#include <map>

namespace his::registration {
namespace {

using test::count;

class AttendanceTest : public his::test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        test::seedDictionaries(db());
    }
};

TEST_F(AttendanceTest, ASecondConfirmationCopiesOnlyUnconfirmedTables)
{
    test::addTable(db(), {1, "20261214", "08:00:00", "12:00:00"});
    test::addTable(db(), {2, "20261214", "14:00:00", "17:30:00", 10, 0, 0, 0, 0, "1"});
    test::addTable(db(), {3, "20261215", "08:00:00", "12:00:00"});
    // Both tables of the 14th are copied, the stopped one included; table 3 belongs to the next
    // day.
    EXPECT_EQ(confirmDay(db(), QDate(2026, 12, 14)), 2);
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM SF_YSCZXX WHERE QRBZ00 = 'Y'")), 2);
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM SF_YSGHHB WHERE TZQRBZ = 'Y'")), 2);
    EXPECT_EQ(db().queryValue(S("SELECT TZBZ00 FROM SF_YSCZXX WHERE GHHBID = 2")).toString(), S("1"));

    EXPECT_EQ(confirmDay(db(), QDate(2026, 12, 14)), 0);
    test::addTable(db(), {4, "20261214", "18:00:00", "20:00:00"});
    // Table 4 was added after the first confirmation and is the single one copied now, giving 2 +
    // 1 = 3 copies.
    EXPECT_EQ(confirmDay(db(), QDate(2026, 12, 14)), 1);
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM SF_YSCZXX")), 3);
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM SF_YSGHHB WHERE TZQRBZ = 'N'")), 1);
}

TEST_F(AttendanceTest, RatesOverConfirmedTables)
{
    // Tables 1 to 4 fall to 张三, and those with 102 to 李四. Each has one stopped table that was
    // confirmed, so the rates are 3 of 4 = 75% and 2 of 3 = 66.67%.
    const test::TableRow rows[] = {
        {1, "20261214", "08:00:00", "12:00:00"},
        {2, "20261215", "08:00:00", "12:00:00", 10, 0, 0, 0, 0, "1"},
        {3, "20261216", "08:00:00", "12:00:00"},
        {4, "20261217", "08:00:00", "12:00:00"},
        {5, "20261214", "08:00:00", "12:00:00", 10, 0, 0, 0, 0, "0", "0", 102},
        {6, "20261215", "08:00:00", "12:00:00", 10, 0, 0, 0, 0, "1", "0", 102},
        {7, "20261216", "08:00:00", "12:00:00", 10, 0, 0, 0, 0, "0", "0", 102},
        {8, "20261218", "08:00:00", "12:00:00", 10, 0, 0, 0, 0, "1"}, // not confirmed
    };
    for (const auto& r : rows)
        test::addTable(db(), r);
    // Stops at the 17th, so table 8 stays unconfirmed and is left out although the queried range
    // covers the 18th.
    for (int day = 14; day <= 17; ++day)
        confirmDay(db(), QDate(2026, 12, day));

    const auto lines = attendanceStatistics(db(), QDate(2026, 12, 14), QDate(2026, 12, 31), QString(), QString());
    ASSERT_EQ(lines.size(), 2u);
    // Keyed by doctor, so the checks do not depend on the order of the lines.
    std::map<QString, AttendanceLine> byDoctor;
    for (const AttendanceLine& l : lines)
        byDoctor[l.doctorName] = l;
    EXPECT_EQ(byDoctor[S("张三")].due, 4);
    EXPECT_EQ(byDoctor[S("张三")].attendanceRate, S("75%"));
    EXPECT_EQ(byDoctor[S("张三")].stopRate, S("25%"));
    EXPECT_EQ(byDoctor[S("李四")].due, 3);
    EXPECT_EQ(byDoctor[S("李四")].attendanceRate, S("66.67%"));
    EXPECT_EQ(byDoctor[S("李四")].stopRate, S("33.33%"));

    EXPECT_EQ(attendanceStatistics(db(), QDate(2026, 12, 14), QDate(2026, 12, 14), QString(), S("李四")).size(), 1u);
}

} // namespace
} // namespace his::registration
