// The doctors' workload rewards of a month: the statistic's sums per doctor and kind of day, the
// month's take-over, editing, deletions and audit, against the test's own fee lines.
#include "platform/core/Text.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "reports/engine/DoctorRewards.h"
#include "reports/engine/DaySumWorker.h"
#include "server/tables/FeeLines.h"
#include "server/tables/Rewards.h"
#include "support/EngineFixtures.h"
#include "support/ReportMonth.h"
#include "support/RowTexts.h"

#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace his::reports {
namespace {

using tables::Rewards;

// Runs the reward engine on a month small enough to add up by hand, then on the larger shared
// report month. A statistic yields rows and a batch; taking the batch over stores it in BM_GZJLTJ,
// and from then on the same call reads that table, which editing, deleting and auditing change.
// Answers to the engine's questions are queued in ask before the call that asks. The fixture's
// clock decides whether days are read from their sums or from their fee lines. Expected figures
// are mostly in fen.
class DoctorRewardsTest : public test::EngineDbTest {
protected:
    // The base SetUp has to run first because db() is used right after it. Rows are written from
    // branches and departments down to fee lines, and a single commit at the end covers them.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) VALUES ('810001', '一院', '一院', '1'), ('810002', '二院', '二院', '1')"));
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00) VALUES (811, '内科', '811', '1', '810001'), "
                    "(812, '外科', '812', '1', '810001'), (821, '二院内科', '821', '1', '810002')"));
        // YSPQLB is the class the filters choose by, and 李医 alone has '1'. 赵医 gets no fee line
        // below, so this doctor is missing from the computed statistics and can serve as the new
        // row in the editing test.
        save.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, YSPQLB) VALUES (8101, 'A8101', '王医', '1', 811, '0'), "
                    "(8102, 'A8102', '李医', '1', 811, '1'), (8103, 'A8103', '赵医', '1', 812, '0'), (8201, 'A8201', '钱医', '1', 821, '0')"));
        save.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (81, '检查费', '81'), (82, '治疗费', '82'), (83, '诊疗费', '83'), "
                    "(84, '材料费', '84')"));
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (8001, 'CT', 81), (8002, '针灸', 82), (8003, '诊查', 83), "
                    "(8004, '纱布', 84)"));
        // The reward rules: 5% of invoice item 81, 10% of 82, 2% of 83, and a rule without an
        // invoice item that pays a fixed 5.00 per afternoon. Item 84 has no rule, so the 70.00 of
        // material must not show up in a figure.
        save.exec(S("INSERT INTO BM_GZJLXM (LB0000, FPXMID, JLBL00, JLJE00) VALUES (0, 81, 0.05, 0), (10, 82, 0.1, 0), (40, 83, 0.02, 0), "
                    "(60, NULL, 0, 5)"));
        // doctor, department, item, amount, day: 2026-11-07 and -08 are a Saturday and a Sunday.
        int n = 0;
        // n numbers both the bill and its line, so the two stay unique. The 2nd, 3rd and 30th are
        // weekdays; the 999.00 of December 1st lies one day past the month, where a wrong upper
        // bound would show at once.
        for (const auto& [doctor, dept, item, amount, day] :
             {std::tuple{8101, 811, 8001, 100, "20261102"}, std::tuple{8101, 811, 8002, 200, "20261107"},
              std::tuple{8101, 811, 8003, 50, "20261130"}, std::tuple{8101, 811, 8004, 70, "20261102"},
              std::tuple{8102, 811, 8001, 40, "20261103"}, std::tuple{8201, 821, 8003, 300, "20261108"},
              std::tuple{8101, 811, 8001, 999, "20261201"}})
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, HJJE00, KDKS00, KDYS00, ZXKS00, ZXYS00, CZRQ00, CZSJ00) "
                        "VALUES (:n, :n, :item, :je, :dept, :doctor, :dept, :doctor, :day, '10:00:00')"),
                      {{S("n"), ++n}, {S("item"), item}, {S("je"), Money::fromYuan(amount)}, {S("dept"), dept}, {S("doctor"), doctor},
                       {S("day"), S(day)}});
        // Afternoons of 王医: two patients on Monday the 2nd, one on Saturday the 7th; a morning and a
        // cancelled afternoon do not count.
        for (const auto& [id, day, time, state] :
             {std::tuple{1, "20261102", "14:00:00", "1"}, std::tuple{2, "20261102", "15:00:00", "1"}, std::tuple{3, "20261107", "15:00:00", "1"},
              std::tuple{4, "20261103", "09:00:00", "1"}, std::tuple{5, "20261104", "14:00:00", "0"}})
            save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, GHRQ00, GHSJ00, GHKS00, JZYS00, THBZ00) VALUES (:id, :id, :day, :t, 811, 8101, :s)"),
                      {{S("id"), id}, {S("day"), S(day)}, {S("t"), S(time)}, {S("s"), S(state)}});
        save.commit();
    }
    // The 20th stands for its whole month, since lines of the 2nd and of the 30th are both
    // expected. days is -1 for both kinds of day, 0 for normal shifts and 1 for holidays.
    RewardFilter month(int days = -1) const
    {
        RewardFilter f;
        f.day = QDate(2026, 11, 20);
        f.days = days;
        return f;
    }
    DoctorRewards engine(qint64 op = 1001) { return DoctorRewards(db(), ask, op); }
    // The pointer leads into rows, so the result set must outlive it. nullptr means that the
    // doctor has no row.
    static const db::Row* doctorRow(const db::ResultSet& rows, const char* name)
    {
        for (const db::Row& r : rows)
            if (r.str(u"ysxm00").trimmed() == S(name))
                return &r;
        return nullptr;
    }
    qint64 count(const QString& sql) { return db().queryValue(sql).toInt(); }
    // A take-over needs the batch of a statistic run before it, and the answer is queued first
    // because the question comes inside the call. ASSERT_EQ ends only this helper, so after a
    // failure the calling test still runs on.
    void takeOver(DoctorRewards& e, const RewardFilter& f)
    {
        const DoctorRewards::Statistic s = e.statistic(f);
        ask.answer(Answer::Yes);
        ASSERT_EQ(e.takeOver(f, s.batch, true).kind, RewardOutcome::Done);
    }
};

