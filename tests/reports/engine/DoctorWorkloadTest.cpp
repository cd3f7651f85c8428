// The doctor workload: the amount per doctor and item for prescribing and executing doctors, with
// and without drugs, the reductions by flag, the registration counts and cost per visit over one
// or two period rows; the registration statistic's levels with their subtotal, total and grand
// total rows and empty registrations; the fee classes; the fee lines behind a cell. Every figure
// against the test's own sums over the month of registrations and the bills of their visits.
#include "reports/WorkloadMonth.h"
#include "reports/engine/DoctorWorkload.h"
#include "reports/engine/DaySumWorker.h"
#include "server/tables/FeeLines.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace his::reports {
namespace {

using Reg = RegistrationMonth::Registration;
using Line = WorkloadMonth::Line;
// Computes the statistics a second time in plain C++ from the seeded month and compares them with
// the engine's rows. A test takes options(), changes what it is about, runs a statistic and builds
// a map keyed like the result rows; comparing the sizes as well catches surplus rows. Amounts are
// held in fen, and in the amount tests the key {0, 0} stands for the grand total. The expectation
// comes from the fixture's static data and the result from the database, so both have to describe
// the same month.
constexpr qint64 Treatment = WorkloadMonth::Treatment, Material = WorkloadMonth::Material, Examination = WorkloadMonth::Examination,
                 Drug = WorkloadMonth::Drug;

std::vector<Line> monthLines()
{
    return WorkloadMonth::monthLines();
}

class DoctorWorkloadTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        WorkloadMonth::seed(db());
    }
    static const Reg* registration(qint64 id) { return WorkloadMonth::registration(id); }

    // The pickers over November 3rd to 12th, the amount statistic by doctor and department.
    static WorkloadOptions options()
    {
        WorkloadOptions o;
        o.fromDate = QDate(2026, 11, 3);
        o.toDate = QDate(2026, 11, 12);
        o.fromTime = QTime(0, 0);
        o.toTime = QTime(23, 59, 59);
        o.periods = {pickerPeriod(o.fromDate, o.fromTime, o.toDate, o.toTime)};
        o.contents = defaultWorkloadContents();
        // With the third level switched off, rows are formed by doctor and department. The
        // registration test puts the default contents back because it needs three levels.
        o.contents[2].enabled = false;
        return o;
    }
    // Stamps are date and time joined, such as 2026110310:00:00. With fixed width and leading
    // zeros, text order is time order, and both ends belong to the period. A stamp inside two
    // periods still counts once.
    static bool within(const QString& stamp, const std::vector<WorkloadPeriod>& periods)
    {
        for (const WorkloadPeriod& p : periods)
            if (stamp >= p.start && stamp <= p.end)
                return true;
        return false;
    }
    // Money units are ten-thousandths of a yuan, so dividing by 100 gives fen: 12.34 is 123400
    // units or 1234 fen. Null reads as 0 here, so a test that cares about null has to ask isNull
    // itself.
    static qint64 fen(const db::Row& r, const char* field) { return r.isNull(S(field)) ? 0 : r.money(S(field)).units() / 100; }

    WorkloadResult amount(const WorkloadOptions& o)
    {
        WorkloadResult r = amountStatistic(db(), o);
        EXPECT_TRUE(r.statistic.ok) << r.statistic.message.toStdString();
        return r;
    }
    // The row of a doctor and department ("" both for the grand total).
    static const db::Row* rowOf(const WorkloadResult& r, qint64 doctor, qint64 dept)
    {
        // The grand total is recognised by null in both key columns and is kept out of the normal
        // match. The returned pointer leads into r, so r must outlive it.
        for (const db::Row& row : r.statistic.rows) {
            const bool total = row.isNull(u"YSKEY") && row.isNull(u"KSKEY");
            if (doctor == 0 && dept == 0 ? total : (!total && row.integer(u"YSKEY") == doctor && row.integer(u"KSKEY") == dept))
                return &row;
        }
        return nullptr;
    }
};

