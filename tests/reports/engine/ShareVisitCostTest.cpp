// The department income share, the doctors' bonus distribution and the cost per visit, run
// through the report frame over a small December with a year-earlier and a November visit.
#include "reports/ShareMonth.h"
#include "reports/engine/ShareReports.h"
#include "reports/engine/DaySumWorker.h"
#include "reports/engine/StatisticRun.h"
#include "reports/engine/VisitCost.h"
#include "session/LoginValues.h"
#include "support/EngineFixtures.h"
#include "support/RowTexts.h"

#include <gtest/gtest.h>

namespace his::reports {
namespace {

// The tests here share one seeded month. december() builds the inputs, a test overrides single
// values, run() takes a report description through StatisticRun, and cells() or visitLine()
// flattens the rows to text, so one comparison covers names, amounts and row order. The same
// seeded lines feed all the reports: the 270.00 total of the department income share is also the
// total cost in the visit cost tables. A change to seedShareMonth therefore moves expected figures
// in several tests at once.
class ShareVisitCostTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the seeding writes through db().
        EngineDbTest::SetUp();
        seedShareMonth(db());
    }
    static ReportInputs december()
    {
        ReportInputs in;
        in.fromDate = QDate(2026, 12, 1);
        in.toDate = QDate(2026, 12, 31);
        in.fromTime = QTime(0, 0);
        in.toTime = QTime(23, 59, 59);
        // The values are the codes the procedures and filters get, while the texts below are what
        // titles and print lines show. A test that changes only a code keeps the old text, which
        // does no harm as long as it compares rows and not titles.
        in.values = {{S("edKDKSMC"), S("-1")}, {S("ExpandComboBox1"), S("1")}, {S("ckJZSJ"), S("0")}, {S("chbAYSZTJ"), S("0")},
                     {S("edYBLB00"), S("-1")}, {S("edYYJC00"), S("0")},       {S("edZXKSMC"), S("0")}, {S("CBLFBJ"), S("1")},
                     {S("chkSFBHZJ"), S("1")}, {S("RBYS"), S("0")},          {S("RBKDKS"), S("0")}};
        in.texts = {{S("ExpandComboBox1"), S("一级核算项目")}, {S("edYBLB00"), S("所有类别")}, {S("RBKDKS"), S("开单科室")}};
        return in;
    }
    // Each row as "label:total[ caption=amount ...]" over the shown numbered columns.
    static QStringList cells(const ReportDescription& d, const StatisticResult& r, const QString& label)
    {
        QStringList out;
        const std::vector<ResultColumn> columns = resultColumns(d, r);
        for (const db::Row& row : r.rows) {
            QString text = row.str(label) + u':' + row.money(u"XMHJ00").toString();
            // A null amount is skipped but a zero is printed, so "挂号人次=0.00" in an expected row
            // means the cell holds a zero and is not empty. Hidden columns are skipped too, so the
            // total can be larger than the amounts listed after it.
            for (const ResultColumn& c : columns)
                if (c.visible && c.field.startsWith(S("SFXM")) && !row.isNull(c.field))
                    text += u' ' + c.caption + u'=' + row.money(c.field).toString();
            out << text;
        }
        return out;
    }
    StatisticResult run(const ReportDescription& d, const ReportInputs& in)
    {
        // A failed run is reported here with its message, but the result is still returned, so the
        // caller goes on to its own comparison. A test that wants a refusal has to use
        // StatisticRun directly.
        StatisticRun r(db(), d);
        StatisticResult result = r.run(in);
        EXPECT_TRUE(result.ok) << result.message.toStdString();
        return result;
    }
};

