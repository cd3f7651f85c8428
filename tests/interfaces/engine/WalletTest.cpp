/*
 * Checks the wallet calls against an in-process fake that records its arguments, and against a
 * built library copied into the workstation folder as ICK_DLL.dll and scripted by ICK_DLL.ini.
 * Either one is put in place with setCardLibrary, after which CallSbkYktIcGetInfo and
 * CallSbkYktIcPurchase reach it. An answer is a code, 0 for success, with a text and an amount in
 * fen. The script must be on disk before the call that should see it. The amount test at the end
 * needs no library.
 */
#include "FakeCardLibrary.h"
#include "support/EngineFixtures.h"
#include "interfaces/engine/CardLibrary.h"
#include "interfaces/engine/Wallet.h"
#include "interfaces/engine/WalletPayment.h"
#include "platform/core/Text.h"
#include "platform/libs/Library.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace his;
using namespace his::interfaces;

namespace {

const QString Hospital = QStringLiteral("100001");

// The holder the stand-in's script describes.
const QString Holder = QStringLiteral("[SBK]\r\nCard=1\r\nBalance=12345\r\nName=张敏\r\nSex=1\r\nBirthDate=19800101\r\n"
                                      "IdType=01\r\nIdNo=440101198001010012\r\nBankCardNo=6222020200001234567\r\n"
                                      "SocialCardNo=SB1234567\r\n");

// The return code of one call with its two output arguments, so a test can compare them together.
struct Answer {
    int code;
    QString info;
    int fen;
};

class WalletFake : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        setCardLibrary(&library);
    }
    void TearDown() override
    {
        // The pointer is taken back while the library member still exists; left in place, it would
        // dangle once the fixture is destroyed.
        setCardLibrary(nullptr);
        EngineTest::TearDown();
    }
    test::FakeCardLibrary library;
};

TEST_F(WalletFake, TheCallCarriesItsArgumentsAndTheAnswer)
{
    library.infoText = QStringLiteral("卡信息");
    library.infoBalanceFen = 12345;
    QString info;
    int fen = -1;
    EXPECT_EQ(CallSbkYktIcGetInfo(Hospital, CardInfoBalance, QStringLiteral("入参"), info, fen), 0);
    EXPECT_EQ(info, QStringLiteral("卡信息"));
    EXPECT_EQ(fen, 12345);
    ASSERT_EQ(library.infoCalls.size(), 1u);
    EXPECT_EQ(library.infoCalls[0].hospitalId, Hospital);
    EXPECT_EQ(library.infoCalls[0].function, 2);
    EXPECT_EQ(library.infoCalls[0].inText, QStringLiteral("入参"));

    // A refusal returns its code and no balance, even when the caller's variable held one.
    library.infoCode = 24;
    fen = 999;
    EXPECT_EQ(CallSbkYktIcGetInfo(Hospital, CardInfoBalance, QString(), info, fen), 24);
    EXPECT_EQ(fen, 0);
    // info still held the first answer when the call began, so the old text must not survive a
    // refusal either.
    EXPECT_TRUE(info.isEmpty());
}