// For 王医 the weekdays earn 100.00 at 5% = 5.00, 50.00 at 2% = 1.00 and one afternoon at 5.00,
// together 11.00; the weekend earns 200.00 at 10% = 20.00 and 5.00, together 25.00. HJJE12 is thus
// 36.00, and XMHJ00 adds the 350.00 of fees to make 386.00. Afternoon counts are compared as money
// too, so one afternoon reads as 100 fen, and two patients on the same afternoon still make one.
TEST_F(DoctorRewardsTest, TheStatisticSumsEachDoctorsCategoriesPerKindOfDay)
{
    DoctorRewards e = engine();
    // name, days, figures by display name
    const std::vector<std::tuple<const char*, int, std::vector<std::pair<const char*, int>>>> cases = {
        // 检查 100 at 5%, 诊疗 50 at 2% on weekdays; 治疗 200 at 10% on a Saturday; an afternoon of
        // each kind at 5.00; the uncategorised material and December's line are left out.
        {"王医", -1, {{"jcfy00", 10000}, {"jcfyjj", 500}, {"zlfhj0", 5000}, {"zlfjj0", 100}, {"zlfy00_1", 20000}, {"zlfyjj_1", 2000},
                     {"XWCZ01", 100}, {"XWCZ02", 500}, {"XWCZ01_1", 100}, {"XWCZ02_1", 500}, {"HJJE01", 15000}, {"HJJE02", 1100},
                     {"HJJE01_1", 20000}, {"HJJE02_1", 2500}, {"HJJE11", 35000}, {"HJJE12", 3600}, {"XMHJ00", 38600}}},
        // Normal shifts only: the holiday figures are gone.
        {"王医", 0, {{"jcfy00", 10000}, {"zlfy00", 0}, {"zlfy00_1", 0}, {"XWCZ01", 100}, {"HJJE12", 1100}}},
        // Holidays only, in the first pair of each category as the holiday grid reads them.
        {"王医", 1, {{"zlfy00", 20000}, {"zlfyjj", 2000}, {"jcfy00", 0}, {"XWCZ01", 100}, {"XWCZ02", 500}, {"HJJE12", 2500}}},
        {"钱医", -1, {{"zlfhj0_1", 30000}, {"zlfjj0_1", 600}, {"HJJE12", 600}}},
        {"钱医", 0, {}},
    };
    for (const auto& [name, days, figures] : cases) {
        const DoctorRewards::Statistic s = e.statistic(month(days));
        ASSERT_FALSE(s.takenOver);
        const db::Row* r = doctorRow(s.rows, name);
        // An empty figure list means that no row may exist: the only line of 钱医 falls on a Sunday,
        // so with days 0 the row is gone instead of being filled with zeros.
        if (figures.empty()) {
            EXPECT_EQ(r, nullptr) << name << " has nothing on normal shifts";
            continue;
        }
        ASSERT_TRUE(r) << name << " " << days;
        for (const auto& [column, fen] : figures)
            EXPECT_EQ(r->money(S(column)), Money::fromFen(fen)) << name << " " << days << " " << column;
    }
    // A department total and the grand total close the batch.
    const DoctorRewards::Statistic s = e.statistic(month());
    // Checked first because the next lines index the last row. The grand total is 36.00 for 王医,
    // 2.00 for 李医 (5% of 40.00) and 6.00 for 钱医 (2% of 300.00), together 44.00.
    ASSERT_GE(s.rows.size(), 3);
    EXPECT_EQ(s.rows[s.rows.size() - 1].str(u"ysxm00"), S("总合计"));
    EXPECT_EQ(s.rows[s.rows.size() - 1].money(u"HJJE12"), Money::fromFen(3600 + 200 + 600));
    // 王医 and 李医 share department 811 and 钱医 is in 821, so three doctors make two department
    // totals.
    int deptTotals = 0;
    for (const db::Row& r : s.rows)
        deptTotals += r.str(u"ysxm00") == S("科室合计");
    EXPECT_EQ(deptTotals, 2);
}