TEST_F(ShareVisitCostTest, TheShareSpreadsEachDepartmentOverTheAccountingItemsOfTheLevel)
{
    // In the income rows the total holds more than the items shown: 份内科 has 210.00 against 110.00
    // + 30.00, and the other 70.00 are the drug lines. The bonus case drops them and gives 140.00.
    // Level 2 changes the captions but not the amounts. With groups, 份内科 splits into 10.00 without
    // a group and 200.00 for 一组, while all 3 registrations stay on the department's own row.
    struct Case {
        const char* mode;
        const char* level;
        bool groups;
        QStringList rows;
    } cases[] = {
        {"科室收入", "1", false,
         {S("份内科:210.00 检查=110.00 治疗=30.00 挂号人次=3.00"), S("份外科:60.00 治疗=60.00 挂号人次=2.00"),
          S("总 计:270.00 检查=110.00 治疗=90.00 挂号人次=5.00")}},
        {"科室收入", "2", false,
         {S("份内科:210.00 CT检查=110.00 针灸=30.00 挂号人次=3.00"), S("份外科:60.00 针灸=60.00 挂号人次=2.00"),
          S("总 计:270.00 CT检查=110.00 针灸=90.00 挂号人次=5.00")}},
        // The bonus leaves the drug lines out.
        {"奖金收入", "1", false,
         {S("份内科:140.00 检查=110.00 治疗=30.00 挂号人次=3.00"), S("份外科:60.00 治疗=60.00 挂号人次=2.00"),
          S("总 计:200.00 检查=110.00 治疗=90.00 挂号人次=5.00")}},
        {"科室收入", "1", true,
         {S("份内科:10.00 检查=10.00 挂号人次=3.00"), S("份内科一组:200.00 检查=100.00 治疗=30.00 挂号人次=0.00"),
          S("份外科:60.00 治疗=60.00 挂号人次=2.00"), S("总 计:270.00 检查=110.00 治疗=90.00 挂号人次=5.00")}},
    };
    for (const Case& c : cases) {
        ReportDescription d = deptIncomeShare(S(c.mode));
        ReportInputs in = december();
        in.values[S("ExpandComboBox1")] = S(c.level);
        in.values[S("chbAYSZTJ")] = c.groups ? S("1") : S("0");
        const StatisticResult r = run(d, in);
        // cells() labels a row with the department only. For the grouped case the group name is
        // put in before the first colon, which turns "份内科:200.00" into "份内科一组:200.00"; a row
        // without a group name stays as it was.
        QStringList rows = cells(d, r, S("BMMC00"));
        if (c.groups)
            for (int i = 0; i < r.rows.size(); ++i)
                rows[i].insert(rows[i].indexOf(u':'), r.rows[i].str(u"YSZMC0"));
        EXPECT_EQ(rows, c.rows) << c.mode << c.level;
    }
}

TEST_F(ShareVisitCostTest, TheTwoModesDifferInCaptionKindAndTitle)
{
    // The titles begin with this global name, so it has to be set before they are built.
    session::gHospitalShortName = S("柚城");
    const ReportDescription share = deptIncomeShare(S("科室收入")), bonus = deptIncomeShare(S("奖金收入"));
    EXPECT_EQ(share.caption, S("门诊科室收入分成报表"));
    EXPECT_EQ(bonus.caption, S("门诊科室奖金收入分配报表"));
    EXPECT_EQ(bonus.failureText, S("门诊科室奖金收入分配报表统计失败!"));
    // Both modes take the same inputs, and AS_BBLB00 tells the procedure which one is wanted: 0
    // for income, 1 for bonus.
    EXPECT_EQ(StatisticRun::procedureInputs(share, december()).value(S("AS_BBLB00")), S("0"));
    EXPECT_EQ(StatisticRun::procedureInputs(bonus, december()).value(S("AS_BBLB00")), S("1"));
    ReportInputs in = december();
    // The suffix is worked out from the inputs and has to be stored in them before title() is
    // called. The same inputs, suffix included, then go to the doctors' report, whose title shows
    // no "(记帐)".
    in.suffix = bonus.titleSuffix(in);
    EXPECT_EQ(bonus.title(in), S("柚城门诊科室奖金收入分配报表(记帐)(一级核算项目)"));
    EXPECT_EQ(doctorBonusShare().title(in), S("柚城门诊医生奖金收入分配报表(一级核算项目)"));
}