// Runs the four combinations of prescribing or executing doctor, with or without drugs. An
// executing run groups the same lines by execDoctor and execDept, so they may fall into other rows
// while the grand total stays the same.
TEST_F(DoctorWorkloadTest, EachDoctorAndDepartmentSumsItsLinesPerInvoiceItemForPrescribingAndExecutingDoctorsWithAndWithoutDrugs)
{
    for (const bool executing : {false, true})
        for (const bool drugs : {true, false}) {
            SCOPED_TRACE(std::string(executing ? "executing" : "prescribing") + (drugs ? " with drugs" : " without drugs"));
            WorkloadOptions o = options();
            o.executing = executing;
            o.drugs = drugs;
            const WorkloadResult r = amount(o);
            // (doctor, dept) -> column -> fen; column 0 the total, -1 the drugs.
            std::map<std::pair<qint64, qint64>, std::map<int, qint64>> want;
            // A line is added under its own pair and under {0, 0}, each time to column 0, to its
            // invoice column and, for a drug, to -1. Without drugs it is skipped before any of
            // these, so the totals shrink too.
            for (const Line& l : monthLines()) {
                if (!within(l.date + l.time, o.periods) || (!drugs && l.item == Drug))
                    continue;
                const int column = l.item == Treatment ? 10 : l.item == Material ? 101 : l.item == Examination ? 5 : l.item == Drug ? 1 : 4;
                for (const auto& key : {executing ? std::pair{l.execDoctor, l.execDept} : std::pair{l.orderingDoctor, l.orderingDept},
                                       std::pair{qint64(0), qint64(0)}}) {
                    want[key][0] += l.fen;
                    want[key][column] += l.fen;
                    if (l.item == Drug)
                        want[key][-1] += l.fen;
                }
            }
            ASSERT_EQ(r.statistic.rows.size(), int(want.size()));
            for (const auto& [key, columns] : want) {
                const db::Row* row = rowOf(r, key.first, key.second);
                ASSERT_NE(row, nullptr) << key.first << "/" << key.second;
                EXPECT_EQ(fen(*row, "XMHJ00"), columns.at(0));
                EXPECT_EQ(fen(*row, "YPHJ00"), columns.contains(-1) ? columns.at(-1) : 0);
                // The number is padded to at least two digits: 1 becomes SFXM01, while 101 stays
                // SFXM101. A column without lines must read 0 or null.
                for (const int c : {1, 4, 5, 10, 101})
                    EXPECT_EQ(fen(*row, QString(S("SFXM%1")).arg(c, 2, 10, QLatin1Char('0')).toUtf8().constData()),
                              columns.contains(c) ? columns.at(c) : 0)
                        << c;
            }
            // The grand total is last and labelled; without drugs the drug column has no caption.
            EXPECT_EQ(r.statistic.rows[r.statistic.rows.size() - 1].str(u"ZWXM00"), S(" 总 计"));
            EXPECT_EQ(r.statistic.captions.value(S("10")), S("工作量治疗"));
            EXPECT_EQ(r.statistic.captions.value(S("101")), S("工作量材料"));
            EXPECT_EQ(r.statistic.captions.contains(S("01")), drugs);
            // workloadColumns adjusts the list that resultColumns has built, so the order of the
            // two calls matters. The three columns checked below may be visible only when drugs
            // are counted.
            std::vector<ResultColumn> columns = resultColumns(doctorWorkloadReport(), r.statistic);
            workloadColumns(r, columns);
            for (const ResultColumn& c : columns)
                if (c.field == u"YPHJ00" || c.field == u"YPBL00" || c.field == u"SFXM01") {
                    EXPECT_EQ(c.visible, drugs) << c.field.toStdString();
                }
        }
}

