/*
 * Checks against a seeded database which number tables the picker lists, and when a patient's
 * other registrations on a day stop a new one. The first fixture seeds tables around one fixed
 * day, and its tests pass the current time as an argument, so results do not depend on the
 * machine's clock. The second fixture builds on it, inserting registration rows directly and
 * queueing the clerk's answers before each call that shows a box. Its tests then compare the
 * returned stop flag with the boxes recorded.
 */
#include "Seed.h"

#include "registration/engine/NumberTablePicker.h"
#include "platform/core/Text.h"
#include "support/EngineFixtures.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace his::registration {
namespace {


// The expected id lists below depend on every row seeded here, so a new or altered table can
// change several cases at once. Table 7 shows how the counts work: of 5 numbers 2 are held for
// appointments and 3 are given, so 5 - 2 - 3 leaves no ordinary number, yet appointment mode still
// lists it.
class PickerTest : public his::test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        test::seedDictionaries(db());
        // Today is 2026-12-14.
        const test::TableRow rows[] = {
            {1, "20261214", "08:00:00", "12:00:00"},
            {2, "20261214", "14:00:00", "17:30:00", 10, 0, 0, 0, 0, "0", "0", 102},
            {3, "20261214", "22:00:00", "08:00:00"},                                // tonight, past midnight
            {4, "20261213", "22:00:00", "08:00:00"},                                // last night
            {5, "20261214", "08:00:00", "12:00:00", 10, 0, 0, 0, 0, "1"},          // clinic stopped
            {6, "20261214", "08:00:00", "12:00:00", 10, 0, 0, 0, 0, "2"},          // numbers stopped
            {7, "20261214", "08:00:00", "17:00:00", 5, 3, 2, 0},                    // ordinary numbers used up
            {8, "20261214", "08:00:00", "17:00:00", 5, 3, 2, 0, 0, "0", "1"},      // used up, extra numbers allowed
            {9, "20261215", "08:00:00", "12:00:00"},                                // tomorrow
            {10, "20261214", "08:00:00", "12:00:00", 10, 2, 2, 2},                 // appointments used up
            {11, "20261214", "08:00:00", "12:00:00", 10, 0, 0, 0, 1, "0", "0", 103}, // advance numbers
            {12, "20261212", "08:00:00", "12:00:00"},                               // older than yesterday
        };
        for (const auto& r : rows)
            test::addTable(db(), r);
    }

    QList<qint64> ids(const PickerFilter& filter, const QDateTime& now)
    {
        QList<qint64> out;
        for (const db::Row& r : listNumberTables(db(), filter, now))
            out << r.integer(u"GHHBID");
        // Sorted because the expected lists are in ascending id order; the order in which the
        // picker returns its rows is therefore not tested.
        std::sort(out.begin(), out.end());
        return out;
    }
};