// SF_SRRHZT is counted after each step to show which calls touch the summed days: reading leaves
// the count alone, a late fee line lowers it by one, and sumDays fills just the gap.
TEST_F(DoctorRewardsTest, TheMonthReadFromItsDaySumsEqualsItsLinesAndALateLineDropsItsDay)
{
    DoctorRewards e = engine();
    const auto summedDays = [this] { return count(S("SELECT COUNT(*) FROM SF_SRRHZT")); };
    // The clock selects the source of the figures, so it is set on each read. It stays where the
    // read put it, which later steps have to take into account.
    const auto read = [&](const QDateTime& at, int days) {
        fixedClock.set(at);
        return test::rowTexts(e.statistic(month(days)).rows);
    };
    const QDateTime before(QDate(2026, 11, 1), QTime(9, 0)), after(QDate(2026, 12, 14), QTime(9, 30));
    // The month summed on December 14th, as the background day sums sum it.
    fixedClock.set(after);
    ASSERT_EQ(reports::DaySumWorker::sumDays(db(), S("20261101"), S("20261130")), 30);
    for (const int days : {-1, 0, 1}) {
        // On the 1st no day of the month is closed: every line is read as it is.
        const QStringList fromLines = read(before, days);
        EXPECT_EQ(summedDays(), 30);
        const QStringList fromSums = read(after, days);
        EXPECT_EQ(summedDays(), 30);
        // Two empty results would be equal as well, so the comparison below means something only
        // when there are rows.
        EXPECT_FALSE(fromLines.isEmpty());
        EXPECT_EQ(fromSums, fromLines) << days;
    }
    // A 检查 line of 100.00 written later for the 2nd drops that day, and counts.
    {
        db::SaveScope save(db());
        // Written through FeeLines and not as plain SQL like the seed lines, because this insert
        // also drops the sum of its day. The count of 29 below shows it.
        tables::FeeLines::insert(db(), 900, {.item = 8001, .total = Money::fromYuan(100), .orderingDept = 811, .orderingDoctor = 8101},
                                 S("20261102"), S("16:00:00"));
        save.commit();
    }
    EXPECT_EQ(summedDays(), 29);
    // Read at once, the dropped day from its lines; then summed again, from its sums.
    for (const int resummed : {0, 1}) {
        // The comparison at the end of a round sets the clock back to November 1st, so each round
        // has to move it past the month again before reading.
        fixedClock.set(after);
        if (resummed) {
            EXPECT_EQ(reports::DaySumWorker::sumDays(db(), S("20261101"), S("20261130")), 1);
        }
        const DoctorRewards::Statistic later = e.statistic(month());
        const db::Row* r = doctorRow(later.rows, "王医");
        ASSERT_TRUE(r);
        // The 100.00 already there and the late 100.00 make 200.00, and 5% of that is 10.00.
        EXPECT_EQ(r->money(u"jcfy00"), Money::fromYuan(200));
        EXPECT_EQ(r->money(u"jcfyjj"), Money::fromYuan(10));
        // 29 in the first round shows that reading a dropped day does not sum it again as a side
        // effect; the 30 of the second comes from the sumDays call above.
        EXPECT_EQ(summedDays(), 29 + resummed);
        EXPECT_EQ(test::rowTexts(later.rows), read(before, -1));
    }
}

// -1 leaves a filter open. Class, department and branch are tried one at a time, so a wrong name
// points at one filter. Total rows carry their label in the name column and are left out by that
// text; both lists are sorted because the order of the rows does not matter here.
TEST_F(DoctorRewardsTest, TheStatisticFollowsClassDepartmentAndBranch)
{
    DoctorRewards e = engine();
    const std::tuple<const char*, const char*, const char*, QStringList> cases[] = {
        {"1", "-1", "-1", {S("李医")}},
        {"0", "-1", "-1", {S("王医"), S("钱医")}},
        {"-1", "821", "-1", {S("钱医")}},
        {"-1", "-1", "810001", {S("王医"), S("李医")}},
    };
    for (const auto& [cls, dept, branch, doctors] : cases) {
        RewardFilter f = month();
        f.doctorClass = S(cls);
        f.department = S(dept);
        f.branch = S(branch);
        QStringList names;
        for (const db::Row& r : e.statistic(f).rows)
            if (r.str(u"ysxm00") != S("科室合计") && r.str(u"ysxm00") != S("总合计"))
                names << r.str(u"ysxm00");
        names.sort();
        QStringList expected = doctors;
        expected.sort();
        EXPECT_EQ(names, expected) << cls << " " << dept << " " << branch;
    }
}

