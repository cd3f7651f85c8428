/*
 * Runs test work against one database from several connections, either as threads of this process
 * or in a child process killed midway. For the child, ChildStation starts this same test program
 * with a filter and passes the ready file's path and the database through the environment. A
 * procedure wrapped by waitAfterProcedure() in that process writes the ready file after its body
 * has run, then waits to be killed. The remaining helpers describe the database and commit rows to
 * it.
 */
#include "Stations.h"

#include "EngineFixtures.h"
#include "session/Parameter.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <barrier>
#include <thread>
#include <vector>

namespace his::test {

// Returns how many stations' work threw; the exceptions themselves are not kept.
int runStations(int stations, const std::function<void(db::Connection&, int station)>& work)
{
    std::atomic<int> failed{0};
    std::barrier start(stations);
    std::vector<std::thread> threads;
    for (int s = 0; s < stations; ++s)
        threads.emplace_back([&, s] {
            auto conn = database().connect(QStringLiteral("Station%1").arg(s));
            // Connections are opened before the barrier, so no station starts its work until all
            // are connected and the work can overlap.
            start.arrive_and_wait();
            try {
                work(*conn, s);
            } catch (...) {
                failed++;
            }
        });
    for (std::thread& t : threads)
        t.join();
    return failed.load();
}

// `where` is a database name on Postgres and a file otherwise, the same value whereOf() gives
// back.
db::ConnectParams databaseAt(const QString& where)
{
    db::ConnectParams p;
    p.alias.name = QStringLiteral("TEST");
    if (backendUnderTest() == db::Backend::Postgres) {
        const auto pg = PgServer::fromEnvironment();
        p.alias.backend = db::Backend::Postgres;
        p.alias.host = pg->host;
        p.alias.port = pg->port;
        p.alias.database = where;
        p.user = p.schema = pg->schemaRole;
        p.password = pg->schemaPassword;
    } else {
        p.alias.file = where;
    }
    return p;
}

QString whereOf(const db::ConnectParams& p)
{
    return p.alias.backend == db::Backend::Postgres ? p.alias.database : p.alias.file;
}

void commitRows(db::Connection& c, const QString& sql)
{
    db::SaveScope save(c);
    save.exec(sql);
    save.commit();
}

void commitSystemParameters(db::Connection& db, const QStringList& nameValues)
{
    db::SaveScope save(db);
    // Names and values alternate; a trailing name without a value is ignored, so three entries
    // store one pair. Deleting first replaces the rows of that name.
    for (qsizetype i = 0; i + 1 < nameValues.size(); i += 2) {
        const db::Params p{{QStringLiteral("n"), nameValues[i]}, {QStringLiteral("v"), nameValues[i + 1]}};
        save.exec(QStringLiteral("DELETE FROM XT_XTCS00 WHERE NAME00 = :n"), {p.front()});
        save.exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (:n, :v, '999')"), p);
    }
    save.commit();
}

void setSystemParameter(db::Connection& db, const char* name, const char* value)
{
    commitSystemParameters(db, {QString::fromLatin1(name), QString::fromLatin1(value)});
    // Replaced only after the commit, so the new object is built with the changed row already
    // stored.
    session::gParameter = std::make_unique<session::Tparameter>(db, QStringLiteral("MZSF"));
}

// Re-registers the procedure under its own name with a body that runs the original, announces it
// and then never returns to its caller.
void waitAfterProcedure(const QString& name, const QString& readyFile, std::function<QByteArray(db::ProcCall&)> report)
{
    const auto original = db::findProcedure(name);
    if (!original)
        std::abort();
    db::ProcedureDef waiting = *original;
    waiting.body = [original, readyFile, report](db::ProcCall& call) {
        original->body(call);
        QFile ready(readyFile + QStringLiteral(".part"));
        if (!ready.open(QIODevice::WriteOnly))
            std::abort();
        if (report)
            ready.write(report(call));
        ready.close();
        // The report is written under another name and renamed when complete, so whoever polls for
        // the ready file never reads half of it.
        QFile::rename(readyFile + QStringLiteral(".part"), readyFile);
        // Longer than the roughly 60 seconds startAndWaitReady() polls, so the process is still
        // waiting when the parent sees the file.
        QThread::sleep(120);
        std::abort(); // never reaches the commit
    };
    db::registerProcedure(waiting);
}

ChildStation::ChildStation(const char* filter, const char* readyEnv, const char* databaseEnv)
    : m_filter(QString::fromLatin1(filter))
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(readyEnv), m_dir.filePath(QStringLiteral("ready")));
    env.insert(QString::fromLatin1(databaseEnv), whereOf(database().programParams()));
    m_child.setProcessEnvironment(env);
    // Only the error channel is forwarded; standard output stays buffered for output().
    m_child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

// Keeps a test that ends early from leaving its child running.
ChildStation::~ChildStation()
{
    if (m_child.state() != QProcess::NotRunning) {
        m_child.kill();
        m_child.waitForFinished(10000);
    }
}

bool ChildStation::startAndWaitReady()
{
    const QString ready = m_dir.filePath(QStringLiteral("ready"));
    m_child.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + m_filter});
    if (!m_child.waitForStarted())
        return false;
    // waitForFinished() doubles as the pause between checks: 600 rounds of 100 ms give about 60
    // seconds, and a child that exits ends the wait at once.
    for (int i = 0; i < 600 && !QFile::exists(ready) && m_child.state() == QProcess::Running; ++i)
        m_child.waitForFinished(100);
    return QFile::exists(ready);
}

// True only if the child was still running and ended by being killed; one that had already
// finished by itself gives false.
bool ChildStation::kill()
{
    m_child.kill();
    return m_child.waitForFinished(10000) && m_child.exitStatus() == QProcess::CrashExit;
}

QString ChildStation::readyText() const
{
    QFile ready(m_dir.filePath(QStringLiteral("ready")));
    return ready.open(QIODevice::ReadOnly) ? QString::fromUtf8(ready.readAll()) : QString();
}

QString ChildStation::output()
{
    // Reading empties the buffer, so a second call returns only what arrived since.
    return QString::fromUtf8(m_child.readAllStandardOutput());
}

} // namespace his::test
