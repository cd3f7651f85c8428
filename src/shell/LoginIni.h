#pragma once

#include "shell/Installation.h"

#include <QString>

namespace his::shell {

// The workstation's settings from Login.INI, read once at start-up. A test fixture resets them.

// MAIN
extern QString gProductionServerName;   // ZSKSERVERNAME, the production database of the database switch
extern QString gQueryServerName;        // CXKSERVERNAME, the query copy; logging in to it warns
extern QString gServerName;             // SERVERNAME, the alias of aliases.ini both connections use
extern QString gSchemaUserName;         // USERNAME, the working schema account of "His_DB"
extern QString gLoginType;              // LoginType: "0" password, "1" card and password, "2" card alone

// LOGIN (trimmed)
extern QString gAutoLogin;              // AUTOLOGIN "Y": the login window submits by itself
extern QString gAutoUser;
extern QString gAutoPass;               // as stored; never log it

// ICK, the card readers
extern QString gCardReaderPortsText;    // COM + ";"
extern QString gCardReaderTypesText;    // ICKJ + ";"
extern QString gStaffCardType;          // YGKL
extern QString gStaffCardType2;         // YGKL2
extern QString gPatientCardTypesText;   // BRKL + ";"
extern QString gInsuranceCardType;      // YBKL
extern int gInsCard96Mode;              // YB96
extern QString gCardPortInUse;          // COMIN "1": the insurance client owns the reader port
extern QString gCardReaderAutoC;        // AUTOC
extern QString gCardReaderAutoO;        // AUTOO
extern QString gErrorDisplayMode;       // CWXSFS: "0" box, "1" error file, "2" timed notice
extern QString gErrorNoticeSeconds;     // CWXSSJ, at least "2"

// Insurance, payment and display clients
extern QString gInsuranceExchangeDir;   // YBJK DIR
extern QString gDefaultInsuranceDir;
extern QString gInsuranceClientExe;     // YBJK EXE
extern QString gInsCardPortInUse;       // YBJK COMIN
extern QString gRailwayInsuranceDir;    // TLJK DIR
extern QString gRailwayClientExe;       // TLJK EXE
extern QString gRailwayCardPortInUse;   // TLJK COMIN
extern QString gRuralCoopExchangeDir;   // NHJK DIR, else YBJK DIR
extern QString gUseVoiceShow;           // VoiceShow VoiceShow
extern QString gEWalletLogDir;          // DZQBJK DIR, ending in a separator
extern QString gRegSlipPrinter;         // Printer GHDPrint
extern QString gInvoicePrinter;         // Printer FPPrint
extern QString gOtherPrinter;           // Printer QTPrint

// OTHER, read with the rest of the file
extern QString gAllowSecondInstance;    // SFDXTYX
extern QString gFixedLoginDept;         // XZDLBM
extern QString gDefaultCashierWindowNo; // MRCKBH
extern QString gStopOldCashierWindow;   // CKTCXG
extern QString gTestBuild;              // CSBB, cleared by csbb.ini
extern QString gInvoicingCardNo;        // KPKH
extern QString gInvoicePeriod;          // FPNY
extern QString gInsInterfaceKind;       // YBJKLB, lower case
extern QString gDeptOnly;               // DeptOnly
extern QString gCardNoFileDir;          // YNDKWJML
extern QString gWorkstationHospitalId;  // YYID00

// OTHER, the charging keys read first of all
extern QString gUseIdCardReader;        // SFSYEDZ, "N" again when the reader cannot be opened
extern int gIdCardReaderPort;           // SFZDKDK
extern QString gMedicalInstitutionCode; // YYJGDM
extern QString gCitizenCardIssuerCode;  // SMK_KBJGDM
extern QString gSettleSwipeCard;        // JSSFSK
extern QString gInsInterfaceKindUpper;  // YBJKLB, upper case
extern QString gInsSettleLogging;       // YBJSRZ
extern QString gBillingPointName;       // KPDMC0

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
// The two texts FirstLogin.INI stores, still encoded; empty where the file or the key is missing.
FirstLoginEntries ReadFirstLoginIni();

void resetLoginIniValues();

} // namespace his::shell
