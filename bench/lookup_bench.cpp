// The item picker's search as the operator types a pinyin prefix, over 50,000 charge items
// priced for three fee classes, on SQLite and on PostgreSQL: one statement per keystroke over the
// view the picker reads (VW_SF_YYSFXM), with its conditions (centre class, patient class, fee class,
// the typed code, the branch). The plain figures type into the real picker window (offscreen): its
// query, its first page of rows and its grid, per keystroke. Run with scripts/bench; the target is a
// 95th percentile under 5 ms.
#include "charge/ui/FeePickers.h"
#include "session/ChargeParameters.h"
#include "session/LoginDepartment.h"
#include "widgets/ui/TInputEditBDE.h"
#include "support/TestDatabase.h"

#include <QApplication>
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
    std::uniform_int_distribution<int> letter(0, 25), length(2, 6), branch(0, 9);
    db::SaveScope save(*c);
    // The pricing classes the view multiplies every item by: self-pay, public, insured.
    c->exec(QStringLiteral("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, MRZFBL) VALUES ('0', '0', 1, 1)"));
    c->exec(QStringLiteral("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, MRZFBL) VALUES ('0', '0', 2, 0.2)"));
    c->exec(QStringLiteral("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, MRZFBL) VALUES ('1', 'A', 3, 0.1)"));
    for (int i = 1; i <= ItemCount; ++i) {
        QString py;
        for (int n = length(rng); n > 0; --n)
            py += QChar(u'a' + letter(rng));
        // Most items serve every branch, a tenth only the other hospital.
        const QString fyid = branch(rng) == 0 ? QStringLiteral("H2") : QStringLiteral("0");
        c->exec(QStringLiteral("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, PYSM00, WBSM00, BH0000, SFJE00, FYID00, JSXM00, XH0000) "
                               "VALUES (:i, :n, :p, :w, :b, 1, :f, '0', :i)"),
                {{QStringLiteral("i"), i}, {QStringLiteral("n"), QStringLiteral("项目%1").arg(i)}, {QStringLiteral("p"), py},
                 {QStringLiteral("w"), py}, {QStringLiteral("b"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
                 {QStringLiteral("f"), fyid}});
        // A tenth of the items are insurance items of the insured class.
        if (i % 10 == 0)
            c->exec(QStringLiteral("INSERT INTO BM_YBSFDY (SFXMID, FBBH00, YBZXLB, YBBRLB, SFYBXM, ZFBL00, JMBL00, SCZFJE) "
                                   "VALUES (:i, 3, '1', 'A', 'Y', 0.1, 0, 0)"),
                    {{QStringLiteral("i"), i}});
    }
    save.commit();
}

struct PickerQuery {
    QString sql;
    db::Params params;
};

// The item picker's refresh for a self-pay patient of the login hospital, typed code by prefix.
PickerQuery pickerQuery(const QString& typed)
{
    PickerQuery q;
    q.sql = QStringLiteral("SELECT * FROM VW_SF_YYSFXM WHERE YBZXLB = :zx"
                           " AND YBBRLB LIKE :br ESCAPE '\\'"
                           " AND FBBH00 = :fb"
                           " AND UPPER(PYSM00) LIKE UPPER(:srm) ESCAPE '\\'"
                           " AND (TRIM(FYID00) = '0' OR TRIM(FYID00) = CAST(:fyid AS TEXT))");
    q.params = {{QStringLiteral("zx"), QStringLiteral("0")},
                {QStringLiteral("br"), QStringLiteral("%0%")},
                {QStringLiteral("fb"), 1},
                {QStringLiteral("srm"), widgets::EscapeLike(typed) + u'%'},
                {QStringLiteral("fyid"), QStringLiteral("H1")}};
    return q;
}

// Keystrokes of three words typed letter by letter: "z", "zh", "zhx", ...
const QStringList Keystrokes = {QStringLiteral("z"), QStringLiteral("zh"), QStringLiteral("zhx"),
                                QStringLiteral("m"), QStringLiteral("mz"), QStringLiteral("mzf"),
                                QStringLiteral("q"), QStringLiteral("qt"), QStringLiteral("qtf")};

void BM_Lookup(benchmark::State& state, test::TestDatabase* tdb)
{
    auto c = tdb->connect();
    int k = 0;
    int rows = 0;
    for (auto _ : state) {
        const PickerQuery q = pickerQuery(Keystrokes[k++ % Keystrokes.size()]);
        rows += c->query(q.sql, q.params).size();
    }
    state.counters["rows/keystroke"] = double(rows) / double(state.iterations());
}

void printPercentiles(const char* label, std::vector<double> ms, double rows)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%s: median %.3f ms, p95 %.3f ms per keystroke (%zu keystrokes, %.0f rows each)\n", label,
                ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.size(), rows);
}

// The whole view's matches counted plainly: the median and 95th percentile of single keystrokes.
void plainMedian(const char* label, test::TestDatabase& tdb)
{
    auto c = tdb.connect();
    std::vector<double> ms;
    qint64 rows = 0;
    for (int i = 0; i < 900; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const PickerQuery q = pickerQuery(Keystrokes[i % Keystrokes.size()]);
        rows += c->query(q.sql, q.params).size();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    printPercentiles(label, std::move(ms), double(rows) / 900);
}

// The item picker window as the cashier types into it: each keystroke refreshes its rows.
void pickerWindow(const char* label, test::TestDatabase& tdb)
{
    db::addConnection(tdb.connect());
    session::gDeptHospitalId = QStringLiteral("H1");
    session::chargeParameters.operatorLookup.lookupMethodName = QStringLiteral("拼音码");
    session::chargeParameters.operatorLookup.lookupMatchMode = QStringLiteral("Y");
    charge::TfrmMZSF_ShowAllSFXMMC picker;
    picker.FeeClassNo = QStringLiteral("1");
    picker.LoadItems(QString());
    std::vector<double> ms;
    qint64 rows = 0;
    for (int i = 0; i < 900; ++i) {
        const auto start = std::chrono::steady_clock::now();
        picker.SetSearchText(Keystrokes[i % Keystrokes.size()]);
        rows += picker.rows().size();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    printPercentiles(label, std::move(ms), double(rows) / 900);
    db::closeConnection(QStringLiteral("His_DB"));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    test::TestDatabase sqlite(db::Backend::Sqlite, QStringLiteral("l"));
    seed(sqlite);
    benchmark::RegisterBenchmark("picker/pinyin-prefix/sqlite", BM_Lookup, &sqlite)
        ->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
    std::unique_ptr<test::TestDatabase> pg;
    if (test::PgServer::fromEnvironment()) {
        pg = std::make_unique<test::TestDatabase>(db::Backend::Postgres, QStringLiteral("l"));
        seed(*pg);
        pg->owner().execStandalone(QStringLiteral("ANALYZE"));
        benchmark::RegisterBenchmark("picker/pinyin-prefix/postgres", BM_Lookup, pg.get())
            ->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
    } else {
        std::puts("HIS_PG_PORT not set: PostgreSQL skipped (run scripts/bench)");
    }
    benchmark::RunSpecifiedBenchmarks();
    plainMedian("sqlite, the view's every match", sqlite);
    pickerWindow("sqlite, the item picker", sqlite);
    if (pg) {
        plainMedian("postgres, the view's every match", *pg);
        pickerWindow("postgres, the item picker", *pg);
    }
    return 0;
}
