/*
 * Reads cards through files exchanged with a separate client process. SetUp points the session at
 * a temporary folder, writes an INI file with the process's folder and answers, and starts it; the
 * test then makes requests in three modes.
 */
#include "InsuranceFixture.h"

#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/InsuranceClientCards.h"

#include <QProcess>
#include <QTemporaryDir>

namespace his::test {
namespace {

using namespace his::interfaces;

// The card service against the client stand-in in its own process, over real files and with
// real pauses.
class ClientCardRoundTripTest : public InsuranceTest {
protected:
    void SetUp() override
    {
        InsuranceTest::SetUp();
        setInsuranceClientLink(nullptr);
        setTimerFactory(nullptr);
        ASSERT_TRUE(dir.isValid());
        // Has to be the folder that DIR=ybjk names in the INI, or the two sides would not meet.
        session::loginIni.insuranceClient.defaultDir = dir.filePath(QStringLiteral("ybjk"));
        session::loginIni.insuranceClient.exchangeDir = session::loginIni.insuranceClient.defaultDir;
        session::loginIni.insuranceClient.cardPortInUse = QStringLiteral("1");
        session::loginIni.insuranceClient.clientExe = QStringLiteral("YYSFJK.EXE");
        setInsuranceClientProbe([](const QString& exe) { return exe == u"YYSFJK.EXE"; });
        QFile ini(dir.filePath(QStringLiteral("YYSFJK.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[MAIN]\nDIR=ybjk\nPOLLMS=20\n[card]\nanswer=success\ncardno=440100000001\nid0000=P000001\n"
                  "data=0008123456789012345678\n");
        // Closing flushes the text to disk before the process starts and reads it.
        ini.close();
        process.start(QStringLiteral(HIS_INSURANCE_CLIENT), {ini.fileName()});
        // Tells that the process was launched, not that it is already polling.
        ASSERT_TRUE(process.waitForStarted(5000));
    }
    void TearDown() override
    {
        process.kill();
        process.waitForFinished(3000);
        setInsuranceClientProbe({});
        InsuranceTest::TearDown();
    }
    // Declared before the process, so it is destroyed after it.
    QTemporaryDir dir;
    QProcess process;
};

TEST_F(ClientCardRoundTripTest, TheStandInAnswersTheCardModes)
{
    // The probe accepts YYSFJK.EXE alone, so an empty name must have been replaced by the
    // configured one.
    ASSERT_TRUE(InsuranceClientRunning(QString()));
    QString out1, out2;
    ASSERT_TRUE(ReadCardThroughInsuranceClient(QStringLiteral("3"), out1, out2)) << process.readAllStandardOutput().toStdString();
    // id0000 is P000001; the leading letter is gone.
    EXPECT_EQ(out1, QStringLiteral("000001"));
    EXPECT_EQ(out2, QStringLiteral("440100000001"));
    ASSERT_TRUE(ReadCardThroughInsuranceClient(QStringLiteral("1"), out1, out2));
    // From data=0008123456789012345678 the 16 digits after 0008 are kept, the closing 78 is
    // dropped and eight zeros follow, 24 characters in all.
    EXPECT_EQ(out1, QStringLiteral("123456789012345600000000"));
    ASSERT_TRUE(ReadCardThroughInsuranceClient(QStringLiteral("0"), out1, out2));
    EXPECT_EQ(session::gCardPortInUse, QStringLiteral("0"));
}

} // namespace
} // namespace his::test
