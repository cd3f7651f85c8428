// Registration volumes by day and department, by department and class, the month's calendar, and
// the card desk's business: every cell against the test's own counts over a month; a cancelled
// registration and an appointment counted by none; the period's edges; every filter bound.
#include "platform/core/Text.h"
#include "reports/RegistrationMonth.h"
#include "reports/engine/CardBusiness.h"
#include "reports/engine/RegistrationFees.h"
#include "reports/engine/RegistrationVolumes.h"
#include "reports/engine/StatisticRun.h"
#include "session/LoginValues.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <functional>
#include <map>

namespace his::reports {
namespace {

using Reg = RegistrationMonth::Registration;

// Runs the registration reports over a seeded month and compares what they return with counts the
// tests make themselves from RegistrationMonth. A test builds ReportInputs with period() or
// month(), sends a ReportDescription through run(), and turns the rows into short texts, so one
// list comparison covers values, captions, column order and, unless both lists are sorted first,
// row order. Tests needing special data commit it through a SaveScope before running a report. The
// fees per patient are read by their own functions with a RegistrationFeeFilter, while
// CardBusinessTest reuses this fixture for the card desk's journal.
class RegistrationVolumesTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        RegistrationMonth::seed(db());
        // The cards are seeded here because CardBusinessTest inherits this SetUp.
        RegistrationMonth::seedCards(db());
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
    static ReportInputs month() { return period(QDate(2026, 11, 1), QTime(0, 0), QDate(2026, 11, 30), QTime(23, 59, 59)); }
    StatisticResult run(const ReportDescription& d, const ReportInputs& in)
    {
        // Reports a failed run but still returns the result. Tests that expect a refusal call
        // StatisticRun directly, since going through here would fail them.
        StatisticResult r = StatisticRun(db(), d).run(in);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r;
    }
    // "caption=value" of each visible cell holding a count, in column order, after the row's label.
    static QStringList cells(const ReportDescription& d, const StatisticResult& r, const char* labelField)
    {
        QStringList out;
        // Captions and visibility depend on the result as well as on the description, so the
        // columns are worked out anew for each result.
        const std::vector<ResultColumn> columns = resultColumns(d, r);
        for (const db::Row& row : r.rows) {
            QString text = row.str(S(labelField)).trimmed();
            // Hidden, null and zero cells are left out of the text, so the expected texts must
            // name only counts above zero. Each remaining cell is read as an integer, which rules
            // this helper out for reports with visible text columns besides the label.
            for (const ResultColumn& c : columns)
                if (c.visible && c.field != S(labelField) && !row.isNull(c.field) && row.integer(c.field) != 0)
                    text += u' ' + c.caption + u'=' + QString::number(row.integer(c.field));
            out << text;
        }
        return out;
    }
    static std::vector<Reg> valid()
    {
        // Keeps the order of registrations(); tests that pick a registration by its position rely
        // on that.
        std::vector<Reg> out;
        for (const Reg& r : RegistrationMonth::registrations())
            if (!r.cancelled)
                out.push_back(r);
        return out;
    }
};

TEST_F(RegistrationVolumesTest, EachDayCountsItsValidRegistrationsPerDepartmentWithFirstAndReturnVisits)
{
    const ReportDescription& d = registrationsByDepartment();
    const StatisticResult r = run(d, month());
    // Departments are numbered in their own order and captioned from the batch.
    const QString names[] = {RegistrationMonth::deptName(RegistrationMonth::DeptInternal),
                             RegistrationMonth::deptName(RegistrationMonth::DeptSurgery),
                             RegistrationMonth::deptName(RegistrationMonth::DeptSouth)};
    // Keyed by yyyyMMdd text, so walking the map gives the days in calendar order, which is the
    // row order the report must have.
    std::map<QString, std::map<QString, qint64>> expected;
    for (const Reg& g : valid()) {
        std::map<QString, qint64>& day = expected[g.date];
        // The index works because the three departments have consecutive numbers starting at
        // DeptInternal. Another department in the seeded month would need its place in names.
        day[names[g.dept - RegistrationMonth::DeptInternal]] += 1;
        day[g.firstVisit ? S("初诊") : S("复诊")] += 1;
        day[S("合计")] += 1;
    }
    QStringList want;
    for (const auto& [date, counts] : expected) {
        // The order of the parts follows the report's columns: the total, the departments by
        // number, then first and return visits.
        QString text = date + S(" 合计=") + QString::number(counts.at(S("合计")));
        for (const QString& name : names)
            if (counts.contains(name))
                text += u' ' + name + u'=' + QString::number(counts.at(name));
        for (const char* visit : {"初诊", "复诊"})
            if (counts.contains(S(visit)))
                text += u' ' + S(visit) + u'=' + QString::number(counts.at(S(visit)));
        want << text;
    }
    EXPECT_EQ(cells(d, r, "BMMC00"), want);
    // A column beyond the departments has no caption and stays hidden; counts show as plain numbers.
    for (const ResultColumn& c : resultColumns(d, r)) {
        // Three departments take up the first three numbered columns; this is the fourth.
        if (c.field == u"SFXM04") {
            EXPECT_FALSE(c.visible);
        }
        // In this report the field BMMC00 is the row label and holds the day, hence the date
        // caption.
        if (c.field == u"BMMC00") {
            EXPECT_EQ(c.caption, S("挂号日期"));
        }
        EXPECT_FALSE(c.amount) << c.field.toStdString();
    }
}

TEST_F(RegistrationVolumesTest, ThePeriodsMomentsAreIncludedAtBothEndsAndCancelledRegistrationsAndAppointmentsCountNowhere)
{
    // November 2nd: registrations at 07:14 and 10:15; the first, second or none inside.
    const auto total = [this](QTime from, QTime to) {
        const StatisticResult r = run(registrationsByDepartment(), period(QDate(2026, 11, 2), from, QDate(2026, 11, 2), to));
        // A period with nothing in it gives no row at all, read here as 0. Otherwise the single
        // day asked for is the first row.
        return r.rows.empty() ? qint64(0) : r.rows.first().integer(u"XMHJ00");
    };
    std::vector<Reg> day;
    for (const Reg& g : valid())
        if (g.date == u"20261102")
            day.push_back(g);
    // The two entries are read by position below, and the checks need the earlier one first.
    ASSERT_GE(day.size(), 2u);
    const QTime first = QTime::fromString(day[0].time, S("HH:mm:ss")), second = QTime::fromString(day[1].time, S("HH:mm:ss"));
    // A period of a single second still finds the registration made in that second, so both ends
    // are inclusive. Moving the start one second on loses the first registration, and moving the
    // end one second back loses the second.
    EXPECT_EQ(total(first, first), 1);
    EXPECT_EQ(total(first.addSecs(1), second), 1);
    EXPECT_EQ(total(first.addSecs(1), second.addSecs(-1)), 0);
    EXPECT_EQ(total(QTime(0, 0), QTime(23, 59, 59)), qint64(day.size()));

    // An appointment is no visit, and a registration cancelled later is not counted either.
    {
        db::SaveScope save(db());
        // Each row fails on one mark alone: 789001 is not cancelled but is an appointment, 789002
        // is no appointment but is cancelled. A report that ignored either mark would count one
        // too many.
        save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, GHLB00, GHRQ00, GHSJ00, GHKS00, SFCZ00, THBZ00, SFYY00) VALUES "
                    "(789001, '789001', 37, '20261102', '12:00:00', 7801, '0', '1', 'Y'), "
                    "(789002, '789002', 37, '20261102', '12:00:00', 7801, '0', '0', 'N')"));
        save.commit();
    }
    EXPECT_EQ(total(QTime(0, 0), QTime(23, 59, 59)), qint64(day.size()));
    // The same day through the other report, whose rows are departments, so the day's figure is
    // the sum of their totals.
    const StatisticResult byClass = run(registrationsByClass(), period(QDate(2026, 11, 2), QTime(0, 0), QDate(2026, 11, 2), QTime(23, 59, 59)));
    qint64 sum = 0;
    for (const db::Row& row : byClass.rows)
        sum += row.integer(u"XMHJ00");
    EXPECT_EQ(sum, qint64(day.size()));
}