// The refusals come first, while the month is untouched, because the take-over after them succeeds
// only once. They reuse the batch of one full statistic, so it is the filter that is judged and
// not the batch.
TEST_F(DoctorRewardsTest, TakingTheMonthOverIsRefusedUnlessEverythingIsChosenAndOnlyOnce)
{
    DoctorRewards e = engine();
    const DoctorRewards::Statistic s = e.statistic(month());
    struct Case {
        int days;
        const char *cls, *dept, *branch;
        const char* warning;
    };
    const Case refusals[] = {
        {0, "-1", "-1", "-1", "请选择全部进行统计后再提取数据！"},
        {1, "-1", "-1", "-1", "请选择全部进行统计后再提取数据！"},
        {-1, "0", "-1", "-1", "请选择医生类别为全部！"},
        {-1, "-1", "811", "-1", "请选择所有科室！"},
    };
    for (const Case& c : refusals) {
        RewardFilter f = month(c.days);
        f.doctorClass = S(c.cls);
        f.department = S(c.dept);
        f.branch = S(c.branch);
        const RewardOutcome o = e.takeOver(f, s.batch, true);
        EXPECT_EQ(o.kind, RewardOutcome::Warning);
        EXPECT_EQ(o.text, S(c.warning));
    }
    // The last argument tells whether the statistic had rows. With false nothing is stored, even
    // though this batch is filled.
    EXPECT_EQ(e.takeOver(month(), s.batch, false).kind, RewardOutcome::Nothing) << "an empty statistic takes nothing";
    ask.answer(Answer::No);
    EXPECT_EQ(e.takeOver(month(), s.batch, true).kind, RewardOutcome::Nothing);
    EXPECT_EQ(e.state(S("202611")), RewardMonthState::NotTakenOver);
    // With a branch chosen it is taken.
    RewardFilter branch = month();
    branch.branch = S("810002");
    ask.answer(Answer::Yes);
    // Unlike a class or department, a chosen branch neither stops the take-over nor narrows it:
    // the three doctor rows counted below include the two of branch 810001, since the batch was
    // made over both branches.
    EXPECT_EQ(e.takeOver(branch, s.batch, true).kind, RewardOutcome::Done);
    EXPECT_EQ(ask.last().text, S("是否提取本月数据？"));
    EXPECT_EQ(ask.last().caption, S("确认操作"));
    EXPECT_EQ(e.state(S("202611")), RewardMonthState::Open);
    // SFXM201 is 0 on doctor rows and differs on total rows. In this table BMBH00 holds the
    // doctor's number, as 8102 and 8201 below show, while the department stands in SFXM200.
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM BM_GZJLTJ WHERE SFXM201 = 0")), 3);
    EXPECT_EQ(db().queryValue(S("SELECT YSLB00 FROM BM_GZJLTJ WHERE BMBH00 = 8102")).toString(), S("1"));
    EXPECT_EQ(db().queryValue(S("SELECT YYID00 FROM BM_GZJLTJ WHERE BMBH00 = 8201 AND SFXM201 = 0")).toString(), S("810002"));
    // The stored SFXM116 is the 36.00 that the statistic showed as HJJE12.
    EXPECT_EQ(db().queryValue(S("SELECT SFXM116 FROM BM_GZJLTJ WHERE BMBH00 = 8101")).toMoney(), Money::fromYuan(36));
    // A second station with its own statistic: refused, nothing doubled.
    DoctorRewards other = engine(1002);
    const DoctorRewards::Statistic again = other.statistic(month());
    EXPECT_TRUE(again.takenOver) << "a taken-over month reads the reward table";
    EXPECT_EQ(other.takeOver(month(), s.batch, true).text, S("本月数据已提取，不允许重复操作！"));
    // Racing past the window's check, the procedure itself refuses, and the key holds the rows once.
    {
        db::SaveScope save(db());
        // Called directly with the batch already taken, past the engine's own check, so the
        // refusal has to come from the database.
        db::StoredProc insert(db(), S("SP_BM_GZJLTJ_INSERT"));
        insert.set(S("as_TJRQ00"), S("202611"));
        insert.set(S("as_CZY000"), 1002);
        insert.set(S("as_ID0000"), s.batch);
        EXPECT_THROW(insert.execProc(), db::DbError);
    }
    {
        db::SaveScope save(db());
        // The same month, doctor, department and row kind as the row stored for 王医, so the key has
        // to reject it even when the procedure is not involved.
        EXPECT_THROW(save.exec(S("INSERT INTO BM_GZJLTJ (TJRQ00, BMBH00, SFXM200, SFXM201, YSLB00, YYID00) "
                                 "VALUES ('202611', 8101, 811, 0, '0', '810001')")),
                     db::DbError);
    }
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM BM_GZJLTJ WHERE SFXM201 = 0")), 3);
}