QDateTime pickerAt(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

// With no date set, the day follows from now, and a table drops out once its end is before now or
// before the floor, whichever is later. A table that ends past midnight belongs to the day it
// starts: table 3 of the 14th is still listed at 07:59 on the 15th, and table 4 of the 13th at
// 01:00 on the 14th. A date other than today switches the time check off, so table 9 appears
// despite a floor of 23:00.
TEST_F(PickerTest, ListingByModeDayTimeAndFloor)
{
    const struct {
        const char* name;
        const char* mode;
        QDate date;
        const char* floor;
        QDateTime now;
        QList<qint64> expected;
    } cases[] = {
        {"morning, floor pickerAt now", "0", {}, "09:30:00", pickerAt(14, 9, 30), {1, 2, 3, 8, 10, 11}},
        {"after midnight: last night still open", "0", {}, "01:00:00", pickerAt(14, 1), {1, 2, 3, 4, 8, 10, 11}},
        {"late evening: only tonight", "0", {}, "23:00:00", pickerAt(14, 23), {3}},
        {"empty floor is no floor", "0", {}, "", pickerAt(14, 12, 30), {2, 3, 8}},
        {"floor later than now", "0", {}, "12:30:00", pickerAt(14, 9, 30), {2, 3, 8}},
        {"next morning: tonight's table until its end", "0", {}, "07:59:00", pickerAt(15, 7, 59), {3, 9}},
        {"next morning after its end", "0", {}, "08:00:01", pickerAt(15, 8, 0), {9}},
        {"appointment mode", "1", {}, "09:30:00", pickerAt(14, 9, 30), {7, 8}},
        {"advance mode", "2", {}, "09:30:00", pickerAt(14, 9, 30), {11}},
        {"another day ignores the time", "0", QDate(2026, 12, 15), "23:00:00", pickerAt(14, 23), {9}},
        {"a day before yesterday lists nothing", "0", QDate(2026, 12, 12), "", pickerAt(14, 9), {}},
    };
    for (const auto& c : cases) {
        PickerFilter filter;
        filter.mode = S(c.mode);
        filter.date = c.date;
        filter.minEndTime = S(c.floor);
        EXPECT_EQ(ids(filter, c.now), c.expected) << c.name;
    }
}

// The texts "%" and "_S" must find nothing, since as wildcards they would match seeded doctors.
// "S" finds five tables as a contained text but none as a prefix, and letter case does not matter.
// An empty doctor text sets no condition, which leaves the class name to decide alone.
TEST_F(PickerTest, SearchTextsAreBoundAndLiteral)
{
    const struct {
        const char* doctor;
        SearchKey key;
        bool prefix;
        const char* className;
        QList<qint64> expected;
    } cases[] = {
        {"LS", SearchKey::Pinyin, true, "", {2}},
        {"ls", SearchKey::Pinyin, true, "", {2}},
        {"S", SearchKey::Pinyin, false, "", {1, 2, 3, 8, 10}},
        {"S", SearchKey::Pinyin, true, "", {}},
        {"0103", SearchKey::Code, true, "", {11}},
        {"%", SearchKey::Pinyin, false, "", {}},
        {"_S", SearchKey::Wubi, false, "", {}},
        {"", SearchKey::Pinyin, false, "专家门诊", {}},
        {"", SearchKey::Pinyin, false, "普通门诊", {1, 2, 3, 8, 10, 11}},
    };
    for (const auto& c : cases) {
        PickerFilter filter;
        filter.minEndTime = S("09:30:00");
        filter.doctorText = S(c.doctor);
        filter.doctorKey = c.key;
        filter.prefixMatch = c.prefix;
        filter.className = S(c.className);
        EXPECT_EQ(ids(filter, pickerAt(14, 9, 30)), c.expected) << c.doctor << " " << c.className;
    }
    // This filter is reused, so each check changes one condition and keeps the prefix matching set
    // here.
    PickerFilter byDepartment;
    byDepartment.departmentText = S("W");
    byDepartment.prefixMatch = true;
    EXPECT_TRUE(ids(byDepartment, pickerAt(14, 9, 30)).isEmpty());
    byDepartment.departmentText = S("N");
    EXPECT_EQ(ids(byDepartment, pickerAt(14, 9, 30)), (QList<qint64>{1, 2, 3, 8, 10, 11}));
    // Cleared so that the empty result below tests the hospital condition on its own.
    byDepartment.departmentText.clear();
    byDepartment.hospitalOfDepartment = 21;
    EXPECT_TRUE(ids(byDepartment, pickerAt(14, 9, 30)).isEmpty());
}

// Inherits the seeded tables and dictionaries but not the picker tests, which run only for their
// own fixture.
class DayCheckTest : public PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (1, '自费'), (5, '市公医')"));
        save.commit();
    }
    // The patient is fixed at 77, the number each check below passes. Only the department number
    // is stored, so the names in the expected messages come from the seeded dictionaries.
    void registration(qint64 id, const char* date, int fee, const char* doctor, const char* state = "1", int dept = 11)
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHKS00, JZYSXM, FBBH00, THBZ00) "
                    "VALUES (:id, :no, 77, :date, :dept, :doctor, :fee, :state)"),
                  {{S("id"), id}, {S("no"), QString::number(id)}, {S("date"), S(date)}, {S("dept"), dept},
                   {S("doctor"), S(doctor)}, {S("fee"), fee}, {S("state"), S(state)}});
        save.commit();
    }
    const QDate today{2026, 12, 14};
    const QDate tomorrow{2026, 12, 15};
};