// Reduction columns sit 300 above the amount columns: 300 is the total and 310 belongs to column
// 10, the treatment. As the reductions are all on treatments, both show the same sum, and 305, for
// column 5, gets no caption.
TEST_F(DoctorWorkloadTest, ReductionsOfBothFlagsFillTheReductionColumnsAndAZeroColumnStaysHidden)
{
    WorkloadOptions o = options();
    o.reductions = true;
    const WorkloadResult r = amount(o);
    std::map<std::pair<qint64, qint64>, qint64> want;
    for (const Line& l : monthLines())
        if (within(l.date + l.time, o.periods) && (l.flag == u"1" || l.flag == u"2")) {
            want[{l.orderingDoctor, l.orderingDept}] += l.reducedFen;
            want[{0, 0}] += l.reducedFen;
        }
    const std::pair<qint64, qint64> grand{0, 0};
    ASSERT_GT(want[grand], 0);
    for (const auto& [key, reduced] : want) {
        const db::Row* row = rowOf(r, key.first, key.second);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(fen(*row, "SFXM300"), reduced);
        EXPECT_EQ(fen(*row, "SFXM310"), reduced);   // all on the treatment (column 10)
        // Ticking the reductions adds columns but must not change the fee total. The second result
        // is a temporary that lives until the end of the full expression, long enough for fen to
        // read its row.
        EXPECT_EQ(fen(*row, "XMHJ00"), fen(*rowOf(amount(options()), key.first, key.second), "XMHJ00"));
    }
    EXPECT_EQ(r.statistic.captions.value(S("300")), S("减免合计金额"));
    EXPECT_EQ(r.statistic.captions.value(S("310")), S("减免工作量治疗"));
    EXPECT_FALSE(r.statistic.captions.contains(S("305")));   // no reduced examination
    // Unticked, no reduction column has a caption.
    EXPECT_FALSE(amount(options()).statistic.captions.contains(S("300")));
}