TEST_F(RegistrationVolumesTest, AMalformedPeriodIsRefusedUnderTheWindowsFailureCaption)
{
    ReportInputs in = month();
    // A default QTime is invalid, unlike midnight, which is a proper time.
    in.toTime = QTime();
    const StatisticResult r = StatisticRun(db(), registrationsByDepartment()).run(in);
    EXPECT_FALSE(r.ok);
    // The message names what was wrong with the input, while failureText is the caption belonging
    // to the report itself. The monthly calendar, for example, has a different one.
    EXPECT_EQ(r.message, S("统计时间不正确!"));
    EXPECT_EQ(r.failureText, S("门诊挂号科室统计失败!"));
}

TEST_F(RegistrationVolumesTest, EachDepartmentCountsItsClassesAndVisitsAndWithTheClerksEachClerkApart)
{
    const ReportDescription& d = registrationsByClass();
    for (const bool byClerk : {false, true}) {
        SCOPED_TRACE(byClerk);
        ReportInputs in = month();
        // With "0" a department is one row; with "1" it has a row for each of its clerks.
        in.values.insert(S(ClerkOption), byClerk ? S("1") : S("0"));
        const StatisticResult r = run(d, in);
        std::map<std::pair<QString, QString>, std::map<QString, qint64>> expected;
        for (const Reg& g : valid()) {
            // Without the clerk split the second half of the key is empty, so a department's
            // registrations fall together on one line. The map sorts by department name and then
            // clerk, and the report's rows must come in that same order.
            std::map<QString, qint64>& line = expected[{RegistrationMonth::deptName(g.dept), byClerk ? g.clerk : QString()}];
            line[g.firstVisit ? S("初诊") : S("复诊")] += 1;
            line[RegistrationMonth::className(g.regClass)] += 1;
            line[S("合计")] += 1;
        }
        QStringList want;
        for (const auto& [key, counts] : expected) {
            QString text = key.first;
            if (byClerk)
                text += u' ' + S("挂号员=") + key.second;
            for (const char* name : {"初诊", "复诊"})
                if (counts.contains(S(name)))
                    text += u' ' + S(name) + u'=' + QString::number(counts.at(S(name)));
            text += S(" 合计=") + QString::number(counts.at(S("合计")));
            for (const int c : {37, 38})
                if (counts.contains(RegistrationMonth::className(c)))
                    text += u' ' + RegistrationMonth::className(c) + u'=' + QString::number(counts.at(RegistrationMonth::className(c)));
            // The total is expected twice, after the visit kinds and again after the classes,
            // because the report shows two columns captioned 合计.
            text += S(" 合计=") + QString::number(counts.at(S("合计")));
            want << text;
        }
        QStringList got;
        const std::vector<ResultColumn> columns = resultColumns(d, r);
        // cells() can't be used here, as the clerk column BEIZHU holds text and that helper reads
        // integers.
        for (const db::Row& row : r.rows) {
            QString text = row.str(u"GHRQ00");
            for (const ResultColumn& c : columns) {
                if (!c.visible || c.field == u"GHRQ00")
                    continue;
                // The clerk's name is appended whenever its column is visible, so the run without
                // the clerk split also proves that the column is hidden.
                if (c.field == u"BEIZHU")
                    text += u' ' + c.caption + u'=' + row.str(c.field);
                else if (!row.isNull(c.field) && row.integer(c.field) != 0)
                    text += u' ' + c.caption + u'=' + QString::number(row.integer(c.field));
            }
            got << text;
        }
        EXPECT_EQ(got, want);
        // A class number without a class is hidden; the visit columns are never looked up.
        for (const ResultColumn& c : columns) {
            if (c.field == u"GHKS01") {
                EXPECT_FALSE(c.visible);
            }
        }
    }
}

