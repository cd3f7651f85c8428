// The department income summary over a month of a hospital's year: the charge bench's month
// (1.67 million fee lines in 83,000 bills of 167,000 visits, settled, paid and invoiced) spread
// over sixty departments and copied into the other eleven months, so the year holds 2 million
// visits and 20 million fee lines with their settlements, payments and registrations. The
// statistic runs as the window runs it (a scratch save, read and rolled back) over November by
// charge time with the window's defaults, and must stay under 500 ms on PostgreSQL; the SQLite
// figure and PostgreSQL's plan are printed beside it. The month's closed days are read from their
// per-day sums: the first run over the month never summed reads them from their lines (its time is
// printed apart), then the background day sums build them (timed too), and the timed runs read them. HIS_REPORT_BENCH_MONTHS (1 to 12) makes a
// smaller year for a quick look, HIS_REPORT_BENCH_SQLITE=0 leaves SQLite out, and
// --benchmark_filter='insured_settlement|daily_income|dept_item_income|income_recheck' runs only the
// statistics whose first run over the month never summed is printed.
#include "closing/engine/DailyIncome.h"
#include "closing/engine/DeptItemIncome.h"
#include "platform/core/Ask.h"
#include "platform/core/Memory.h"
#include "platform/registry/Registry.h"
#include "reports/engine/DaySumWorker.h"
#include "reports/engine/DeptIncomeSummary.h"
#include "reports/engine/DoctorRewards.h"
#include "reports/engine/DoctorWorkload.h"
#include "reports/engine/FeeAudits.h"
#include "reports/engine/PatientFees.h"
#include "reports/engine/OutpatientIncome.h"
#include "reports/engine/ParticularFees.h"
#include "reports/engine/VisitCost.h"
#include "reports/engine/InsuranceReports.h"
#include "reports/engine/RegistrationVolumes.h"
#include "reports/engine/InsuredSettlementReport.h"
#include "reports/engine/StatisticRun.h"
#include "server/procedures/IncomeReports.h"
#include "server/tables/IncomeDays.h"
#include "server/tables/Registrations.h"
#include "server/register.h"
#include "session/Session.h"
#include "support/MonthData.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <thread>

using namespace his;

