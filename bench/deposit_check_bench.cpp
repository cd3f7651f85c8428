// The deposit balance check table for one day between cut-offs over a year of history: the
// charge bench's month of bills and payments, plus a year of deposit-account payments (1,500 a
// day in four modes) and of bills settled from deposit accounts (1,000 a day). The balance before
// the day is computed from every earlier row. Must stay under 2 s on SQLite and on PostgreSQL.
#include "accounts/engine/DepositBalanceReports.h"
#include "platform/registry/Registry.h"
#include "server/register.h"
#include "session/Session.h"
#include "support/MonthData.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace his;

namespace {

const test::MonthSize Month;
const int Days = 365;
const int DepositsPerDay = 1500;
const int BillsPerDay = 1000;
const QDate LastDay(2026, 12, 31);

// worstMs holds the slowest single call, because main judges the worst case while the benchmark
// library reports an average.
struct DepositTarget {
    std::unique_ptr<test::TestDatabase> db;
    double worstMs = 0;
};
DepositTarget g_depSqlite, g_depPg;

// Loads the month, then adds each day with one insert of payments and one of bills: 912,500 rows
// from 730 statements in a single commit.
void prepareYear(DepositTarget& t, db::Backend backend)
{
    t.db = std::make_unique<test::TestDatabase>(backend, QStringLiteral("dc"));
    db::Connection& owner = t.db->owner();
    QElapsedTimer timer;
    timer.start();
    test::generateMonth(owner, Month);
    // Ten times the month's bill count starts the added DJH000 numbers well above the month's own,
    // so the two sets do not collide.
    const qint64 base = 10 * qint64(Month.bills());
    const int patients = Month.patients();
    {
        db::SaveScope save(owner);
        for (int d = 0; d < Days; ++d) {
            const QString day = LastDay.addDays(d - Days + 1).toString(QStringLiteral("yyyyMMdd"));
            // Each day owns a block of 2,500 numbers: payments take first + 1 to first + 1500,
            // bills first + 1501 to first + 2500, and the next day's block follows directly.
            const qint64 first = base + qint64(d) * (DepositsPerDay + BillsPerDay);
            // The recursive n counts i from 1 to :count and the varying columns derive from i, so
            // both databases get the same rows. Every ninth row is negative and flagged '1': i = 9
            // gives -10, i = 10 gives 11. Parity ties time to mode: 09:30 rows have modes 1 and 8,
            // 20:15 rows 2 and 18.
            owner.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :count) "
                                      "INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JZDH00, JFCZY0, "
                                      "CZYXM0, JFBZ00) SELECT :first + i, (i * 7919) % :patients + 1, 1, "
                                      "CASE WHEN i % 9 = 0 THEN -(i % 300 + 1) ELSE i % 500 + 1 END, :day, "
                                      "CASE WHEN i % 2 = 0 THEN '09:30:00' ELSE '20:15:00' END, "
                                      "CASE i % 4 WHEN 0 THEN 1 WHEN 1 THEN 2 WHEN 2 THEN 8 ELSE 18 END, 0, 1, '收费员甲', "
                                      "CASE WHEN i % 9 = 0 THEN '1' ELSE '0' END FROM n"),
                       {{QStringLiteral("count"), DepositsPerDay},
                        {QStringLiteral("first"), first},
                        {QStringLiteral("patients"), patients},
                        {QStringLiteral("day"), day}});
            // Multiplying before the modulo scatters neighbouring bills over patients 1 to
            // :patients. PostgreSQL computes the product in 32 bits: i = 1000 gives 104,729,000,
            // but from i = 20,506 it would overflow, which limits BillsPerDay.
            owner.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :count) "
                                      "INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, BRID00, HJJE00, ZFJE00, CZRQ00, CZSJ00) "
                                      "SELECT :first + i, 0, 1, (i * 104729) % :patients + 1, i % 200 + 1, i % 200 + 1, :day, "
                                      "CASE WHEN i % 2 = 0 THEN '10:00:00' ELSE '21:00:00' END FROM n"),
                       {{QStringLiteral("count"), BillsPerDay},
                        {QStringLiteral("first"), first + DepositsPerDay},
                        {QStringLiteral("patients"), patients},
                        {QStringLiteral("day"), day}});
        }
        save.commit();
    }
    // After a bulk load the planner has no current statistics and would choose its plans from
    // guesses about table sizes.
    for (const char* table : {"SF_BRJFB0", "SF_BRFY00", "BM_BRXXB0", "SF_YJJYE0"})
        owner.execStandalone(QStringLiteral("ANALYZE ") + QString::fromLatin1(table));
    // Must follow the commit, as SQLite cannot checkpoint inside an open write transaction.
    // Emptying the log lets the timed reads come from the database file.
    if (backend == db::Backend::Sqlite)
        owner.execStandalone(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    std::printf("%s: a year of %d deposits and %d deposit bills beside the month, generated in %.1f s\n",
                backend == db::Backend::Postgres ? "postgres" : "sqlite", Days * DepositsPerDay, Days * BillsPerDay,
                double(timer.elapsed()) / 1000.0);
}