// The grand totals to expect are 44.00 with open filters, 38.00 for branch 810001 (36.00 + 2.00),
// 42.00 for class 0 (36.00 + 6.00) and 36.00 for both together. The test adds up the doctor rows
// shown, so a total made for another filter would differ.
TEST_F(DoctorRewardsTest, TheMonthShowsTheTotalRowsOfItsFilters)
{
    DoctorRewards e = engine();
    takeOver(e, month());
    const std::tuple<const char*, const char*, QList<int>> cases[] = {
        {"-1", "-1", {0, 1, 2, 5}}, {"-1", "810001", {0, 1, 3, 5}}, {"0", "-1", {0, 1, 4, 7}}, {"0", "810001", {0, 1, 4, 6}}};
    for (const auto& [cls, branch, kinds] : cases) {
        RewardFilter f = month();
        f.doctorClass = S(cls);
        f.branch = S(branch);
        // Kinds 0 and 1 are in the four lists, and the last two numbers change with the filters.
        // Picking the kinds of another filter would show a wrong grand total or none.
        EXPECT_EQ(DoctorRewards::shownKinds(f), kinds);
        const DoctorRewards::Statistic s = e.statistic(f);
        ASSERT_TRUE(s.takenOver);
        ASSERT_FALSE(s.rows.empty());
        // The last row is the grand total of what the filter chose.
        const db::Row& last = s.rows[s.rows.size() - 1];
        EXPECT_EQ(last.str(u"ysxm00"), S("总合计")) << cls << branch;
        Money doctors;
        int grand = 0;
        for (const db::Row& r : s.rows) {
            if (r.str(u"ysxm00") != S("科室合计") && r.str(u"ysxm00") != S("总合计"))
                doctors += r.money(u"HJJE12");
            grand += r.str(u"ysxm00") == S("总合计");
        }
        EXPECT_EQ(grand, 1) << cls << branch;
        EXPECT_EQ(last.money(u"HJJE12"), doctors) << cls << branch;
    }
}

// Goes through one editing session that is saved and a second whose save is refused. Keyed changes
// live in the engine's rows until save writes them, so figures are read from rows() first and from
// the table only afterwards.
TEST_F(DoctorRewardsTest, EditingKeepsDoctorAndDepartmentAndCountsTheKeyedRewards)
{
    DoctorRewards e = engine();
    EXPECT_EQ(e.beginEdit(month()).text, S("请选提取本月数据再进行修改！"));
    takeOver(e, month());
    ASSERT_EQ(e.beginEdit(month()).kind, RewardOutcome::Done);
    int wang = -1;
    for (int i = 0; i < int(e.rows().size()); ++i)
        if (e.rows()[size_t(i)].text(S("YSXM00")) == S("王医"))
            wang = i;
    ASSERT_GE(wang, 0);
    EXPECT_FALSE(e.setDoctor(wang, 8103)) << "an existing row keeps its doctor";
    EXPECT_FALSE(e.setDepartment(wang, 812)) << "and its department";
    // 10 appointments earn 3.00, 2 assistances 40.00; a count that is not a number is refused.
    const std::tuple<const char*, const char*, bool, const char*, int> keys[] = {
        {"SFXM75", "10", true, "SFXM76", 300}, {"SFXM85", "2", true, "SFXM86", 4000}, {"SFXM85", "x", false, "SFXM86", 0},
        {"SFXM85", "2", true, "SFXM86", 4000}, {"SFXM75", "0", true, "SFXM76", 0}, {"SFXM75", "10", true, "SFXM76", 300}};
    // The keys run in order on one row, and the last entry for a column is what gets saved: 10 ×
    // 0.30 = 3.00 and 2 × 20.00 = 40.00. A refused text also sets its reward to 0.00, so the 2 is
    // keyed again after the x.
    for (const auto& [column, text, ok, reward, fen] : keys) {
        EXPECT_EQ(e.setFigure(wang, S(column), S(text)), ok) << column << text;
        EXPECT_EQ(e.rows()[size_t(wang)].values[S(reward)].toMoney(), Money::fromFen(fen)) << column << text;
    }
    EXPECT_TRUE(e.setFigure(wang, S("SFXM06"), S("7.50")));
    // A new row of an in-house doctor of the surgery.
    RewardFilter cls = month();
    // A new row needs one class chosen in the filter; with all classes it is refused.
    EXPECT_EQ(e.addRow(cls).text, S("请选择医生类别！"));
    cls.doctorClass = S("0");
    ASSERT_EQ(e.addRow(cls).kind, RewardOutcome::Done);
    const int added = int(e.rows().size()) - 1;
    // Choosing the doctor brings the department along: 8103 belongs to 812, so 外科 appears although
    // the test never sets it. This works only on a new row, as the refusals for 王医 above show.
    EXPECT_TRUE(e.setDoctor(added, 8103));
    EXPECT_EQ(e.rows()[size_t(added)].text(S("BMMC00")), S("外科"));
    EXPECT_TRUE(e.setFigure(added, S("SFXM85"), S("1")));
    const RewardOutcome saved = e.save(cls);
    ASSERT_EQ(saved.kind, RewardOutcome::Done) << saved.text.toStdString();
    EXPECT_TRUE(saved.rerun);
    EXPECT_FALSE(e.editing());
    // 5.00 + 7.50 (the positive-rate reward replaces the computed one) + 1.00 + 5.00 + 3.00 + 40.00 + the holiday 25.00.
    EXPECT_EQ(db().queryValue(S("SELECT SFXM116 FROM BM_GZJLTJ WHERE BMBH00 = 8101 AND SFXM201 = 0")).toMoney(),
              Money::fromFen(750 + 100 + 500 + 300 + 4000 + 2500));
    // One assistance at 20.00 is the whole reward of the new row. The row of 王医 comes to 81.50,
    // and the grand total below to 81.50 + 2.00 + 6.00 + 20.00 = 109.50.
    EXPECT_EQ(db().queryValue(S("SELECT SFXM86 FROM BM_GZJLTJ WHERE BMBH00 = 8103")).toMoney(), Money::fromYuan(20));
    EXPECT_EQ(db().queryValue(S("SELECT SFXM200 FROM BM_GZJLTJ WHERE BMBH00 = 8103")).toInt(), 812);
    EXPECT_EQ(db().queryValue(S("SELECT SFXM116 FROM BM_GZJLTJ WHERE SFXM201 = 2")).toMoney(),
              Money::fromFen(750 + 100 + 500 + 300 + 4000 + 2500) + Money::fromYuan(2 + 6 + 20))
        << "the grand total is counted again in the same save";

    // A second row of the same doctor and department is refused by the key and nothing of it stays.
    ASSERT_EQ(e.beginEdit(cls).kind, RewardOutcome::Done);
    ASSERT_EQ(e.addRow(cls).kind, RewardOutcome::Done);
    EXPECT_TRUE(e.setDoctor(int(e.rows().size()) - 1, 8103));
    const int n = int(e.rows().size());
    EXPECT_TRUE(e.setFigure(0, S("SFXM06"), S("1")));
    // This save carries two changes, the figure keyed in row 0 and the doubled 8103. When the key
    // rejects the double, the session stays open with its n rows, so the keyed data can still be
    // corrected.
    const RewardOutcome twice = e.save(cls);
    EXPECT_EQ(twice.kind, RewardOutcome::Error);
    EXPECT_EQ(twice.caption, S("保存数据出错！"));
    EXPECT_EQ(int(e.rows().size()), n);
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM BM_GZJLTJ WHERE BMBH00 = 8103")), 1);
    // A new row without a doctor stops the save; an empty last row is dropped.
    ASSERT_EQ(e.addRow(cls).kind, RewardOutcome::Done);
    // Two rows are added because only an empty row at the very end is dropped; the one before it
    // lacks a doctor and stops the save. The doubled 8103 is still among the rows, so the doctor
    // check speaks before the key does.
    ASSERT_EQ(e.addRow(cls).kind, RewardOutcome::Done);
    EXPECT_EQ(e.save(cls).text, S("医生不能为空！"));
}

