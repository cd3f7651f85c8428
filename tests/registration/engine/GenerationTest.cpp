/*
 * Covers the path from weekly schedule rows to the dated number tables that patients are
 * registered against. Schedule rows name a weekday and a period, generateNumberTables turns them
 * into one table per matching date, and the tests read these back through the views. Further tests
 * cover the rules for quota details and weekday numbers, saving and deleting a single table
 * through its form, its flags, and stopping or saving schedule rows. The fixtures share the seeded
 * dictionaries and a fixed Monday, so the expected dates can be written out.
 */
#include "Seed.h"

#include "platform/db/StoredProc.h"
#include "platform/core/Text.h"
#include "registration/engine/NumberTables.h"
#include "registration/engine/Schedules.h"
#include "server/procedures/ScheduleRules.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::registration {
namespace {

using test::count;

class GenerationTest : public his::test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        test::seedDictionaries(db());
    }
    // 14 December 2026 is a Monday, which is weekday 2 in the schedule's numbering because Sunday
    // counts as 1.
    const QDate monday{2026, 12, 14};
};

TEST_F(GenerationTest, AWeekMakesOneTablePerRowAndDateOfItsWeekdayAndARerunAddsNothing)
{
    // The third argument is the weekday. In the week from Monday the 14th, 2 falls on the 14th, 4
    // on the 16th and 1 on Sunday the 20th. The row for weekday 3 would fall on the 15th, but it
    // is stopped and must produce no table.
    const qint64 mon = test::addScheduleRow(db(), 101, 11, 2, S("上午"));
    test::addScheduleRow(db(), 102, 11, 4, S("下午"), S("专家门诊"), 8, 0, QString());
    const qint64 sun = test::addScheduleRow(db(), 103, 12, 1, S("夜间"));
    const qint64 stopped = test::addScheduleRow(db(), 101, 12, 3, S("上午"));
    setScheduleStopped(db(), stopped, true);

    // Both ends of the range are included, so six days after Monday still reaches Sunday. The
    // pattern "%" stands for all hospitals.
    const SaveOutcome first = generateNumberTables(db(), monday, monday.addDays(6), S("%"));
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    const db::ResultSet tables = db().query(S("SELECT * FROM VW_SF_YSGHHB ORDER BY GHMZSJ"));
    ASSERT_EQ(tables.size(), 3);
    // Start and end times follow from the period's name. The night period runs from 22:00 to
    // 08:00, so its end is smaller than its start, and a comparison of the two must allow for
    // that.
    const struct { const char* date; const char* start; const char* end; const char* doctor; const char* cls; int quota;
                   int booked; const char* detail; } expected[] = {
        {"20261214", "08:00:00", "12:00:00", "张三", "普通门诊", 20, 5, "3,2"},
        {"20261216", "14:00:00", "17:30:00", "李四", "专家门诊", 8, 0, ""},
        {"20261220", "22:00:00", "08:00:00", "王五", "普通门诊", 20, 5, "3,2"},
    };
    for (int i = 0; i < 3; ++i) {
        const db::Row& t = tables[i];
        // Adds the date to failure messages, since the checks below are the same for all three
        // tables.
        SCOPED_TRACE(expected[i].date);
        EXPECT_EQ(t.str(u"GHMZSJ"), S(expected[i].date));
        EXPECT_EQ(t.str(u"GHQSSJ"), S(expected[i].start));
        EXPECT_EQ(t.str(u"GHJSSJ"), S(expected[i].end));
        EXPECT_EQ(t.str(u"YSXM00"), S(expected[i].doctor));
        EXPECT_EQ(t.str(u"GHLBMC"), S(expected[i].cls));
        EXPECT_EQ(t.integer(u"GHXHS0"), expected[i].quota);
        // A new table begins with MRXHS0 equal to the quota and SDSYMX equal to the appointment
        // detail, while the count of used numbers starts at 0.
        EXPECT_EQ(t.integer(u"MRXHS0"), expected[i].quota);
        EXPECT_EQ(t.integer(u"YYXHS0"), expected[i].booked);
        EXPECT_EQ(t.str(u"YYXHMX"), S(expected[i].detail));
        EXPECT_EQ(t.str(u"SDSYMX"), S(expected[i].detail));
        EXPECT_EQ(t.str(u"CKMC00"), S("内科一诊室"));
        EXPECT_EQ(t.str(u"ZZGHBZ"), S("1"));
        EXPECT_EQ(t.str(u"TZBZ00"), S("0"));
        EXPECT_EQ(t.integer(u"GHYGHS"), 0);
    }
    // The table keeps the id of the schedule row it was made from.
    EXPECT_EQ(tables[0].integer(u"YSPBID"), mon);
    EXPECT_EQ(tables[2].integer(u"YSPBID"), sun);

    // A used table stays as it is when the range is generated again over a longer span.
    db::SaveScope use(db());
    db().exec(S("UPDATE SF_YSGHHB SET GHYGHS = 4 WHERE GHMZSJ = '20261214'"));
    use.commit();
    // One more day brings in Monday the 21st, so the three existing tables become four. The count
    // of 4 used numbers set above must survive, which it would not if the run replaced existing
    // tables.
    ASSERT_TRUE(generateNumberTables(db(), monday, monday.addDays(7), S("%")).ok);
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM SF_YSGHHB")), 4);
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM SF_YSGHHB WHERE GHMZSJ = '20261221'")), 1);
    EXPECT_EQ(count(db(), S("SELECT GHYGHS FROM SF_YSGHHB WHERE GHMZSJ = '20261214'")), 4);
}

