// A workstation killed in the middle of a charge's save: the test runs its own binary as the
// child workstation, which charges a cash bill and stops inside the open save once the payment
// row is written; the child is killed there and the database must hold nothing of that save.
#include "platform/db/Connection.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "support/EngineFixtures.h"
#include "support/MonthData.h"
#include "support/PayingDesk.h"
#include "support/Stations.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <cstdlib>

using namespace his;

namespace {


// The child's orders: the file it writes once it waits inside the save, and the parent's database.
const char* ChargeCrashReadyFileEnv = "HIS_CRASH_READY_FILE";
const char* ChargeCrashDatabaseEnv = "HIS_CRASH_DATABASE";

const test::MonthSize Month{30, 1, 0, 20};
const qint64 CrashOperator = 7;
const qint64 Visit = 1;

// The tables a charge's save writes.
const char* const SavedTables[] = {"SF_BRFY00", "SF_FYMX00", "SF_JZB000", "SF_JZMX00", "SF_BRJFB0", "SF_BRZFMX", "SF_PJSYQK"};

class ChargeSaveCrashTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        test::setUpCashDesk(CrashOperator);
        test::generateMonth(db(), Month);
        test::addInvoiceBook(db(), 1, CrashOperator, 120, 199);
    }
    QString text(const char* sql) { return db().queryValue(S(sql)).toString(); }
};

// The child workstation (run only by the test below): the payment row's procedure, once it has
// written the row, reports what the open save holds and waits there to be killed.
TEST(ChargeSaveCrashChild, DISABLED_ChargesAndWaitsInsideTheSave)
{
    const QString readyFile = qEnvironmentVariable(ChargeCrashReadyFileEnv);
    if (readyFile.isEmpty())
        GTEST_SKIP() << "run by ChargeSaveCrashTest only";
    test::setUpCashDesk(CrashOperator);
    auto c = db::Connection::open(S("His_DB"), test::databaseAt(qEnvironmentVariable(ChargeCrashDatabaseEnv)));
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
    test::chargeVisit(*c, Month, Visit, 3, test::Cashier::at(CrashOperator));
    FAIL() << "the save ended instead of waiting";
}

TEST_F(ChargeSaveCrashTest, AWorkstationKilledInsideTheSaveLeavesNoRowAndNoInvoiceNumberUsed)
{
    test::ChildStation child("ChargeSaveCrashChild.*", ChargeCrashReadyFileEnv, ChargeCrashDatabaseEnv);
    ASSERT_TRUE(child.startAndWaitReady()) << child.output().toStdString();
    EXPECT_TRUE(child.kill());

    // Inside its save the child had written a row to every table and taken the book's number.
    const QString written = child.readyText();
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
    const test::MonthCharge next = test::chargeVisit(*fresh, Month, Visit, 3, test::Cashier::at(CrashOperator));
    ASSERT_TRUE(next.paid());
    EXPECT_EQ(text("SELECT PJXH00 FROM SF_PJSYQK"), S("000120"));
    EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"), S("000121"));
    EXPECT_EQ(db().queryValue(S("SELECT SUM(ZFJE00) FROM SF_BRZFMX")).toMoney(), next.total);
}

} // namespace