// The steps build on one another: a stored doctor is deleted, an unsaved row is dropped, one
// branch is audited, and then the actions the audit forbids are tried. Deletions have to come
// before the audit, which locks the month.
TEST_F(DoctorRewardsTest, DeletionsAuditAndTheirRefusalsAsTransitions)
{
    DoctorRewards e = engine();
    RewardFilter inHouse = month();
    inHouse.doctorClass = S("0");
    inHouse.doctorClassText = S("院内聘");
    EXPECT_EQ(e.deleteMonth(month()).text, S("本月数据未提取！"));
    EXPECT_EQ(e.audit(month()).text, S("本月数据未提取不能审核！"));
    takeOver(e, month());
    // Kept in a variable because wang points into it. deleteDoctor takes such a row for a stored
    // doctor, with -1 in place of an editing row.
    db::ResultSet shown = e.statistic(inHouse).rows;
    const db::Row* wang = doctorRow(shown, "王医");
    ASSERT_TRUE(wang);
    EXPECT_EQ(e.deleteDoctor(month(), wang, -1).text, S("请先选择医生类别再进行删除！"));
    ask.answer(Answer::Yes);
    const RewardOutcome gone = e.deleteDoctor(inHouse, wang, -1);
    EXPECT_EQ(gone.kind, RewardOutcome::Done);
    EXPECT_EQ(ask.last().text, S("是否删除所选院内聘医生\"王医\"数据？"));
    EXPECT_EQ(ask.last().caption, S("删除确认"));
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM BM_GZJLTJ WHERE BMBH00 = 8101")), 0);
    // 44.00 less the 36.00 of 王医 leaves 8.00.
    EXPECT_EQ(db().queryValue(S("SELECT SFXM116 FROM BM_GZJLTJ WHERE SFXM201 = 2")).toMoney(), Money::fromYuan(2 + 6))
        << "the totals follow in the same save";

    // An unsaved new row is only dropped from the editing rows.
    ASSERT_EQ(e.beginEdit(inHouse).kind, RewardOutcome::Done);
    ASSERT_EQ(e.addRow(inHouse).kind, RewardOutcome::Done);
    // 8201 already has a stored row. The deletion below passes no stored row but the position in
    // the editing rows; going by the doctor's number instead would take the stored row along.
    EXPECT_TRUE(e.setDoctor(int(e.rows().size()) - 1, 8201));
    const qint64 before = count(S("SELECT COUNT(*) FROM BM_GZJLTJ"));
    ask.answer(Answer::Yes);
    EXPECT_EQ(e.deleteDoctor(inHouse, nullptr, int(e.rows().size()) - 1).kind, RewardOutcome::Done);
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM BM_GZJLTJ")), before);
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM BM_GZJLTJ WHERE BMBH00 = 8201")), 1) << "钱医's stored row stays";
    e.endEdit();

    // The audit wants every class and department; a branch's audit is recorded on that branch's rows.
    EXPECT_EQ(e.audit(inHouse).text, S("医生类别请选择全部，科室名称选择所有科室！"));
    RewardFilter second = month();
    second.branch = S("810002");
    ask.answer(Answer::Yes);
    // Only branch 810002 is audited, so ZT0000 may be '1' on its rows alone. They record operator
    // 1001, the engine's default here, and the clock's date; this test does not set the clock and
    // relies on the fixture's December 14th.
    const RewardOutcome audited = e.audit(second);
    EXPECT_EQ(audited.kind, RewardOutcome::Done);
    EXPECT_EQ(ask.last().text, S("审核后数据无法修改，是否审核？"));
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM BM_GZJLTJ WHERE ZT0000 = '1' AND YYID00 <> '810002'")), 0);
    EXPECT_EQ(db().queryValue(S("SELECT SHR000 FROM BM_GZJLTJ WHERE BMBH00 = 8201")).toInt(), 1001);
    EXPECT_EQ(db().queryValue(S("SELECT SHRQ00 FROM BM_GZJLTJ WHERE BMBH00 = 8201")).toString(), S("20261214"));
    EXPECT_EQ(e.audit(second).text, S("数据已审核！"));
    EXPECT_EQ(e.beginEdit(second).text, S("数据已审核，不允许修改！"));
    RewardFilter first = month();
    first.branch = S("810001");
    EXPECT_EQ(e.beginEdit(first).kind, RewardOutcome::Done) << "the other branch is still open";
    e.endEdit();
    RewardFilter secondClass = second;
    secondClass.doctorClass = S("0");
    EXPECT_EQ(e.beginEdit(secondClass).text, S("数据已审核，不允许修改！"));
    EXPECT_EQ(e.addRow(secondClass).kind, RewardOutcome::Nothing) << "only while editing";
    // Editing is open for branch 810001 here, so the refusal to add a row comes from the audited
    // branch in the filter given to addRow and not from the session.
    ASSERT_EQ(e.beginEdit(first).kind, RewardOutcome::Done);
    secondClass.branch = S("810002");
    EXPECT_EQ(e.addRow(secondClass).text, S("数据已审核，不允许删除！"));
    e.endEdit();
    const db::Row* qian = doctorRow(e.statistic(month()).rows, "钱医");
    ASSERT_TRUE(qian);
    shown = e.statistic(month()).rows;
    EXPECT_EQ(e.deleteDoctor(inHouse, doctorRow(shown, "钱医"), -1).text, S("已审核不允许删除！"));
    // One audited branch locks the whole month: the row of 李医 in 810001 is not audited, yet the
    // month cannot be deleted and its state reads Audited.
    EXPECT_EQ(e.deleteMonth(month()).text, S("数据已审核，不允许删除！"));
    EXPECT_EQ(e.state(S("202611")), RewardMonthState::Audited);
}