TEST_F(GenerationTest, OnlyTheHospitalAsked)
{
    test::addScheduleRow(db(), 101, 11, 2, S("上午"));
    test::addScheduleRow(db(), 102, 21, 2, S("上午"));
    // Department 21 belongs to hospital 02 and department 11 does not, so one of the two rows is
    // used. The range of a single day also shows that equal start and end dates are accepted.
    ASSERT_TRUE(generateNumberTables(db(), monday, monday, S("02")).ok);
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM SF_YSGHHB")), 1);
    EXPECT_EQ(count(db(), S("SELECT GHKSBH FROM SF_YSGHHB")), 21);
}

TEST_F(GenerationTest, ARefusedRunLeavesNoRow)
{
    // The first row is valid and would give a table on its own. The count of 0 further down shows
    // that one bad class name makes the entire run leave nothing behind.
    test::addScheduleRow(db(), 101, 11, 2, S("上午"));
    test::addScheduleRow(db(), 102, 11, 2, S("上午"), S("不存在的类别"));
    const SaveOutcome outcome = generateNumberTables(db(), monday, monday.addDays(6), S("%"));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, S("挂号类别“不存在的类别”不存在!"));
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM SF_YSGHHB")), 0);

    const SaveOutcome backwards = generateNumberTables(db(), monday.addDays(1), monday, S("%"));
    EXPECT_EQ(backwards.message, S("号表开始时间不能大于号表截止时间!"));
}

TEST(QuotaDetail, PartsMustBeWholeNumbersAddingUpToTheAppointmentQuota)
{
    using server::QuotaDetailCheck;
    // Blanks around a part are allowed, and an empty detail passes whatever the quota is. The
    // parts in "3,,2", "1.5,3.5" and "-1,6" would add up to 5, but they are refused for their
    // form, so that check comes before the sum.
    const struct { const char* detail; int quota; QuotaDetailCheck expected; } cases[] = {
        {"3,2", 5, QuotaDetailCheck::Ok},
        {" 1, 4 ", 5, QuotaDetailCheck::Ok},
        {"", 7, QuotaDetailCheck::Ok},
        {"3,,2", 5, QuotaDetailCheck::NotWholeNumbers},
        {"3,a", 5, QuotaDetailCheck::NotWholeNumbers},
        {"1.5,3.5", 5, QuotaDetailCheck::NotWholeNumbers},
        {"-1,6", 5, QuotaDetailCheck::NotWholeNumbers},
        {"3,2", 6, QuotaDetailCheck::WrongSum},
        {"0", 1, QuotaDetailCheck::WrongSum},
    };
    for (const auto& c : cases)
        EXPECT_EQ(server::checkQuotaDetail(S(c.detail), c.quota), c.expected) << c.detail << " / " << c.quota;
}

