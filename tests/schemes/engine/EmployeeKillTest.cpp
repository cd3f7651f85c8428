// A workstation that ends after the centre settled: the test runs its own binary as the child
// workstation, which submits a charge to the bridge's stand-in and waits at the settlement
// dialog (or after its payment was cancelled); the child is killed there, and the next login of
// its cashier must withdraw the settlement at the centre.
#include "interfaces/engine/EmployeeBridge.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "schemes/engine/EmployeeSubmission.h"
#include "session/EmployeeInsurance.h"
#include "support/EmployeeBridgeStandIn.h"
#include "support/EngineFixtures.h"
#include "support/ScriptedAnswers.h"
#include "support/Stations.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <cstdlib>

using namespace his;
using namespace his::schemes;

namespace {

const char* EmpKillReadyEnv = "HIS_EMP_KILL_READY";
const char* EmpKillDatabaseEnv = "HIS_EMP_KILL_DATABASE";
const char* EmpKillLedgerEnv = "HIS_EMP_KILL_LEDGER";
const char* EmpKillModeEnv = "HIS_EMP_KILL_MODE";
const QString KillPersonId = QStringLiteral("440126197001011234");
const qint64 KillOperator = 7;

QString sharedScript(const QString& ledger)
{
    return test::employeeBridgePersonScript(KillPersonId) + QStringLiteral("[LEDGER]\nPath=%1\n").arg(ledger);
}

// The child workstation (run only by the test below).
TEST(EmployeeKillChild, DISABLED_SubmitsAndWaitsToBeKilled)
{
    const QString readyFile = qEnvironmentVariable(EmpKillReadyEnv);
    if (readyFile.isEmpty())
        GTEST_SKIP() << "run by EmployeeKillTest only";
    QTemporaryDir folder;
    workstation::setFolder(folder.path());
    const bool killedByTheBridge = qEnvironmentVariable(EmpKillModeEnv) == u"bridge";
    ASSERT_TRUE(test::installEmployeeBridge(sharedScript(qEnvironmentVariable(EmpKillLedgerEnv)) +
                                            (killedByTheBridge ? S("[2018]\nMode=kill\n") : QString())));
    auto c = db::Connection::open(S("His_DB"), test::databaseAt(qEnvironmentVariable(EmpKillDatabaseEnv)));
    test::ScriptedAnswers ask;
    ASSERT_TRUE(interfaces::PrepareHnHisBridge(ask, *c));
    EmployeeVisitCopy visit;
    visit.idCardNo = KillPersonId;
    EmployeeSubmission s(*c, ask, visit, {KillOperator, S("收费员"), 0, {}});
    SubmissionInput in;
    in.patientId = 801;
    in.patientName = S("张三");
    in.windowTotal = Money::fromYuan(30);
    in.today = S("20261216");
    in.now = S("10:00:00");
    in.lines = {{S("检查费"), S("Y01"), S("05"), S("30.00"), S("1"), S("30.00"), S("4"), S("1")}};
    if (killedByTheBridge) {
        // The process ends inside the call, right after the centre settled.
        QFile early(readyFile);
        if (!early.open(QIODevice::WriteOnly))
            std::abort();
        early.close();
        s.submit(in);
        std::abort();
    }
    ASSERT_EQ(s.submit(in), SubmitOutcome::Settled);
    if (qEnvironmentVariable(EmpKillModeEnv) == u"payment") {
        // The charge's save with the scheme's record in it, ended by a cancelled payment.
        db::SaveScope save(*c);
        QString message, detail;
        ASSERT_TRUE(s.joinSettlement(*c, 9001, 0, 0, message, detail)) << message.toStdString();
        save.rollback();
    }
    QFile ready(readyFile + S(".part"));
    if (!ready.open(QIODevice::WriteOnly))
        std::abort();
    ready.write(QByteArray::number(s.ChargeBillNo));
    ready.close();
    QFile::rename(readyFile + S(".part"), readyFile);
    QThread::sleep(120);
    std::abort();
}

class EmployeeKillTest : public test::EngineDbTest {
public:
    static QStringList ledgerLines(const QString& ledger)
    {
        QFile f(ledger);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }

protected:
    void TearDown() override
    {
        interfaces::resetEmployeeBridge();
        EngineDbTest::TearDown();
    }
};

TEST_F(EmployeeKillTest, AWorkstationKilledAfterTheSettlementHasItWithdrawnAtTheNextLogin)
{
    for (const char* mode : {"dialog", "payment"}) {
        test::commitRows(db(), S("DELETE FROM SF_PYYBDJ"));
        const QString ledger = workstationDir.filePath(S("centre-%1.ledger").arg(QString::fromLatin1(mode)));
        qputenv(EmpKillLedgerEnv, ledger.toUtf8());
        qputenv(EmpKillModeEnv, mode);
        test::ChildStation child("EmployeeKillChild.*", EmpKillReadyEnv, EmpKillDatabaseEnv);
        ASSERT_TRUE(child.startAndWaitReady()) << child.output().toStdString();
        EXPECT_TRUE(child.kill()) << mode;
        const QString bill = child.readyText();

        // The submission stands, not charged.
        auto fresh = test::database().connect(S("Fresh"));
        EXPECT_EQ(fresh->queryValue(S("SELECT COUNT(*) FROM SF_PYYBDJ WHERE CXZT00 = '0' AND JZDH00 = 0 AND PYWLSH = :b"),
                                    {{S("b"), bill}})
                      .toInt(),
                  1)
            << mode;

        // The cashier logs in again on this station, which reaches the same centre.
        // A new login: the library loaded afresh and logged in again.
        ASSERT_TRUE(test::installEmployeeBridge(sharedScript(ledger)));
        // A fresh login: the library is loaded again, so no earlier login counts.
        interfaces::resetEmployeeBridge();
        session::resetEmployeeInsurance();
        interfaces::LoadHnHisBridgeFunctions();
        ask.answer(Answer::Ok).answer(Answer::Ok);
        RecoverEmployeeSubmissions(ask, db(), KillOperator);
        EXPECT_TRUE(ask.last().text.contains(S("未完成收费,已撤消番禺医保提交"))) << ask.last().text.toStdString();
        QFile f(ledger);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines.first().startsWith(S("2018|FUNCNO=2018|YYLSH=") + bill + S("|"))) << lines.first().toStdString();
        EXPECT_EQ(lines.last(), S("2005|JZJLH=JZ000001|JSYWH=JS000001|accepted")) << mode;
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYYBDJ")).toInt(), 0) << mode;
    }
}