// Two questions come in one call: yes deletes the month, and no to a new statistic turns into
// rerun being false. With the rows gone, the statistic is computed afresh and is no longer marked
// as taken over.
TEST_F(DoctorRewardsTest, DeletingAnOpenMonthLeavesItNotTakenOver)
{
    DoctorRewards e = engine();
    takeOver(e, month());
    ask.answer(Answer::Yes).answer(Answer::No);
    const RewardOutcome o = e.deleteMonth(month());
    EXPECT_EQ(o.kind, RewardOutcome::Done);
    EXPECT_FALSE(o.rerun);
    EXPECT_EQ(ask.last().text, S("本朋数据删除成功！是否重新统计数据?"));
    EXPECT_EQ(e.state(S("202611")), RewardMonthState::NotTakenOver);
    EXPECT_FALSE(e.statistic(month()).takenOver);
}

// These functions are static and need no engine. days 0 and 1 add the kind of day in brackets and
// -1 adds nothing; 202611 is split after the year; the auditor's place in the footer stays blank.
TEST_F(DoctorRewardsTest, ThePrintTextsNameTheKindOfDayAndTheMonth)
{
    EXPECT_EQ(DoctorRewards::printTitle(S("一院"), 0), S("一院门诊医生工作量奖励统计(正常工作日)"));
    EXPECT_EQ(DoctorRewards::printTitle(S("一院"), 1), S("一院门诊医生工作量奖励统计(节假日)"));
    EXPECT_EQ(DoctorRewards::printTitle(S("一院"), -1), S("一院门诊医生工作量奖励统计"));
    EXPECT_EQ(DoctorRewards::printSubtitle(S("202611")), S("统计月份:2026-11"));
    EXPECT_EQ(DoctorRewards::printFooter(S("张三"), QDate(2026, 12, 14)), S("审核人:          制表人:张三 制表时间:2026-12-14"));
}