namespace {

const test::MonthSize Month{50000, 166667, 1666660, 20};
const qint64 Step = 100000000;   // id offset between copied months

struct ReportTarget {
    std::unique_ptr<test::TestDatabase> db;
    double worstMs = 0;
    int rows = 0;
    double firstMs = -1;   // the first run over the month never summed, read from its lines
    double workerSumMs = -1;   // the background day sums building November afterwards (the last time)
};
ReportTarget g_repSqlite, g_repPg;

// Drops November's day and month sums, as a month nobody has summed yet.
void forgetNovember(ReportTarget& t)
{
    db::Connection& owner = t.db->owner();
    db::SaveScope save(owner);
    for (QDate d(2026, 11, 1); d.month() == 11; d = d.addDays(1))
        tables::IncomeDays::forgetDay(owner, d.toString(QStringLiteral("yyyyMMdd")));
    save.commit();
}

// November's closed days summed as the background day sums sum them (a run of days per save),
// timed; then analysed as the server's own statistics collector would after they were written.
void sumNovember(ReportTarget& t, db::Connection& c)
{
    QElapsedTimer timer;
    timer.start();
    reports::DaySumWorker::sumDays(c, QStringLiteral("20261101"), QStringLiteral("20261130"));
    t.workerSumMs = double(timer.nsecsElapsed()) / 1e6;
    for (const char* table : {"SF_SRRHZ0", "SF_SRRHZ1", "SF_SRRHZ2", "SF_SRRHZ3", "SF_SRRHZ4", "SF_SRRHZ5", "SF_JSRHZ0", "SF_SRRHZT"})
        t.db->owner().execStandalone(QStringLiteral("ANALYZE ") + QString::fromLatin1(table));
}

// The first run of `step` over November never summed: the month's closed days are read from their
// lines. Then the background day sums build them for the later runs.
template <class Step>
double firstRunMs(ReportTarget& t, Step step)
{
    forgetNovember(t);
    auto c = t.db->connect();
    QElapsedTimer timer;
    timer.start();
    step(*c);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    sumNovember(t, *c);
    return ms;
}

int months()
{
    const int m = qEnvironmentVariableIntValue("HIS_REPORT_BENCH_MONTHS");
    return m >= 1 && m <= 12 ? m : 12;
}

void prepareYear(ReportTarget& t, db::Backend backend)
{
    t.db = std::make_unique<test::TestDatabase>(backend, QStringLiteral("rb"));
    db::Connection& owner = t.db->owner();
    QElapsedTimer timer;
    timer.start();
    test::generateMonth(owner, Month);
    {
        db::SaveScope save(owner);
        owner.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
                                  "INSERT INTO BM_BMBM00 (BMBH00, BMMC00, FLAG00, YYID00) SELECT 1000 + i, '科室' || i, '1', '1' FROM n"));
        owner.exec(QStringLiteral("UPDATE SF_FYMX00 SET ZXKS00 = 1001 + MXID00 % 60"));
        // November is the generated month; every other month of the year is a copy of it.
        const int count = months();
        const int others[] = {10, 12, 9, 8, 7, 6, 5, 4, 3, 2, 1};
        for (int k = 1; k < count; ++k) {
            const QString mm = QStringLiteral("%1").arg(others[k - 1], 2, 10, QLatin1Char('0'));
            const db::Params p{{QStringLiteral("off"), qint64(k) * Step}, {QStringLiteral("mm"), mm}};
            const QString day = QStringLiteral("'2026' || :mm || SUBSTR(CZRQ00, 7, 2)");
            owner.exec(QStringLiteral("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, HJJE00, ZFJE00, JZJE00, JMJE00, "
                                      "ZXKS00, KDKS00, CZRQ00, CZSJ00) SELECT DJH000 + :off, MXID00 + :off, XMBH00, XMMC00, HJJE00, "
                                      "ZFJE00, JZJE00, JMJE00, ZXKS00, KDKS00, ") + day + QStringLiteral(", CZSJ00 FROM SF_FYMX00 "
                                      "WHERE DJH000 < 100000000"), p);
            owner.exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZID00, BRID00, HJJE00, ZFJE00, CZY000, CZRQ00, "
                                      "CZSJ00) SELECT DJH000 + :off, JZDH00 + :off, JFLBID, MZID00 + :off, BRID00, HJJE00, ZFJE00, "
                                      "CZY000, ") + day + QStringLiteral(", CZSJ00 FROM SF_BRFY00 WHERE DJH000 < 100000000"), p);
            owner.exec(QStringLiteral("INSERT INTO SF_JZB000 (JZDH00, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, "
                                      "ZFJE00, XJFKJE, JZY000) SELECT JZDH00 + :off, 0, BRID00, '2026' || :mm || SUBSTR(JZRQ00, 7, 2), "
                                      "JZSJ00, MZID00 + :off, JFLBID, HJJE00, BRZJE0, ZFJE00, XJFKJE, JZY000 FROM SF_JZB000 "
                                      "WHERE JZDH00 < 100000000"), p);
            owner.exec(QStringLiteral("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JZDH00, JFCZY0) "
                                      "SELECT DJH000 + :off, BRID00, JFLBID, JFJE00, '2026' || :mm || SUBSTR(JFRQ00, 7, 2), JFSJ00, "
                                      "ZFFS00, JZDH00 + :off, JFCZY0 FROM SF_BRJFB0 WHERE DJH000 < 100000000"), p);
            owner.exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHSJ00, FBBH00, GHKS00) SELECT GHID00 + :off, "
                                      "GHH000, BRID00, '2026' || :mm || SUBSTR(GHRQ00, 7, 2), GHSJ00, FBBH00, GHKS00 FROM SF_BRXXB0 "
                                      "WHERE GHID00 < 100000000"), p);
        }
        save.commit();
    }
    for (const char* table : {"SF_FYMX00", "SF_BRFY00", "SF_JZB000", "BM_YYSFXM", "BM_BMBM00", "BM_BRXXB0"})
        owner.execStandalone(QStringLiteral("ANALYZE ") + QString::fromLatin1(table));
    if (backend == db::Backend::Sqlite)
        owner.execStandalone(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const qint64 lines = owner.queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_FYMX00")).toInt();
    std::printf("%s: %d months, %lld fee lines, generated in %.1f s\n", backend == db::Backend::Postgres ? "postgres" : "sqlite",
                months(), static_cast<long long>(lines), double(timer.elapsed()) / 1000.0);
}

reports::ReportInputs november()
{
    reports::ReportInputs in;
    in.fromDate = QDate(2026, 11, 1);
    in.toDate = QDate(2026, 11, 30);
    in.fromTime = QTime(0, 0);
    in.toTime = QTime(23, 59, 59);
    in.values = {{QStringLiteral("edZXKSMC"), QStringLiteral("所有科室")}, {QStringLiteral("edZFLBMC"), QStringLiteral("0")},
                 {QStringLiteral("Ra_all"), QStringLiteral("0")}, {QStringLiteral("ExpandComboBox1"), QStringLiteral("0")},
                 {QStringLiteral("edYYJC00"), QStringLiteral("0")}, {QStringLiteral("ckJZSJ"), QStringLiteral("0")}};
    return in;
}