TEST(ScheduleWeekday, SundayIsOne)
{
    // 13 December 2026 is a Sunday, so i = 0 must give 1 and i = 6, the Saturday, must give 7.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(server::scheduleWeekday(QDate(2026, 12, 13).addDays(i)), i + 1);
    EXPECT_EQ(weekdayNumber(S("星期日")), 1);
    EXPECT_EQ(weekdayNumber(S("星期六")), 7);
    // The short form of a weekday name is not recognised; 0 lies outside the valid range of 1 to 7
    // and marks that.
    EXPECT_EQ(weekdayNumber(S("周一")), 0);
}

class NumberTableEditTest : public GenerationTest {
protected:
    // Returns a form that passes the checks: the detail 3,2 adds up to the appointment quota of 5.
    // The counts are text as typed by the user, and the two used counts are left blank. Tests
    // change single fields from here.
    NumberTableForm form()
    {
        NumberTableForm f;
        f.department = 11;
        f.doctor = 101;
        f.place = S("内科一诊室");
        f.className = S("普通门诊");
        f.date = monday;
        f.start = S("08:00:00");
        f.end = S("12:00:00");
        f.quota = S("10");
        f.appointmentQuota = S("5");
        f.detail = S("3,2");
        return f;
    }
};

TEST_F(NumberTableEditTest, TheFormRefusesInItsOrderBeforeAnythingIsSent)
{
    // Each case contains one fault, so the field and message reported belong to it. The used
    // counts may be blank, as the detail cases show, but the appointment quota may not. In the
    // eighth case the detail adds up to 5 against a quota of 6.
    const struct { const char* quota; const char* booked; const char* used; const char* bookedUsed; const char* detail;
                   qint64 doctor; FormField field; const char* message; } cases[] = {
        {"x", "5", "", "", "3,2", 101, FormField::Quota, "您所输入的挂号数不是有效的整数值,请重新输入!"},
        {"10", "", "", "", "", 101, FormField::AppointmentQuota, "您所输入的预约号数不是有效的整数值,请重新输入!"},
        {"10", "5", "a", "", "3,2", 101, FormField::Used, "您所输入的已挂号数不是有效的整数值,请重新输入!"},
        {"10", "5", "0", "b", "3,2", 101, FormField::AppointmentsUsed, "您所输入的已预约号数不是有效的整数值,请重新输入!"},
        {"10", "5", "11", "0", "3,2", 101, FormField::Used, "您所输入的已挂号数大于挂号总数,非法数据!"},
        {"10", "5", "0", "6", "3,2", 101, FormField::AppointmentsUsed, "您所输入的已预约号数大于预约总数,非法数据!"},
        {"10", "5", "", "", "3,,2", 101, FormField::Detail, "您所输入的预约限号明细不对,请重新输入！"},
        {"10", "6", "", "", "3,2", 101, FormField::Detail, "您所输入的预约限号明细累加不等于预约限号数,请重新输入！"},
        {"10", "5", "", "", "3,2", 0, FormField::Doctor, "请先选择医生!"},
    };
    for (const auto& c : cases) {
        NumberTableForm f = form();
        f.quota = S(c.quota);
        f.appointmentQuota = S(c.booked);
        f.used = S(c.used);
        f.appointmentsUsed = S(c.bookedUsed);
        f.detail = S(c.detail);
        f.doctor = c.doctor;
        const FormOutcome outcome = saveNumberTable(db(), f, S("1"));
        // ran stays false when the form itself is refused; the procedure's own result would be in
        // save.
        EXPECT_FALSE(outcome.ran) << c.message;
        EXPECT_EQ(outcome.field, c.field) << c.message;
        EXPECT_EQ(outcome.message, S(c.message));
    }
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM SF_YSGHHB")), 0);
}

