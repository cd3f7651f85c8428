// The look-up edit's search as the operator types a pinyin prefix, over 50,000 charge items,
// on SQLite and on PostgreSQL (one statement per keystroke, the row limit of the operator).
// Run with scripts/bench.
#include "shell/TInputEditBDE.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

using namespace his;

namespace {

constexpr int ItemCount = 50000;

void seed(test::TestDatabase& tdb)
{
    tdb.reset();
    auto c = tdb.connect();
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> letter(0, 25), length(2, 6);
    db::SaveScope save(*c);
    for (int i = 1; i <= ItemCount; ++i) {
        QString py;
        for (int n = length(rng); n > 0; --n)
            py += QChar(u'a' + letter(rng));
        c->exec(QStringLiteral("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, PYSM00, WBSM00, BH0000, SFJE00) VALUES (:i, :n, :p, :w, :b, 1)"),
                {{QStringLiteral("i"), i}, {QStringLiteral("n"), QStringLiteral("项目%1").arg(i)}, {QStringLiteral("p"), py},
                 {QStringLiteral("w"), py}, {QStringLiteral("b"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))}});
    }
    save.commit();
}

shell::LookupSettings settings()
{
    shell::LookupSettings s;
    shell::TQueryOption& q = s.option;
    q.RecordNumber = 10;
    q.TableName = QStringLiteral("BM_YYSFXM");
    q.FieldList = QStringList{QStringLiteral("XMMC00"), QStringLiteral("名称"), QStringLiteral("120"), QStringLiteral("是"),
                              QStringLiteral("BH0000"), QStringLiteral("编码"), QStringLiteral("80"), QStringLiteral("是"),
                              QStringLiteral("PYSM00"), QStringLiteral("拼音"), QStringLiteral("80"), QStringLiteral("是"),
                              QStringLiteral("SFJE00"), QStringLiteral("单价"), QStringLiteral("60"), QStringLiteral("是")};
    q.FieldNumber = 4;
    q.InputFieldBM = QStringLiteral("BH0000");
    q.InputFieldMC = QStringLiteral("XMMC00");
    q.InputFieldPYM = QStringLiteral("PYSM00");
    q.InputFieldWBM = QStringLiteral("WBSM00");
    s.field = shell::TSRMValue::svPYM;
    s.mode = shell::TPPFXValue::pvXHPP;
    return s;
}

// Keystrokes of three words typed letter by letter: "z", "zh", "zhx", ...
const QStringList Keystrokes = {QStringLiteral("z"), QStringLiteral("zh"), QStringLiteral("zhx"),
                                QStringLiteral("m"), QStringLiteral("mz"), QStringLiteral("mzf"),
                                QStringLiteral("q"), QStringLiteral("qt"), QStringLiteral("qtf")};

void BM_Lookup(benchmark::State& state, test::TestDatabase* tdb)
{
    auto c = tdb->connect();
    const shell::LookupSettings s = settings();
    int k = 0;
    int rows = 0;
    for (auto _ : state) {
        const shell::LookupSql q = shell::BuildSearchSql(s, Keystrokes[k++ % Keystrokes.size()], c->dialect());
        rows += c->query(q.sql, q.params).size();
    }
    state.counters["rows/keystroke"] = double(rows) / double(state.iterations());
}

// The same figure counted plainly: the median and 95th percentile of single keystrokes.
void plainMedian(const char* label, test::TestDatabase& tdb)
{
    auto c = tdb.connect();
    const shell::LookupSettings s = settings();
    std::vector<double> ms;
    for (int i = 0; i < 900; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const shell::LookupSql q = shell::BuildSearchSql(s, Keystrokes[i % Keystrokes.size()], c->dialect());
        c->query(q.sql, q.params);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%s: median %.3f ms, p95 %.3f ms per keystroke (900 keystrokes)\n", label, ms[ms.size() / 2],
                ms[ms.size() * 95 / 100]);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    test::TestDatabase sqlite(db::Backend::Sqlite, QStringLiteral("l"));
    seed(sqlite);
    benchmark::RegisterBenchmark("lookup/pinyin-prefix/sqlite", BM_Lookup, &sqlite)
        ->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
    std::unique_ptr<test::TestDatabase> pg;
    if (test::PgServer::fromEnvironment()) {
        pg = std::make_unique<test::TestDatabase>(db::Backend::Postgres, QStringLiteral("l"));
        seed(*pg);
        pg->owner().execStandalone(QStringLiteral("ANALYZE"));
        benchmark::RegisterBenchmark("lookup/pinyin-prefix/postgres", BM_Lookup, pg.get())
            ->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
    } else {
        std::puts("HIS_PG_PORT not set: PostgreSQL skipped (run scripts/bench)");
    }
    benchmark::RunSpecifiedBenchmarks();
    plainMedian("sqlite", sqlite);
    if (pg)
        plainMedian("postgres", *pg);
    return 0;
}