// First compares whole results under two clock settings for several sets of options. Then it
// follows one late line while uncommitted, committed and summed again; the figures must be higher
// by the same 100.00 at each stage, whichever source a day is read from.
TEST_F(DoctorWorkloadTest, TheAmountsReadFromTheDaySumsEqualThoseReadFromTheLinesAndALateLineDropsItsDay)
{
    const auto summedDays = [this] { return db().queryValue(S("SELECT COUNT(*) FROM SF_SRRHZT")).toInt(); };
    // Every row's every value, in the result's order.
    const auto read = [&](const QDateTime& at, const WorkloadOptions& o) {
        fixedClock.set(at);
        std::vector<QStringList> out;
        const WorkloadResult r = amount(o);
        for (const db::Row& row : r.statistic.rows) {
            QStringList values;
            // The column name is part of the value and null is written out, so swapped columns or
            // a null against an empty text would be noticed.
            for (const QString& c : r.statistic.rows.columns())
                values << c + u'=' + (row.isNull(c) ? S("null") : row.str(c).trimmed());
            out.push_back(values);
        }
        return out;
    };
    // On November 1st no day of the period is closed: every line is read as it is. On December 14th
    // the period's days are summed, as the background day sums sum them.
    const QDateTime before(QDate(2026, 11, 1), QTime(9, 0)), after(QDate(2026, 12, 14), QTime(9, 30));
    fixedClock.set(after);
    ASSERT_EQ(reports::DaySumWorker::sumDays(db(), S("20261103"), S("20261112")), 10);
    std::vector<std::pair<const char*, WorkloadOptions>> cases;
    const auto add = [&](const char* name, const std::function<void(WorkloadOptions&)>& change) {
        WorkloadOptions o = options();
        change(o);
        cases.push_back({name, o});
    };
    add("prescribing", [](WorkloadOptions&) {});
    add("executing without drugs", [](WorkloadOptions& o) {
        o.executing = true;
        o.drugs = false;
    });
    add("reductions", [](WorkloadOptions& o) { o.reductions = true; });
    add("accounting items, level 1", [](WorkloadOptions& o) { o.accountingItems = true; });
    add("accounting items, level 2, executing", [](WorkloadOptions& o) {
        o.accountingItems = true;
        o.level = S("2");
        o.executing = true;
    });
    // The 3rd counts from 10:00 and the 12th until 12:00. A whole-day figure would bring in lines
    // outside the cut, so this case tells full days from partly covered ones.
    add("edge days cut by a time", [](WorkloadOptions& o) { o.periods = {{S("2026110310:00:00"), S("2026111212:00:00")}}; });
    add("a branch, by doctor", [](WorkloadOptions& o) {
        o.branch = S("7802");
        o.contents = {{S(WorkloadDoctorItem)}};
    });
    for (const auto& [name, o] : cases) {
        SCOPED_TRACE(name);
        // Lines are read first and sums second, so the loop leaves the clock on December 14th, and
        // the steps after it rely on that.
        const auto fromLines = read(before, o);
        const auto fromSums = read(after, o);
        EXPECT_GE(fromLines.size(), 2u);
        EXPECT_EQ(fromSums, fromLines);
    }
    // Reading with these options may neither add nor drop a summed day. That SF_YSRHZ1 has rows
    // shows that there were sums to read at all.
    EXPECT_EQ(summedDays(), 10);
    EXPECT_GT(db().queryValue(S("SELECT COUNT(*) FROM SF_YSRHZ1")).toInt(), 0);

    // A treatment of 100.00 written later for a visit's day drops that day, and counts.
    const std::vector<Line> lines = monthLines();
    const auto inPeriod = std::find_if(lines.begin(), lines.end(), [](const Line& l) { return l.date == u"20261105"; });
    ASSERT_NE(inPeriod, lines.end());
    // The found line of the 5th lends its bill, doctors and departments to the late one. The two
    // figures below are read before the insert, as the starting point for what follows.
    const Line late = *inPeriod;
    const qint64 grand = fen(*rowOf(amount(options()), 0, 0), "SFXM10");
    const qint64 own = fen(*rowOf(amount(options()), late.orderingDoctor, late.orderingDept), "XMHJ00");
    const auto counts = [&](const WorkloadResult& r) {
        // 10000 fen are the 100.00 of the late line, seen once in the treatment column of the
        // grand total and once in the ordering doctor's own total.
        EXPECT_EQ(fen(*rowOf(r, 0, 0), "SFXM10"), grand + 10000);
        EXPECT_EQ(fen(*rowOf(r, late.orderingDoctor, late.orderingDept), "XMHJ00"), own + 10000);
    };
    {
        db::SaveScope save(db());
        tables::FeeLines::insert(db(), late.bill,
                                 {.item = Treatment, .name = S("后补治疗"), .quantity = 1, .total = Money::fromYuan(100), .orderingDept = late.orderingDept,
                                  .orderingDoctor = late.orderingDoctor, .execDept = late.execDept, .execDoctor = late.execDoctor},
                                 late.date, S("16:00:00"));
        // The day is dropped together with the insert and not only at the commit. amount() is
        // called while the scope is still open, when a sum left in place would miss the 100.00.
        EXPECT_EQ(summedDays(), 9);
        // Read before the day is summed again: the dropped day from its lines, the others from their sums.
        counts(amount(options()));
        EXPECT_EQ(summedDays(), 9);
        save.commit();
    }
    counts(amount(options()));
    EXPECT_EQ(summedDays(), 9);
    // The reads before have not filled the gap, so one day is left to sum. After that the figures
    // must stay as they were.
    EXPECT_EQ(reports::DaySumWorker::sumDays(db(), S("20261103"), S("20261112")), 1);
    counts(amount(options()));
    EXPECT_EQ(summedDays(), 10);
    // read sets the clock itself, so it does not matter which argument is evaluated first.
    EXPECT_EQ(read(after, options()), read(before, options()));
}