TEST_F(ShareVisitCostTest, TheBonusListsEachDoctorAboveHisDepartmentsRow)
{
    const StatisticResult r = run(doctorBonusShare(), december());
    // The department row follows its doctors and carries a name of two blanks, which cells()
    // leaves untrimmed. It sums them: 100.00 + 30.00 + 10.00 = 140.00 for 份内科. The grand total
    // adds the department rows only, 140.00 + 60.00 = 200.00, so no doctor counts twice.
    QStringList rows = cells(doctorBonusShare(), r, S("ZWXM00"));
    for (int i = 0; i < r.rows.size(); ++i)
        rows[i].prepend(r.rows[i].str(u"BMMC00") + u'/');
    EXPECT_EQ(rows, (QStringList{S("份内科/甲医:100.00 检查=100.00"), S("份内科/乙医:30.00 治疗=30.00"), S("份内科/丁医:10.00 检查=10.00"),
                                 S("份内科/  :140.00 检查=110.00 治疗=30.00"), S("份外科/丙医:60.00 治疗=60.00"),
                                 S("份外科/  :60.00 治疗=60.00"), S("总 计/  :200.00 检查=110.00 治疗=90.00")}));
}

TEST_F(ShareVisitCostTest, ARefusedOrEmptyShareShowsNoRow)
{
    ReportInputs in = december();
    in.values[S("ckJZSJ")] = S("1");
    const ReportDescription share = deptIncomeShare();
    // The run() helper expects success, so the refused run is made directly.
    StatisticRun refused(db(), share);
    EXPECT_EQ(refused.run(in).message, S("只能按记账时间统计!"));
    in = december();
    // A period without any lines is not a refusal: the run succeeds, and the result has no row at
    // all, not even a total.
    in.fromDate = in.toDate = QDate(2026, 10, 1);
    EXPECT_TRUE(run(deptIncomeShare(), in).empty());
}

// Each doctor's or department's figures: visits, cost, drugs, per visit, before, growth.
QString visitLine(const db::Row& r, const char* name)
{
    // The name is trimmed, so a row without a department name starts with the joining blank, as in
    // " 0.00 70.00 ...".
    QStringList parts{r.str(QString::fromUtf8(name)).trimmed()};
    for (const char* f : {"BQGHS0", "BQZFY0", "BQYPF0", "BQYPBL", "BQMZCJ", "BQYPCJ", "BQYBCJ", "SQGHS0", "SQMZCJ", "RJZZBL", "YPBLZD"})
        parts << r.money(QString::fromUtf8(f)).toString();
    return parts.join(u' ');
}

