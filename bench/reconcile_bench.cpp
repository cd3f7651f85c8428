// The reconciliation run at length: a day of 10,000 operations at the desks (charges in every
// payment mode, refunds, reductions, registrations, settlements and their cancellations, deposits and their voids, hand-ins, child
// stations killed inside their saves), on SQLite from one station and on PostgreSQL from three at
// once, then reconciled to the fen. Prints the operations per second and every check; the
// operations go to a log file beside it. HIS_RECON_SEED replays a day, HIS_RECON_OPS sets its
// length. Run with scripts/bench.
#include "platform/core/Workstation.h"
#include "platform/registry/Registry.h"
#include "server/register.h"
#include "session/Session.h"
#include "support/DayRun.h"
#include "support/EngineFixtures.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace his;

namespace {

bool runOn(db::Backend backend, int operations, quint64 seed)
{
    qputenv("HIS_TEST_BACKEND", backend == db::Backend::Postgres ? "postgres" : "sqlite");
    const char* name = backend == db::Backend::Postgres ? "postgres" : "sqlite";
    QTemporaryDir folder;
    his::workstation::setFolder(folder.path());
    {
        auto c = test::database().connect(QStringLiteral("Seed"));
        test::seedDay(*c);
    }
    QFile log(QDir::temp().filePath(QStringLiteral("reconcile-%1-%2.log").arg(QString::fromLatin1(name)).arg(seed)));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    test::DayOptions o;
    o.seed = seed;
    o.operations = operations;
    o.stations = backend == db::Backend::Postgres ? 3 : 1;
    o.kills = 5;
    o.childProgram = QCoreApplication::applicationFilePath();
    o.childArguments = {QStringLiteral("--day-child")};
    o.print = [&](const QString& line) {
        log.write(line.toUtf8());
        log.write("\n");
    };
    const test::DayResult r = test::playDay(o);
    log.close();
    std::printf("%s: seed %llu, %d operations on %d station(s): %d saved, %d refused, %d children killed, in %.1f s: %.1f operations/s\n",
                name, static_cast<unsigned long long>(seed), operations, o.stations, r.done, r.refused, r.kills, r.seconds,
                r.seconds > 0 ? double(operations) / r.seconds : 0.0);
    std::printf("%s: checks %s\n", name, qPrintable(r.checks.join(QStringLiteral(", "))));
    std::printf("%s: left out for faults not yet fixed: %s\n", name, qPrintable(r.leftOut.join(QStringLiteral(", "))));
    std::printf("%s: %s; operations in %s\n", name, r.failures.isEmpty() ? "reconciled to the fen" : "NOT RECONCILED",
                qPrintable(log.fileName()));
    for (const QString& f : r.failures)
        std::printf("  %s\n", qPrintable(f));
    test::releaseDatabase();
    return r.failures.isEmpty();
}

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    // The desks' own log lines would drown the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("his.*=false"));
    server::registerSubsystem(registry());
    session::resetSession();
    registry().resetState();
    if (argc > 1 && std::strcmp(argv[1], "--day-child") == 0)
        return test::runDayChild() ? 0 : 2;
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    bool set = false;
    const int ops = qEnvironmentVariableIntValue("HIS_RECON_OPS", &set);
    const int operations = set && ops > 0 ? ops : 10000;
    const quint64 seed = test::daySeed();
    bool ok = runOn(db::Backend::Sqlite, operations, seed);
    if (test::PgServer::fromEnvironment())
        ok = runOn(db::Backend::Postgres, operations, seed) && ok;
    else
        std::printf("postgres: no cluster (HIS_PG_PORT), skipped\n");
    return ok ? 0 : 1;
}