TEST_F(RegistrationVolumesTest, TheMonthlyCalendarRunsFromTheFirstOfTheMonthInWeekBlocksWithTotalsAndTheBusiestWeekdays)
{
    const ReportDescription& d = registrationsByClass();
    // Any day of the month gives the whole month.
    ReportInputs in = period(QDate(2026, 11, 17), QTime(8, 0), QDate(2026, 11, 17), QTime(9, 0));
    // The option turns the same report description into the calendar, with its own failure caption
    // and row layout.
    in.values.insert(S(MonthlyOption), S("1"));
    const StatisticResult r = run(d, in);
    EXPECT_EQ(r.failureText, S("门诊挂号按月份统计失败!"));
    std::map<int, qint64> perDay;
    std::array<qint64, 7> weekday{};
    for (const Reg& g : valid()) {
        const QDate date = QDate::fromString(g.date, S("yyyyMMdd"));
        perDay[date.day()] += 1;
        // Qt numbers the days Monday 1 to Sunday 7. The remainder by 7 moves Sunday to 0, which
        // lines up with the fields below, where Sunday comes first.
        weekday[size_t(date.dayOfWeek() % 7)] += 1;
    }
    const char* fields[] = {"ZTIAN0", "ZYI000", "ZER000", "ZSAN00", "ZSI000", "ZWU000", "ZLIU00"};
    // November 2026 starts on a Sunday and ends on a Monday: four whole weeks and one of two days.
    ASSERT_EQ(r.rows.size(), 5 * 2 + 2 + 1);
    // A week takes two rows, the day numbers and below them the counts. Five weeks fill rows 0 to
    // 9, and the totals, the averages and the busiest weekdays follow as rows 10, 11 and 12.
    for (int week = 0; week < 5; ++week) {
        const db::Row& days = r.rows[week * 2];
        const db::Row& counts = r.rows[week * 2 + 1];
        EXPECT_EQ(days.str(u"GHRQ00"), S("第%1周").arg(week + 1));
        for (int wd = 0; wd < 7; ++wd) {
            // Holds only for a month that starts on a Sunday. In the last week, 4 * 7 + 1 + 1
            // gives Monday the 30th, and from Tuesday on the cells must be null.
            const int day = week * 7 + wd + 1;
            if (day > 30) {
                EXPECT_TRUE(days.isNull(S(fields[wd])));
                continue;
            }
            // Both kinds of cell are 12 characters wide: a day is padded to 7 with 5 blanks after
            // it, a count to 6 with 6 after it.
            EXPECT_EQ(days.str(S(fields[wd])), (QString::number(day) + S("日")).rightJustified(7) + QString(5, u' '));
            EXPECT_EQ(counts.str(S(fields[wd])), QString::number(perDay[day]).rightJustified(6) + QString(6, u' '));
        }
    }
    const db::Row& totals = r.rows[10];
    EXPECT_EQ(totals.str(u"GHRQ00"), S("合计"));
    // Starts from Monday with Sunday last. The stable sort below keeps this order among weekdays
    // with equal counts, so a tie goes to the earlier day of a week that begins on Monday.
    std::array<int, 7> order{1, 2, 3, 4, 5, 6, 0};
    for (int wd = 0; wd < 7; ++wd)
        EXPECT_EQ(totals.str(S(fields[wd])), QString::number(weekday[size_t(wd)]).rightJustified(10));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return weekday[size_t(a)] > weekday[size_t(b)]; });
    // Sunday is 0 in the test's arrays but is written as 7. If Monday, Sunday and Wednesday were
    // the busiest, the cell would read 星期1,7,3.
    const auto digit = [](int wd) { return QString::number(wd == 0 ? 7 : wd); };
    EXPECT_EQ(r.rows[11].str(u"GHRQ00"), S("日均"));
    EXPECT_EQ(r.rows[12].str(u"ZTIAN0"), S("星期") + digit(order[0]) + u',' + digit(order[1]) + u',' + digit(order[2]));
    EXPECT_EQ(monthlyTitle(in.fromDate), session::gHospitalShortName + S("2026年11月门诊诊疗量情况表"));
    // Only the label and the weekday columns show.
    QStringList shown;
    for (const ResultColumn& c : resultColumns(d, r))
        if (c.visible)
            shown << c.caption;
    EXPECT_EQ(shown, (QStringList{S(" "), S("星期日"), S("星期一"), S("星期二"), S("星期三"), S("星期四"), S("星期五"), S("星期六")}));
}