TEST_F(ShareVisitCostTest, TheCostPerVisitComparesEachDoctorAndDepartmentWithItsEarlierPeriod)
{
    // For 甲医 in the year comparison, 150.00 over 2 visits gives 75.00 per visit, drugs are 50.00 /
    // 150.00 = 33.33 %, and growth over 40.00 is 35.00 / 40.00 = 87.50 %. Without a visit, or
    // without an earlier figure, the quotient is shown as 0.00: 丁医 has a cost of 10.00 and no
    // visit. In the comparison with the previous period he is not listed, yet the total stays at
    // 270.00, which is 10.00 more than the three listed doctors add up to.
    struct Case {
        VisitCostKind kind;
        const char* name;
        const char* option;
        const char* value;
        QStringList rows;
    } cases[] = {
        {VisitCostKind::DoctorYear, "YSXM00", "", "",
         {S("甲医 2.00 150.00 50.00 33.33 75.00 25.00 0.00 2.00 40.00 87.50 33.33"),
          S("乙医 1.00 50.00 20.00 40.00 50.00 20.00 50.00 0.00 0.00 0.00 40.00"),
          S("丁医 0.00 10.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00"),
          S("丙医 2.00 60.00 0.00 0.00 30.00 0.00 0.00 0.00 0.00 0.00 0.00"),
          S("合计 5.00 270.00 70.00 25.93 54.00 14.00 50.00 2.00 40.00 35.00 25.93")}},
        // The doctor without a visit in either period is not listed.
        {VisitCostKind::DoctorPrevious, "YSXM00", "", "",
         {S("甲医 2.00 150.00 50.00 33.33 75.00 25.00 0.00 1.00 45.00 66.67 33.33"),
          S("乙医 1.00 50.00 20.00 40.00 50.00 20.00 50.00 0.00 0.00 0.00 40.00"),
          S("丙医 2.00 60.00 0.00 0.00 30.00 0.00 0.00 0.00 0.00 0.00 0.00"),
          S("合计 5.00 270.00 70.00 25.93 54.00 14.00 50.00 1.00 45.00 20.00 25.93")}},
        {VisitCostKind::DeptYear, "KSMC00", "", "",
         {S("份内科 3.00 210.00 70.00 33.33 70.00 23.33 50.00 2.00 40.00 75.00 33.33"),
          S("份外科 2.00 60.00 0.00 0.00 30.00 0.00 0.00 0.00 0.00 0.00 0.00"),
          S("合计 5.00 270.00 70.00 25.93 54.00 14.00 50.00 2.00 40.00 35.00 25.93")}},
        // By executing department the CT lines count at the department that carried them out.
        {VisitCostKind::DeptYear, "KSMC00", "RBKDKS", "1",
         {S(" 0.00 70.00 70.00 100.00 0.00 0.00 0.00 0.00 0.00 0.00 100.00"),
          S("份内科 3.00 30.00 0.00 0.00 10.00 0.00 30.00 2.00 0.00 0.00 0.00"),
          S("份外科 2.00 170.00 0.00 0.00 85.00 0.00 0.00 0.00 0.00 0.00 0.00"),
          S("合计 5.00 270.00 70.00 25.93 54.00 14.00 50.00 2.00 40.00 35.00 25.93")}},
        // Insured patients only (patient class 11): 乙医's one visit.
        {VisitCostKind::DoctorYear, "YSXM00", "edYBLB00", "11",
         {S("乙医 1.00 50.00 20.00 40.00 50.00 20.00 50.00 0.00 0.00 0.00 40.00"),
          S("合计 1.00 50.00 20.00 40.00 50.00 20.00 50.00 0.00 0.00 0.00 40.00")}},
    };
    for (const Case& c : cases) {
        ReportInputs in = december();
        // An empty option name means the case runs on the unchanged December inputs.
        if (*c.option)
            in.values[S(c.option)] = S(c.value);
        const StatisticResult r = run(visitCostReport(c.kind), in);
        QStringList rows;
        for (const db::Row& row : r.rows)
            rows << visitLine(row, c.name);
        EXPECT_EQ(rows, c.rows) << int(c.kind) << c.option;
    }
}

