// A workstation that ends after the centre settled: the test runs its own binary as the child
// workstation, which submits a charge to the bridge's stand-in and waits at the settlement
// dialog (or after its payment was cancelled); the child is killed there, and the next login of
// its cashier must withdraw the settlement at the centre.
#include "interfaces/engine/EmployeeBridge.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "schemes/engine/EmployeeSubmission.h"
#include "schemes/engine/EmployeeTherapy.h"
#include "schemes/engine/PanyuDesignatedOutpatient.h"
#include "session/EmployeeInsurance.h"
#include "support/CentreLedgers.h"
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

// A child workstation: its own folder and connection to the test's database, the centre shared
// with the test; in "bridge" mode the stand-in is told to end it inside one call (`killSection`).
struct KillChild {
    QString readyFile = qEnvironmentVariable(EmpKillReadyEnv);
    bool byTheBridge = qEnvironmentVariable(EmpKillModeEnv) == u"bridge";
    QTemporaryDir folder;
    std::unique_ptr<db::Connection> c;
    test::ScriptedAnswers ask;

    bool start(const QString& killSection)
    {
        workstation::setFolder(folder.path());
        if (!test::installEmployeeBridge(sharedScript(qEnvironmentVariable(EmpKillLedgerEnv)) + (byTheBridge ? killSection : QString())))
            return false;
        c = db::Connection::open(S("His_DB"), test::databaseAt(qEnvironmentVariable(EmpKillDatabaseEnv)));
        return interfaces::PrepareHnHisBridge(ask, *c);
    }
    // Ready at once: the test waits for the centre, the stand-in ends the process.
    void readyEarly() const
    {
        QFile early(readyFile);
        if (!early.open(QIODevice::WriteOnly))
            std::abort();
    }
    // Ready with the bill number, then waiting to be killed.
    [[noreturn]] void readyAndWait(qint64 billNo) const
    {
        QFile ready(readyFile + S(".part"));
        if (!ready.open(QIODevice::WriteOnly))
            std::abort();
        ready.write(QByteArray::number(billNo));
        ready.close();
        QFile::rename(readyFile + S(".part"), readyFile);
        QThread::sleep(120);
        std::abort();
    }
};

// The child workstation (run only by the test below).
TEST(EmployeeKillChild, DISABLED_SubmitsAndWaitsToBeKilled)
{
    KillChild child;
    if (child.readyFile.isEmpty())
        GTEST_SKIP() << "run by EmployeeKillTest only";
    ASSERT_TRUE(child.start(S("[2018]\nMode=kill\n")));
    db::Connection* c = child.c.get();
    test::ScriptedAnswers& ask = child.ask;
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
    if (child.byTheBridge) {
        // The process ends inside the call, right after the centre settled.
        child.readyEarly();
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
    child.readyAndWait(s.ChargeBillNo);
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
        EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Employee, ledger)) << mode;
    }
}

// The bridge ends the process inside the settling call: the reply was never taken, so its numbers
// are unknown; the next login asks the centre what it settled under the bill and withdraws that
// with the numbers the centre gives; the ledger and the hospital then agree: nothing stands.
TEST_F(EmployeeKillTest, AWorkstationEndedInsideTheCallHasTheSettlementWithdrawnAtTheNextLogin)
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
    session::resetEmployeeInsurance();
    interfaces::LoadHnHisBridgeFunctions();
    ask.answer(Answer::Ok);
    RecoverEmployeeSubmissions(ask, db(), KillOperator);
    EXPECT_TRUE(ask.last().text.contains(S("已在医保中心结算(就医登记号JZ000001),已撤消该结算"))) << ask.last().text.toStdString();
    EXPECT_EQ(ledgerLines(ledger).filter(S("2005|")), QStringList{S("2005|JZJLH=JZ000001|JSYWH=JS000001|accepted")});
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYYBDJ")).toInt(), 0);
    EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Employee, ledger));
}

} // namespace

