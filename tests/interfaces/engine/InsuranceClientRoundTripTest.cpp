/*
 * Runs insurance requests through a separate client process and exchange files on disk, to check
 * that writing, waiting and reading fit together across the process border. The fixture puts the
 * exchange folder into a temporary directory, and startClient writes the scenario there before it
 * launches the process. An exchange then goes one way: write a request, wait until a reply is
 * ready, read it under the same operation name. One process serves the three requests in turn.
 */
#include "InsuranceFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace his::test {
namespace {

using namespace his::interfaces;

// The real client stand-in in its own process, over real files.
class InsuranceClientRoundTripTest : public InsuranceTest {
protected:
    void SetUp() override
    {
        InsuranceTest::SetUp();
        // With no link set, the exchange code works on disk files, which the other process can
        // see.
        interfaces::setInsuranceClientLink(nullptr);
        ASSERT_TRUE(dir.isValid());
        session::loginIni.insuranceClient.exchangeDir = dir.filePath(QStringLiteral("ybjk"));
        session::gRuralCoopExchangeDir.clear();
    }
    void TearDown() override
    {
        // The process has to end before its folder goes; dir is declared before process and is
        // therefore destroyed after it.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
        InsuranceTest::TearDown();
    }
    void startClient(const QByteArray& scenario)
    {
        QFile ini(dir.filePath(QStringLiteral("YYSFJK.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(scenario);
        // Closed before the start, so that the whole scenario is on disk when the process reads
        // it.
        ini.close();
        process.start(QStringLiteral(HIS_INSURANCE_CLIENT), {ini.fileName()});
        ASSERT_TRUE(process.waitForStarted(5000));
    }
    // A real wait, bounded: the client polls every 20 ms.
    bool waitForReply()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            QCoreApplication::processEvents();
            if (InsuranceReplyReady())
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    QTemporaryDir dir;
    QProcess process;
};

TEST_F(InsuranceClientRoundTripTest, TheClientAnswersARequestWithItsScenario)
{
    // DIR has to lead to the same folder as exchangeDir, or waitForReply runs out its five
    // seconds. The other sections carry the names of the request sections they answer.
    startClient("[MAIN]\nDIR=ybjk\nPOLLMS=20\n"
                "[mzsfcx]\nanswer=success\ncardno=440100000001\nxming0=张三\nzhzfe0=30.50\nsfsj00=093015\n"
                "[tjsfcx]\nanswer=error\nerror=ORA-20001: 该单据已冲销!*\n"
                "[tjdjcx]\nanswer=success\necho=N\ntjlsh0=TJ01\n");
    insRequest.cardNo = QStringLiteral("440100000001");
    insRequest.cancelDocNo = QStringLiteral("DJ01");
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊收费_冲销"), insRequest, {}, 0));
    ASSERT_TRUE(waitForReply()) << process.readAllStandardOutput().toStdString();
    insReply = ReadInsuranceReplyFile(QStringLiteral("门诊收费_冲销"));
    EXPECT_EQ(insReply.success, QStringLiteral("TRUE"));
    EXPECT_EQ(insReply.name, QStringLiteral("张三"));
    // Amounts compare by value: 30.50 in the scenario equals 30.5 here.
    EXPECT_EQ(insReply.accountPaid, *Money::parse(u"30.5"));
    EXPECT_EQ(insReply.chargeTime, QStringLiteral("09:30:15"));
    EXPECT_FALSE(QFile::exists(QDir(session::loginIni.insuranceClient.exchangeDir).filePath(QStringLiteral("request.txt"))))
        << "the client replaces the request by its reply";

    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("体检收费_冲销"), insRequest, {}, 0));
    // The first reply must be gone by now, otherwise this wait would end at once on the old
    // answer.
    ASSERT_TRUE(waitForReply());
    insReply = ReadInsuranceReplyFile(QStringLiteral("体检收费_冲销"));
    EXPECT_EQ(insReply.success, QStringLiteral("FALSE"));
    EXPECT_EQ(insReply.error, QStringLiteral("ORA-20001: 该单据已冲销!*"));

    // A client that echoes no request id is answered all the same.
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("体检挂号_冲销"), insRequest, {}, 0));
    ASSERT_TRUE(waitForReply());
    insReply = ReadInsuranceReplyFile(QStringLiteral("体检挂号_冲销"));
    EXPECT_EQ(insReply.success, QStringLiteral("TRUE"));
    EXPECT_EQ(insReply.checkupSerialNo, QStringLiteral("TJ01"));
}

} // namespace
} // namespace his::test
