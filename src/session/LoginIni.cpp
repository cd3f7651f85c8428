/*
 * Loads the workstation's INI settings into one shared object, loginIni, which other code can also
 * reach through the header's g references. ReadLoginIni and ReadChargeIniKeys fill different
 * members of it, so both must run before it is complete. An identity-card reader check has to be
 * installed before ReadChargeIniKeys, or reading cards is switched off. ReadFirstLoginIni leaves
 * the shared object alone and returns its two texts to the caller.
 */
#include "LoginIni.h"
#include "IdCardReaderCheck.h"

#include "LoginValues.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/ini/IniFile.h"

#include <QFile>
#include <stdexcept>

namespace his::session {

LoginIniValues loginIni;

namespace {


// The start-up converts these two strictly: a bad value ends it with the conversion's own words.
int strToInt(const QString& text)
{
    const auto value = ini::parseInteger(text);
    // The message quotes the bad text but not its key, so YB96 and CWXSSJ fail with the same
    // wording.
    if (!value)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return *value;
}

// Lets a file name be appended directly: "D:\log" becomes "D:\log/", while "D:\log\" stays as it
// is.
QString withSeparator(const QString& dir)
{
    return dir.endsWith(u'/') || dir.endsWith(u'\\') ? dir : dir + u'/';
}

bool (*idCardReaderCheck)() = nullptr;

// The reader check the interfaces install; without it no reader is opened and reading identity
// cards is off.
bool CheckIdCardReader()
{
    if (idCardReaderCheck && idCardReaderCheck())
        return true;
    qCWarning(lcApp) << "identity-card reader on port" << gIdCardReaderPort << "cannot be opened; reading identity cards is off";
    return false;
}

void writeTestBuildMarker(const QString& path)
{
    QFile f(path);
    const QString text = S("测试版本，不可给用户正式使用！\r\n否则，出现任何后果，栖梧科技概不负责！\r\n");
    // A failed open or write throws, which also ends ReadLoginIni before the printer keys are
    // read.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text::toGbk(text)) < 0)
        throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString()).toStdString());
}

} // namespace

// Call this before ReadChargeIniKeys, which runs the check once and does not come back to it; null
// removes the check.
void setIdCardReaderCheck(bool (*check)()) { idCardReaderCheck = check; }

