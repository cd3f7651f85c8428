/*
 * Covers reading the workstation's INI files into the login globals: defaults, matching of names,
 * fallbacks between sections, and values that stop the start. Each test writes a small Login.INI
 * through the fixture, calls the reading functions and compares the globals. ReadChargeIniKeys and
 * ReadLoginIni fill different values from the same file, so tests that look at both sets call
 * both. Reading can also write: a test build leaves a marker file that changes the result of the
 * next read.
 */
#include "support/EngineFixtures.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace his;
using namespace his::session;

namespace {

class LoginIni : public test::EngineTest {
protected:
    // Workstations keep these files in the Chinese Windows code page.
    static void write(const QString& name, const QString& text)
    {
        QFile f(workstation::filePath(name));
        // In a helper this assertion leaves only the helper, so the calling test goes on and fails
        // later on its own checks.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text::toGbk(text));
    }
    static void writeLoginIni(const QString& text) { write(QStringLiteral("Login.INI"), text); }
    static QString readError()
    {
        // Turns the exception into text so that a case table can compare it. The fixed text at the
        // end stands for a read that went through, which keeps a missing error from looking like
        // an empty message.
        try {
            ReadLoginIni();
        } catch (const std::runtime_error& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("(no error)");
    }
};

TEST_F(LoginIni, AMissingFileGivesEveryDefault)
{
    // The defaults prove nothing if a file is already there, so its absence is required first.
    ASSERT_FALSE(QFile::exists(workstation::filePath(QStringLiteral("Login.INI"))));
    ReadLoginIni();
    ReadChargeIniKeys();
    // The pairs hold pointers to the globals, so the values are read in the loop, after both
    // functions have run.
    const std::pair<const QString*, const char*> expected[] = {
        {&gProductionServerName, "N"}, {&gQueryServerName, "N"}, {&gServerName, "HISDEMO"},
        {&gSchemaUserName, "his_mzsf_01"}, {&gLoginType, "0"}, {&gAutoLogin, "N"}, {&gAutoUser, ""}, {&gAutoPass, ""},
        {&gCardReaderPortsText, "1;"}, {&gCardReaderTypesText, "MW-RD-UZ;"}, {&gStaffCardType, "SLE4442"},
        {&gStaffCardType2, ""}, {&gPatientCardTypesText, "SLE4442;"}, {&loginIni.insuranceClient.cardType, "SLE4442"},
        {&gCardPortInUse, "0"}, {&gCardReaderAutoC, "0"}, {&gCardReaderAutoO, "0"}, {&gErrorDisplayMode, "0"},
        {&gErrorNoticeSeconds, "2"}, {&loginIni.insuranceClient.exchangeDir, ""}, {&loginIni.insuranceClient.clientExe, "YYSFJK.EXE"},
        {&loginIni.insuranceClient.cardPortInUse, "0"}, {&gRailwayClientExe, "MTYYJK.EXE"}, {&gRailwayCardPortInUse, "0"},
        {&gRuralCoopExchangeDir, ""}, {&gUseVoiceShow, "N"}, {&gAllowSecondInstance, "N"}, {&gFixedLoginDept, ""},
        {&gDefaultCashierWindowNo, "0"}, {&gStopOldCashierWindow, "0"}, {&gTestBuild, "N"}, {&gDeptOnly, "0"},
        {&gRegSlipPrinter, ""}, {&gInvoicePrinter, ""}, {&gOtherPrinter, ""}, {&gUseIdCardReader, "N"},
        {&gSettleSwipeCard, "N"}, {&loginIni.insuranceClient.settleLogging, "N"}, {&gCitizenCardIssuerCode, ""},
    };
    for (const auto& [value, text] : expected)
        EXPECT_EQ(*value, QString::fromUtf8(text)) << text;
    EXPECT_EQ(loginIni.insuranceClient.card96Mode, 0);
    EXPECT_EQ(gIdCardReaderPort, 1);
    // With no wallet folder configured, the workstation folder is used, closed with a slash.
    EXPECT_EQ(gEWalletLogDir, workstation::folder() + u'/');
    // The marker belongs to test builds only, so a plain start must not create it.
    EXPECT_FALSE(QFile::exists(workstation::filePath(QStringLiteral("csbb.ini"))));
}

TEST_F(LoginIni, SectionsAndKeysAreMatchedWithoutCase)
{
    // Section and key names are written here in mixed case on purpose, while the values keep
    // theirs: the server name stays HISPROD.
    writeLoginIni(QStringLiteral("[main]\r\nservername=HISPROD\r\nUserName=his_mzsf_09\r\nlogintype=1\r\n"
                                 "[Login]\r\nAutoLogin= Y \r\nautouser=0012\r\nautopass=secret\r\n"
                                 "[ick]\r\ncom=2;3\r\nyb96=1\r\ncwxsfs=2\r\n"
                                 "[ybjk]\r\ndir=D:\\医保\\\r\n"
                                 "[other]\r\nybjklb=SY\r\nyyid00=H001\r\nsfzdkdk=4\r\n"
                                 "[PRINTER]\r\nfpprint=发票打印机\r\n"));
    // Called in the opposite order to the test above. Neither function may wipe what the other has
    // read.
    ReadChargeIniKeys();
    ReadLoginIni();
    EXPECT_EQ(gServerName, "HISPROD");
    EXPECT_EQ(gSchemaUserName, "his_mzsf_09");
    EXPECT_EQ(gLoginType, "1");
    // The spaces around the Y in the file are trimmed.
    EXPECT_EQ(gAutoLogin, "Y");
    EXPECT_EQ(gAutoUser, "0012");
    EXPECT_EQ(gAutoPass, "secret");
    // A closing semicolon is added when the file has none, so "2;3" becomes "2;3;" in the same
    // form as the default "1;".
    EXPECT_EQ(gCardReaderPortsText, "2;3;");
    EXPECT_EQ(loginIni.insuranceClient.card96Mode, 1);
    EXPECT_EQ(gErrorDisplayMode, "2");
    EXPECT_EQ(loginIni.insuranceClient.exchangeDir, QStringLiteral("D:\\医保\\"));
    EXPECT_EQ(loginIni.insuranceClient.defaultDir, loginIni.insuranceClient.exchangeDir);
    // The kind is kept twice, in lower and in upper case, whichever way the file spells it.
    EXPECT_EQ(loginIni.insuranceClient.interfaceKind, "sy");
    EXPECT_EQ(loginIni.insuranceClient.interfaceKindUpper, "SY");
    EXPECT_EQ(gWorkstationHospitalId, "H001");
    EXPECT_EQ(gIdCardReaderPort, 4);
    EXPECT_EQ(gInvoicePrinter, QStringLiteral("发票打印机"));
}

TEST_F(LoginIni, ANonIntegerYb96OrCwxssjEndsTheStart)
{
    struct Case { const char* key; const char* value; const char* error; };
    // A key that is present but empty fails as well, unlike a missing key, which takes its
    // default. "1.5" and "2s" show that the text must be a whole number from end to end.
    const Case cases[] = {
        {"YB96", "abc", "'abc' is not a valid integer value"},
        {"YB96", "", "'' is not a valid integer value"},
        {"CWXSSJ", "2s", "'2s' is not a valid integer value"},
        {"CWXSSJ", "1.5", "'1.5' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        writeLoginIni(QStringLiteral("[ICK]\r\n%1=%2\r\n").arg(QString::fromUtf8(c.key), QString::fromUtf8(c.value)));
        EXPECT_EQ(readError(), QString::fromUtf8(c.error)) << c.key << "=" << c.value;
    }
}

TEST_F(LoginIni, NoticeSecondsBelowTwoAreStoredAsTwo)
{
    // Two seconds is the lower limit, applied to zero and negative numbers too, and the corrected
    // number is what gets stored. From 2 upwards the value stays as written.
    const std::pair<const char*, const char*> cases[] = {{"1", "2"}, {"0", "2"}, {"-4", "2"}, {"2", "2"}, {"5", "5"}};
    for (const auto& [written, stored] : cases) {
        writeLoginIni(QStringLiteral("[ICK]\r\nCWXSSJ=%1\r\n").arg(QString::fromUtf8(written)));
        ReadLoginIni();
        EXPECT_EQ(gErrorNoticeSeconds, QString::fromUtf8(stored)) << written;
    }
}

TEST_F(LoginIni, ClientFoldersAndPortsFallBackOnTheirNeighbours)
{
    // TLJK writes its own COMIN and keeps 0, while YBJK has none and takes the 1 from ICK. The
    // empty DIR under NHJK counts as not given, so the folder of YBJK is used.
    writeLoginIni(QStringLiteral("[ICK]\r\nCOMIN=1\r\n[YBJK]\r\nDIR=/srv/yb\r\n[TLJK]\r\nCOMIN=0\r\n[NHJK]\r\nDIR=\r\n"
                                 "[DZQBJK]\r\nDIR=/srv/wallet\r\n"));
    ReadLoginIni();
    EXPECT_EQ(loginIni.insuranceClient.cardPortInUse, "1");       // YBJK COMIN takes ICK COMIN
    EXPECT_EQ(gRailwayCardPortInUse, "0");   // unless it is written
    EXPECT_EQ(gRuralCoopExchangeDir, "/srv/yb");
    // The missing separator at the end is added.
    EXPECT_EQ(gEWalletLogDir, "/srv/wallet/");

    // The new file replaces the old one completely. With COMIN gone everywhere the port setting
    // must return to 0 and not keep the 1 from the first read.
    writeLoginIni(QStringLiteral("[YBJK]\r\nDIR=/srv/yb\r\n[NHJK]\r\nDIR=/srv/nh\r\n[DZQBJK]\r\nDIR=D:\\wallet\\\r\n"));
    ReadLoginIni();
    EXPECT_EQ(loginIni.insuranceClient.cardPortInUse, "0");
    EXPECT_EQ(gRuralCoopExchangeDir, "/srv/nh");
    // A path that already ends in a backslash gets no further separator.
    EXPECT_EQ(gEWalletLogDir, "D:\\wallet\\");
}

TEST_F(LoginIni, ATestBuildStartsOnceUntilItsMarkerIsDeleted)
{
    writeLoginIni(QStringLiteral("[OTHER]\r\nCSBB=Y\r\n"));
    const QString marker = workstation::filePath(QStringLiteral("csbb.ini"));
    // No marker exists yet, so this read accepts CSBB=Y and writes the marker file.
    ReadLoginIni();
    EXPECT_EQ(gTestBuild, "Y");
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(text::fromGbk(f.readAll()),
              QStringLiteral("测试版本，不可给用户正式使用！\r\n否则，出现任何后果，栖梧科技概不负责！\r\n"));

    // Login.INI still says CSBB=Y, but the marker now turns the flag off. Removing the marker
    // allows one more start.
    ReadLoginIni();
    EXPECT_EQ(gTestBuild, "N");

    QFile::remove(marker);
    ReadLoginIni();
    EXPECT_EQ(gTestBuild, "Y");
}

TEST_F(LoginIni, ChargingKeysAreReadFirstWithTheirOwnRules)
{
    // The file names no card issuer, so the issuer code falls back on this id. It has to be set
    // before the keys are read.
    gHospitalId = QStringLiteral("H001");
    writeLoginIni(QStringLiteral("[OTHER]\r\nSFSYEDZ=Y\r\nSFZDKDK=COM1\r\nYBJKLB=sy\r\nKPDMC0=一号收费处\r\n"));
    ReadChargeIniKeys();
    EXPECT_EQ(gUseIdCardReader, "N");   // no identity-card reader can be opened
    // COM1 is not a number, so the port falls back to 1 without an error, unlike the keys that end
    // the start.
    EXPECT_EQ(gIdCardReaderPort, 1);
    EXPECT_EQ(loginIni.insuranceClient.interfaceKindUpper, "SY");
    EXPECT_EQ(gCitizenCardIssuerCode, "H001");
    EXPECT_EQ(gBillingPointName, QStringLiteral("一号收费处"));
}

TEST_F(LoginIni, FirstLoginIniGivesItsStoredTextsAsTheyStand)
{
    // A missing file is no error and gives two empty texts.
    FirstLoginEntries none = ReadFirstLoginIni();
    EXPECT_TRUE(none.firstName.isEmpty());
    EXPECT_TRUE(none.firstPass.isEmpty());

    // The value itself contains equals signs, so only the first one on the line may separate key
    // and value. FirstPass is left out to show that each entry is read on its own.
    write(QStringLiteral("FirstLogin.INI"), QStringLiteral("[MAIN]\r\nFirstName=0A1B====2C3D++++\r\n"));
    FirstLoginEntries half = ReadFirstLoginIni();
    EXPECT_EQ(half.firstName, "0A1B====2C3D++++");
    EXPECT_TRUE(half.firstPass.isEmpty());
}

} // namespace
