#pragma once

#include <QString>

namespace his::session {

// The insurance client's settings of Login.INI, handed as one value to the windows and engines
// that talk to the client. The operations switch two of them: the exchange folder (to the
// railway folder and back) and the interface prefix ("sy" while a maternity case is sent).
struct InsuranceClientSettings {
    QString cardType;                          // ICK YBKL
    int card96Mode = 0;                        // ICK YB96
    QString exchangeDir;                       // YBJK DIR: the folder the next request goes to
    QString defaultDir;                        // YBJK DIR as read
    QString clientExe;                         // YBJK EXE
    QString cardPortInUse;                     // YBJK COMIN
    QString interfaceKind;                     // OTHER YBJKLB, lower case: the request sections' prefix
    QString interfaceKindUpper;                // OTHER YBJKLB, upper case
    QString settleLogging;                     // OTHER YBJSRZ

    bool operator==(const InsuranceClientSettings&) const = default;
};

// The workstation's settings from Login.INI, read once at start-up.
struct LoginIniValues {
    // MAIN
    QString gProductionServerName;             // ZSKSERVERNAME, the production database of the database switch
    QString gQueryServerName;                  // CXKSERVERNAME, the query copy; logging in to it warns
    QString gServerName;                       // SERVERNAME, the alias of aliases.ini both connections use
    QString gSchemaUserName;                   // USERNAME, the working schema account of "His_DB"
    QString gLoginType;                        // LoginType: "0" password, "1" card and password, "2" card alone

    // LOGIN (trimmed)
    QString gAutoLogin;                        // AUTOLOGIN "Y": the login window submits by itself
    QString gAutoUser;
    QString gAutoPass;                         // as stored; never log it

    // ICK, the card readers
    QString gCardReaderPortsText;              // COM + ";"
    QString gCardReaderTypesText;              // ICKJ + ";"
    QString gStaffCardType;                    // YGKL
    QString gStaffCardType2;                   // YGKL2
    QString gPatientCardTypesText;             // BRKL + ";"
    QString gCardPortInUse;                    // COMIN "1": the insurance client owns the reader port
    QString gCardReaderAutoC;                  // AUTOC
    QString gCardReaderAutoO;                  // AUTOO
    QString gErrorDisplayMode;                 // CWXSFS: "0" box, "1" error file, "2" timed notice
    QString gErrorNoticeSeconds;               // CWXSSJ, at least "2"

    // Insurance, payment and display clients
    InsuranceClientSettings insuranceClient;
    QString gRailwayInsuranceDir;              // TLJK DIR
    QString gRailwayClientExe;                 // TLJK EXE
    QString gRailwayCardPortInUse;             // TLJK COMIN
    QString gRuralCoopExchangeDir;             // NHJK DIR, else YBJK DIR
    QString gUseVoiceShow;                     // VoiceShow VoiceShow
    QString gEWalletLogDir;                    // DZQBJK DIR, ending in a separator
    QString gRegSlipPrinter;                   // Printer GHDPrint
    QString gInvoicePrinter;                   // Printer FPPrint
    QString gOtherPrinter;                     // Printer QTPrint
    QString gPrinterPortFileName;              // Printer PortFile: the file standing for the slip port

    // OTHER, read with the rest of the file
    QString gAllowSecondInstance;              // SFDXTYX
    QString gFixedLoginDept;                   // XZDLBM
    QString gDefaultCashierWindowNo;           // MRCKBH
    QString gStopOldCashierWindow;             // CKTCXG
    QString gTestBuild;                        // CSBB, cleared by csbb.ini
    QString gInvoicingCardNo;                  // KPKH
    QString gInvoicePeriod;                    // FPNY
    QString gDeptOnly;                         // DeptOnly
    QString gCardNoFileDir;                    // YNDKWJML
    QString gWorkstationHospitalId;            // YYID00

    // OTHER, the charging keys read first of all
    QString gUseIdCardReader;                  // SFSYEDZ, "N" again when the reader cannot be opened
    int gIdCardReaderPort = 1;                 // SFZDKDK
    QString gMedicalInstitutionCode;           // YYJGDM
    QString gCitizenCardIssuerCode;            // SMK_KBJGDM
    QString gSettleSwipeCard;                  // JSSFSK
    QString gBillingPointName;                 // KPDMC0

