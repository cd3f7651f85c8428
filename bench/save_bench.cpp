// The test-only bill save (header, 20 lines, sequence id, locked gapless number, balance update)
// through StoredProc inside a save scope: on SQLite from one workstation, on PostgreSQL from
// eight at once. Run with scripts/bench.
#include "support/TestBill.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <thread>

using namespace his;

namespace {

test::TestDatabase* g_sqlite = nullptr;
test::TestDatabase* g_pg = nullptr;

void prepare(test::TestDatabase& tdb)
{
    tdb.reset();
    auto c = tdb.connect();
    test::seedTestBill(*c, QStringLiteral("A1"), Money::fromYuan(1000000000));
}

void BM_SaveSqlite(benchmark::State& state)
{
    auto c = g_sqlite->connect();
    for (auto _ : state) {
        if (!test::saveTestBill(*c, {}).saved)
            state.SkipWithError("save refused");
    }
    state.counters["saves/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SavePostgres(benchmark::State& state)
{
    thread_local std::unique_ptr<db::Connection> c;
    if (!c)
        c = g_pg->connect();
    for (auto _ : state) {
        if (!test::saveTestBill(*c, {}).saved)
            state.SkipWithError("save refused");
    }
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
    benchmark::Shutdown();
    return 0;
}
