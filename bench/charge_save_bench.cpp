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
#include <QFile>
#include <QtEndian>
#include <QSqlDriver>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <algorithm>
#include <atomic>
#include <chrono>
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

// With HIS_BENCH_PAGES set, after the runs, on SQLite: the pages one save writes to the log, by
// table and index (each save alone in an emptied log), for the raw save and the charge save, and
// where a charge save's statements spend their time.
std::map<std::string, double> g_statementUs;
std::map<std::string, int> g_statementRuns;

int timeStatement(unsigned event, void*, void* stmt, void*)
{
    static std::map<void*, std::chrono::steady_clock::time_point> started;
    const auto now = std::chrono::steady_clock::now();
    if (event == SQLITE_TRACE_STMT) {
        started[stmt] = now;
        return 0;
    }
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    const std::string text = std::string(sql ? sql : "?").substr(0, 110);
    g_statementUs[text] += double(std::chrono::duration_cast<std::chrono::nanoseconds>(now - started[stmt]).count()) / 1000;
    ++g_statementRuns[text];
    return 0;
}

sqlite3* handleOf(db::Connection& c)
{
    const QVariant h = QSqlDatabase::database(c.qtName()).driver()->handle();
    return *static_cast<sqlite3* const*>(h.data());
}

// Copies the log into the file and empties it, waiting out the log copier's own copy.
void emptyLog(db::Connection& c)
{
    for (int tries = 0; tries < 200; ++tries) {
        const db::ResultSet r = c.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        if (!r.empty() && r.first().integer(u"busy") == 0 && r.first().integer(u"log") == 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

template <class Save>
void logPages(db::Connection& c, const char* name, int saves, Save save)
{
    const QString file = c.query(QStringLiteral("PRAGMA database_list")).first().str(u"file") + QStringLiteral("-wal");
    std::map<std::string, int> pages;
    int frames = 0, commits = 0;
    for (int i = 0; i < saves; ++i) {
        emptyLog(c);
        save();
        QFile wal(file);
        if (!wal.open(QIODevice::ReadOnly))
            return;
        const QByteArray log = wal.readAll();
        const auto word = [&log](qsizetype at) { return qFromBigEndian<quint32>(log.constData() + at); };
        std::map<qint64, std::string> owners;
        for (const db::Row& r : c.query(QStringLiteral("SELECT name, pageno FROM dbstat")))
            owners[r.integer(u"pageno")] = r.str(u"name").toStdString();
        const qsizetype frame = log.size() >= 32 ? 24 + qsizetype(word(8)) : 0;
        for (qsizetype at = 32; frame > 0 && at + frame <= log.size(); at += frame) {
            const auto owner = owners.find(word(at));
            ++pages[owner == owners.end() ? std::string("(free)") : owner->second];
            ++frames;
            commits += word(at + 4) != 0 ? 1 : 0;
        }
    }
    std::vector<std::pair<int, std::string>> byCount;
    for (const auto& [tree, n] : pages)
        byCount.emplace_back(n, tree);
    std::sort(byCount.rbegin(), byCount.rend());
    std::printf("%s save: %.1f pages to the log in %.1f commits\n", name, double(frames) / saves, double(commits) / saves);
    for (const auto& [n, tree] : byCount)
        std::printf("  %5.2f %s\n", double(n) / saves, tree.c_str());
}

void printSqliteDetail(Target& t)
{
    auto c = t.db->connect();
    const int saves = 50;
    logPages(*c, "raw", saves, [&c] {
        test::TestBillRequest request;
        request.account = QStringLiteral("A0");
        test::saveTestBill(*c, request);
    });
    logPages(*c, "charge", saves, [&t, &c] { chargeOnce(t, *c, cashierOf(0)); });
    const int timed = 300;
    // From an emptied log every fifty saves, as the log copier keeps it in the runs.
    qint64 ns = 0;
    for (int i = 0; i < timed; ++i) {
        if (i % 50 == 0) {
            sqlite3_trace_v2(handleOf(*c), 0, nullptr, nullptr);
            emptyLog(*c);
            sqlite3_trace_v2(handleOf(*c), SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, timeStatement, nullptr);
        }
        QElapsedTimer timer;
        timer.start();
        chargeOnce(t, *c, cashierOf(0));
        ns += timer.nsecsElapsed();
    }
    const double wall = double(ns) / 1000 / timed;
    sqlite3_trace_v2(handleOf(*c), 0, nullptr, nullptr);
    std::vector<std::pair<double, std::string>> bySpent;
    double spent = 0;
    int runs = 0;
    for (const auto& [sql, us] : g_statementUs) {
        bySpent.emplace_back(us, sql);
        spent += us;
        runs += g_statementRuns[sql];
    }
    std::sort(bySpent.rbegin(), bySpent.rend());
    std::printf("charge save, timed statement by statement: %.0f us each, %.1f statements taking %.0f us\n", wall,
                double(runs) / timed, spent / timed);
    for (const auto& [us, sql] : bySpent)
        std::printf("  %6.1f us %5.2fx %s\n", us / timed, double(g_statementRuns[sql]) / timed, sql.c_str());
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
    if (qEnvironmentVariableIsSet("HIS_BENCH_PAGES"))
        printSqliteDetail(g_sqlite);
    bool balanced = checkBooks("sqlite", g_sqlite);
    if (pg)
        balanced = checkBooks("postgres", g_pg) && balanced;
    benchmark::Shutdown();
    g_pg.db.reset();
    g_sqlite.db.reset();
    return balanced ? 0 : 1;
}