// Fees are summed over both periods in both runs; only the visit count changes, from the first
// period, that of the pickers, to both. In the first run the cost per visit therefore divides the
// fees of two periods by the visits of one.
TEST_F(DoctorWorkloadTest, RegistrationCountsAndCostPerVisitTakeValidVisitsOfThePickersOrOfEveryPeriodRow)
{
    WorkloadOptions o = options();
    // A second row: November 20th, the afternoon only.
    o.periods.push_back({S("2026112012:00:00"), S("2026112023:59:59")});
    for (const bool allRows : {false, true}) {
        SCOPED_TRACE(allRows ? "all rows" : "pickers");
        o.countAllPeriods = allRows;
        const WorkloadResult r = amount(o);
        std::map<std::pair<qint64, qint64>, qint64> visits, total;
        for (const Reg& g : RegistrationMonth::registrations()) {
            const bool counted = allRows ? within(g.date + g.time, o.periods) : within(g.date + g.time, {o.periods[0]});
            if (!g.cancelled && counted) {
                ++visits[{g.doctor, g.dept}];
                ++visits[{0, 0}];
            }
        }
        for (const Line& l : monthLines())
            if (within(l.date + l.time, o.periods)) {
                total[{l.orderingDoctor, l.orderingDept}] += l.fen;
                total[{0, 0}] += l.fen;
            }
        // The expected rows come from the fee lines alone, so a doctor and department with visits
        // but no lines must not get a row.
        ASSERT_EQ(r.statistic.rows.size(), int(total.size()));
        for (const auto& [key, fen] : total) {
            const db::Row* row = rowOf(r, key.first, key.second);
            ASSERT_NE(row, nullptr);
            // The loop variable fen hides the helper of the same name, hence this->fen.
            EXPECT_EQ(this->fen(*row, "XMHJ00"), fen);
            // Without visits both the count and the cost are null rather than 0, and no division
            // by zero arises.
            if (!visits.contains(key)) {
                EXPECT_TRUE(row->isNull(u"SFXM179"));
                EXPECT_TRUE(row->isNull(u"SFXM181"));
                continue;
            }
            EXPECT_EQ(row->integer(u"SFXM179"), visits.at(key));
            // The quotient is rounded to ten-thousandths first and to two decimals after: 10.00
            // over 3 visits is 100000 units / 3 = 33333, which becomes 3.33.
            EXPECT_EQ(row->money(u"SFXM181"), Money::fromUnits(roundedDiv(fen * 100, visits.at(key))).rounded(2));
        }
    }
}

// The class name contains a quote, which would end the text early if it were pasted into the SQL.
// Expected are the lines whose visit has fee class 782 and whose ordering department is DeptSouth;
// the executing department plays no part.
TEST_F(DoctorWorkloadTest, TheInsuranceClassIsBoundAndTheBranchTakesThePrescribingDepartments)
{
    WorkloadOptions o = options();
    o.insuranceClass = S("公'费病人");
    o.branch = S("7802");
    const WorkloadResult r = amount(o);
    qint64 want = 0;
    for (const Line& l : monthLines())
        if (within(l.date + l.time, o.periods) && registration(l.visit)->feeClass == 782 && l.orderingDept == RegistrationMonth::DeptSouth)
            want += l.fen;
    ASSERT_GT(want, 0);
    EXPECT_EQ(fen(*rowOf(r, 0, 0), "XMHJ00"), want);
}