void runCheck(benchmark::State& state, DepositTarget& t)
{
    auto c = t.db->connect();
    accounts::ReportPeriod p;
    // The period runs from 23:00:01 the evening before to 23:00:00. Added rows are timed 21:00:00
    // at the latest, so it holds exactly the last day's 1,500 payments and 1,000 bills of them,
    // and the other 364 days lie before it.
    p.fromDate = LastDay.addDays(-1);
    p.fromTime = QStringLiteral("23:00:01");
    p.toDate = LastDay;
    p.toTime = QStringLiteral("23:00:00");
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const accounts::DepositCheckFigures f = accounts::DepositCheckFiguresOf(*c, p, false);
        benchmark::DoNotOptimize(f.after);
        t.worstMs = std::max(t.worstMs, double(timer.nsecsElapsed()) / 1e6);
    }
}

void BM_CheckSqlite(benchmark::State& state) { runCheck(state, g_depSqlite); }
void BM_CheckPostgres(benchmark::State& state) { runCheck(state, g_depPg); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    server::registerSubsystem(registry());
    session::resetSession();
    registry().resetState();

    prepareYear(g_depSqlite, db::Backend::Sqlite);
    // The fixed count takes five samples and keeps the library from repeating a slow call to fill
    // its minimum time.
    benchmark::RegisterBenchmark("deposit_check/sqlite", BM_CheckSqlite)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
    const bool pg = test::PgServer::fromEnvironment().has_value();
    if (pg) {
        prepareYear(g_depPg, db::Backend::Postgres);
        benchmark::RegisterBenchmark("deposit_check/postgres", BM_CheckPostgres)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
    } else {
        std::puts("HIS_PG_PORT not set: PostgreSQL skipped (run scripts/bench)");
    }
    benchmark::RunSpecifiedBenchmarks();
    bool fast = g_depSqlite.worstMs < 2000;
    std::printf("sqlite: the slowest check table took %.0f ms: %s\n", g_depSqlite.worstMs, fast ? "under 2 s" : "OVER 2 s");
    // worstMs stays 0 for a skipped PostgreSQL, so it is judged only when prepared; one slow
    // database is enough for exit code 1.
    if (pg) {
        const bool pgFast = g_depPg.worstMs < 2000;
        std::printf("postgres: the slowest check table took %.0f ms: %s\n", g_depPg.worstMs, pgFast ? "under 2 s" : "OVER 2 s");
        fast = fast && pgFast;
    }
    benchmark::Shutdown();
    // The targets are globals and would outlive app, so their databases are released while the Qt
    // application still exists.
    g_depPg.db.reset();
    g_depSqlite.db.reset();
    return fast ? 0 : 1;
}
