// The number-table picker's refresh as the clerk types a doctor's pinyin code, over a month of
// number tables of 300 doctors (two periods a day each, one of them past midnight), on SQLite and
// on PostgreSQL: one statement per keystroke, today's listing with its time rules. Run with scripts/bench.
#include "registration/engine/NumberTablePicker.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

using namespace his;

namespace {

constexpr int Doctors = 300;
constexpr int Days = 31;
// A fixed moment instead of the clock: the seeded dates and the listing's time rules both count
// from it, so a run on any day meets the same rows.
const QDateTime Now(QDate(2026, 12, 14), QTime(9, 30));

// Both backends get identical data, since each call starts a fresh generator from the same seed
// and draws the pinyin codes in the same order.
void seed(test::TestDatabase& tdb)
{
    tdb.reset();
    auto c = tdb.connect();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> letter(0, 25);
    db::SaveScope save(*c);
    for (int d = 1; d <= 30; ++d)
        c->exec(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, YYID00, PYSM00, WBSM00) VALUES (:id, :n, '01', :py, :py)"),
                {{QStringLiteral("id"), d}, {QStringLiteral("n"), QStringLiteral("科室%1").arg(d)},
                 {QStringLiteral("py"), QStringLiteral("KS%1").arg(d)}});
    for (int i = 1; i <= Doctors; ++i) {
        QString py;
        for (int n = 0; n < 3; ++n)
            py += QChar(u'A' + letter(rng));
        // The card number is padded to four digits (doctor 7 gets 0007), and i % 30 + 1 stays
        // within departments 1 to 30 inserted above: doctor 29 falls in 30, doctor 30 in 1.
        c->exec(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, XKH000, PYSM00, WBSM00, CZBZ00, BMBH00) "
                               "VALUES (:id, :n, :b, :py, :py, '1', :d)"),
                {{QStringLiteral("id"), i}, {QStringLiteral("n"), QStringLiteral("医生%1").arg(i)},
                 {QStringLiteral("b"), QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))}, {QStringLiteral("py"), py},
                 {QStringLiteral("d"), i % 30 + 1}});
    }
    qint64 id = 0;
    // Starts at yesterday, so a 22:00 period ending at 08:00 today is present too. The 31 dates
    // run from 20261213 to 20270112, giving 300 x 31 x 2 = 18,600 rows.
    for (int day = -1; day < Days - 1; ++day) {
        const QString date = Now.date().addDays(day).toString(QStringLiteral("yyyyMMdd"));
        for (int doctor = 1; doctor <= Doctors; ++doctor) {
            // Doctors 10, 20 up to 300 have a night period in place of the morning one; its end
            // (08:00) is smaller than its start (22:00), which is how a row crosses midnight.
            const bool night = doctor % 10 == 0;
            c->exec(QStringLiteral("INSERT INTO SF_YSGHHB (GHHBID, GHMZSJ, GHQSSJ, GHJSSJ, GHKSBH, GHYSBH, GHLBMC, CKMC00, GHXHS0, "
                                   "GHYGHS, YYXHS0, GHYYHS, YYXHMX, TQYYS0, TZBZ00, SFZJGH, ZZGHBZ, TZQRBZ) VALUES (:id, :date, "
                                   ":start, :end, :dept, :doctor, '普通门诊', '诊室', 30, 3, 10, 1, '5,5', 0, '0', '0', '0', 'N')"),
                    {{QStringLiteral("id"), ++id}, {QStringLiteral("date"), date},
                     {QStringLiteral("start"), night ? QStringLiteral("22:00:00") : QStringLiteral("08:00:00")},
                     {QStringLiteral("end"), night ? QStringLiteral("08:00:00") : QStringLiteral("12:00:00")},
                     {QStringLiteral("dept"), doctor % 30 + 1}, {QStringLiteral("doctor"), doctor}});
            // Unlike the first row, GHYGHS equals GHXHS0 (30) and GHYYHS equals YYXHS0 (10), and
            // SFZJGH is '1', so the listing meets both kinds of row.
            c->exec(QStringLiteral("INSERT INTO SF_YSGHHB (GHHBID, GHMZSJ, GHQSSJ, GHJSSJ, GHKSBH, GHYSBH, GHLBMC, CKMC00, GHXHS0, "
                                   "GHYGHS, YYXHS0, GHYYHS, YYXHMX, TQYYS0, TZBZ00, SFZJGH, ZZGHBZ, TZQRBZ) VALUES (:id, :date, "
                                   "'14:00:00', '17:30:00', :dept, :doctor, '普通门诊', '诊室', 30, 30, 10, 10, '5,5', 0, '0', '1', '0', 'N')"),
                    {{QStringLiteral("id"), ++id}, {QStringLiteral("date"), date},
                     {QStringLiteral("dept"), doctor % 30 + 1}, {QStringLiteral("doctor"), doctor}});
        }
    }
    save.commit();
}

