// The doctors' computer use, the herbal-prescription workload by both rules, the specialty
// clinics' workload and the appointments per doctor: every figure against the test's own counts
// of its fixture; the work of a cancelled registration counted by none; every filter bound.
#include "platform/core/Text.h"
#include "reports/RegistrationMonth.h"
#include "reports/engine/DeptIncomeSummary.h"
#include "reports/engine/DoctorWorkloads.h"
#include "reports/engine/StatisticRun.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <map>

namespace his::reports {
namespace {

// The tests start from a database holding a seeded month of registrations and the doctors' work on
// it, run one report description through StatisticRun, and compare the outcome as plain text
// lines. Expected figures are written out by hand or counted from the fixture, never taken from
// the report, so a change to the seeded data must be carried into them.
class DoctorWorkloadsTest : public test::EngineDbTest {
protected:
    // The base set-up comes first because both seeding steps already use db().
    void SetUp() override
    {
        EngineDbTest::SetUp();
        RegistrationMonth::seed(db());
        RegistrationMonth::seedDoctorWork(db());
    }
    // November 2026 to its last second. The tests take a copy, then narrow it or add filter
    // values.
    static ReportInputs month()
    {
        ReportInputs in;
        in.fromDate = QDate(2026, 11, 1);
        in.fromTime = QTime(0, 0);
        in.toDate = QDate(2026, 11, 30);
        in.toTime = QTime(23, 59, 59);
        return in;
    }
    // The check on ok doesn't stop the test, so the caller still compares the rows of a failed
    // run. A run that is meant to be refused calls StatisticRun directly, as this helper would
    // report it as a failure.
    StatisticResult run(const ReportDescription& d, const ReportInputs& in)
    {
        StatisticResult r = StatisticRun(db(), d).run(in);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r;
    }
    // The named fields of each row, joined by blanks: "-" for none, amounts with two decimals.
    static QStringList rows(const StatisticResult& r, const QStringList& fields, const QStringList& amounts = {})
    {
        QStringList out;
        for (const db::Row& row : r.rows) {
            QStringList cells;
            // Null is tested before the amount, so a missing amount gives "-" and not 0.00. An
            // empty text stays an empty cell and shows up as two blanks in a row after the join.
            for (const QString& f : fields)
                cells << (row.isNull(f) ? S("-") : amounts.contains(f) ? row.money(f).toString() : row.str(f).trimmed());
            out << cells.join(u' ');
        }
        return out;
    }
};

TEST_F(DoctorWorkloadsTest, EachDoctorsWorkIsSplitByWhereItWasEnteredWithVisitsInsuredPatientsAndTheStationsShare)
{
    // Each doctor has three rows, station, desk and total, with the name on the first only. The
    // total isn't always the sum of the two above: 甲医生 has 2 and 1 visits but 2 in total, since
    // one visit can have work from both places. The share fits prescriptions and order lines taken
    // together, (2+1) of (3+1) = 75.00%, and stays null for 乙医生, whose counts are 0.
    const StatisticResult r = run(doctorComputerUse(), month());
    // 甲医生: RXA (station, patent) and RXC at the station with the order's line, RXB at the desk,
    // the uncharged RXD and the cancelled visit's RXG and line left out; 乙医生: RXE corrected by
    // RXF, the desk's line refunded; 丙医生 one prescription at the station.
    const QStringList fields{S("YSXM00"), S("SRLX00"), S("SFRC00"), S("CFSL00"), S("ZLXMSL"), S("YBRS00"), S("ZYS000"), S("BZ0000")};
    EXPECT_EQ(rows(r, fields), (QStringList{S("甲医生 医生站 2 2 1 1 1 -"), S("- 收费处 1 1 0 1 0 -"), S("- 合计 2 3 1 1 1 电脑使用率75.00%"),
                                            S("乙医生 医生站 1 0 0 0 0 -"), S("- 收费处 1 0 0 0 0 -"), S("- 合计 2 0 0 0 0 -"),
                                            S("丙医生 医生站 1 1 0 0 0 -"), S("- 收费处 0 0 0 0 0 -"), S("- 合计 1 1 0 0 0 电脑使用率100.00%")}));
    StatisticRun refused(db(), doctorComputerUse());
    // The inputs go in as raw text here, because the QTime of ReportInputs couldn't carry such a
    // value.
    const QHash<QString, QString> inputs{{S("AS_KSRQ00"), S("20261101")}, {S("AS_KSSJ00"), S("00:00:00' OR '1'='1")},
                                         {S("AS_JSRQ00"), S("20261130")}, {S("AS_JSSJ00"), S("23:59:59")}};
    const StatisticResult no = refused.run(inputs);
    EXPECT_FALSE(no.ok);
    // The exact message shows that the check of the time refused the run, and not an error of the
    // database.
    EXPECT_EQ(no.message, S("统计时间不正确!"));
}

TEST_F(DoctorWorkloadsTest, TheOldRulePaysOnlyADoctorWhoReachesTheHerbalShareAndTheNewRulePaysEveryFee)
{
    const QStringList fields{S("KSMC00"), S("XM0000"), S("LBMC00"), S("YSZC00"), S("YSFLMC"), S("BZSM05"), S("CYCFS0"),
                             S("XMHJ00"), S("ZYBL00"), S("GDBL00"), S("SFDB00"), S("LZJE00"), S("SDJE00")};
    // The old rule is "0" and the new one "1". Under the old rule 2 of 3 is 66.67, above the
    // required 60.00, so 150.00 pays 45.00, while 0 of 0 counts as 0.00 and 40.00 pays nothing.
    // Under the new rule the same 40.00 pays 12.00, the same 30 percent.
    struct Case {
        const char* rule;
        QStringList want;
        // The fields to read as money differ by rule: under the new one the two share columns hold
        // the text 不考核, which is no amount.
        QStringList amounts;
    } cases[] = {{"0",
                  {S("挂号内科 甲医生 挂号普通 主任医师 中医师 聘请 2 3 66.67 60.00 达标 150.00 45.00"),
                   S("挂号外科 乙医生 挂号普通 - 中医师 本院 0 0 0.00 60.00 不达标 40.00 0.00")},
                  {S("ZYBL00"), S("GDBL00"), S("LZJE00"), S("SDJE00")}},
                 {"1",
                  {S("挂号内科 甲医生 挂号普通 主任医师 中医师 聘请 2 不考核 不考核 不考核 不考核 150.00 45.00"),
                   S("挂号外科 乙医生 挂号普通 - 中医师 本院 1 不考核 不考核 不考核 不考核 40.00 12.00")},
                  {S("LZJE00"), S("SDJE00")}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        ReportInputs in = month();
        in.values.insert(S(NewRuleOption), S(c.rule));
        // "-1" in both filters leaves every department and class in, which is why both doctors
        // appear in the expected rows.
        in.values.insert(S("edkemc00"), S("-1"));
        in.values.insert(S("edghlb"), S("-1"));
        const StatisticResult r = run(tcmWorkload(), in);
        EXPECT_EQ(rows(r, fields, c.amounts), c.want);
    }
    // One set of inputs is changed step by step, so each check depends on the values left by the
    // one before.
    ReportInputs one = month();
    one.values.insert(S(NewRuleOption), S("0"));
    one.values.insert(S("edkemc00"), S("7802"));
    one.values.insert(S("edghlb"), S("-1"));
    EXPECT_EQ(rows(run(tcmWorkload(), one), {S("XM0000")}), QStringList{S("乙医生")});
    // The department goes back to "-1", so that the empty result below comes from the second
    // filter alone.
    one.values.insert(S("edkemc00"), S("-1"));
    one.values.insert(S("edghlb"), S("38"));
    EXPECT_TRUE(run(tcmWorkload(), one).rows.empty());
    one.values.insert(S("edkemc00"), S("7802 OR 1=1"));
    const StatisticResult refused = StatisticRun(db(), tcmWorkload()).run(one);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, S("科室不正确!"));
    EXPECT_EQ(refused.failureText, S("门诊医生工作量统计失败!"));
}

TEST_F(DoctorWorkloadsTest, TheSpecialtyWorkloadCountsTheLinesOfTheVisitsOfItsClinicByDepartmentAndItem)
{
    const ReportDescription& d = specialtyWorkload();
    // In the last case the figures add up both ways: 35+1150 = 1185 and 0+8+40 = 48 across,
    // 1185+48 = 1233 and 1150+40 = 1190 down.
    struct Case {
        const char* specialty;
        QStringList want;
    } cases[] = {{"781", {S("挂号内科 30 治疗费=30"), S("合计 30 治疗费=30")}},
                 {"782", {S("挂号内科 150 辨证论治费=150"), S("合计 150 辨证论治费=150")}},
                 {"-1",
                  {S("挂号内科 1185 治疗费=35 辨证论治费=1150"), S("挂号外科 48 治疗费=0 西药费=8 辨证论治费=40"),
                   S("合计 1233 治疗费=35 西药费=8 辨证论治费=1190")}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.specialty);
        ReportInputs in = month();
        in.values.insert(S("edZKMC"), S(c.specialty));
        // These inputs are the same in each case, so only the specialty makes the difference.
        in.values.insert(S("edZXKSMC"), S("所有科室"));
        in.values.insert(S("ExpandComboBox1"), S("0"));
        in.values.insert(S("Ra_all"), S("0"));
        in.values.insert(S("ckJZSJ"), S("0"));
        const StatisticResult r = run(d, in);
        QStringList got;
        // The columns are asked for after the run because they depend on its result: the item
        // columns get their captions from there.
        const std::vector<ResultColumn> columns = resultColumns(d, r);
        for (const db::Row& row : r.rows) {
            // A row without a department name is the total, whose label 合计 stands in GHRQ.
            QString text = (row.str(u"BMMC").trimmed().isEmpty() ? row.str(u"GHRQ") : row.str(u"BMMC")).trimmed() + u' ' +
                           row.money(u"XMHJ00").toString(0);
            // A null cell is left out but a zero is written, so 挂号外科 shows 治疗费=0 while 挂号内科 has no
            // 西药费 at all.
            for (const ResultColumn& col : columns)
                if (col.visible && col.field.startsWith(S("GHKS")) && !row.isNull(col.field))
                    text += u' ' + col.caption + u'=' + row.money(col.field).toString(0);
            got << text;
        }
        EXPECT_EQ(got, c.want);
    }
    ReportInputs bad = month();
    bad.values.insert(S("edZKMC"), S("1 OR 1=1"));
    const StatisticResult refused = StatisticRun(db(), d).run(bad);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, S("专科类别不正确!"));
}

TEST_F(DoctorWorkloadsTest, AppointmentsAreCountedPerDepartmentDoctorAndClassWithSubtotalsAndACancelledOneByNone)
{
    const RegistrationMonth::DoctorWork v = RegistrationMonth::doctorWorkVisits();
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_TYZD00 (NBBH00, ZDMC00, MC0000, YXBZ00, BZ0000) VALUES (7901, '医生预约', '电话预约', '1', '1'), "
                    "(7902, '医生预约', '网上预约', '1', '1'), (7903, '医生预约', '停用预约', '0', '1')"));
        // Two visits by telephone, one on the web, one of a class no longer valid, and the cancelled one by telephone.
        save.exec(S("UPDATE SF_BRXXB0 SET YYLBID = 7901 WHERE GHID00 IN (:a, :b, :c)"), {{S("a"), v.v0}, {S("b"), v.v1}, {S("c"), v.cancelled}});
        // The visits get different classes so that no two of the cases can be mistaken for each
        // other in the counts.
        save.exec(S("UPDATE SF_BRXXB0 SET YYLBID = 7902 WHERE GHID00 = :a"), {{S("a"), v.v2}});
        save.exec(S("UPDATE SF_BRXXB0 SET YYLBID = 7903 WHERE GHID00 = :a"), {{S("a"), v.v3}});
        save.commit();
    }
    ReportInputs in = month();
    // Three days are enough to have several doctors and departments, and the upper bound must
    // match the one in the count below.
    in.toDate = QDate(2026, 11, 3);
    const StatisticResult r = run(doctorAppointments(), in);
    // The test counts the first three days itself.
    std::map<QString, std::map<QString, std::map<QString, int>>> want;
    int total = 0;
    for (const RegistrationMonth::Registration& g : RegistrationMonth::registrations()) {
        // Dates are yyyyMMdd text and compare in calendar order. There is no lower bound, so the
        // fixture must hold no registration before November 1st.
        if (g.cancelled || g.date > u"20261103")
            continue;
        // The visit v3, whose class is no longer valid, falls to 未选择 together with the visits that
        // have no class.
        const QString cls = g.id == v.v0 || g.id == v.v1 ? S("电话预约") : g.id == v.v2 ? S("网上预约") : S("未选择");
        // The nested maps also fix the order: departments, doctors and classes sorted by name,
        // which the report's rows must follow because the lists are compared in sequence.
        ++want[RegistrationMonth::deptName(g.dept)][RegistrationMonth::doctorName(g.doctor)][cls];
        ++total;
    }
    QStringList expected;
    for (const auto& [dept, doctors] : want) {
        int deptTotal = 0;
        for (const auto& [doctor, classes] : doctors) {
            int doctorTotal = 0;
            for (const auto& [cls, n] : classes) {
                expected << dept + u' ' + doctor + u' ' + cls + u' ' + QString::number(n);
                doctorTotal += n;
            }
            expected << dept + u' ' + doctor + S(" 医生小计 ") + QString::number(doctorTotal);
            deptTotal += doctorTotal;
        }
        // The two blanks stand for the empty class cell between the label and the number; the
        // grand total has three, for two empty cells.
        expected << dept + S(" 科室小计  ") + QString::number(deptTotal);
    }
    expected << S("总合计   ") + QString::number(total);
    EXPECT_EQ(rows(r, {S("GHKSMC"), S("GHYXM0"), S("YYLBMC"), S("SL0000")}), expected);
    QStringList colours;
    for (const db::Row& row : r.rows)
        colours << doctorAppointments().rowColour(row);
    // One green row per doctor within a department, so a doctor who works in two departments
    // counts twice.
    size_t doctorRows = 0;
    for (const auto& [dept, doctors] : want)
        doctorRows += doctors.size();
    EXPECT_EQ(colours.count(S("green")), int(doctorRows));
    EXPECT_EQ(colours.count(S("blue")), int(want.size()));
    // Only the number of rows of each colour is checked, not which rows carry it.
    EXPECT_EQ(colours.count(S("red")), int(std::count_if(expected.begin(), expected.end(), [](const QString& l) { return l.contains(S("未选择")); })));
}

} // namespace
} // namespace his::reports