namespace {

// The examinations' child: settled at the centre (2001, 5002, 2006, 5001), then waiting at the
// settlement dialog to be killed; or ended by the bridge inside 5001, right after the centre settled.
TEST(EmployeeTherapyKillChild, DISABLED_SettlesAndWaitsToBeKilled)
{
    KillChild child;
    if (child.readyFile.isEmpty())
        GTEST_SKIP() << "run by EmployeeTherapyKillTest only";
    ASSERT_TRUE(child.start(S("[FN:5001]\nMode=kill\n")));
    EmployeeVisitCopy visit;
    visit.idCardNo = KillPersonId;
    visit.medicalCategory = S("22");
    EmployeeTherapySubmission s(*child.c, child.ask, visit, {KillOperator, S("收费员"), 0, {}});
    TherapyInput in;
    in.patientId = 802;
    in.patientName = S("周番禺");
    in.windowTotal = Money::fromYuan(30);
    in.windowTotalText = S("30.00");
    in.today = S("20261216");
    in.now = S("10:00:00");
    in.lines = {{S("CT检查"), S("Y301"), S("05"), S("30.00"), S("1"), S("30.00")}};
    if (child.byTheBridge) {
        child.readyEarly();
        s.submit(in);
        std::abort();
    }
    ASSERT_EQ(s.submit(in), TherapyOutcome::Settled);
    child.readyAndWait(s.ChargeBillNo);
}

// Killed at the settlement dialog or inside the settling call: the next login reverses the
// settlement at the centre by the legs its journal holds, and its row goes.
TEST_F(EmployeeKillTest, AnExaminationKilledAfterItsSettlementIsReversedAtTheNextLogin)
{
    for (const char* mode : {"dialog", "bridge"}) {
        SCOPED_TRACE(mode);
        test::commitRows(db(), S("DELETE FROM SF_PYYBDJ"));
        test::commitRows(db(), S("DELETE FROM SF_YBMTBJ"));
        const QString ledger = workstationDir.filePath(S("therapy-%1.ledger").arg(QString::fromLatin1(mode)));
        qputenv(EmpKillLedgerEnv, ledger.toUtf8());
        qputenv(EmpKillModeEnv, mode);
        test::ChildStation child("EmployeeTherapyKillChild.*", EmpKillReadyEnv, EmpKillDatabaseEnv);
        ASSERT_TRUE(child.startAndWaitReady()) << child.output().toStdString();
        for (int i = 0; i < 200 && ledgerLines(ledger).filter(S("5001|")).isEmpty(); ++i)
            QThread::msleep(50);
        child.kill();
        ASSERT_EQ(ledgerLines(ledger).filter(S("5001|")).size(), 1) << "the centre settled";
        EXPECT_EQ(db().queryValue(S("SELECT CXBZ00 FROM SF_YBMTBJ WHERE SKR000 = :op"), {{S("op"), KillOperator}}).toString(),
                  S("2010,2005,2003"));

        ASSERT_TRUE(test::installEmployeeBridge(sharedScript(ledger)));
        interfaces::resetEmployeeBridge();
        session::resetEmployeeInsurance();
        interfaces::LoadHnHisBridgeFunctions();
        ask.answer(Answer::Ok);
        RecoverSpecialSubmissions(ask, db(), KillOperator);
        EXPECT_TRUE(ask.last().text.contains(S("已撤消番禺医保门特提交"))) << ask.last().text.toStdString();
        const QStringList lines = ledgerLines(ledger);
        ASSERT_GE(lines.size(), 3);
        EXPECT_TRUE(lines[lines.size() - 3].startsWith(S("2010|JZJLH=MT000001"))) << lines.join(u'\n').toStdString();
        // Where the child never read the reply, the centre gives the settlement's number (4006).
        EXPECT_EQ(lines[lines.size() - 2], S("2005|JZJLH=MT000001|JSYWH=FH000001|accepted"));
        EXPECT_TRUE(lines.last().startsWith(S("2003|JZJLH=MT000001"))) << lines.last().toStdString();
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYYBDJ")).toInt(), 0);
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_YBMTBJ")).toInt(), 0);
        EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Employee, ledger));
    }
}

} // namespace
