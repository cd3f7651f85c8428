#pragma once

#include <QString>
#include <QStringList>
#include <array>

// Reading patient and staff cards from up to four readers, and the reader configuration the
// Login.INI ICK texts give. Messages go through ReportError with the workstation's ICK CWXSFS mode.
namespace his::interfaces {

inline constexpr int MaxCardReaders = 4;
// The entry that ends every card-kind list.
inline constexpr auto CardKindListEnd = "END";

using taICKJ = std::array<QString, MaxCardReaders>;     // reader model per reader
using taICKL = std::array<QString, MaxCardReaders>;     // raw card-kind list text per reader
using taaICKL = std::array<QStringList, MaxCardReaders>; // expanded card kinds per reader, ending in "END"

// Reader configuration, built at login and by the card-reader settings window.
extern int gCardReaderCount;                        // 0 to 4
extern std::array<int, MaxCardReaders> gCardReaderPorts; // 1-4 serial ports, 100 a USB reader
extern taICKJ gCardReaders;
extern taICKL gPatientCardTypeList;
extern taaICKL gCardTypeLists;
extern QStringList gCardTypeNames;                  // kinds of the reader being tried: at most nine and "END"
extern int gCardReaderPort;                         // the reader being tried (after login: the first)
extern QString gCardReaderType;
extern int gCurrentReaderIndex;

// The last accepted card; callers copy them at once.
extern QString gCardNo;                             // card number (ICKH00)
extern QString gCardNoCopy;                         // the chip's inner number (ICKNBH)
extern QString gCardMode;                           // "ICK" IC card, "CK" magnetic card

void resetCardValues();

// The configuration parsers. Each text is cut at ";" (a trailing piece without ";" is not used);
// pieces after the fourth are ignored.
// Ports: a piece that is no integer gives port 1; sets gCardReaderCount to the pieces taken.
void ParseComPortList(const QString& text, std::array<int, MaxCardReaders>& ports);
void ParseCardReaderList(const QString& text, taICKJ& readers);
void SplitCardTypeList(const QString& text, taICKL& lists);
// Expands each reader's ","-separated kinds against the card-kind dictionary IC_KLDM00 ("ALL",
// "YY-ALL" hospital kinds, "YB-ALL" insurance kinds, else the code alone when in use); warns
// "该ICKL卡类型在数据库中不存在" when the first two lists stay empty.
void ExpandCardTypeLists(const QString& text, taaICKL& lists);

// What the login does after connecting: parses the ICK texts of Login.INI into the configuration,
// makes the first reader current (with the KORU-318 exchange for several readers) and loads the
// first reader's kinds into gCardTypeNames.
void SetUpCardReaders();

// Kind filter: "0" staff card, "1" any patient kind of the reader, "2" insurance kinds (class "1")
// only, "3" hospital kinds (class "0") only.
// Reads a card from the configured readers; true with gCardNo, gCardNoCopy and the kind set.
bool ReadIcCard(const QString& kindFilter, QString& cardKind);
// Reads a card and fetches its IC_YHXX00 row; true only when the row exists.
bool ReadIcCardRecord(const QString& kindFilter, QString& cardNo, int& employeeNo, QString& patientId,
                      QString& faceNo, int& state);
// As ReadIcCardRecord, true only for a valid card (state 1), then gCardMode is "ICK"; a card in
// another state shows that state's text.
bool ReadValidIcCard(const QString& kindFilter, QString& cardNo, int& employeeNo, QString& faceNo,
                     QString& patientId);

// The text of a card state (IC_YHXX00 ZT0000) and its warning box.
QString CardStateText(int state);
void ShowCardStateMessage(int state);

// A patient's cards in the register.
bool PatientHasValidCard(const QString& patientId);
// 0 no valid card, 2 the first valid card is magnetic ("CK", "JMCK"), 1 otherwise.
int GetPatientCardKind(const QString& patientId);
// True when the patient has no valid card, or the valid card read now is the patient's;
// another card shows "此卡不是该病人的卡".
bool CheckPatientCard(const QString& kindFilter, const QString& patientId);

} // namespace his::interfaces