TEST_F(ShareVisitCostTest, TheCostPerVisitIsTheSameReadFromTheLinesAsFromTheDaySums)
{
    // Asked before either period (no day closed) every day is read from its lines; asked a month
    // after, every day of both periods from its day sums.
    const auto summedDays = [this] { return db().queryValue(S("SELECT COUNT(*) FROM SF_SRRHZT")).toInt(); };
    // Both periods of every kind summed, as the background day sums sum them.
    fixedClock.set(QDateTime(QDate(2027, 1, 10), QTime(9, 0)));
    // The clock has to stand after the whole range before the days are summed. The two Decembers
    // and November make 31 + 31 + 30 = 92 days, and the range also covers the months between them,
    // so more than 92 must be summed. This is an assertion because the comparisons below mean
    // little without the sums.
    ASSERT_GT(reports::DaySumWorker::sumDays(db(), S("20251201"), S("20261231")), 92);
    for (const VisitCostKind kind : {VisitCostKind::DoctorYear, VisitCostKind::DoctorPrevious, VisitCostKind::DeptYear, VisitCostKind::DeptPrevious})
        for (const char* basis : {"0", "1"}) {
            ReportInputs in = december();
            in.values[S("RBKDKS")] = S(basis);
            // The sums already exist at this point; moving the clock back before both periods is
            // what makes the run read the lines.
            fixedClock.set(QDateTime(QDate(2025, 11, 1), QTime(9, 0)));
            const QStringList fromLines = test::rowTexts(run(visitCostReport(kind), in).rows);
            fixedClock.set(QDateTime(QDate(2027, 1, 10), QTime(9, 0)));
            const QStringList fromSums = test::rowTexts(run(visitCostReport(kind), in).rows);
            // These are lower bounds for the days on record: two Decembers give 62, and with
            // November it is 92.
            EXPECT_GE(summedDays(), kind == VisitCostKind::DoctorYear ? 62 : 92) << int(kind);
            // Two empty results would also be equal, so the rows read from the lines must exist.
            EXPECT_FALSE(fromLines.isEmpty()) << int(kind);
            EXPECT_EQ(fromSums, fromLines) << int(kind) << basis;
        }
    EXPECT_GT(db().queryValue(S("SELECT COUNT(*) FROM SF_YSRHZ0")).toInt(), 0);
}

TEST_F(ShareVisitCostTest, TheInsuranceClassKeepsThePatientsOfItsFeeClasses)
{
    // 乙医's visit is the one whose fee class is insured as "医保".
    for (const auto& [name, doctors] : {std::pair{"全部", 4}, std::pair{"医保", 1}, std::pair{"农合", 0}}) {
        ReportInputs in = december();
        // The insurance class is chosen by its name in the texts, not by a code in the values.
        in.texts[S("EX_YBLB")] = S(name);
        const StatisticResult r = run(visitCostReport(VisitCostKind::DoctorYear), in);
        QStringList rows;
        for (const db::Row& row : r.rows)
            rows << visitLine(row, "YSXM00");
        // A total row comes on top of the doctors, so 4 doctors give 5 rows. When no patient
        // matches there is no total row either, hence 0 and not 1.
        EXPECT_EQ(rows.size(), doctors == 0 ? 0 : doctors + 1) << name << rows.join(u'|').toStdString();
        if (doctors == 1) {
            EXPECT_TRUE(rows.value(0).startsWith(S("乙医 1.00 50.00"))) << rows.join(u'|').toStdString();
        }
    }
}