void runReport(benchmark::State& state, ReportTarget& t)
{
    auto c = t.db->connect();
    if (t.firstMs < 0) {
        QElapsedTimer timer;
        timer.start();
        reports::StatisticRun run(*c, reports::deptIncomeSummary());
        benchmark::DoNotOptimize(run.run(november()).batch);
        t.firstMs = double(timer.nsecsElapsed()) / 1e6;
        sumNovember(t, *c);
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        reports::StatisticRun run(*c, reports::deptIncomeSummary());
        const reports::StatisticResult r = run.run(november());
        t.rows = r.rows.size();
        benchmark::DoNotOptimize(r.batch);
        t.worstMs = std::max(t.worstMs, double(timer.nsecsElapsed()) / 1e6);
    }
}

void printPlanOf(ReportTarget& t, const char* title, const QString& sql);

void printPlan(ReportTarget& t)
{
    // The driver prepares every statement and PostgreSQL prepares no EXPLAIN: the plan comes from a
    // function of the bench's own database, over the bench's fixed month.
    tables::IncomeLines::Filter f;
    f.period = {QStringLiteral("20261101"), QStringLiteral("00:00:00"), QStringLiteral("20261130"), QStringLiteral("23:59:59")};
    f.basis = tables::IncomeLines::DeptBasis::Executing;
    const tables::Fragment query = server::deptIncomeSummaryQuery(f, tables::IncomeLines::FeeKind::All, QStringLiteral("0"),
                                                                  tables::IncomeDays::summedDays(t.db->owner(), f.period));
    QString sql = query.sql;
    for (const auto& [name, value] : query.params)
        sql.replace(u':' + name, QStringLiteral("''") + value.toString() + QStringLiteral("''"));
    printPlanOf(t, "the summary's aggregate", sql);
}

// `sql` with its values written in, each quote doubled.
void printPlanOf(ReportTarget& t, const char* title, const QString& sql)
{
    db::Connection& owner = t.db->owner();
    {
        db::SaveScope save(owner);
        owner.execDdl(QStringLiteral("CREATE OR REPLACE FUNCTION bench_plan() RETURNS SETOF text LANGUAGE plpgsql AS $$ BEGIN "
                                     "RETURN QUERY EXECUTE 'EXPLAIN (ANALYZE, BUFFERS) ") + sql + QStringLiteral("'; END $$"));
        save.commit();
    }
    std::printf("postgres plan of %s:\n", title);
    for (const db::Row& r : owner.query(QStringLiteral("SELECT * FROM bench_plan()")))
        std::printf("  %s\n", r.at(0).toString().toUtf8().constData());
}

void BM_ReportSqlite(benchmark::State& state) { runReport(state, g_repSqlite); }
void BM_ReportPostgres(benchmark::State& state) { runReport(state, g_repPg); }

// The doctor reward month, the doctors' cost per visit against a year earlier and the particular
// fees' cross table, each over the same November; every doctor of sixty is set as the ordering
// doctor of a sixtieth of the lines and a set of twenty items is kept. The first two read closed
// days from their day sums (the first run sums the days the summary's runs left, such as the
// year-earlier November; its time is printed apart), the cross table and the card deposit account
// (of the set's first item, its balance before November over the whole year before) the set's
// lines by day and item.
struct StepTimes {
    double rewardsMs = 0, visitCostMs = 0, crossTableMs = 0, cardDepositMs = 0;
    double rewardsFirstMs = -1, visitCostFirstMs = -1;   // the first runs, which sum the days not summed yet
};
StepTimes g_stepPg, g_stepSqlite;

void prepareStepReports(ReportTarget& t)
{
    db::Connection& owner = t.db->owner();
    db::SaveScope save(owner);
    owner.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
                              "INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00, YGXZ00) SELECT 9000 + i, 'B' || i, '医生' || i, 1000 + i, '1' FROM n"));
    owner.exec(QStringLiteral("UPDATE SF_FYMX00 SET KDYS00 = 9001 + MXID00 % 60"));
    owner.exec(QStringLiteral("INSERT INTO XT_TSTJXM (BBMC00, SFXMID, TJDX00) SELECT '基准', SFXMID, '0' FROM BM_YYSFXM WHERE SFXMID <= 20"));
    save.commit();
    owner.execStandalone(QStringLiteral("ANALYZE SF_FYMX00"));
}

template <class F>
void timeStep(benchmark::State& state, ReportTarget& t, double& worst, F step, double* first = nullptr)
{
    auto c = t.db->connect();
    if (first && *first < 0) {
        QElapsedTimer timer;
        timer.start();
        step(*c);
        *first = double(timer.nsecsElapsed()) / 1e6;
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        step(*c);
        worst = std::max(worst, double(timer.nsecsElapsed()) / 1e6);
    }
}

void rewardMonth(db::Connection& c)
{
    reports::DoctorRewards rewards(c, operatorAsk(), 1);
    reports::RewardFilter f;
    f.day = QDate(2026, 11, 1);
    benchmark::DoNotOptimize(rewards.statistic(f).batch);
}