TEST_F(RegistrationVolumesTest, EachDoctorCountsHisValidRegistrationsByTheKindOfTheirClassInOneDepartmentOrAll)
{
    // One visit of the month is an emergency, whatever its class.
    const std::vector<Reg> regs = valid();
    // A reference into regs, which must therefore stay unchanged until the test ends.
    const Reg& emergency = regs[3];
    {
        db::SaveScope save(db());
        save.exec(S("UPDATE SF_BRXXB0 SET SFJZLB = '1' WHERE GHID00 = :id"), {{S("id"), emergency.id}});
        save.commit();
    }
    const ReportDescription& d = registrationsByDoctor();
    for (const char* department : {"-1", "7802"}) {
        SCOPED_TRACE(department);
        ReportInputs in = month();
        in.values.insert(S(DoctorDepartmentFilter), S(department));
        const StatisticResult r = run(d, in);
        std::map<qint64, std::map<QString, qint64>> expected;
        for (const Reg& g : regs) {
            // "-1" stands for all departments; another value keeps the registrations of that
            // department alone.
            if (S(department) != u"-1" && g.dept != S(department).toLongLong())
                continue;
            // Keyed by the doctor's number, so the rows are expected in the order of the numbers
            // and not of the names.
            std::map<QString, qint64>& doctor = expected[g.doctor];
            // The emergency mark is looked at before the class, so a class 37 registration
            // carrying it counts as 急诊 and not as 普通 as well. The three kinds therefore add up to
            // 合计.
            doctor[g.id == emergency.id ? S("急诊") : g.regClass == 37 ? S("普通") : S("其它")] += 1;
            doctor[S("合计")] += 1;
        }
        QStringList want;
        for (const auto& [doctor, counts] : expected) {
            QString text = RegistrationMonth::doctorName(doctor);
            for (const char* kind : {"普通", "急诊", "其它", "合计"})
                if (counts.contains(S(kind)))
                    text += u' ' + S(kind) + u'=' + QString::number(counts.at(S(kind)));
            want << text;
        }
        EXPECT_EQ(cells(d, r, "GHRQ00"), want);
    }
    ReportInputs bad = month();
    // The department has to be a number. Other text ends the run with a message instead of being
    // taken as part of the condition.
    bad.values.insert(S(DoctorDepartmentFilter), S("7802 OR 1=1"));
    const StatisticResult refused = StatisticRun(db(), d).run(bad);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, S("科室不正确!"));
}

