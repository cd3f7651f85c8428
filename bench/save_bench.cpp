// The test-only bill save (header, 20 lines, sequence id, locked gapless number, balance update)
// through StoredProc inside a save scope: on SQLite from one workstation, on PostgreSQL from
// eight at once. Run with scripts/bench.
#include "support/TestBill.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <thread>

using namespace his;

namespace {

// Both pointers borrow databases owned by main, which sets each one only after prepare() has
// filled it and before the benchmarks run. g_pg stays null without a PostgreSQL server, and main
// tests it before the plain count.
test::TestDatabase* g_sqlite = nullptr;
test::TestDatabase* g_pg = nullptr;

// A0 is the account the SQLite benchmark charges. A1 to A8 give each of the eight PostgreSQL
// threads an account of its own.
void prepare(test::TestDatabase& tdb)
{
    tdb.reset();
    auto c = tdb.connect();
    test::seedTestBill(*c, QStringLiteral("A0"), Money::fromYuan(1000000000));
    for (int i = 1; i <= 8; ++i)
        test::seedTestAccount(*c, QStringLiteral("A%1").arg(i), Money::fromYuan(1000000000));
}

void BM_SaveSqlite(benchmark::State& state)
{
    // Connecting ahead of the loop keeps it out of the timing, which starts with the first
    // iteration.
    auto c = g_sqlite->connect();
    test::TestBillRequest request;
    request.account = QStringLiteral("A0");
    for (auto _ : state) {
        if (!test::saveTestBill(*c, request).saved)
            state.SkipWithError("save refused");
    }
    state.counters["saves/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Eight workstations, each charging its own patient: they share only the document counter.
void BM_SavePostgres(benchmark::State& state)
{
    // A thread that enters this function again, as happens while the library settles the iteration
    // count, keeps its open connection.
    thread_local std::unique_ptr<db::Connection> c;
    if (!c)
        c = g_pg->connect();
    test::TestBillRequest request;
    // Thread indexes start at 0, so threads 0 to 7 charge A1 to A8.
    request.account = QStringLiteral("A%1").arg(state.thread_index() + 1);
    for (auto _ : state) {
        if (!test::saveTestBill(*c, request).saved)
            state.SkipWithError("save refused");
    }
    // The library adds up the counters of the threads before dividing by the time, so this is the
    // rate of all eight together.
    state.counters["saves/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    test::registerTestBillProcedure();
    test::TestDatabase sqlite(db::Backend::Sqlite, QStringLiteral("b"));
    prepare(sqlite);
    g_sqlite = &sqlite;
    // Real time makes the rate count waiting on the disk or server, which CPU time would leave
    // out.
    benchmark::RegisterBenchmark("save/sqlite/1", BM_SaveSqlite)->MinTime(3)->UseRealTime();
    std::unique_ptr<test::TestDatabase> pg;
    if (test::PgServer::fromEnvironment()) {
        pg = std::make_unique<test::TestDatabase>(db::Backend::Postgres, QStringLiteral("b"));
        prepare(*pg);
        g_pg = pg.get();
        benchmark::RegisterBenchmark("save/postgres", BM_SavePostgres)->Threads(8)->MinTime(3)->UseRealTime();
    } else {
        std::puts("HIS_PG_PORT not set: PostgreSQL skipped (run scripts/bench)");
    }
    benchmark::RunSpecifiedBenchmarks();
    if (g_pg) {
        // The same figure counted plainly: saves committed by eight connections in five seconds.
        std::atomic<long> saves{0};
        std::atomic<bool> stop{false};
        std::vector<std::thread> workers;
        for (int w = 0; w < 8; ++w)
            workers.emplace_back([&, w] {
                auto c = g_pg->connect();
                test::TestBillRequest request;
                request.account = QStringLiteral("A%1").arg(w + 1);
                // The flag is read only between saves, so a save under way when it is set still
                // finishes and is counted if it succeeded.
                while (!stop)
                    if (test::saveTestBill(*c, request).saved)
                        ++saves;
            });
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        stop = true;
        for (auto& t : workers)
            t.join();
        // Taken after the joins, so the time covers those last saves too: 6000 saves in 5.02
        // seconds print as 1195.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("postgres, 8 connections: %.0f saves/s together\n", double(saves) / seconds);
    }
    benchmark::Shutdown();
    return 0;
}