TEST_F(DayCheckTest, NoRegistrationThatDayAsksNothing)
{
    // Neither row counts for tomorrow: this one is on another day and the next has state "0". No
    // answer is queued, as no box may appear.
    registration(1, "20261214", 1, "张三");
    registration(2, "20261215", 1, "张三", "0"); // given back
    EXPECT_FALSE(stopForDayRegistrations(db(), ask, tomorrow, today, 77, 0, false));
    EXPECT_TRUE(ask.shown().empty());
}

TEST_F(DayCheckTest, AnotherRegistrationThatDayAsksWithItsDepartmentsAndDoctors)
{
    registration(1, "20261215", 1, "张三");
    registration(2, "20261215", 1, "", "2", 12);
    // One answer is used per box, in this order: No makes the first call return true, which stops
    // the registration, and Yes lets the second go on.
    ask.answer(Answer::No).answer(Answer::Yes);
    EXPECT_TRUE(stopForDayRegistrations(db(), ask, tomorrow, today, 77, 0, false));
    EXPECT_FALSE(stopForDayRegistrations(db(), ask, tomorrow, today, 77, 0, false));
    ASSERT_EQ(ask.shown().size(), 2u);
    EXPECT_EQ(ask.shown()[0].caption, S("提示"));
    EXPECT_EQ(ask.shown()[0].text, S("该病人2026-12-15已在‘内科(张三)  外科  ’挂过号，是否继续？"));
    EXPECT_EQ(ask.shown()[0].buttons, Buttons::YesNo);

    // The two rows of the 15th must not show up in the question for the 14th. When the day asked
    // about is today, the message says so in words instead of giving the date.
    registration(3, "20261214", 1, "李四");
    ask.answer(Answer::Yes);
    EXPECT_FALSE(stopForDayRegistrations(db(), ask, today, today, 77, 0, false));
    EXPECT_EQ(ask.last().text, S("该病人当天已在‘内科(李四)  ’挂过号，是否继续？"));
}

// The number before the last flag is the limit, and it is reached when the count equals it: two
// registrations of fee class 5 against a limit of 2. The flag then decides whether the clerk may
// go on.
TEST_F(DayCheckTest, ThePublicMedicalLimit)
{
    registration(1, "20261215", 5, "张三");
    registration(2, "20261215", 5, "李四");
    ask.answer(Answer::Yes);
    EXPECT_FALSE(stopForDayRegistrations(db(), ask, tomorrow, today, 77, 2, true));
    EXPECT_EQ(ask.last().text, S("该公医病人2026-12-15挂公医号已达2次,系统限定2026-12-15已不能再挂公医号了,费别修改为“自费”后才可以再挂号！是否继续？"));

    // With the flag false the box has only an Ok button, so the call returns true whatever the
    // clerk does.
    ask.answer(Answer::Ok);
    EXPECT_TRUE(stopForDayRegistrations(db(), ask, tomorrow, today, 77, 2, false));
    EXPECT_EQ(ask.last().text, S("该公医病人2026-12-15挂号已达2次,系统限定2026-12-15已不能再进行挂号了！"));
    EXPECT_EQ(ask.last().buttons, Buttons::Ok);

    // Under the limit the plain same-day question is asked.
    ask.answer(Answer::Yes);
    // Two registrations are below a limit of 3, so Yes to the ordinary question is enough to go
    // on.
    EXPECT_FALSE(stopForDayRegistrations(db(), ask, tomorrow, today, 77, 3, false));
    EXPECT_EQ(ask.last().text, S("该病人2026-12-15已在‘内科(张三)  内科(李四)  ’挂过号，是否继续？"));
}

} // namespace
} // namespace his::registration