TEST_F(DoctorWorkloadTest, AnItemColumnOpensTheLinesOfItsFullNumberAndTheGrandTotalThoseOfEveryDoctor)
{
    const WorkloadOptions o = options();
    const WorkloadResult r = amount(o);
    const auto lines = [&](const db::Row& row, const char* field) {
        qint64 sum = 0;
        const db::ResultSet set = workloadFeeLines(db(), r, row, S(field));
        for (const db::Row& l : set)
            sum += l.money(u"HJJE00").units() / 100;
        return std::pair{set.size(), sum};
    };
    const db::Row* doctor = rowOf(r, 7811, RegistrationMonth::DeptInternal);
    // 101 begins with the digits of 10, so a lookup by prefix or one cut to two digits would mix
    // the two. Both columns are opened and compared with their own cell.
    ASSERT_NE(doctor, nullptr);
    // SFXM101 opens the material (code 101), never the treatment (code 10).
    EXPECT_EQ(lines(*doctor, "SFXM101").second, fen(*doctor, "SFXM101"));
    EXPECT_EQ(lines(*doctor, "SFXM10").second, fen(*doctor, "SFXM10"));
    int materials = 0, all = 0;
    for (const Line& l : monthLines())
        if (within(l.date + l.time, o.periods) && l.item == Material) {
            ++all;
            materials += l.orderingDoctor == 7811 && l.orderingDept == RegistrationMonth::DeptInternal;
        }
    EXPECT_EQ(lines(*doctor, "SFXM101").first, materials);
    const db::Row* total = rowOf(r, 0, 0);
    // On the grand total neither doctor nor department limits the lines, so their number must be
    // that of the period's material lines.
    EXPECT_EQ(lines(*total, "SFXM101"), (std::pair{all, fen(*total, "SFXM101")}));
    // Not item columns: the totals and the registration count.
    for (const char* field : {"XMHJ00", "SFXM179", "SFXM181", "YPHJ00"})
        EXPECT_FALSE(workloadItemColumn(S(field))) << field;
    // On the accounting-item tab a column opens the lines of its item's code.
    WorkloadOptions a = options();
    a.accountingItems = true;
    a.level = S("2");
    const WorkloadResult acc = amount(a);
    const db::Row* accTotal = rowOf(acc, 0, 0);
    // accountingCodes leads from column number to item code; key() searches it backwards and gives
    // 0 when the code is absent, which the next check catches. The number is looked up here
    // instead of being assumed.
    const int column = acc.accountingCodes.key(S("0102"));
    ASSERT_GT(column, 0);
    EXPECT_EQ(acc.statistic.captions.value(QString::number(column).rightJustified(2, u'0')), S("材料"));
    const QString field = S("SFXM") + QString::number(column).rightJustified(2, u'0');
    qint64 sum = 0;
    for (const db::Row& l : workloadFeeLines(db(), acc, *accTotal, field))
        sum += l.money(u"HJJE00").units() / 100;
    // The same material lines under another grouping: what the accounting column opens must add up
    // to the material cell of the first result.
    EXPECT_EQ(sum, fen(*total, "SFXM101"));
}

