// The charge save (F12 on a cash bill of 20 lines: the checks, bill, settlement, invoice number,
// payment row through the payment sheet, commit) over a hospital's month of data: on SQLite from
// one workstation, on PostgreSQL from eight at once, each its own cashier's, two or three of them
// sharing an operator and so an invoice book. Beside it the raw limit of the machine: the
// test-only bill save (locked counter, header, 20 lines, balance; no rules). Afterwards the books
// must balance to the fen and each book's invoice numbers run without gap. Run with scripts/bench.
#include "platform/registry/Registry.h"
#include "server/register.h"
#include "session/Session.h"
#include "support/MonthData.h"
#include "support/PayingDesk.h"
#include "support/TestBill.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <atomic>
#include <map>
#include <thread>

using namespace his;

namespace {

const test::MonthSize Month;
// Operator n draws on invoice book n; the stations of PostgreSQL share them round.
const int Operators = 3;
test::Cashier cashierOf(int station) { return test::Cashier::at(station % Operators + 1); }

struct Target {
    std::unique_ptr<test::TestDatabase> db;
    std::atomic<qint64> saves{0};
    std::atomic<qint64> chargedUnits{0}; // the bills' totals as the program computed them
    std::atomic<qint64> nextVisit{1};
};

Target g_sqlite;
Target g_pg;

void prepare(Target& t, db::Backend backend)
{
    t.db = std::make_unique<test::TestDatabase>(backend, QStringLiteral("cs"));
    db::Connection& owner = t.db->owner();
    QElapsedTimer timer;
    timer.start();
    test::generateMonth(owner, Month);
    // The planner's statistics, as a hospital's server keeps them.
    for (const char* table : {"BM_YYSFXM", "BM_BRXXB0", "SF_BRXXB0", "SF_FYMX00", "SF_BRFY00", "SF_JZB000", "SF_JZMX00",
                              "SF_BRJFB0", "SF_BRZFMX", "SF_PJSYQK", "YF_MZCF00"})
        owner.execStandalone(QStringLiteral("ANALYZE ") + QString::fromLatin1(table));
    std::printf("%s: a month of %d items, %d visits, %d fee lines generated in %.1f s\n",
                backend == db::Backend::Postgres ? "postgres" : "sqlite", Month.items, Month.visits,
                Month.bills() * Month.linesPerBill, double(timer.elapsed()) / 1000.0);
    for (int op = 1; op <= Operators; ++op)
        test::addInvoiceBook(owner, op, op, 1, 999999);
    test::seedTestBill(owner, QStringLiteral("A0"), Money::fromYuan(1000000000));
    for (int i = 1; i <= 8; ++i)
        test::seedTestAccount(owner, QStringLiteral("A%1").arg(i), Money::fromYuan(1000000000));
    // The month is history: its bulk load is copied out of SQLite's log first, as a desk's log
    // holds only the last moments' commits.
    if (backend == db::Backend::Sqlite)
        owner.execStandalone(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// One F12 at a workstation: a visit of the month charged 20 items, paid in cash.
bool chargeOnce(Target& t, db::Connection& c, const test::Cashier& cashier)
{
    const qint64 visit = (t.nextVisit++ - 1) % Month.visits + 1;
    const test::MonthCharge done = test::chargeVisit(c, Month, visit, 20, cashier);
    if (!done.paid()) {
        for (const charge::FailureForm& f : done.desk.forms)
            std::fprintf(stderr, "%s: %s\n", qPrintable(f.message), qPrintable(f.detail));
        return false;
    }
    ++t.saves;
    t.chargedUnits += done.total.units();
    return true;
}

void runCharges(benchmark::State& state, Target& t)
{
    auto c = t.db->connect();
    const test::Cashier cashier = cashierOf(state.thread_index());
    for (auto _ : state)
        if (!chargeOnce(t, *c, cashier)) {
            state.SkipWithError("charge refused");
            break;
        }
    state.counters["saves/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void runRaw(benchmark::State& state, Target& t, const QString& account)
{
    auto c = t.db->connect();
    test::TestBillRequest request;
    request.account = account;
    for (auto _ : state)
        if (!test::saveTestBill(*c, request).saved) {
            state.SkipWithError("save refused");
            break;
        }
    state.counters["saves/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ChargeSqlite(benchmark::State& state) { runCharges(state, g_sqlite); }
void BM_RawSqlite(benchmark::State& state) { runRaw(state, g_sqlite, QStringLiteral("A0")); }
void BM_ChargePostgres(benchmark::State& state) { runCharges(state, g_pg); }
void BM_RawPostgres(benchmark::State& state)
{
    runRaw(state, g_pg, QStringLiteral("A%1").arg(state.thread_index() + 1));
}

// Keeps each run's saves per second for the ratios.
class Capture : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            const auto it = r.counters.find("saves/s");
            if (it != r.counters.end() && !r.error_occurred) {
                rates[r.run_name.function_name] = it->second.value;
                if (r.iterations > 0)
                    cpuPerSave[r.run_name.function_name] = r.cpu_accumulated_time / double(r.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
    std::map<std::string, double> cpuPerSave; // seconds of the whole process's CPU, every thread
};

// Every charge of the run balances: the bills, their lines, the settlements and the payment rows
// sum to what the program charged; the invoice numbers of each book run without gap or repeat.
bool checkBooks(const char* name, Target& t)
{
    auto c = t.db->connect();
    const db::Params after{{QStringLiteral("m"), qint64(Month.bills())}};
    const auto sum = [&](const char* sql) { return c->queryValue(QString::fromUtf8(sql), after).toMoney(); };
    const Money charged = Money::fromUnits(t.chargedUnits.load());
    const Money bills = sum("SELECT ROUND(SUM(HJJE00), 2) FROM SF_BRFY00 WHERE DJH000 > 2 * :m");
    const Money lines = sum("SELECT ROUND(SUM(m.HJJE00), 2) FROM SF_FYMX00 m WHERE m.DJH000 > 2 * :m");
    const Money settled = sum("SELECT ROUND(SUM(HJJE00), 2) FROM SF_JZB000 WHERE JZDH00 > :m");
    const Money paid = sum("SELECT ROUND(SUM(z.ZFJE00), 2) FROM SF_BRZFMX z JOIN SF_BRJFB0 p ON p.DJH000 = z.DJH000 "
                           "WHERE p.JZDH00 > :m");
    const qint64 open = c->queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_BRFY00 WHERE JZDH00 = 0")).toInt();
    const qint64 settlements = c->queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_JZB000 WHERE JZDH00 > :m"), after).toInt();
    bool gapless = true;
    qint64 numbered = 0;
    QStringList books;
    for (int book = 1; book <= Operators; ++book) {
        const db::Params byBook{{QStringLiteral("b"), qint64(book)}};
        const db::ResultSet numbers =
            c->query(QStringLiteral("SELECT PJXH00 FROM SF_PJSYQK WHERE PJLYID = :b ORDER BY PJXH00"), byBook);
        for (int i = 0; gapless && i < numbers.size(); ++i)
            gapless = numbers[i].str(u"PJXH00") == QString::number(i + 1).rightJustified(6, u'0');
        const QString next = c->queryValue(QStringLiteral("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = :b"), byBook).toString();
        gapless = gapless && next == QString::number(numbers.size() + 1).rightJustified(6, u'0');
        numbered += numbers.size();
        books << QStringLiteral("book %1: 000001 to %2, next %3").arg(book).arg(numbers.size(), 6, 10, QChar(u'0')).arg(next);
    }
    gapless = gapless && numbered == t.saves.load();
    const bool exact = bills == charged && lines == charged && settled == charged && paid == charged && open == 0
                       && settlements == t.saves.load();
    std::printf("%s: %lld charges of %s yuan; bills %s, lines %s, settled %s, paid %s: %s; invoice numbers %s: %s\n",
                name, qint64(t.saves.load()), qPrintable(charged.toString(2)), qPrintable(bills.toString(2)),
                qPrintable(lines.toString(2)), qPrintable(settled.toString(2)), qPrintable(paid.toString(2)),
                exact ? "exact" : "NOT BALANCED", qPrintable(books.join(QStringLiteral("; "))),
                gapless ? "gapless and unique" : "GAPS OR REPEATS");
    return exact && gapless;
}

void ratio(const Capture& capture, const char* name, const std::string& charge, const std::string& raw)
{
    const auto c = capture.rates.find(charge);
    const auto r = capture.rates.find(raw);
    if (c != capture.rates.end() && r != capture.rates.end() && r->second > 0)
        std::printf("%s: charge save %.0f/s (%.0f us CPU each), raw limit %.0f/s (%.0f us CPU each), charge/raw %.2f\n",
                    name, c->second, capture.cpuPerSave.at(charge) * 1e6, r->second, capture.cpuPerSave.at(raw) * 1e6,
                    c->second / r->second);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    server::registerSubsystem(registry());
    test::registerTestBillProcedure();
    session::resetSession();
    registry().resetState();
    test::setUpCashDesk(1);

    prepare(g_sqlite, db::Backend::Sqlite);
    benchmark::RegisterBenchmark("raw/sqlite/1", BM_RawSqlite)->MinTime(3)->UseRealTime()->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("charge/sqlite/1", BM_ChargeSqlite)->MinTime(3)->UseRealTime()->MeasureProcessCPUTime();
    const bool pg = test::PgServer::fromEnvironment().has_value();
    if (pg) {
        prepare(g_pg, db::Backend::Postgres);
        benchmark::RegisterBenchmark("raw/postgres", BM_RawPostgres)->Threads(8)->MinTime(3)->UseRealTime()->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark("charge/postgres", BM_ChargePostgres)->Threads(8)->MinTime(3)->UseRealTime()->MeasureProcessCPUTime();
    } else {
        std::puts("HIS_PG_PORT not set: PostgreSQL skipped (run scripts/bench)");
    }
    Capture capture;
    benchmark::RunSpecifiedBenchmarks(&capture);
    ratio(capture, "sqlite, 1 station", "charge/sqlite/1", "raw/sqlite/1");
    ratio(capture, "postgres, 8 stations", "charge/postgres", "raw/postgres");
    bool balanced = checkBooks("sqlite", g_sqlite);
    if (pg)
        balanced = checkBooks("postgres", g_pg) && balanced;
    benchmark::Shutdown();
    g_pg.db.reset();
    g_sqlite.db.reset();
    return balanced ? 0 : 1;
}