TEST_F(NumberTableEditTest, AddEditAndNoDeleteOfAUsedTable)
{
    const FormOutcome added = saveNumberTable(db(), form(), S("1"));
    // Both parts are needed: ran says that the form's checks passed, and save.ok that the
    // procedure accepted the row.
    ASSERT_TRUE(added.ran && added.save.ok) << added.save.message.toStdString();
    const db::Row row = db().query(S("SELECT * FROM VW_SF_YSGHHB")).first();
    EXPECT_EQ(row.str(u"YSXM00"), S("张三"));

    NumberTableForm edit = form();
    // The id directs operations "2" and "3" to the existing table; the first changes it and the
    // second deletes it.
    edit.id = row.integer(u"GHHBID");
    edit.quota = S("12");
    edit.appointmentsUsed = S("1");
    ASSERT_TRUE(saveNumberTable(db(), edit, S("2")).save.ok);
    const db::Row changed = db().query(S("SELECT * FROM VW_SF_YSGHHB")).first();
    EXPECT_EQ(changed.integer(u"GHXHS0"), 12);
    // Appointments used but no numbers: the list lets it through, the procedure keeps it.
    EXPECT_EQ(deleteRefusal(changed), S("该号表记录已被使用,不能再被删除!"));
    // One used appointment is enough to block the delete, even though no number has been used. The
    // procedure gives the same answer as deleteRefusal, so a caller that skips that check is still
    // refused.
    const FormOutcome removed = saveNumberTable(db(), edit, S("3"));
    EXPECT_FALSE(removed.save.ok);
    EXPECT_EQ(removed.save.message, S("该号表记录已被使用,不能再被删除!"));
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM SF_YSGHHB")), 1);

    // Setting the used appointments back to 0 through an edit frees the table for deletion.
    edit.appointmentsUsed = S("0");
    ASSERT_TRUE(saveNumberTable(db(), edit, S("2")).save.ok);
    EXPECT_TRUE(saveNumberTable(db(), edit, S("3")).save.ok);
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM SF_YSGHHB")), 0);
}

TEST_F(NumberTableEditTest, FlagsSwitchOneTable)
{
    test::addTable(db(), {1, "20261214", "08:00:00", "12:00:00"});
    test::addTable(db(), {2, "20261214", "14:00:00", "17:30:00"});
    setTableFlag(db(), 1, TableFlag::NumbersStopped, true);
    setTableFlag(db(), 1, TableFlag::ExtraNumbers, true);
    setTableFlag(db(), 1, TableFlag::SelfService, true);
    // The three flags are read as one string: TZBZ00 is 2 for stopped numbers, followed by a 1
    // each for extra numbers and self-service. The second table must stay at 000.
    EXPECT_EQ(db().queryValue(S("SELECT TZBZ00 || SFZJGH || ZZGHBZ FROM SF_YSGHHB WHERE GHHBID = 1")).toString(), S("211"));
    EXPECT_EQ(db().queryValue(S("SELECT TZBZ00 || SFZJGH || ZZGHBZ FROM SF_YSGHHB WHERE GHHBID = 2")).toString(), S("000"));
    // Stopped and NumbersStopped share the column TZBZ00, so switching Stopped off also clears the
    // 2 that was set for NumbersStopped.
    setTableFlag(db(), 1, TableFlag::Stopped, false);
    EXPECT_EQ(db().queryValue(S("SELECT TZBZ00 FROM SF_YSGHHB WHERE GHHBID = 1")).toString(), S("0"));
}