void visitCostYear(db::Connection& c)
{
    reports::ReportInputs in = november();
    in.values = {{QStringLiteral("edYBLB00"), QStringLiteral("-1")}, {QStringLiteral("edYYJC00"), QStringLiteral("0")},
                 {QStringLiteral("edZXKSMC"), QStringLiteral("0")}, {QStringLiteral("CBLFBJ"), QStringLiteral("1")},
                 {QStringLiteral("chkSFBHZJ"), QStringLiteral("1")}, {QStringLiteral("RBYS"), QStringLiteral("0")}};
    reports::StatisticRun run(c, reports::visitCostReport(reports::VisitCostKind::DoctorYear));
    benchmark::DoNotOptimize(run.run(in).batch);
}

void particularCross(db::Connection& c)
{
    reports::ParticularFeeSets sets(c, QStringLiteral("0"));
    const auto s = sets.statistic(QDate(2026, 11, 1), QDate(2026, 11, 30), QStringLiteral("基准"), false);
    benchmark::DoNotOptimize(reports::ParticularFeeSets::sheet(s.rows, QDate(2026, 11, 1), QDate(2026, 11, 30), QDate(2026, 12, 1),
                                                               QStringLiteral("bench")).columns);
}

void cardDeposit(db::Connection& c)
{
    reports::ReportInputs in;
    in.fromDate = QDate(2026, 11, 1);
    in.toDate = QDate(2026, 11, 30);
    in.fromTime = QTime(0, 0, 0);
    in.toTime = QTime(23, 59, 59);
    benchmark::DoNotOptimize(reports::readCardDepositAccount(c, in, 1).balance());
}

void registerStepBenchmarks(ReportTarget& t, StepTimes& times, const char* backend)
{
    prepareStepReports(t);
    const std::string b = backend;
    benchmark::RegisterBenchmark(("doctor_reward_month/" + b).c_str(), [&t, &times](benchmark::State& s) { timeStep(s, t, times.rewardsMs, rewardMonth, &times.rewardsFirstMs); })
        ->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("visit_cost_year/" + b).c_str(), [&t, &times](benchmark::State& s) { timeStep(s, t, times.visitCostMs, visitCostYear, &times.visitCostFirstMs); })
        ->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("particular_fee_cross/" + b).c_str(), [&t, &times](benchmark::State& s) { timeStep(s, t, times.crossTableMs, particularCross); })
        ->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("card_deposit_account/" + b).c_str(), [&t, &times](benchmark::State& s) { timeStep(s, t, times.cardDepositMs, cardDeposit); })
        ->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void printStepTimes(const char* backend, const StepTimes& t)
{
    std::printf("%s: doctor rewards %.0f ms, cost per visit %.0f ms, particular-fee cross table %.0f ms, card deposit account %.0f ms "
                "(each under 500 ms on postgres: %s); the first runs, summing the days not summed yet: rewards %.0f ms, cost per visit %.0f ms\n",
                backend, t.rewardsMs, t.visitCostMs, t.crossTableMs, t.cardDepositMs,
                std::max({t.rewardsMs, t.visitCostMs, t.crossTableMs, t.cardDepositMs}) < 500 ? "yes" : "NO", t.rewardsFirstMs,
                t.visitCostFirstMs);
}

// The insurance declaration summary over the same year: every fifth patient insured (fee class 3)
// with an insurance-account payment for each of his settlements; November as the window reads it.
ReportTarget g_declSqlite, g_declPg;

void insureEveryFifthPatient(ReportTarget& t)
{
    db::Connection& owner = t.db->owner();
    if (owner.queryValue(QStringLiteral("SELECT COUNT(*) FROM BM_BRXXB0 WHERE FBBH00 = 3")).toInt() > 0)
        return;
    db::SaveScope save(owner);
    owner.exec(QStringLiteral("UPDATE BM_BRXXB0 SET FBBH00 = 3 WHERE BRID00 % 5 = 0"));
    owner.exec(QStringLiteral("UPDATE SF_BRJFB0 SET ZFFS00 = 8 WHERE BRID00 % 5 = 0"));
    // Their settlements are of one insurance type, for the settlement report.
    owner.exec(QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('B1', 3, '基准医保', 'B1', '0')"));
    owner.exec(QStringLiteral("UPDATE SF_JZB000 SET YBLB00 = 'B1', FBBH00 = 3 WHERE BRID00 % 5 = 0"));
    // As a save that changes settlements does, the days they fall on are summed again: an
    // earlier benchmark's first run may have summed them before anyone was insured.
    for (QDate d(2026, 1, 1); d.year() == 2026; d = d.addDays(1))
        tables::IncomeDays::forgetDay(owner, d.toString(QStringLiteral("yyyyMMdd")));
    save.commit();
    // As autovacuum leaves a table some time after a change: the first statistic does not set the
    // hint bits of every row the updates rewrote.
    for (const char* table : {"BM_BRXXB0", "SF_BRJFB0", "SF_JZB000"})
        owner.execStandalone((owner.dialect().isPostgres() ? QStringLiteral("VACUUM ANALYZE ") : QStringLiteral("ANALYZE ")) + QString::fromLatin1(table));
}

void runDeclarationSummary(benchmark::State& state, ReportTarget& year, ReportTarget& t)
{
    insureEveryFifthPatient(year);
    auto c = year.db->connect();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        reports::StatisticRun run(*c, reports::declarationSummary());
        const reports::StatisticResult r = run.run(november());
        t.rows = r.rows.size();
        benchmark::DoNotOptimize(r.rows.size());
        t.worstMs = std::max(t.worstMs, double(timer.nsecsElapsed()) / 1e6);
    }
}