// A registration goes into four sums: its detail row, the doctor's subtotal, the department's
// total and the grand total. The labels 小计, 合计 and 总计 begin with a space and unused levels hold a
// single space, so the keys have to be built with exactly these.
TEST_F(DoctorWorkloadTest, RegistrationStatisticSumsThreeLevelsWithSubtotalTotalAndGrandTotalRows)
{
    WorkloadOptions o = options();
    o.mode = WorkloadOptions::Mode::Registration;
    o.contents = defaultWorkloadContents();
    o.periods.push_back({S("2026112012:00:00"), S("2026112023:59:59")});
    o.emptyRegistrations = true;
    // key "dept|doctor|class" with " 小计", " 合计" and " 总计" rows -> count, fee, consultation, other, empty
    struct Sums {
        qint64 count = 0, fee = 0, consult = 0, other = 0, empty = 0;
    };
    std::map<QString, Sums> want;
    for (const Reg& g : RegistrationMonth::registrations()) {
        if (g.cancelled || !within(g.date + g.time, o.periods))
            continue;
        const QString d = RegistrationMonth::deptName(g.dept), y = RegistrationMonth::doctorName(g.doctor), c = RegistrationMonth::className(g.regClass);
        for (const QString& key : {d + u'|' + y + u'|' + c, d + u'|' + y + S("| 小计"), d + S("| 合计| "), S(" 总计| | ")}) {
            Sums& s = want[key];
            ++s.count;
            s.fee += g.fen;
            // The remainders mirror how the seeded registrations are spread: number 12 has 3.00
            // consultation and 1.00 other, 6 only the 3.00, and 3 and 7 are empty ones. They must
            // change together with the seed.
            s.consult += g.id % 6 == 0 ? 300 : 0;
            s.other += g.id % 12 == 0 ? 100 : 0;
            s.empty += g.id % 4 == 3 ? 1 : 0;
        }
    }
    const auto keyOf = [](const db::Row& row) {
        return row.str(u"BEIZH1") + u'|' + row.str(u"BEIZH2") + u'|' + row.str(u"BEIZH3");
    };
    const WorkloadResult r = registrationStatistic(db(), o);
    ASSERT_TRUE(r.statistic.ok) << r.statistic.message.toStdString();
    ASSERT_EQ(r.statistic.rows.size(), int(want.size()));
    // Here the grand total is the first row, while the amount statistic puts it last.
    EXPECT_EQ(keyOf(r.statistic.rows[0]), S(" 总计| | "));
    for (const db::Row& row : r.statistic.rows) {
        SCOPED_TRACE(keyOf(row).toStdString());
        ASSERT_TRUE(want.contains(keyOf(row)));
        const Sums& s = want.at(keyOf(row));
        EXPECT_EQ(row.integer(u"GHKS01"), s.count);
        EXPECT_EQ(fen(row, "GHKS02"), s.fee);
        EXPECT_EQ(fen(row, "GHKS04"), s.consult);
        EXPECT_EQ(fen(row, "GHKS05"), s.other);
        EXPECT_EQ(fen(row, "GHKS03"), s.fee - s.consult - s.other);
        EXPECT_EQ(row.integer(u"GHKS11"), s.empty);
        EXPECT_EQ(row.money(u"GHKS99"), Money::fromUnits(roundedDiv(s.fee * 100, s.count)).rounded(2));
        // KGHL00 is a percentage: 1 empty registration of 4 is 1000000 / 4 = 250000 units, or
        // 25.00. The count cannot be 0, because a key arises only from a registration.
        EXPECT_EQ(row.money(u"KGHL00"), Money::fromUnits(roundedDiv(s.empty * 1000000, s.count)).rounded(2));
    }
    // Item 2 unticked: only the first level's totals and the grand total; item 3: no detail rows.
    for (const int unticked : {1, 2}) {
        // Indexes 1 and 2 are the second and third level. The expectation filters the full map:
        // without the second, keys with 合计 or a blank in their second part stay; without the
        // third, keys with 小计 or a blank in their third part stay, which keeps the department
        // totals.
        WorkloadOptions u = o;
        u.contents[size_t(unticked)].ticked = false;
        const WorkloadResult part = registrationStatistic(db(), u);
        int expected = 0;
        for (const auto& [key, s] : want)
            expected += unticked == 1 ? (key.section(u'|', 1, 1) == S(" 合计") || key.section(u'|', 1, 1) == S(" "))
                                      : (key.section(u'|', 2, 2) == S(" 小计") || key.section(u'|', 2, 2) == S(" "));
        EXPECT_EQ(part.statistic.rows.size(), expected) << unticked;
    }
    // The drill-down of a subtotal row: its department and doctor over the last row, no class.
    for (const db::Row& row : r.statistic.rows)
        if (row.str(u"BEIZH3") == S(" 小计")) {
            // The cell carries what limits the drill-down, and an empty class means no limit by
            // class. Its period is the last one in the options, starting on the 20th, and not that
            // of the pickers.
            const std::optional<WorkloadRegistrationCell> cell = workloadRegistrationCell(r, row);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->period.start, S("2026112012:00:00"));
            EXPECT_EQ(cell->department, row.str(u"BEIZH1"));
            EXPECT_EQ(cell->doctor, row.str(u"BEIZH2"));
            EXPECT_TRUE(cell->registrationClass.isEmpty());
            break;
        }
    // Row 0 is the grand total, so neither department, doctor nor class may limit it.
    const std::optional<WorkloadRegistrationCell> grand = workloadRegistrationCell(r, r.statistic.rows[0]);
    EXPECT_TRUE(grand->department.isEmpty() && grand->doctor.isEmpty() && grand->registrationClass.isEmpty());
}