TEST_F(ShareVisitCostTest, TheGrowthFloorAndTheBranchFilterTheRowsOfTheBatch)
{
    // The floor is inclusive. The total grew by 35.00 %, so it stays at a floor of 35 and goes at
    // 35.01, while 甲医 with 87.50 % passes both. Rows with a growth of 0.00 appear only when no
    // floor is given.
    struct Case {
        VisitCostKind kind;
        const char* branch;
        const char* floor;
        QStringList names;
    } cases[] = {
        {VisitCostKind::DoctorYear, "0", nullptr, {S("甲医"), S("乙医"), S("丁医"), S("丙医"), S("合计")}},
        // 2.5 % or more: the total row only when its own growth reaches it.
        {VisitCostKind::DoctorYear, "0", "2.5", {S("甲医"), S("合计")}},
        {VisitCostKind::DoctorYear, "0", "35", {S("甲医"), S("合计")}},
        {VisitCostKind::DoctorYear, "0", "35.01", {S("甲医")}},
        {VisitCostKind::DeptYear, "0", nullptr, {S("份内科"), S("份外科"), S("合计")}},
        // A chosen branch hides the total row, which belongs to none.
        {VisitCostKind::DeptYear, "2", nullptr, {S("份外科")}},
    };
    for (const Case& c : cases) {
        // The report runs without branch or floor, and both are then applied to the finished rows.
        // The total is therefore the one of all rows and is not summed again for those left.
        const StatisticResult all = run(visitCostReport(c.kind), december());
        // No floor at all is different from a floor of zero, so a null text becomes an empty
        // optional and never reaches growthFloor.
        const std::optional<double> floor = c.floor ? growthFloor(S(c.floor)) : std::nullopt;
        const StatisticResult shown =
            filteredResult(all, [&](const db::Row& r) { return visitCostKeeps(c.kind, r, S(c.branch), floor); });
        QStringList names;
        for (const db::Row& r : shown.rows)
            names << r.str(c.kind == VisitCostKind::DeptYear ? u"KSMC00" : u"YSXM00").trimmed();
        EXPECT_EQ(names, c.names) << c.branch << (c.floor ? c.floor : "");
    }
    // Text that is not a number gives an empty optional, the same as no floor, and not a floor of
    // 0.
    for (const char* notANumber : {"", ".", "1.2.3"})
        EXPECT_FALSE(growthFloor(S(notANumber))) << notANumber;
    EXPECT_EQ(*growthFloor(S("2.5")), 2.5);
}

TEST_F(ShareVisitCostTest, ByDoctorGroupEachGroupHeadsItsDoctors)
{
    ReportDescription d = visitCostReport(VisitCostKind::DoctorYear);
    ReportInputs in = december();
    in.values[S("RBYS")] = S("1");
    const StatisticResult r = run(d, in);
    QStringList rows;
    for (const db::Row& row : r.rows)
        rows << row.str(u"YSXM00") + u' ' + row.money(u"BQMZCJ").toString();
    // A group's figure is its cost over its visits, not the mean of its doctors' figures: 一组 has
    // (150.00 + 50.00) / 3 = 66.67, where the mean of 75.00 and 50.00 would be 62.50. 丁医 adds cost
    // but no visit to 未分组, so (10.00 + 60.00) / 2 = 35.00. The names are not trimmed here because
    // the five blanks of indentation are part of the result.
    EXPECT_EQ(rows, (QStringList{S("一组 66.67"), S("     甲医 75.00"), S("     乙医 50.00"), S("未分组 35.00"), S("     丁医 0.00"),
                                 S("     丙医 30.00"), S("     合计 54.00")}));
}

TEST_F(ShareVisitCostTest, ThePrintTextsNameThePeriodClassAndBasis)
{
    session::gHospitalShortName = S("柚城");
    ReportInputs in = december();
    // The maker's name and the print date are passed in, so the footer does not depend on the
    // login or the clock.
    const VisitCostTexts doctor = visitCostTexts(VisitCostKind::DoctorPrevious, in, S("张三"), QDate(2026, 12, 14));
    EXPECT_EQ(doctor.title, S("柚城门诊医生次均费用报表"));
    EXPECT_EQ(doctor.subtitle, S("统计时间:2026-12-01 至 2026-12-31       病人类别:所有类别"));
    EXPECT_EQ(doctor.footer, S("单位负责人:            财务负责人:            审核:             制表人: 张三        打印日期:2026-12-14"));
    const VisitCostTexts dept = visitCostTexts(VisitCostKind::DeptYear, in, S("张三"), QDate(2026, 12, 14));
    EXPECT_EQ(dept.title, S("柚城门诊科室次均费用报表"));
    // Only the department report names the basis of counting, and it takes the wording from the
    // text of RBKDKS.
    EXPECT_EQ(dept.subtitle, S("统计时间:2026-12-01 至 2026-12-31   病人类别:(所有类别)    统计方式:(开单科室)"));
}

} // namespace
} // namespace his::reports
