#include "support/EngineFixtures.h"
#include "interfaces/engine/CardBalance.h"
#include "interfaces/engine/LedDisplay.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/libs/Library.h"
#include "session/ChargeParameters.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using namespace his;
using namespace his::interfaces;

namespace {

class Displays : public test::EngineTest {
protected:
    QString path(const QString& name) const { return workstationDir.filePath(name); }
    void write(const QString& file, const QByteArray& bytes) const
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Decodes GBK and gives an empty string when the file cannot be opened, so a missing file
    // fails the comparison that follows.
    static QString read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? text::fromGbk(f.readAll()) : QString();
    }
    // What the display program stand-in wrote once it ran (it runs on its own).
    static QString waitFor(const QString& file)
    {
        // Polls every 20 ms for at most ten seconds. After a timeout read() finds no file and
        // returns an empty string.
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(file) && !deadline.hasExpired())
            QThread::msleep(20);
        // The file can exist before its content is complete, so the writer gets another 50 ms.
        QThread::msleep(50);
        return read(file);
    }
};

TEST_F(Displays, TheLedProgramIsStartedByItsFullPathOnTheText)
{
    const QString folder = path(QStringLiteral("led"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::copy(QStringLiteral(HIS_LEDDISP), folder + QStringLiteral("/leddisp.exe")));
    // This folder ends in a slash and the one in the next case does not; the text file must land
    // inside the folder either way.
    gLedDisplayDir = folder + u'/';
    EXPECT_EQ(ShowLedDisplayText(ask, QStringLiteral("120.00")), 1);
    EXPECT_EQ(read(folder + QStringLiteral("/leddisp.txt")), "120.00\r\n");
    EXPECT_EQ(waitFor(folder + QStringLiteral("/leddisp.log")), "leddisp.txt|120.00\n");
}

TEST_F(Displays, AMissingLedFolderIsMadeOneLevelDeep)
{
    gLedDisplayDir = path(QStringLiteral("new"));
    // The new folder holds no display program, and the answer is still 1 once the text is written.
    EXPECT_EQ(ShowLedDisplayText(ask, QStringLiteral("0.00")), 1);
    EXPECT_EQ(read(path(QStringLiteral("new/leddisp.txt"))), "0.00\r\n");

    // Here the parent folder "no" does not exist either, so the folder is not made, the cashier
    // gets a box and the answer is 0.
    gLedDisplayDir = path(QStringLiteral("no/such"));
    ask.answer(Answer::Ok);
    EXPECT_EQ(ShowLedDisplayText(ask, QStringLiteral("0.00")), 0);
    EXPECT_EQ(ask.last().caption, "提示");
    EXPECT_EQ(ask.last().text, QStringLiteral("收费显示屏文件的目录") + gLedDisplayDir + QStringLiteral("创建不成功,操作失败!"));
}

TEST_F(Displays, TheLedShowsNothingUnlessItIsInUse)
{
    // The folder is valid from the start, so the setting alone decides between 0 without a file
    // and 1 with one.
    gLedDisplayDir = workstationDir.path() + u'/';
    EXPECT_EQ(ShowLedDisplayIfUsed(ask, QStringLiteral("0.00")), 0);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("leddisp.txt"))));
    session::chargeParameters.interfaces.useLedDisplay = QStringLiteral("Y");
    EXPECT_EQ(ShowLedDisplayIfUsed(ask, QStringLiteral("0.00")), 1);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("leddisp.txt"))));
}

TEST_F(Displays, FoldersComeFromTheirFilesElseTheWorkstationFolder)
{
    // Neither ini file has been written yet, so this first reading shows the fallback, which ends
    // in a slash. Values from the files are taken as they stand, without an added slash.
    ReadLedDisplayDir();
    ReadWalletLogDir();
    EXPECT_EQ(gLedDisplayDir, workstation::folder() + u'/');
    EXPECT_EQ(gEWalletDir, workstation::folder() + u'/');
    write(path(QStringLiteral("leddispjk.ini")), "[LDJK]\r\nDIR=/srv/led\r\n");
    write(path(QStringLiteral("Login.INI")), "[OTHER]\r\nDZQBDIR=/srv/wallet\r\n");
    ReadLedDisplayDir();
    ReadWalletLogDir();
    EXPECT_EQ(gLedDisplayDir, "/srv/led");
    EXPECT_EQ(gEWalletDir, "/srv/wallet");
}

TEST_F(Displays, WithoutTheBalanceLibraryTheCashierIsToldItIsMissing)
{
    // This case depends on ptkyecx.dll not being in the library folder; the parameterised cases
    // below copy it there themselves.
    EXPECT_EQ(AskCardBalance(1001).kind, CardBalanceAnswer::Kind::LibraryMissing);
}

struct BalanceCase {
    const char* name;
    const char* script;
    CardBalanceAnswer::Kind kind;
    const char* text;
};

class CardBalance : public Displays, public ::testing::WithParamInterface<BalanceCase> {};

// The leading 2 is a marker and is cut off: "2余额:5.00" is shown as "余额:5.00", while "1余额:5.00"
// gives Nothing and an empty text.
TEST_P(CardBalance, OnlyAnAnswerBeginningWithTwoIsShownAndNoConnectionIsPassed)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(HIS_PTKYECX), libs::libraryPath(QStringLiteral("ptkyecx.dll"))));
    write(path(QStringLiteral("ptkyecx.ini")), QByteArray("[BALANCE]\r\n") + GetParam().script);
    const CardBalanceAnswer answer = AskCardBalance(1001);
    EXPECT_EQ(answer.kind, GetParam().kind);
    EXPECT_EQ(answer.text, QString::fromUtf8(GetParam().text));
    // The logged line holds the patient number passed in, then null for the connection.
    EXPECT_EQ(read(path(QStringLiteral("ptkyecx.log"))), "1001|null\n");
}

// In the second case the line keyed 1001 wins over the general Answer=1, so that patient gets a
// message.
INSTANTIATE_TEST_SUITE_P(
    Cases, CardBalance,
    ::testing::Values(BalanceCase{"message", "Answer=2卡余额不足,请充值", CardBalanceAnswer::Kind::Message, "卡余额不足,请充值"},
                      BalanceCase{"patientsOwn", "Answer=1\r\n1001=2余额:5.00", CardBalanceAnswer::Kind::Message, "余额:5.00"},
                      BalanceCase{"nothing", "Answer=1余额:5.00", CardBalanceAnswer::Kind::Nothing, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