void ReadLoginIni()
{
    const ini::IniFile ini(workstation::filePath(S(LoginIniName)));
    auto read = [&](const char* section, const char* key, const QString& def = {}) {
        return ini.readString(S(section), S(key), def);
    };

    gProductionServerName = read("MAIN", "ZSKSERVERNAME", S("N"));
    gQueryServerName = read("MAIN", "CXKSERVERNAME", S("N"));
    gServerName = read("MAIN", "SERVERNAME", S(DefaultServerName));
    gSchemaUserName = read("MAIN", "USERNAME", S(DefaultSchemaUserName));
    gLoginType = read("MAIN", "LoginType", S("0"));

    // The semicolon closes the last entry, so a single port "1" is stored as "1;".
    gCardReaderPortsText = read("ICK", "COM", S("1")) + u';';
    gCardReaderTypesText = read("ICK", "ICKJ", S("MW-RD-UZ")) + u';';
    gStaffCardType = read("ICK", "YGKL", S("SLE4442"));
    gStaffCardType2 = read("ICK", "YGKL2");
    gPatientCardTypesText = read("ICK", "BRKL", S("SLE4442")) + u';';
    loginIni.insuranceClient.cardType = read("ICK", "YBKL", S("SLE4442"));
    loginIni.insuranceClient.card96Mode = strToInt(read("ICK", "YB96", S("0")));

    gAutoLogin = read("LOGIN", "AUTOLOGIN", S("N")).trimmed();
    gAutoUser = read("LOGIN", "AUTOUSER").trimmed();
    gAutoPass = read("LOGIN", "AUTOPASS").trimmed();

    // Read ahead of YBJK and TLJK because it is the default for their COMIN: "1" here gives "1" in
    // both unless they set their own.
    gCardPortInUse = read("ICK", "COMIN", S("0"));
    gCardReaderAutoC = read("ICK", "AUTOC", S("0"));
    gErrorDisplayMode = read("ICK", "CWXSFS", S("0"));
    gErrorNoticeSeconds = read("ICK", "CWXSSJ", S("2"));
    // Compared as a number but kept as text: "1" becomes "2", "10" stays "10", and "abc" throws,
    // leaving the members below unread.
    if (strToInt(gErrorNoticeSeconds) < 2)
        gErrorNoticeSeconds = S("2");
    gCardReaderAutoO = read("ICK", "AUTOO", S("0"));

    loginIni.insuranceClient.exchangeDir = read("YBJK", "DIR");
    loginIni.insuranceClient.defaultDir = loginIni.insuranceClient.exchangeDir;
    loginIni.insuranceClient.clientExe = read("YBJK", "EXE", S("YYSFJK.EXE"));
    loginIni.insuranceClient.cardPortInUse = read("YBJK", "COMIN", gCardPortInUse);
    gRailwayInsuranceDir = read("TLJK", "DIR");
    gRailwayClientExe = read("TLJK", "EXE", S("MTYYJK.EXE"));
    gRailwayCardPortInUse = read("TLJK", "COMIN", gCardPortInUse);
    gRuralCoopExchangeDir = read("NHJK", "DIR");
    if (gRuralCoopExchangeDir.isEmpty())
        gRuralCoopExchangeDir = loginIni.insuranceClient.exchangeDir;
    gUseVoiceShow = read("VoiceShow", "VoiceShow", S("N"));

    gAllowSecondInstance = read("OTHER", "SFDXTYX", S("N"));
    gFixedLoginDept = read("OTHER", "XZDLBM");
    gDefaultCashierWindowNo = read("OTHER", "MRCKBH", S("0"));
    gStopOldCashierWindow = read("OTHER", "CKTCXG", S("0"));
    gTestBuild = read("OTHER", "CSBB", S("N"));
    gInvoicingCardNo = read("OTHER", "KPKH");
    gInvoicePeriod = read("OTHER", "FPNY");
    loginIni.insuranceClient.interfaceKind = read("OTHER", "YBJKLB").toLower();
    gDeptOnly = read("OTHER", "DeptOnly", S("0"));
    gCardNoFileDir = read("OTHER", "YNDKWJML");
    gWorkstationHospitalId = read("OTHER", "YYID00");

    gEWalletLogDir = withSeparator(read("DZQBJK", "DIR", workstation::folder()));

    // One test-build start per CSBB "Y": the marker it leaves makes every later start an ordinary one.
    const QString marker = workstation::filePath(S(TestBuildMarkerName));
    if (QFile::exists(marker))
        gTestBuild = S("N");
    // Must follow the existence test; the other way round, the first test start would find its own
    // marker and lose its "Y".
    if (gTestBuild == u"Y")
        writeTestBuildMarker(marker);

    gRegSlipPrinter = read("Printer", "GHDPrint");
    gInvoicePrinter = read("Printer", "FPPrint");
    gOtherPrinter = read("Printer", "QTPrint");
    gPrinterPortFileName = read("Printer", "PortFile");
}

void ReadChargeIniKeys()
{
    const ini::IniFile ini(workstation::filePath(S(LoginIniName)));
    auto read = [&](const char* key, const QString& def = {}) { return ini.readString(S("OTHER"), S(key), def); };

    gUseIdCardReader = read("SFSYEDZ", S("N"));
    gIdCardReaderPort = ini.readInteger(S("OTHER"), S("SFZDKDK"), 1);
    gMedicalInstitutionCode = read("YYJGDM");
    // Takes gHospitalId as it stands at this call, so a later change to it is not followed here.
    gCitizenCardIssuerCode = read("SMK_KBJGDM", gHospitalId);
    gSettleSwipeCard = read("JSSFSK", S("N"));
    loginIni.insuranceClient.interfaceKindUpper = read("YBJKLB").toUpper();
    loginIni.insuranceClient.settleLogging = read("YBJSRZ", S("N"));
    gBillingPointName = read("KPDMC0");

    // Needs the port read above, which the failure warning prints. Only the value in memory
    // changes, so the next start tries the reader again.
    if (gUseIdCardReader == u"Y" && !CheckIdCardReader())
        gUseIdCardReader = S("N");
}

FirstLoginEntries ReadFirstLoginIni()
{
    const ini::IniFile ini(workstation::filePath(S(FirstLoginIniName)));
    // The order must match the fields of FirstLoginEntries; swapped texts would still compile, but
    // each would be decoded under the other's key.
    return {ini.readString(S("MAIN"), S("FirstName")), ini.readString(S("MAIN"), S("FirstPass"))};
}

} // namespace his::session