TEST_F(RegistrationVolumesTest, EachDepartmentCountsItsSelfPayingAndInsuredRegistrationsAndListsOtherClassesWithZeros)
{
    {
        db::SaveScope save(db());
        // Turns the seeded fee classes into the two kinds the report tells apart: 781 becomes 1,
        // counted as self-paying, and the rest become 3, counted as insured. The limit on GHID00
        // restricts the change to numbers below those the tests insert themselves.
        save.exec(S("UPDATE SF_BRXXB0 SET FBBH00 = CASE WHEN FBBH00 = 781 THEN 1 ELSE 3 END WHERE GHID00 < 789000"));
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00) VALUES (7804, '挂号眼科', '7804', '1', '7801')"));
        // Fee class 9 belongs to neither column. The new department has no other registration, so
        // it must be listed with 0 and 0 instead of being left out.
        save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, GHLB00, GHRQ00, GHSJ00, GHKS00, FBBH00, THBZ00, SFYY00) "
                    "VALUES (789101, '789101', 37, '20261110', '10:00:00', 7804, 9, '1', 'N')"));
        save.commit();
    }
    const ReportDescription& d = registrationsByFeeClass();
    std::map<QString, std::pair<qint64, qint64>> expected{{S("挂号眼科"), {0, 0}}};
    for (const Reg& g : valid()) {
        // The list in memory still has the fee classes from before the UPDATE, so 781 is the value
        // to test for here.
        auto& e = expected[RegistrationMonth::deptName(g.dept)];
        (g.feeClass == 781 ? e.first : e.second) += 1;
    }
    QStringList want;
    for (const auto& [name, counts] : expected)
        want << name + S(" 自费病人=%1 医保病人=%2").arg(counts.first).arg(counts.second);
    const StatisticResult r = run(d, month());
    QStringList got;
    for (const db::Row& row : r.rows)
        got << row.str(u"BMMC00") + S(" 自费病人=%1 医保病人=%2").arg(row.integer(u"NUM1")).arg(row.integer(u"NUM2"));
    // Both lists are sorted first, so this test says nothing about the order of the report's rows.
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
}

// ---- the doctors' workload without drugs ----------------------------------------------------