// The bridge ends the process inside the settling call: the reply was never taken, so its numbers
// are unknown; the next login tells the cashier to check that bill with the centre.
TEST_F(EmployeeKillTest, AWorkstationEndedInsideTheCallLeavesAMarkTheNextLoginReports)
{
    test::commitRows(db(), S("DELETE FROM SF_PYYBDJ"));
    const QString ledger = workstationDir.filePath(S("centre-bridge.ledger"));
    qputenv(EmpKillLedgerEnv, ledger.toUtf8());
    qputenv(EmpKillModeEnv, "bridge");
    test::ChildStation child("EmployeeKillChild.*", EmpKillReadyEnv, EmpKillDatabaseEnv);
    ASSERT_TRUE(child.startAndWaitReady()) << child.output().toStdString();
    for (int i = 0; i < 200 && ledgerLines(ledger).isEmpty(); ++i)
        QThread::msleep(50);
    child.kill(); // the bridge has ended it already
    ASSERT_FALSE(ledgerLines(ledger).isEmpty()) << "the centre never settled";
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYYBDJ WHERE CXZT00 = '9'")).toInt(), 1);

    ASSERT_TRUE(test::installEmployeeBridge(sharedScript(ledger)));
    interfaces::resetEmployeeBridge();
    interfaces::LoadHnHisBridgeFunctions();
    ask.answer(Answer::Ok);
    RecoverEmployeeSubmissions(ask, db(), KillOperator);
    EXPECT_TRUE(ask.last().text.endsWith(S("已提交番禺医保但未取得答复,请与医保中心核对!"))) << ask.last().text.toStdString();
    EXPECT_TRUE(ledgerLines(ledger).filter(S("2005|")).isEmpty());
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYYBDJ WHERE CXZT00 = '-9'")).toInt(), 1);
}

} // namespace
