#pragma once

#include "CardIssue.h"

#include <QStringList>
#include <optional>

// The city health card window's new patient: formal cards issued by the one-card service at the
// save, temporary cards numbered when chosen, and cards of outside issuers read at once; the
// checks, the card's stock row and the card desk's one save.
namespace his::cards {

enum class HealthCardKind { Formal, Temporary, Outside };

struct HealthCardForm {
    CardIssueForm base;          // fee class "自费" and the patient, address and account values
    HealthCardKind kind = HealthCardKind::Formal;
    QString healthCardNo;        // the health card number field
    QString age;                 // the years field
    QStringList accountClasses;  // the account classes the window loaded
};

struct HealthCardSettings {
    Money depositLimit;              // SF_MZYJJXZ
    bool autoRecordNo = false;       // SF_BLHSFZDSC
    QString yearlyRecordNo = QStringLiteral("N");
    QString institutionCode;         // Login.INI OTHER YYJGDM
    QString issuerCode;              // Login.INI OTHER SMK_KBJGDM
    QString hospitalId;              // gHospitalId
    qint64 cardFeeItem = 0;          // IC_SFDM
    QString healthCardPrefix = QStringLiteral("N");
    int healthCardPrefixLen = 0;
    static HealthCardSettings load();
};

// What the citizen-card window checks besides: the required captions found empty, the address
// rule, the contact person of a child and the birth-date text.
struct CitizenCardChecks {
    QString requiredEmpty;           // " caption1, caption2," of mzjksetfocus.INI EMPTY_SMK
    QString addressRule;             // SF_BRJKSFYXXDZ
    bool contactForMinors = false;   // SF_NLXDYSBSFXTLXR
    QString birthText;               // the birth date as typed
};

// The checks of "确定(&Q)" in their order; on a pass the blank defaults are filled in.
CheckOutcome CheckHealthCardIssue(db::Connection& db, const HealthCardSettings& settings, HealthCardForm& form,
                                  const CitizenCardChecks* citizen = nullptr);

// The one-card service's answer for a holder, kept durably (IC_YKTFK0) before anything local is
// written, so a save that fails or a station that dies leaves the card to the next save.
struct KeptOneCardAnswer {
    qint64 id = 0;
    QString cardNo, issuer;
};
std::optional<KeptOneCardAnswer> FindKeptOneCardAnswer(db::Connection& db, const QString& flag, const QString& name,
                                                       const QString& certNo);
qint64 KeepOneCardAnswer(db::Connection& db, const QString& flag, const QString& name, const QString& certNo,
                         const QString& cardNo, const QString& issuer, qint64 operatorId);

// A local temporary number: "B" + the institution code's last four characters + a six-digit
// serial + "Z". The serial comes from a counter of that institution code (started one above the
// highest such number already in the register), drawn in a save of its own, so two stations never
// get the same number. Empty when the institution code is blank.
QString NextTemporaryCardNo(db::Connection& db, const QString& institutionCode);

// What choosing "临时卡建卡(&L)" gives: the number (empty: nothing), or a message to show.
struct TemporaryCard {
    QString cardNo;
    QString message;             // shown plainly (the institution code missing)
};
// The citizen-card service's number, or after its refusal and the clerk's Yes a local one.
TemporaryCard MakeTemporaryCard(db::Connection& db, Ask& ask, const HealthCardSettings& settings);

// "外院卡建卡(&W)": the card read is checked: a warning to show, or the citizen card number.
struct OutsideCardCheck {
    QString warning;
    QString citizenNo;
};
OutsideCardCheck CheckOutsideCard(db::Connection& db, const HealthCardSettings& settings, const QString& cardNo);

// What the save asks of the window: the card in the reader.
class HealthCardDesk {
public:
    virtual ~HealthCardDesk() = default;
    // Reads the card (type "YB-XMJK", insurance kinds); false after the reader's own message.
    virtual bool readCard(QString& cardNo, QString& innerNo) = 0;
};

struct HealthCardOutcome {
    CardIssueOutcome save;       // saved, or the procedure's refusal
    QString cardNo;              // the card read
    bool ended = false;          // ended before the save (a message was shown, or the clerk said No)
    QString warning;             // a warning to show (shown through the Ask already when empty)
};

// The card-issue form as a health or citizen card saves it: self-paying, committed by the save.
CardIssueForm SelfPayingCardSave(const CardIssueForm& f);

// The save: the one-card service first (formal and temporary cards; its answer kept in IC_YKTFK0
// before anything else, and taken from there by the next save of the same holder instead of issuing
// again), then the card read, its stock row and the patient, card, account and deposit in one save.
HealthCardOutcome IssueHealthCard(db::Connection& db, Ask& ask, HealthCardDesk& desk, const HealthCardSettings& settings,
                                  HealthCardForm& form, const session::Operator& op);

} // namespace his::cards
