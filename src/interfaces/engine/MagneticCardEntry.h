#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

// Magnetic-stripe cards: their reader types the number into the focused card-number edit and
// ends it with Enter. A swipe is told from typing by its speed; the card library decodes the
// stripe and the register (IC_YHXX00) must hold the card in the state the window asks for.
namespace his::interfaces {

// The card library's stripe entry (CK_DKH of ICK_DLL); tests put a fake behind it.
class MagneticCardLibrary {
public:
    virtual ~MagneticCardLibrary() = default;
    // 0 when the stripe text is a valid card of the kind; the decoded number in number.
    // Throws CardLibraryError when the library cannot be used.
    virtual int decodeStripe(const QString& kind, const QString& stripe, QString& number) = 0;
};

// CK_DKH of ICK_DLL loaded by full path from the workstation folder on first use and kept loaded.
class CkDkhLibrary : public MagneticCardLibrary {
public:
    CkDkhLibrary();
    ~CkDkhLibrary() override;
    int decodeStripe(const QString& kind, const QString& stripe, QString& number) override;
    // Unloads the kept library.
    void release();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

MagneticCardLibrary& magneticCardLibrary();
// Installs a library for the whole process; nullptr restores ICK_DLL of the workstation folder.
void setMagneticCardLibrary(MagneticCardLibrary* library);
// The real library kept loaded is let go (the state reset between sessions of one process).
void releaseMagneticCardLibrary();

// A swipe completes within this time of its first keys.
inline constexpr qint64 SwipeWindowMs = 250;

extern QDateTime gCardSwipeStartTime; // the last key other than Enter while the edit held at most one character
void resetMagneticCardValues();

// True when the dictionary holds a card kind other than the magnetic kinds and the list keywords.
bool HasIcCardKinds();
// The first magnetic kind of IC_KLDM00 ("CK" or "JMCK"); empty when there is none.
QString MagneticCardKind();
// 0 no magnetic kind; 1 "JMCK"; "CK" with hand entry allowed 2, without 3 (XT_SGLRKH "N").
int GetMagneticCardMode();

// How a window's card button and card-number edit suit the card kinds in use: the button shows
// only when IC kinds exist; without a magnetic kind the edit is read-only.
struct CardEntryMode {
    bool readButton = false;
    bool masked = false;
    bool readOnly = false;
};
CardEntryMode GetCardEntryMode();

// Every refusal clears the card results, so a caller never sees the number of an earlier card.
void ClearMagneticCardResults();
// A key other than Enter in a card-number edit holding text: a swipe starts timing while the edit
// holds at most one character.
void MagneticCardKeyTyped(const QString& text);
// Enter in a card-number edit holding text. state: the IC_YHXX00 state the card must have ("0"
// blank, "1" valid, "2" valid when at least eight characters, "9" an unregistered card of the own
// hospital). displayMode: what the edit shows afterwards: "0" the face number, "1" the card
// number, else the record number.
struct MagneticCardOutcome {
    bool accepted = false;
    bool clearEdit = false;   // the edit is emptied (the checks before the stripe passed)
    QString shown;            // what the edit shows when accepted
    QString refusal;          // the warning of a refusal; empty for a silent one
    QString refusalCaption;   // its caption; empty: the program's title
    bool swiped = false;      // the number came from a swipe, not typed by hand
    // The card accepted: its number, owner (BRID00), face number (KMH000) and, for the record
    // display mode, the owner's record number (BRBLH0).
    QString cardNo, ownerId, faceNo, ownerRecordNo;
};
// The refusal of a number typed by hand where only a reader may enter one.
inline const QString ManualCardNoRefusedText = QStringLiteral("您所输入的卡号非法,系统要求从读卡器中读取!");
inline const QString ManualCardNoRefusedCaption = QStringLiteral("非法卡号");
MagneticCardOutcome MagneticCardEntered(const QString& state, const QString& displayMode, const QString& text);

} // namespace his::interfaces
