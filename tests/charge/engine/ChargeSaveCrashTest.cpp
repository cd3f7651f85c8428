// A workstation killed in the middle of a charge's save: the test runs its own binary as the
// child workstation, which charges a cash bill and stops inside the open save once the payment
// row is written; the child is killed there and the database must hold nothing of that save.
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "support/EngineFixtures.h"
#include "support/MonthData.h"
#include "support/PayingDesk.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <cstdlib>

using namespace his;

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

// The child's orders: the file it writes once it waits inside the save, and the parent's database.
const char* ReadyFileEnv = "HIS_CRASH_READY_FILE";
const char* DatabaseEnv = "HIS_CRASH_DATABASE";

const test::MonthSize Month{30, 1, 0, 20};
const qint64 Operator = 7;
const qint64 Visit = 1;

// The tables a charge's save writes.
const char* const SavedTables[] = {"SF_BRFY00", "SF_FYMX00", "SF_JZB000", "SF_JZMX00", "SF_BRJFB0", "SF_BRZFMX", "SF_PJSYQK"};

// The child connects to the parent's test database as the program would.
db::ConnectParams parentDatabase()
{
    db::ConnectParams p;
    p.alias.name = S("TEST");
    const QString where = qEnvironmentVariable(DatabaseEnv);
    if (test::backendUnderTest() == db::Backend::Postgres) {
        const auto pg = test::PgServer::fromEnvironment();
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

class ChargeSaveCrashTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        test::setUpCashDesk(Operator);
        test::generateMonth(db(), Month);
        test::addInvoiceBook(db(), 1, Operator, 120, 199);
    }
    QString text(const char* sql) { return db().queryValue(S(sql)).toString(); }
};

// The child workstation (run only by the test below): the payment row's procedure, once it has
// written the row, reports what the open save holds and waits there to be killed.
TEST(ChargeSaveCrashChild, DISABLED_ChargesAndWaitsInsideTheSave)
{
    const QString readyFile = qEnvironmentVariable(ReadyFileEnv);
    if (readyFile.isEmpty())
        GTEST_SKIP() << "run by ChargeSaveCrashTest only";
    test::setUpCashDesk(Operator);
    auto c = db::Connection::open(S("His_DB"), parentDatabase());
    const auto original = db::findProcedure(S("SP_SF_BRZFMX"));
    ASSERT_TRUE(original);
    db::ProcedureDef waiting = *original;
    waiting.body = [original, readyFile](db::ProcCall& call) {
        original->body(call);
        db::Connection& db = call.db();
        QFile ready(readyFile + S(".part"));
        if (!ready.open(QIODevice::WriteOnly))
            std::abort();
        for (const char* table : SavedTables)
            ready.write(QByteArray(table) + ' '
                        + db.queryValue(S("SELECT COUNT(*) FROM ") + S(table)).toString().toUtf8() + '\n');
        ready.write("PJXH00 " + db.queryValue(S("SELECT PJXH00 FROM SF_PJSYQK")).toString().toUtf8() + '\n');
        ready.close();
        QFile::rename(readyFile + S(".part"), readyFile);
        QThread::sleep(120);
        std::abort(); // never reaches the commit
    };
    db::registerProcedure(waiting);
    test::chargeVisit(*c, Month, Visit, 3, test::Cashier::at(Operator));
    FAIL() << "the save ended instead of waiting";
}

TEST_F(ChargeSaveCrashTest, AWorkstationKilledInsideTheSaveLeavesNoRowAndNoInvoiceNumberUsed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString readyFile = dir.filePath(S("ready"));
    const db::ConnectParams here = test::database().programParams();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ReadyFileEnv), readyFile);
    env.insert(QString::fromLatin1(DatabaseEnv),
               here.alias.backend == db::Backend::Postgres ? here.alias.database : here.alias.file);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {S("--gtest_also_run_disabled_tests"), S("--gtest_filter=ChargeSaveCrashChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    for (int i = 0; i < 600 && !QFile::exists(readyFile) && child.state() == QProcess::Running; ++i)
        child.waitForFinished(100);
    ASSERT_TRUE(QFile::exists(readyFile)) << child.readAllStandardOutput().toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Inside its save the child had written a row to every table and taken the book's number.
    QFile ready(readyFile);
    ASSERT_TRUE(ready.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(ready.readAll());
    for (const char* table : SavedTables)
        EXPECT_TRUE(written.contains(S(table) + S(" ")) && !written.contains(S(table) + S(" 0\n"))) << written.toStdString();
    EXPECT_TRUE(written.contains(S("PJXH00 000120"))) << written.toStdString();

    // On PostgreSQL the server ends the killed session's transaction; a lock left held would stop
    // the next save, so it may wait only so long.
    auto fresh = test::database().connect(S("Fresh"));
    if (fresh->dialect().isPostgres())
        fresh->query(S("SELECT set_config('lock_timeout', '10s', false)"));
    for (const char* table : SavedTables)
        EXPECT_EQ(fresh->queryValue(S("SELECT COUNT(*) FROM ") + S(table)).toInt(), 0) << table;
    EXPECT_EQ(fresh->queryValue(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1")).toString(), S("000120"));

    // The next charge takes that very number.
    const test::MonthCharge next = test::chargeVisit(*fresh, Month, Visit, 3, test::Cashier::at(Operator));
    ASSERT_TRUE(next.paid());
    EXPECT_EQ(text("SELECT PJXH00 FROM SF_PJSYQK"), S("000120"));
    EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"), S("000121"));
    EXPECT_EQ(db().queryValue(S("SELECT SUM(ZFJE00) FROM SF_BRZFMX")).toMoney(), next.total);
}

} // namespace