void BM_DeclarationSqlite(benchmark::State& state) { runDeclarationSummary(state, g_repSqlite, g_declSqlite); }
void BM_DeclarationPostgres(benchmark::State& state) { runDeclarationSummary(state, g_repPg, g_declPg); }

// The insured settlement report's first batch and its pages over the same month; the closed days'
// settlements with their departments and items from their day sums.
ReportTarget g_settleSqlite, g_settlePg;

void runSettlementReport(benchmark::State& state, ReportTarget& year, ReportTarget& t)
{
    insureEveryFifthPatient(year);
    auto c = year.db->connect();
    const reports::ReportDescription d = reports::insuredSettlementReport(reports::SettlementReportOptions{});
    if (t.firstMs < 0) {
        // The first run over the month never summed reads its closed days' lines; its time is printed apart.
        t.firstMs = firstRunMs(year, [&d](db::Connection& c) { benchmark::DoNotOptimize(reports::StatisticRun(c, d).run(november()).rows.size()); });
        for (const char* table : {"SF_JSRHZ0", "SF_SRRHZT"})
            year.db->owner().execStandalone(QStringLiteral("ANALYZE ") + QString::fromLatin1(table));
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        reports::StatisticRun run(*c, d);
        const reports::StatisticResult r = run.run(november());
        t.rows = r.rows.size();
        benchmark::DoNotOptimize(r.rows.size());
        t.worstMs = std::max(t.worstMs, double(timer.nsecsElapsed()) / 1e6);
    }
}

void BM_SettlementSqlite(benchmark::State& state) { runSettlementReport(state, g_repSqlite, g_settleSqlite); }
void BM_SettlementPostgres(benchmark::State& state) { runSettlementReport(state, g_repPg, g_settlePg); }