TEST_F(RegistrationVolumesTest, EachOrderingDoctorsLinesWithoutDrugsAreSummedByAccountingItemWithDepartmentAndGrandTotals)
{
    // These lines are seeded for this test alone, not in SetUp.
    RegistrationMonth::seedWorkloadLines(db());
    const ReportDescription& d = doctorWorkload();
    const auto shown = [&](const char* level, const char* department) {
        ReportInputs in = month();
        // Assigning the whole map drops any other input. The level chooses how finely the
        // accounting items are split: the same 100.00 shows as 影像 at level 1 and as CT at level 2.
        in.values = {{S(WorkloadLevelFilter), S(level)}, {S("edKDKSMC"), S(department)}};
        const StatisticResult r = run(d, in);
        QStringList out;
        const std::vector<ResultColumn> columns = resultColumns(d, r);
        for (const db::Row& row : r.rows) {
            // The text reads department/doctor:total, followed by the visible items. A
            // department's total row has no doctor, which leaves nothing between the slash and the
            // colon.
            QString text = row.str(u"BMMC00").trimmed() + u'/' + row.str(u"ZWXM00").trimmed() + u':' + row.money(u"XMHJ00").toString(2);
            // Only the numbered item columns are listed, as the row's total already stands before
            // them. A hidden item can thus make the total larger than the items shown: 挂号内科 has
            // 140.00 against 100.00 + 30.00, the missing 10.00 being the herbal item of 乙医生.
            for (const ResultColumn& c : columns)
                if (c.visible && c.field.startsWith(S("SFXM")) && !row.isNull(c.field) && !row.money(c.field).isZero())
                    text += u' ' + c.caption + u'=' + row.money(c.field).toString(2);
            out << text;
        }
        return out;
    };
    // The drug line is left out; the herbal item's column never shows, but its amount is in the totals.
    EXPECT_EQ(shown("1", "-1"), (QStringList{S("挂号内科/甲医生:130.00 影像=100.00 检验=30.00"), S("挂号内科/乙医生:10.00"),
                                            S("挂号内科/:140.00 影像=100.00 检验=30.00"), S("挂号外科/乙医生:100.00 影像=100.00"),
                                            S("挂号外科/:100.00 影像=100.00"), S("总 计/:240.00 影像=200.00 检验=30.00")}));
    EXPECT_EQ(shown("2", "7802"), (QStringList{S("挂号外科/乙医生:100.00 CT=100.00"), S("挂号外科/:100.00 CT=100.00"),
                                             S("总 计/:100.00 CT=100.00")}));
    ReportInputs bad = month();
    // Here the level is the wrong input; the department is the valid value for all departments.
    bad.values = {{S(WorkloadLevelFilter), S("3")}, {S("edKDKSMC"), S("-1")}};
    EXPECT_FALSE(StatisticRun(db(), d).run(bad).ok);
}

// ---- registration fees per patient ----------------------------------------------------------