// Seeded codes have three random letters, so one letter matches about 300 / 26, or 12 doctors,
// while two letters match fewer than one on average.
const QStringList Keystrokes = {QString(), QStringLiteral("A"), QStringLiteral("AB"), QStringLiteral("K"),
                                QStringLiteral("KQ"), QStringLiteral("Z"), QStringLiteral("ZX"), QStringLiteral("ZXC")};

// Only the typed text varies between calls. The minimum end time repeats the time of day in Now
// and has to change together with it.
registration::PickerFilter filterFor(const QString& typed)
{
    registration::PickerFilter f;
    f.mode = QStringLiteral("0");
    f.minEndTime = QStringLiteral("09:30:00");
    f.doctorText = typed;
    f.prefixMatch = true;
    return f;
}

// Connecting stays outside the timed loop; building the filter is inside it.
void BM_Picker(benchmark::State& state, test::TestDatabase* tdb)
{
    auto c = tdb->connect();
    int k = 0;
    int rows = 0;
    for (auto _ : state)
        rows += registration::listNumberTables(*c, filterFor(Keystrokes[k++ % Keystrokes.size()]), Now).size();
    // An average over the texts actually used: with 10 iterations the first two of the eight count
    // twice.
    state.counters["rows/keystroke"] = double(rows) / double(state.iterations());
}

// Times 400 single calls, fifty rounds of the eight texts, to give a 95th percentile beside the
// median.
void plainMedian(const char* label, test::TestDatabase& tdb)
{
    auto c = tdb.connect();
    std::vector<double> ms;
    for (int i = 0; i < 400; ++i) {
        const auto start = std::chrono::steady_clock::now();
        registration::listNumberTables(*c, filterFor(Keystrokes[i % Keystrokes.size()]), Now);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // With 400 sorted times these are indexes 200 and 380. Multiplying before dividing matters, as
    // 95 / 100 alone is 0 in integers.
    std::printf("%s: median %.3f ms, p95 %.3f ms per keystroke (400 keystrokes, %d doctors, %d days)\n", label,
                ms[ms.size() / 2], ms[ms.size() * 95 / 100], Doctors, Days);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    test::TestDatabase sqlite(db::Backend::Sqlite, QStringLiteral("p"));
    seed(sqlite);
    // Gathers planner statistics once the rows are in, so the timed statements are planned for the
    // seeded sizes.
    sqlite.owner().execStandalone(QStringLiteral("ANALYZE"));
    benchmark::RegisterBenchmark("number-table-picker/sqlite", BM_Picker, &sqlite)
        ->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
    // Declared outside the branch because the benchmark keeps only a raw pointer, which must stay
    // valid until the run below.
    std::unique_ptr<test::TestDatabase> pg;
    if (test::PgServer::fromEnvironment()) {
        pg = std::make_unique<test::TestDatabase>(db::Backend::Postgres, QStringLiteral("p"));
        seed(*pg);
        pg->owner().execStandalone(QStringLiteral("ANALYZE"));
        benchmark::RegisterBenchmark("number-table-picker/postgres", BM_Picker, pg.get())
            ->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
    } else {
        std::puts("HIS_PG_PORT not set: PostgreSQL skipped (run scripts/bench)");
    }
    // The registered benchmarks run here, not at registration. The plain medians follow whatever
    // benchmark filter was given.
    benchmark::RunSpecifiedBenchmarks();
    plainMedian("sqlite", sqlite);
    if (pg)
        plainMedian("postgres", *pg);
    return 0;
}