// Registered after the department income summary, which runs first: the year's patients are
// insured only when the declaration's own run begins.
void registerDeclarationBenchmarks(bool pg)
{
    if (pg)
        benchmark::RegisterBenchmark("declaration_summary_month/postgres", BM_DeclarationPostgres)
            ->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
    if (g_repSqlite.db)
        benchmark::RegisterBenchmark("declaration_summary_month/sqlite", BM_DeclarationSqlite)
            ->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
    if (pg)
        benchmark::RegisterBenchmark("insured_settlement_month/postgres", BM_SettlementPostgres)
            ->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
    if (g_repSqlite.db)
        benchmark::RegisterBenchmark("insured_settlement_month/sqlite", BM_SettlementSqlite)
            ->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void printDeclarationFigures()
{
    if (g_repPg.db)
        std::printf("postgres: the declaration summary's slowest month took %.0f ms (%d rows): %s\n", g_declPg.worstMs, g_declPg.rows,
                    g_declPg.worstMs < 500 ? "under 500 ms" : "OVER 500 ms");
    if (g_repSqlite.db)
        std::printf("sqlite: the declaration summary's slowest month took %.0f ms (%d rows)\n", g_declSqlite.worstMs, g_declSqlite.rows);
    if (g_repPg.db)
        std::printf("postgres: the insured settlement report's slowest month took %.0f ms (%d rows): %s; the first run over the "
                    "month never summed, %.0f ms\n", g_settlePg.worstMs, g_settlePg.rows, g_settlePg.worstMs < 500 ? "under 500 ms" : "OVER 500 ms",
                    g_settlePg.firstMs);
    if (g_repSqlite.db)
        std::printf("sqlite: the insured settlement report's slowest month took %.0f ms (%d rows); the first run %.0f ms\n",
                    g_settleSqlite.worstMs, g_settleSqlite.rows, g_settleSqlite.firstMs);
}

// The day sheet and the department income by item over the same November: the day sheet by
// invoice item with every insurance class, the department income by invoice item and by
// first-level accounting item for every patient and branch. Each first run reads the month never
// summed from its lines; the month is summed after it.
struct ClosingTimes {
    double dailyMs = 0, deptItemMs = 0, deptAccountingMs = 0;
    double dailyFirstMs = -1, deptItemFirstMs = -1;   // the first runs over the month never summed
};
ClosingTimes g_closingPg, g_closingSqlite;

void dailyIncomeMonth(db::Connection& c)
{
    reports::ReportInputs in = november();
    in.values = {{QStringLiteral("ComboBox1"), QStringLiteral("0")}, {QStringLiteral("EX_YBLB"), QStringLiteral("全部")}};
    benchmark::DoNotOptimize(reports::StatisticRun(c, closing::dailyIncomeReport()).run(in).rows.size());
}

void deptItemMonth(db::Connection& c, const char* level)
{
    reports::ReportInputs in = november();
    in.values = {{QStringLiteral("edJBMC00"), QString::fromLatin1(level)}, {QStringLiteral("ExpandComboBox2"), QStringLiteral("00")},
                 {QStringLiteral("ECB_brlb"), QStringLiteral("-1")}, {QStringLiteral("edYYJC00"), QStringLiteral("0")},
                 {QStringLiteral("RBQB"), QStringLiteral("1")}};
    benchmark::DoNotOptimize(reports::StatisticRun(c, closing::deptItemIncomeReport()).run(in).rows.size());
}

void registerClosingBenchmarks(ReportTarget& t, ClosingTimes& times, const char* backend)
{
    const std::string b = backend;
    // A run of its own first, untimed, sums whatever closed day is not summed yet (none when the
    // department income summary ran before).
    const auto warmed = [&t](auto step) {
        auto c = t.db->connect();
        step(*c);
    };
    benchmark::RegisterBenchmark(("daily_income_month/" + b).c_str(), [&t, &times](benchmark::State& s) {
        if (times.dailyFirstMs < 0)
            times.dailyFirstMs = firstRunMs(t, dailyIncomeMonth);
        timeStep(s, t, times.dailyMs, dailyIncomeMonth);
    })->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
    const auto byInvoiceItem = [](db::Connection& c) { deptItemMonth(c, "0"); };
    const auto byAccountingItem = [](db::Connection& c) { deptItemMonth(c, "1"); };
    benchmark::RegisterBenchmark(("dept_item_income_month/" + b).c_str(), [&t, &times, byInvoiceItem](benchmark::State& s) {
        if (times.deptItemFirstMs < 0)
            times.deptItemFirstMs = firstRunMs(t, byInvoiceItem);
        timeStep(s, t, times.deptItemMs, byInvoiceItem);
    })->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("dept_accounting_income_month/" + b).c_str(), [&t, &times, warmed, byAccountingItem](benchmark::State& s) {
        warmed(byAccountingItem);
        timeStep(s, t, times.deptAccountingMs, byAccountingItem);
    })->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void printClosingTimes(const char* backend, const ClosingTimes& t)
{
    std::printf("%s: day sheet %.0f ms, department income by invoice item %.0f ms, by accounting item %.0f ms (each under 500 ms on postgres: %s)\n",
                backend, t.dailyMs, t.deptItemMs, t.deptAccountingMs, std::max({t.dailyMs, t.deptItemMs, t.deptAccountingMs}) < 500 ? "yes" : "NO");
    std::printf("%s: the first run over the month never summed (its days read from their lines): day sheet %.0f ms, department income by invoice item %.0f ms\n", backend,
                t.dailyFirstMs, t.deptItemFirstMs);
}

// The registrations by day and department (门诊挂号科室统计) over November, the year's November
// registrations made valid visits (half of them first visits); the result read as the window reads it.
double g_regDeptPg = 0, g_regDeptSqlite = 0;

void registrationsByDepartmentMonth(db::Connection& c)
{
    reports::StatisticRun run(c, reports::registrationsByDepartment());
    benchmark::DoNotOptimize(run.run(november()).rows.size());
}

void registerRegistrationVolumeBenchmark(ReportTarget& t, double& worst, const char* backend)
{
    db::Connection& owner = t.db->owner();
    {
        db::SaveScope save(owner);
        owner.exec(QStringLiteral("UPDATE SF_BRXXB0 SET THBZ00 = '1', SFYY00 = 'N', SFCZ00 = CASE WHEN GHID00 % 2 = 0 THEN '0' ELSE '1' END "
                                  "WHERE GHRQ00 >= '20261101' AND GHRQ00 <= '20261130'"));
        save.commit();
    }
    // Vacuumed as autovacuum keeps a table: the month's registrations are counted from their index.
    owner.execStandalone(owner.dialect().isPostgres() ? QStringLiteral("VACUUM ANALYZE SF_BRXXB0") : QStringLiteral("ANALYZE SF_BRXXB0"));
    benchmark::RegisterBenchmark((std::string("registration_dept_month/") + backend).c_str(),
                                 [&t, &worst](benchmark::State& s) { timeStep(s, t, worst, registrationsByDepartmentMonth); })
        ->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
}

// The patient fee statistic of one patient (found by name) over November, per patient and by
// invoice item, and the income recheck over November for all departments (its closed days from
// their day sums); each run as its window runs it.
struct AuditTimes {
    double patientMs = 0, recheckMs = 0;
    double recheckFirstMs = -1;   // the first run over the month never summed
};
AuditTimes g_auditPg, g_auditSqlite;

void patientFeesOfOne(db::Connection& c)
{
    reports::ReportInputs in = november();
    in.values = {{QStringLiteral("edZFLBMC"), QStringLiteral("0")}, {QStringLiteral("edYBLB00"), QStringLiteral("-1")},
                 {QStringLiteral("edYYJC00"), QStringLiteral("0")}, {QStringLiteral("rbBR00"), QStringLiteral("0")},
                 {QStringLiteral("edJBMC00"), QStringLiteral("0")}, {QString::fromLatin1(reports::PatientNameInput), QStringLiteral("病人1234")}};
    reports::StatisticRun run(c, reports::patientFees());
    benchmark::DoNotOptimize(run.run(in).rows.size());
}

void recheckMonth(db::Connection& c)
{
    reports::ReportInputs in = november();
    in.values = {{QStringLiteral("ksComboBox"), QStringLiteral("-1")}, {QStringLiteral("kdKS00"), QStringLiteral("0")}};
    reports::StatisticRun run(c, reports::incomeRecheck());
    benchmark::DoNotOptimize(run.run(in).rows.size());
}

void registerAuditBenchmarks(ReportTarget& t, AuditTimes& times, const char* backend)
{
    const std::string b = backend;
    benchmark::RegisterBenchmark(("patient_fees_one_patient/" + b).c_str(),
                                 [&t, &times](benchmark::State& s) { timeStep(s, t, times.patientMs, patientFeesOfOne); })
        ->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
    // The recheck reads a closed month from its month sums: its first run, over the month never
    // summed, reads the lines (timed apart); the days and the month are summed after it.
    benchmark::RegisterBenchmark(("income_recheck_month/" + b).c_str(), [&t, &times](benchmark::State& s) {
        if (times.recheckFirstMs < 0) {
            times.recheckFirstMs = firstRunMs(t, recheckMonth);
            t.db->owner().execStandalone(QStringLiteral("ANALYZE SF_SRRHZ4"));
            t.db->owner().execStandalone(QStringLiteral("ANALYZE SF_SRRHZ5"));
        }
        timeStep(s, t, times.recheckMs, recheckMonth);
    })
        ->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
}

// The doctor workload's amount statistic over November: all doctors (the sixty ordering doctors
// the step reports set), invoice items, drugs included, with the registration counts; its rows
// read as the window reads them. Its closed days come from their day sums: the first run sums the
// days not summed yet (its time is printed apart).
double g_workloadPg = 0, g_workloadSqlite = 0, g_workloadFirstPg = -1, g_workloadFirstSqlite = -1;

void doctorWorkloadMonth(db::Connection& c)
{
    reports::WorkloadOptions o;
    o.fromDate = QDate(2026, 11, 1);
    o.toDate = QDate(2026, 11, 30);
    o.fromTime = QTime(0, 0);
    o.toTime = QTime(23, 59, 59);
    o.periods = {reports::pickerPeriod(o.fromDate, o.fromTime, o.toDate, o.toTime)};
    o.contents = reports::defaultWorkloadContents();
    o.contents[2].enabled = false;
    benchmark::DoNotOptimize(reports::amountStatistic(c, o).statistic.rows.size());
}

// The plans of the statistic's two reads of the shared tables: November's day sums and its visits.
void printWorkloadPlans(ReportTarget& t)
{
    printPlanOf(t, "the workload's day sums",
                QStringLiteral("SELECT KDYS00, KDKS00, MZFPID, YPBZ00, SUM(HJJE00) FROM SF_YSRHZ1 s WHERE s.CZRQ00 >= ''20261101'' "
                               "AND s.CZRQ00 <= ''20261130'' GROUP BY KDYS00, KDKS00, MZFPID, YPBZ00"));
    printPlanOf(t, "the workload's visits",
                QStringLiteral("SELECT COALESCE(r.JZYS00, 0), COALESCE(r.GHKS00, 0), COUNT(*) FROM SF_BRXXB0 r WHERE r.GHRQ00 >= ''20261101'' "
                               "AND r.GHRQ00 <= ''20261130'' AND r.GHRQ00 || r.GHSJ00 >= ''2026110100:00:00'' AND r.GHRQ00 || r.GHSJ00 <= "
                               "''2026113023:59:59'' AND ") + tables::Registrations::countedVisit(u"r").replace(u'\'', QStringLiteral("''")) +
                    QStringLiteral(" GROUP BY COALESCE(r.JZYS00, 0), COALESCE(r.GHKS00, 0)"));
}

void registerDoctorWorkloadBenchmark(ReportTarget& t, double& worst, double& first, const char* backend)
{
    benchmark::RegisterBenchmark((std::string("doctor_workload_month/") + backend).c_str(),
                                 [&t, &worst, &first](benchmark::State& s) { timeStep(s, t, worst, doctorWorkloadMonth, &first); })
        ->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void printAuditTimes(const char* backend, const AuditTimes& t)
{
    std::printf("%s: patient fees of one patient %.0f ms, income recheck of November %.0f ms (each under 500 ms: %s)\n", backend,
                t.patientMs, t.recheckMs, std::max(t.patientMs, t.recheckMs) < 500 ? "yes" : "NO");
    std::printf("%s: the income recheck's first run over the month never summed (read from its lines) %.0f ms\n", backend, t.recheckFirstMs);
}

} // namespace

int main(int argc, char** argv)
{
    // The heap as the workstation sets it up.
    memory::keepFreedMemory();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    server::registerSubsystem(registry());
    session::resetSession();
    registry().resetState();
    std::printf("cores: %u\n", std::thread::hardware_concurrency());

    const bool pg = test::PgServer::fromEnvironment().has_value();
    if (pg) {
        prepareYear(g_repPg, db::Backend::Postgres);
        benchmark::RegisterBenchmark("dept_income_month/postgres", BM_ReportPostgres)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
        registerStepBenchmarks(g_repPg, g_stepPg, "postgres");
        registerClosingBenchmarks(g_repPg, g_closingPg, "postgres");
        registerRegistrationVolumeBenchmark(g_repPg, g_regDeptPg, "postgres");
        registerDoctorWorkloadBenchmark(g_repPg, g_workloadPg, g_workloadFirstPg, "postgres");
        registerAuditBenchmarks(g_repPg, g_auditPg, "postgres");
    } else {
        std::puts("HIS_PG_PORT not set: PostgreSQL skipped (run scripts/bench)");
    }
    if (qEnvironmentVariable("HIS_REPORT_BENCH_SQLITE") != QStringLiteral("0")) {
        prepareYear(g_repSqlite, db::Backend::Sqlite);
        benchmark::RegisterBenchmark("dept_income_month/sqlite", BM_ReportSqlite)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
        registerStepBenchmarks(g_repSqlite, g_stepSqlite, "sqlite");
        registerClosingBenchmarks(g_repSqlite, g_closingSqlite, "sqlite");
        registerRegistrationVolumeBenchmark(g_repSqlite, g_regDeptSqlite, "sqlite");
        registerDoctorWorkloadBenchmark(g_repSqlite, g_workloadSqlite, g_workloadFirstSqlite, "sqlite");
        registerAuditBenchmarks(g_repSqlite, g_auditSqlite, "sqlite");
    }
    registerDeclarationBenchmarks(pg);
    benchmark::RunSpecifiedBenchmarks();
    printDeclarationFigures();
    bool fast = true;
    if (pg) {
        printPlan(g_repPg);
        fast = g_repPg.worstMs < 500;
        std::printf("postgres: the slowest month took %.0f ms (%d rows): %s; the first run over the month never summed, %.0f ms\n",
                    g_repPg.worstMs, g_repPg.rows, fast ? "under 500 ms" : "OVER 500 ms", g_repPg.firstMs);
    }
    if (g_repSqlite.db)
        std::printf("sqlite: the slowest month took %.0f ms (%d rows); the first run over the month never summed, %.0f ms\n",
                    g_repSqlite.worstMs, g_repSqlite.rows, g_repSqlite.firstMs);
    for (const auto& [backend, t] : {std::pair{"postgres", &g_repPg}, std::pair{"sqlite", &g_repSqlite}})
        if (t->db && t->workerSumMs >= 0)
            std::printf("%s: the background day sums built November after a first run in %.0f ms\n", backend, t->workerSumMs);
    if (pg)
        printStepTimes("postgres", g_stepPg);
    if (g_repSqlite.db)
        printStepTimes("sqlite", g_stepSqlite);
    if (pg)
        printClosingTimes("postgres", g_closingPg);
    if (g_repSqlite.db)
        printClosingTimes("sqlite", g_closingSqlite);
    if (pg)
        std::printf("postgres: registrations by day and department over November %.0f ms (under 500 ms: %s)\n", g_regDeptPg,
                    g_regDeptPg < 500 ? "yes" : "NO");
    if (g_repSqlite.db)
        std::printf("sqlite: registrations by day and department over November %.0f ms\n", g_regDeptSqlite);
    if (pg)
        std::printf("postgres: doctor workload amounts over November %.0f ms (under 500 ms: %s); the first run, summing the days not summed yet, %.0f ms\n",
                    g_workloadPg, g_workloadPg < 500 ? "yes" : "NO", g_workloadFirstPg);
    if (g_repSqlite.db)
        std::printf("sqlite: doctor workload amounts over November %.0f ms; the first run %.0f ms\n", g_workloadSqlite, g_workloadFirstSqlite);
    if (pg && g_workloadFirstPg >= 0)
        printWorkloadPlans(g_repPg);
    if (pg)
        printAuditTimes("postgres", g_auditPg);
    if (g_repSqlite.db)
        printAuditTimes("sqlite", g_auditSqlite);
    benchmark::Shutdown();
    g_repPg.db.reset();
    g_repSqlite.db.reset();
    return fast ? 0 : 1;
}