TEST_F(DoctorWorkloadTest, FeeClassesAverageTheFeesOfEachDoctorsVisits)
{
    WorkloadOptions o = options();
    o.mode = WorkloadOptions::Mode::FeeClass;
    const WorkloadResult r = feeClassStatistic(db(), o);
    ASSERT_TRUE(r.statistic.ok) << r.statistic.message.toStdString();
    struct Sums {
        qint64 visits = 0, fee = 0, drugs = 0;
    };
    // A key arises from a visit or from a fee line, so a row may have fees without visits or
    // visits without fees. The averages and the share below fall back to zero for those cases
    // instead of dividing by zero.
    std::map<QString, Sums> want;   // doctor name + fee class name
    for (const Reg& g : RegistrationMonth::registrations())
        if (!g.cancelled && g.date >= S("20261103") && g.date <= S("20261112"))
            ++want[RegistrationMonth::doctorName(g.doctor) + RegistrationMonth::feeClassName(g.feeClass)].visits;
    for (const Line& l : monthLines())
        if (l.date >= S("20261103") && l.date <= S("20261112")) {
            Sums& s = want[RegistrationMonth::doctorName(l.orderingDoctor) + RegistrationMonth::feeClassName(registration(l.visit)->feeClass)];
            s.fee += l.fen;
            s.drugs += l.item == Drug ? l.fen : 0;
        }
    ASSERT_EQ(r.statistic.rows.size(), int(want.size()));
    for (const db::Row& row : r.statistic.rows) {
        const Sums& s = want.at(row.str(u"ZWXM00") + row.str(u"SJYSXM"));
        EXPECT_EQ(row.integer(u"SFXM01"), s.visits);
        EXPECT_EQ(fen(row, "SFXM02"), s.fee);
        EXPECT_EQ(fen(row, "SFXM03"), s.drugs);
        EXPECT_EQ(row.money(u"SFXM04"), s.visits ? Money::fromUnits(roundedDiv(s.fee * 100, s.visits)).rounded(2) : Money());
        EXPECT_EQ(row.money(u"SFXM06"), s.visits ? Money::fromUnits(roundedDiv(s.drugs * 100, s.visits)).rounded(2) : Money());
        // The share of drugs in percent: 25.00 of 100.00 is 2500 × 1000000 / 10000 = 250000 units,
        // or 25.00.
        EXPECT_EQ(row.money(u"SFXM05"), s.fee ? Money::fromUnits(roundedDiv(s.drugs * 100 * 10000, s.fee)).rounded(2) : Money());
    }
}

TEST_F(DoctorWorkloadTest, APeriodCellThatIsNoRealMomentRefusesTheStatistic)
{
    // The cells stand for a wrong layout, a 31st of November, a 25th hour and a text with quotes.
    // Periods arrive as plain text, so they have to be recognised as real moments before a
    // statistic runs on them.
    for (const char* bad : {"20261131 00:00:0", "2026113100:00:00", "2026110125:00:00", "x' OR '1'='1'--xx"}) {
        WorkloadOptions o = options();
        // The picker period before it is valid, so one bad row must refuse the whole statistic and
        // not just be skipped.
        o.periods.push_back({S(bad), S("2026112023:59:59")});
        for (const auto mode : {WorkloadOptions::Mode::Amount, WorkloadOptions::Mode::Registration}) {
            o.mode = mode;
            const WorkloadResult r = workloadStatistic(db(), o);
            EXPECT_FALSE(r.statistic.ok) << bad;
            EXPECT_TRUE(r.statistic.message.startsWith(S("统计时间不正确!"))) << r.statistic.message.toStdString();
        }
    }
    // A row with one cell only takes no part.
    WorkloadOptions o = options();
    // An end of one space makes the row incomplete and not wrong: it is left out, the picker
    // period alone counts, and the statistic runs.
    o.periods.push_back({S("2026112012:00:00"), S(" ")});
    EXPECT_EQ(countedPeriods(o.periods).size(), size_t(1));
    EXPECT_TRUE(amountStatistic(db(), o).statistic.ok);
}

} // namespace
} // namespace his::reports