    bool operator==(const LoginIniValues&) const = default;
};

extern LoginIniValues loginIni;

inline QString& gProductionServerName = loginIni.gProductionServerName;
inline QString& gQueryServerName = loginIni.gQueryServerName;
inline QString& gServerName = loginIni.gServerName;
inline QString& gSchemaUserName = loginIni.gSchemaUserName;
inline QString& gLoginType = loginIni.gLoginType;
inline QString& gAutoLogin = loginIni.gAutoLogin;
inline QString& gAutoUser = loginIni.gAutoUser;
inline QString& gAutoPass = loginIni.gAutoPass;
inline QString& gCardReaderPortsText = loginIni.gCardReaderPortsText;
inline QString& gCardReaderTypesText = loginIni.gCardReaderTypesText;
inline QString& gStaffCardType = loginIni.gStaffCardType;
inline QString& gStaffCardType2 = loginIni.gStaffCardType2;
inline QString& gPatientCardTypesText = loginIni.gPatientCardTypesText;
inline QString& gCardPortInUse = loginIni.gCardPortInUse;
inline QString& gCardReaderAutoC = loginIni.gCardReaderAutoC;
inline QString& gCardReaderAutoO = loginIni.gCardReaderAutoO;
inline QString& gErrorDisplayMode = loginIni.gErrorDisplayMode;
inline QString& gErrorNoticeSeconds = loginIni.gErrorNoticeSeconds;
inline QString& gRailwayInsuranceDir = loginIni.gRailwayInsuranceDir;
inline QString& gRailwayClientExe = loginIni.gRailwayClientExe;
inline QString& gRailwayCardPortInUse = loginIni.gRailwayCardPortInUse;
inline QString& gRuralCoopExchangeDir = loginIni.gRuralCoopExchangeDir;
inline QString& gUseVoiceShow = loginIni.gUseVoiceShow;
inline QString& gEWalletLogDir = loginIni.gEWalletLogDir;
inline QString& gRegSlipPrinter = loginIni.gRegSlipPrinter;
inline QString& gInvoicePrinter = loginIni.gInvoicePrinter;
inline QString& gOtherPrinter = loginIni.gOtherPrinter;
inline QString& gPrinterPortFileName = loginIni.gPrinterPortFileName;
inline QString& gAllowSecondInstance = loginIni.gAllowSecondInstance;
inline QString& gFixedLoginDept = loginIni.gFixedLoginDept;
inline QString& gDefaultCashierWindowNo = loginIni.gDefaultCashierWindowNo;
inline QString& gStopOldCashierWindow = loginIni.gStopOldCashierWindow;
inline QString& gTestBuild = loginIni.gTestBuild;
inline QString& gInvoicingCardNo = loginIni.gInvoicingCardNo;
inline QString& gInvoicePeriod = loginIni.gInvoicePeriod;
inline QString& gDeptOnly = loginIni.gDeptOnly;
inline QString& gCardNoFileDir = loginIni.gCardNoFileDir;
inline QString& gWorkstationHospitalId = loginIni.gWorkstationHospitalId;
inline QString& gUseIdCardReader = loginIni.gUseIdCardReader;
inline int& gIdCardReaderPort = loginIni.gIdCardReaderPort;
inline QString& gMedicalInstitutionCode = loginIni.gMedicalInstitutionCode;
inline QString& gCitizenCardIssuerCode = loginIni.gCitizenCardIssuerCode;
inline QString& gSettleSwipeCard = loginIni.gSettleSwipeCard;
inline QString& gBillingPointName = loginIni.gBillingPointName;

inline constexpr auto LoginIniName = "Login.INI";
inline constexpr auto FirstLoginIniName = "FirstLogin.INI";
inline constexpr auto TestBuildMarkerName = "csbb.ini";

// The installation's defaults of MAIN SERVERNAME and USERNAME.
inline constexpr auto DefaultServerName = "HISDEMO";
inline constexpr auto DefaultSchemaUserName = "his_mzsf_01";

// Reads Login.INI of the workstation folder into the values above (all but the charging keys)
// and handles the test-build marker. Throws std::runtime_error when YB96 or CWXSSJ is no integer.
void ReadLoginIni();
// Reads the charging keys of OTHER; checks the identity-card reader when it is switched on.
void ReadChargeIniKeys();
// The two entries of FirstLogin.INI: the bootstrap user name and password, each in the DES/MD5
// encoding under its own key text.
struct FirstLoginEntries {
    QString firstName;
    QString firstPass;
};

// The two texts FirstLogin.INI stores, still encoded; empty where the file or the key is missing.
FirstLoginEntries ReadFirstLoginIni();

} // namespace his::session