TEST_F(RegistrationVolumesTest, EachPatientsValidRegistrationsAreCountedWithTheirFeesAndTheBillsOnThemWithinTheCountRange)
{
    // Patient 78990 registers four times in November (one cancelled), with a bill of 30.00 on the first.
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00) VALUES (78990, 'B78990', '常来病人', 781)"));
        save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, GHKS00, FBBH00, GHJE00, GHYXM0, THBZ00, THRQ00, SFYY00) VALUES "
                    "(789201, '789201', 78990, 37, '20261103', '09:00:00', 7801, 781, 5, '挂号员甲', '1', NULL, 'N'), "
                    "(789202, '789202', 78990, 38, '20261110', '09:00:00', 7801, 781, 15, '挂号员乙', '1', NULL, 'N'), "
                    "(789203, '789203', 78990, 37, '20261120', '09:00:00', 7801, 781, 5, '挂号员甲', '1', NULL, 'N'), "
                    "(789204, '789204', 78990, 37, '20261121', '09:00:00', 7801, 781, 5, '挂号员甲', '0', '20261121', 'N')"));
        save.exec(S("INSERT INTO SF_BRFY00 (DJH000, MZID00, BRID00, HJJE00, CZRQ00, CZSJ00) VALUES (789301, 789201, 78990, 30, '20261103', '10:00:00')"));
        // The two lines add up to the bill's 30. If a join to the lines repeated the bill, the
        // amount checked below would come out as 60.
        save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, HJJE00, CZRQ00, CZSJ00) VALUES (789301, 789311, 1, 20, '20261103', '10:00:00'), "
                    "(789301, 789312, 2, 10, '20261103', '10:00:00')"));
        save.commit();
    }
    RegistrationFeeFilter f;
    f.period = {S("20261101"), S("00:00:00"), S("20261130"), S("23:59:59")};
    // The limits are texts, as typed by a user, and a blank one sets no limit.
    f.fewest = S("2");
    PatientRegistrationFees found = patientRegistrationFees(db(), f);
    ASSERT_TRUE(found.refusal.isEmpty());
    ASSERT_EQ(found.rows.size(), 1u) << "every other patient registers once";
    const db::Row& p = found.rows.first();
    EXPECT_EQ(p.str(u"BRXM00"), S("常来病人"));
    EXPECT_EQ(p.integer(u"GHS000"), 3);
    // 5 + 15 + 5 from the three valid registrations; the cancelled one would have made it 30.
    EXPECT_EQ(p.money(u"GHFZJE"), Money::fromYuan(25));
    EXPECT_EQ(p.money(u"ZJE000"), Money::fromYuan(30));
    // His registrations over the same period and class, the newest first.
    const db::ResultSet his = patientRegistrations(db(), 78990, f);
    // A registration without a bill has a null bill amount, shown as "-" to tell it from a bill of
    // zero. The field GHYS00 holds the registering clerk here.
    QStringList rows;
    for (const db::Row& r : his)
        rows << r.str(u"GHRQ00") + u' ' + r.money(u"GHFZJE").toString(2) + u' ' + (r.isNull(u"ZJE000") ? S("-") : r.money(u"ZJE000").toString(2)) + u' ' + r.str(u"GHYS00");
    EXPECT_EQ(rows, (QStringList{S("20261120 5.00 - 挂号员甲"), S("20261110 15.00 - 挂号员乙"), S("20261103 5.00 30.00 挂号员甲")}));
    // The range's ends are both in; a fee class narrows both reads.
    f.fewest = S("3");
    // With both limits at 3, the patient with exactly three valid registrations is still found.
    // Lowering the upper limit to 2 then drops him.
    f.most = S("3");
    EXPECT_EQ(patientRegistrationFees(db(), f).rows.size(), 1u);
    f.most = S("2");
    EXPECT_EQ(patientRegistrationFees(db(), f).rows.size(), 0u);
    // The count limits are cleared before the fee class is tried, so the class alone empties the
    // list: the patient's registrations are all of class 781.
    f.fewest = f.most = QString();
    f.feeClass = S("782");
    EXPECT_TRUE(patientRegistrations(db(), 78990, f).empty());
    // A count range or class that is not a whole number is refused before any read.
    for (const auto& [fewest, feeClass] : {std::pair{"2 OR 1=1", ""}, std::pair{"x", ""}, std::pair{"", "781 OR 1=1"}}) {
        // One field is wrong in each round, so each refusal is traced to its own check. It comes
        // back as a text in the result, not as an exception.
        RegistrationFeeFilter bad = f;
        bad.fewest = S(fewest);
        bad.feeClass = S(feeClass);
        EXPECT_FALSE(patientRegistrationFees(db(), bad).refusal.isEmpty()) << fewest << feeClass;
    }
}

// ---- the card desk's business ---------------------------------------------------------------

class CardBusinessTest : public RegistrationVolumesTest {
protected:
    // Each journal row becomes "card operation amount" in the order returned, so the comparisons
    // check the sorting as well.
    QStringList cards(ReportInputs in)
    {
        const StatisticResult r = run(cardBusiness(), in);
        QStringList out;
        for (const db::Row& row : r.rows)
            out << row.str(u"ICKH00") + u' ' + row.str(u"YWCZBZ") + u' ' + row.money(u"FSJE00").toString(2);
        return out;
    }
    static QString operationName(const RegistrationMonth::CardOperation& o)
    {
        static const std::map<QString, QString> names{{S("3"), S("挂失")}, {S("4"), S("作废")}, {S("5"), S("退卡")}, {S("6"), S("取消挂失")}};
        // Code 1 is a sale for staff and patient cards alike. The test tells them apart by the one
        // staff card in the seeded data, C78004.
        if (o.code == u"1")
            return o.card == u"C78004" ? S("售员工卡") : S("售病人卡");
        // An operation code missing from the names throws here, so a new kind of seeded operation
        // has to be added to the map.
        return names.at(o.code);
    }
    // The month's operations the filter keeps, in journal order.
    static QStringList expected(const std::function<bool(const RegistrationMonth::CardOperation&)>& keep)
    {
        QStringList out;
        // The journal also has operations outside November, which are dropped here just as the
        // period drops them in the report.
        for (const RegistrationMonth::CardOperation& o : RegistrationMonth::cardOperations())
            if (o.date.startsWith(S("202611")) && keep(o))
                out << o.card + u' ' + operationName(o) + u' ' + Money::fromFen(o.fen).toString(2);
        return out;
    }
};