// ICK_DLL stand-in in this test's workstation folder.
class WalletStandIn : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        setCardLibrary(&real);
    }
    void TearDown() override
    {
        setCardLibrary(nullptr);
        EngineTest::TearDown();
    }
    // QFile::copy does not overwrite, so a test can install one library only, while the folder has
    // none. A failed ASSERT leaves this helper, not the calling test.
    void install(const char* built)
    {
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(built), libs::libraryPath(QStringLiteral("ICK_DLL.dll"))));
    }
    // Truncating makes each script replace the last one whole; entries of an earlier case cannot
    // leak into the next.
    void script(const QString& text)
    {
        QFile f(workstationDir.filePath(QStringLiteral("ICK_DLL.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    Answer call(int function)
    {
        Answer a{0, {}, 0};
        a.code = CallSbkYktIcGetInfo(Hospital, function, QString(), a.info, a.fen);
        return a;
    }
    // A field of the card information by its 1-based byte positions, trimmed.
    static QString field(const QString& info, int from, int to)
    {
        // Positions count GBK bytes, not characters, and the end is inclusive: 33 to 34 becomes
        // mid(32, 2). The name 张敏 fills just 4 of its 32 bytes, and trimming takes off the
        // padding.
        return text::fromGbk(text::toGbk(info).mid(from - 1, to - from + 1)).trimmed();
    }
    IckDllLibrary real;
};

TEST_F(WalletStandIn, BalanceAndHolderOfTheCardInTheReader)
{
    install(HIS_CARD_LIB);
    script(Holder);

    const Answer balance = call(CardInfoBalance);
    EXPECT_EQ(balance.code, 0);
    EXPECT_EQ(balance.fen, 12345);

    const Answer holder = call(CardInfoHolder);
    ASSERT_EQ(holder.code, 0);
    EXPECT_EQ(holder.fen, 0);
    // The seven fields checked below add up to 32 + 2 + 8 + 2 + 32 + 20 + 9 = 105 bytes.
    EXPECT_EQ(text::toGbk(holder.info).size(), 105);
    EXPECT_EQ(field(holder.info, 1, 32), QStringLiteral("张敏"));
    EXPECT_EQ(field(holder.info, 33, 34), QStringLiteral("1"));
    EXPECT_EQ(field(holder.info, 35, 42), QStringLiteral("19800101"));
    EXPECT_EQ(field(holder.info, 43, 44), QStringLiteral("01"));
    EXPECT_EQ(field(holder.info, 45, 76), QStringLiteral("440101198001010012"));
    EXPECT_EQ(field(holder.info, 77, 96), QStringLiteral("6222020200001234567"));
    EXPECT_EQ(field(holder.info, 97, 105), QStringLiteral("SB1234567"));

    const Answer both = call(CardInfoHolderAndBalance);
    EXPECT_EQ(both.code, 0);
    EXPECT_EQ(both.info, holder.info);
    EXPECT_EQ(both.fen, 12345);

    EXPECT_EQ(call(CardInfoOtherPlaceCard).info, QStringLiteral("###SB1234567##440101198001010012#张敏#1#19800101###"));
}

TEST_F(WalletStandIn, AnOverlongNameKeepsTheLayout)
{
    install(HIS_CARD_LIB);
    // 33 bytes: the last double-byte character would straddle byte 32, so it goes whole.
    script(QString(Holder).replace(QStringLiteral("Name=张敏"), QStringLiteral("Name=A一二三四五六七八九十甲乙丙丁戊己")));
    const Answer holder = call(CardInfoHolder);
    ASSERT_EQ(holder.code, 0);
    EXPECT_EQ(text::toGbk(holder.info).size(), 105);
    // One single-byte letter and fifteen two-byte characters are 31 bytes. The byte left over is
    // padding, so the next field still starts at byte 33.
    EXPECT_EQ(field(holder.info, 1, 32), QStringLiteral("A一二三四五六七八九十甲乙丙丁戊"));
    EXPECT_EQ(field(holder.info, 33, 34), QStringLiteral("1"));
}

TEST_F(WalletStandIn, RefusalsComeBackAsTheLibrarysCodes)
{
    install(HIS_CARD_LIB);
    // A script without Balance describes a card with no wallet: asking for the balance gives 25,
    // while asking for the holder alone succeeds. Error=31 is appended to Holder and so falls into
    // its [SBK] section, where it wins over an otherwise good card.
    const struct {
        const char* name;
        QString script;
        int function;
        int code;
    } cases[] = {
        {"no card", QStringLiteral("[SBK]\r\nBalance=100\r\n"), CardInfoBalance, 24},
        {"no wallet", QStringLiteral("[SBK]\r\nCard=1\r\nName=张敏\r\n"), CardInfoBalance, 25},
        {"no wallet, holder only", QStringLiteral("[SBK]\r\nCard=1\r\nName=张敏\r\n"), CardInfoHolder, 0},
        {"scripted error", QString(Holder) + QStringLiteral("Error=31\r\n"), CardInfoBalance, 31},
        {"unknown function", Holder, 9, 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.script);
        const Answer a = call(c.function);
        EXPECT_EQ(a.code, c.code);
        if (c.code != 0) {
            EXPECT_EQ(a.fen, 0);
            EXPECT_TRUE(a.info.isEmpty());
        }
    }
    EXPECT_EQ(real.errorString(25, {}, {}), QStringLiteral("卡内无电子钱包"));
}

TEST_F(WalletStandIn, AMissingFileOrEntryAnswersMinusOne)
{
    script(Holder);
    // With a script but no library file the call answers by code and does not throw.
    EXPECT_EQ(call(CardInfoBalance).code, -1);
    // A library without the entry answers the same, and is released after the call.
    install(HIS_NO_ENTRIES_LIB);
    EXPECT_EQ(call(CardInfoBalance).code, -1);
}

TEST_F(WalletStandIn, ALibraryPutInLaterIsFound)
{
    script(Holder);
    // The same library object is asked before and after the copy, so a failed attempt to load must
    // not be remembered.
    EXPECT_EQ(call(CardInfoBalance).code, -1);
    install(HIS_CARD_LIB);
    EXPECT_EQ(call(CardInfoBalance).fen, 12345);
}

// A file that is present but cannot be loaded throws CardLibraryError, unlike a missing file or
// entry, which gives -1.
TEST_F(WalletStandIn, AFileThatCannotBeLoadedRaisesTheSystemsText)
{
    QFile f(libs::libraryPath(QStringLiteral("ICK_DLL.dll")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a library");
    // Closing flushes the buffered bytes, so the loader finds the bad content and not an empty
    // file.
    f.close();
    try {
        call(CardInfoBalance);
        ADD_FAILURE() << "an unloadable library answered";
    } catch (const CardLibraryError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("不能加载ICK_DLL.dll，请拷贝该文件到应用程序目录下！"));
    }
}

} // namespace

// The stand-in's wallet pays from its scripted balance and keeps what is left; a payment above
// the balance is refused and takes nothing.
TEST_F(WalletStandIn, APurchaseDebitsTheScriptedBalance)
{
    install(HIS_CARD_LIB);
    script(Holder);
    WalletPurchase p;
    EXPECT_EQ(CallSbkYktIcPurchase(Hospital, 3000, QStringLiteral("20261214093000"), p), 0);
    // 12345 - 3000 leaves 9345 fen.
    EXPECT_EQ(p.JYHYE0, 9345);
    EXPECT_EQ(p.JYJSQ0, 1);
    EXPECT_EQ(p.ZJHM00, QStringLiteral("440101198001010012"));
    EXPECT_EQ(p.SBKH00, QStringLiteral("SB1234567"));
    WalletPayment payment;
    payment.purchase = p;
    EXPECT_EQ(payment.terminal(), QStringLiteral("ZD0000000001"));
    EXPECT_EQ(call(CardInfoBalance).fen, 9345);
    // One fen more than the 9345 left is enough for refusal code 27.
    EXPECT_EQ(CallSbkYktIcPurchase(Hospital, 9346, QStringLiteral("20261214093100"), p), 27);
    EXPECT_EQ(call(CardInfoBalance).fen, 9345);
    EXPECT_EQ(CallSbkYktIcPurchase(Hospital, 45, QStringLiteral("20261214093200"), p), 0);
    // The refused purchase did not advance the counter, so the second accepted one is number 2.
    EXPECT_EQ(p.JYJSQ0, 2);
    EXPECT_EQ(call(CardInfoBalance).fen, 9300);
    EXPECT_EQ(real.errorString(27, {}, {}), QStringLiteral("电子钱包余额不足"));
}

// Money is turned into hundredths, so 12.50 gives 1250. An amount of 0.005 is half a fen and has
// no whole value; the result then tests false, as it does for a default-constructed Money.
TEST(WalletAmounts, WholeFenOnly)
{
    EXPECT_EQ(walletFen(*Money::parse(u"12.50")), 1250);
    EXPECT_EQ(walletFen(*Money::parse(u"0.01")), 1);
    EXPECT_EQ(walletFen(*Money::parse(u"99999.99")), 9999999);
    EXPECT_FALSE(walletFen(*Money::parse(u"0.005")));
    EXPECT_FALSE(walletFen(Money()));
}