TEST_F(GenerationTest, ABulkStopChangesOnlyTheFilteredRows)
{
    const qint64 mon11 = test::addScheduleRow(db(), 101, 11, 2, S("上午"));
    test::addScheduleRow(db(), 102, 11, 3, S("上午"));
    test::addScheduleRow(db(), 103, 12, 2, S("上午"));
    const qint64 other = test::addScheduleRow(db(), 101, 21, 2, S("上午"));
    // Sorted by id, so that the result can be compared with a list in the order the rows were
    // added.
    const auto stoppedIds = [&] {
        QList<qint64> ids;
        for (const db::Row& r : db().query(S("SELECT YSPBID FROM SF_YSPBB0 WHERE TZBZ00 = '1' ORDER BY YSPBID")))
            ids << r.integer(u"YSPBID");
        return ids;
    };
    ScheduleFilter filter;
    filter.department = S("内科");
    filter.weekday = 2;
    // The filter's conditions are combined: the other rows fail on the weekday or on the
    // department, which leaves one.
    EXPECT_EQ(setAllStopped(db(), filter, true), 1);
    EXPECT_EQ(stoppedIds(), QList<qint64>{mon11});

    // A quote in a filter is a name like any other.
    filter.department = S("内科' OR '1'='1");
    EXPECT_EQ(setAllStopped(db(), filter, true), 0);

    ScheduleFilter doctor;
    doctor.doctor = S("张三");
    doctor.hospitalId = S("02");
    // Doctor 张三 has rows in departments 11 and 21, and the hospital narrows them to the second.
    // The first row is still stopped from the earlier call, so both ids are listed next.
    EXPECT_EQ(setAllStopped(db(), doctor, true), 1);
    EXPECT_EQ(stoppedIds(), (QList<qint64>{mon11, other}));

    // An empty filter selects all four rows. The returned number counts the rows selected, not
    // those whose flag changed, as just two of them were stopped.
    EXPECT_EQ(setAllStopped(db(), ScheduleFilter{}, false), 4);
    EXPECT_TRUE(stoppedIds().isEmpty());
    // The filter still holds the name with the quote, which matches no department in the listing
    // either. With the real name put back, it finds the Monday row.
    EXPECT_EQ(listSchedule(db(), filter).size(), 0);
    filter.department = S("内科");
    EXPECT_EQ(listSchedule(db(), filter).size(), 1);
}

TEST_F(GenerationTest, TheScheduleProcedureRefusesWhatTheDialogWouldAndStoresNames)
{
    ScheduleRow row;
    row.department = 11;
    row.doctor = 102;
    row.place = S("内科一诊室");
    row.className = S("普通门诊");
    row.weekday = 4;
    row.period = S("下午");
    row.quota = 10;
    row.appointmentQuota = 5;
    row.detail = S("3,2");
    ASSERT_TRUE(saveSchedule(db(), row, S("1")).ok);
    // The view supplies the names for the stored ids, and weekday 4 is shown as Wednesday because
    // Sunday is 1.
    const db::Row saved = db().query(S("SELECT * FROM VW_SF_YSPBB0")).first();
    EXPECT_EQ(saved.str(u"YSXM00"), S("李四"));
    EXPECT_EQ(saved.str(u"YSKSMC"), S("内科"));
    EXPECT_EQ(saved.str(u"PBXQMC"), S("星期三"));

    // The parts now add up to 6 against an appointment quota of 5.
    row.detail = S("4,2");
    EXPECT_EQ(saveSchedule(db(), row, S("1")).message, S("您所输入的预约限号明细累加不等于预约限号数,请重新输入！"));
    // An empty detail is acceptable, so clearing it leaves the period as the one fault in the row.
    row.detail.clear();
    row.period = S("黄昏");
    EXPECT_EQ(saveSchedule(db(), row, S("1")).message, S("您所输入的门诊时间不正确,请重新输入！"));
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM SF_YSPBB0")), 1);
}

} // namespace
} // namespace his::registration