// The report month's rewards: every department's row of its doctor equals the test's own sums
// over the stored fee lines, per category and kind of day (weekday or weekend).
class DoctorRewardsMonthTest : public test::EngineDbTest {
protected:
    // Adds only the reward rules and, if missing, doctor 3 to the shared month. The lines are read
    // back from the database, so the expected sums start from what is really stored.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        test::ReportMonth month = test::ReportMonth::standard();
        month.build(db(), fixedClock);
        lines = test::ReportMonth::lines(db());
        ASSERT_GT(lines.size(), 40u);
        // The first two invoice items the month uses become the 检查 and 治疗 categories.
        for (const auto& l : lines)
            if (!l.invoiceCode.isEmpty() && !codes.contains(l.invoiceCode))
                codes << l.invoiceCode;
        // Sorting before cutting to two makes the choice depend on the codes and not on the order
        // of the lines. The position in codes is also the category: 0 becomes LB0000 0 at 5%, and
        // 1 becomes LB0000 10 at 10%.
        codes.sort();
        ASSERT_GE(codes.size(), 2);
        codes = codes.mid(0, 2);
        db::SaveScope save(db());
        for (int i = 0; i < 2; ++i)
            save.exec(S("INSERT INTO BM_GZJLXM (LB0000, FPXMID, JLBL00, JLJE00) SELECT :lb, FPXMID, :bl, 0 FROM BM_FPXM00 WHERE BH0000 = :bh"),
                      {{S("lb"), i * 10}, {S("bl"), i == 0 ? S("0.05") : S("0.1")}, {S("bh"), codes[i]}});
        if (db().queryValue(S("SELECT COUNT(*) FROM BM_YGBM00 WHERE YGBH00 = 3")).toInt() == 0)
            save.exec(S("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, XKH000, BMBH00, YGXZ00) VALUES (3, '李医生', 'k3', 30, '1')"));
        save.commit();
    }
    std::vector<test::ReportMonth::Line> lines;
    QStringList codes;
};

// The expectation is summed by department without looking at the doctor, then compared with the
// row of 李医生. It therefore relies on that doctor having ordered the counted lines.
TEST_F(DoctorRewardsMonthTest, EachDepartmentsFiguresEqualTheLinesOfItsCategoriesPerKindOfDay)
{
    // (department, category, weekend) -> amount per day
    std::map<std::tuple<qint64, int, bool>, std::map<QString, Money>> days;
    for (const auto& l : lines) {
        // indexOf gives -1 for an invoice item outside the two categories; such lines earn nothing
        // and are skipped.
        const int cat = int(codes.indexOf(l.invoiceCode));
        if (cat < 0 || !l.date.startsWith(S("202611")))
            continue;
        // dayOfWeek() counts Monday as 1, so 6 and 7 are Saturday and Sunday.
        const bool weekend = QDate::fromString(l.date, S("yyyyMMdd")).dayOfWeek() >= 6;
        days[{l.orderingDept, cat, weekend}][l.date] += l.total;
    }
    ASSERT_FALSE(days.empty());
    const std::int64_t ratios[] = {500, 1000};   // ten-thousandths
    const char* names[2][4] = {{"jcfy00", "jcfyjj", "jcfy00_1", "jcfyjj_1"}, {"zlfy00", "zlfyjj", "zlfy00_1", "zlfyjj_1"}};
    DoctorRewards e(db(), ask, 1001);
    RewardFilter f;
    f.day = QDate(2026, 11, 20);
    const DoctorRewards::Statistic s = e.statistic(f);
    int checked = 0;
    for (const qint64 dept : {test::ReportMonth::DeptInternal, test::ReportMonth::DeptSurgery, test::ReportMonth::DeptLab,
                              test::ReportMonth::DeptBranchClinic}) {
        const db::Row* row = nullptr;
        for (const db::Row& r : s.rows)
            if (r.str(u"BMMC00").trimmed() == test::ReportMonth::deptName(dept) && r.str(u"ysxm00").trimmed() == S("李医生"))
                row = &r;
        for (int cat = 0; cat < 2; ++cat)
            for (const bool weekend : {false, true}) {
                Money amount, reward;
                // Rewards are rounded per day and then added, which differs from rounding the
                // month: 0.25 on each of four days at 5% is 0.0125, rounded 0.01, together 0.04,
                // while 5% of 1.00 is 0.05. A combination without lines gets an empty map from
                // operator[], so its sums stay zero.
                for (const auto& [day, m] : days[{dept, cat, weekend}]) {
                    amount += m;
                    reward += m.timesRatio(ratios[cat]).rounded(2);
                }
                const int slot = weekend ? 2 : 0;
                // Without lines a missing row is fine, but if the row exists, its zero figures are
                // still compared.
                if (amount.isZero() && !row)
                    continue;
                ASSERT_TRUE(row) << test::ReportMonth::deptName(dept).toStdString();
                EXPECT_EQ(row->money(S(names[cat][slot])), amount) << dept << names[cat][slot];
                EXPECT_EQ(row->money(S(names[cat][slot + 1])), reward) << dept << names[cat][slot + 1];
                checked += !amount.isZero();
            }
    }
    // Only non-zero amounts are counted, so the test cannot pass on comparisons of zeros alone.
    EXPECT_GE(checked, 3);
}

} // namespace
} // namespace his::reports