TEST_F(CardBusinessTest, EachFilterKeepsItsOperationsOfThePeriod)
{
    const auto any = [](const RegistrationMonth::CardOperation&) { return true; };
    EXPECT_EQ(cards(month()), expected(any));
    // The operation filter takes the displayed name and compares it exactly: a blank text is no
    // filter, but "退卡 " with a trailing blank finds nothing. A quote in the operator or a fee
    // class that is no number also gives an empty list; the run itself must still succeed, because
    // cards() goes through run().
    struct Case {
        const char* name;
        const char* input;
        const char* value;
        std::function<bool(const RegistrationMonth::CardOperation&)> keep;
    } cases[] = {
        {"operation", "edCZLB00", "退卡", [](const auto& o) { return o.code == u"5"; }},
        {"staff card", "edCZLB00", "售员工卡", [](const auto& o) { return o.code == u"1" && o.card == u"C78004"; }},
        {"trailing blank", "edCZLB00", "退卡 ", [](const auto&) { return false; }},
        {"blank operation", "edCZLB00", "  ", any},
        {"operator", CardOperatorInput, "卡务员乙", [](const auto& o) { return o.clerk == 7822; }},
        {"operator quoted", CardOperatorInput, "卡务员乙' OR '1'='1", [](const auto&) { return false; }},
        {"fee class", CardFeeClassInput, "782", [](const auto& o) { return o.card == u"C78002"; }},
        {"fee class not a number", CardFeeClassInput, "782 OR 1=1", [](const auto&) { return false; }},
        {"card kind", CardKindInput, "02", [](const auto& o) { return o.card == u"C78003" || o.card == u"C78004"; }},
        {"every kind", CardKindInput, "all", any},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from plain month() inputs, so a case tests its own filter alone.
        ReportInputs in = month();
        in.values.insert(S(c.input), S(c.value));
        EXPECT_EQ(cards(in), expected(c.keep));
    }
    // The period's last moment is in, the next month's first is not.
    EXPECT_EQ(cards(period(QDate(2026, 11, 30), QTime(23, 59, 59), QDate(2026, 12, 1), QTime(0, 0))),
              (QStringList{S("C78003 作废 0.00"), S("C78001 退卡 -10.00")}));
    // The newest first where the site asks for it.
    ReportInputs newest = month();
    // The whole list must be turned round, including operations that share the same moment.
    newest.values.insert(S(CardNewestFirstInput), S("1"));
    QStringList reversed = expected(any);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(cards(newest), reversed);
}

TEST_F(CardBusinessTest, ACardsHistoryIgnoresThePeriodAndTheFiltersAndTheFooterCountsAndSums)
{
    // One hour of a single day and an operation filter, both of which would cut the list down if
    // they were applied. The card's four operations must still come back, oldest first.
    ReportInputs in = period(QDate(2026, 11, 20), QTime(0, 0), QDate(2026, 11, 20), QTime(1, 0));
    in.values.insert(S("edCZLB00"), S("挂失"));
    in.values.insert(S(CardHistoryInput), S("C78001"));
    EXPECT_EQ(cards(in), (QStringList{S("C78001 售病人卡 10.00"), S("C78001 挂失 0.00"), S("C78001 取消挂失 0.00"),
                                      S("C78001 退卡 -10.00")}));
    // The footer is worked out from the rows of the result: four operations, with the 10.00 of the
    // sale and the -10.00 of the return adding up to zero.
    const CardFooter f = cardFooter(run(cardBusiness(), in).rows);
    EXPECT_EQ(f.count, 4);
    EXPECT_EQ(f.amount, Money());
    // A card that could not be read lists nothing.
    in.values.insert(S(CardHistoryInput), QString());
    // The history input is present but empty, which is not the same as leaving it out: the report
    // stays with the single card and finds nothing, instead of falling back to the period's list.
    EXPECT_TRUE(cards(in).isEmpty());
}

} // namespace
} // namespace his::reports
