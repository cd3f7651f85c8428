#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"
#include "session/Operator.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace his::db {
class Connection;
}

// The card desk after the issue: the operations on a card (lost, void, return, restore), its
// change or reissue, its password, staff cards, the record-book fee and the blank cards handed to
// the cashiers. Every save runs in a scope of its own here: the windows hold no transaction.
namespace his::cards {

// A procedure's answer: done, or its refusal for "操作失败".
struct CardProcOutcome {
    bool done = false;
    QString message, detail;
    qint64 number = 0;  // the document or settlement number it gave, when any
};

// --- card operations window ---

struct CardOperationMode {
    QString mode, caption, groupCaption, okCaption, stateFilter, code;
    bool reissue() const;
};
// SetMode's table: captions, the state filter and the operation code of a mode text.
CardOperationMode CardOperationModeOf(const QString& mode);

struct CardSearchFields {
    QString name, sex, recordNo, certNo, cardNo, faceNo;
};
// The search: every field holding text (untrimmed) adds its condition, each value bound.
db::ResultSet SearchCards(db::Connection& db, const CardOperationMode& mode, const CardSearchFields& fields);

// SP_SF_ICK000_REG000 in a save of its own: committed when done, rolled back on a refusal.
CardProcOutcome RunCardOperation(db::Connection& db, const QString& cardNo, const QString& code, qint64 operatorId);

// --- card change dialog ---

struct CardChangeSettings {
    bool feeTickedByDefault = false;   // SF_DEFAULT_HKSQKF "Y"
    bool feeBoxEnabled = true;         // SF_HKSFKXZSQKF "Y"
    bool reissueAlwaysCharges = true;  // SF_MZBKMZFSFSQKF not "N"
    bool insuredArrearsAllowed = false; // SF_YBSFYXQF "Y"
    QString auditorRule;               // SF_HKSFSH
    QString healthCardPrefix = QStringLiteral("N");
    int healthCardPrefixLen = 0;
    static CardChangeSettings load();
};

struct CardChangeState {
    QString mode, cardFlag = QStringLiteral("1"), okCaption;
    bool checkDeposit = true;
    bool feeTicked = false, feeEnabled = true;
    qint64 feeClassId = 0;
    int voidCards = 0;
};
// SetMode of the dialog for the patient.
CardChangeState CardChangeSetup(db::Connection& db, const CardChangeSettings& settings, const QString& mode,
                                qint64 patientId);

// CheckNewCard: the blank stock card's price; nothing when the number is no blank card of the stock.
std::optional<Money> BlankCardPrice(db::Connection& db, const QString& cardNo);

// Whether the deposit must be topped up before the change: the balance and the question's text.
struct CardFeeCheck {
    bool applies = false;
    bool shortOfFee = false;
    QString balanceText;
    QString question() const;
};
CardFeeCheck CheckCardFeeBalance(db::Connection& db, const CardChangeSettings& settings, const CardChangeState& state,
                                 qint64 patientId, Money cardPrice);

struct CardChangeInput {
    qint64 patientId = 0;
    QString newCardNo, oldCardNo;
    bool chargeFee = false;            // AS_SFSQKF
    bool healthCard = false;           // HealthCardMode
    QString healthCardId;              // the one-card service's number of the new card
    QString issuerCode;                // gCitizenCardIssuerCode
    qint64 feeItemId = 0;              // chargeParameters.patients.cardFeeItemId
};
// The change as one save: a health card into the stock (when missing), the change with its fee
// (the price read again under the lock by the procedure), the health card's face number from the
// one-card service; everything rolled back on a refusal. The citizen-card report follows the commit.
CardProcOutcome SaveCardChange(db::Connection& db, Ask& ask, const CardChangeSettings& settings, const CardChangeInput& in,
                               const session::Operator& op);

// --- card password ---

// The legacy form's encoder (the shell's): an older row is verified by encoding the typed
// password and comparing the stored text, never by reading the stored one back.
using LegacyPasswordEncoder = std::function<QString(const QString&)>;

struct CardHolderLookup {
    bool found = false;
    bool wrongPassword = false;
    db::Row holder;                 // VW_BM_BRXXB0's row
    QString storedForm;             // the stored form the check saw (sent back with the save)
    qint64 patientId = 0;
};
// ShowCardHolder: the valid card's holder; with `checkPassword` the typed password is verified
// against the stored one-way form (or, on an older row, the legacy form, which is then replaced
// by the one-way form of the same password in a save of its own).
CardHolderLookup LookUpCardHolder(db::Connection& db, const QString& cardNo, const QString& typed, bool checkPassword,
                                  const LegacyPasswordEncoder& legacy);
// True when the typed password opens the card (any form).
bool CardPasswordMatches(db::Connection& db, const QString& cardNo, const QString& typed, const LegacyPasswordEncoder& legacy);
// SP_SF_ICKKL0_EDIT00 in a save of its own: the new password's one-way form (empty: none) for the
// card as the lookup showed it.
CardProcOutcome SaveCardPassword(db::Connection& db, const CardHolderLookup& shown, const QString& cardNo,
                                 const QString& newPassword);

// --- staff card ---

struct StaffCardForm {
    qint64 staffId = 0, patientId = 0;
    QString name, sex, recordNo, feeClass, caseNo, bloodType, birthDate, marital, occupation, nation, nationality;
    QString certKind, certNo, area, homePhone, address, postcode, workState, health;
    QString accountClass, deposit;
    bool transfer = false;
    QString chequeNo, bank, transferUnit, warningLimit, stopLimit, arrears;
    QString cardNo, password, receiptSerial = QStringLiteral("0");
};
struct StaffCardCheck {
    bool passed = true;
    QString caption, text, focus;
};
// The save's input checks in their order (names, deposit, the non-cash minimum).
StaffCardCheck CheckStaffCard(StaffCardForm& form, Money nonCashMinimum);
// FindEmployee's query, the values bound; the employee's number is YGBH01.
db::ResultSet FindEmployee(db::Connection& db, const QString& badge, const QString& name, const QString& sex);
// SP_SF_YGICKH_REG000 in a save of its own.
CardProcOutcome SaveStaffCard(db::Connection& db, const StaffCardForm& form, const session::Operator& op);
// The opening deposit's receipt texts: the serial the save took, the card's deposit and the
// account's balance as they now stand.
QStringList StaffCardReceiptTexts(db::Connection& db, const StaffCardForm& form, qint64 depositDocNo);

// --- record-book fee ---

// The dialog's confirmation: no patient id or a balance the fee cannot come from is refused before
// the procedure (its text for the box); then SP_SF_BRGBF0_BUSHOU in a save of its own.
struct RecordBookFeeOutcome {
    bool charged = false;
    QString boxCaption, boxText;     // a refusal shown in a plain box
    QString message, detail;         // the procedure's refusal for "操作失败"
};
RecordBookFeeOutcome ChargeRecordBookFee(db::Connection& db, const QString& patientIdText, const QString& recordNo,
                                         const session::Operator& op);

// --- the card hand-out ledger ---

// SP_IC_ICYE00 for the period in a save of its own, then the ledger's rows.
db::ResultSet QueryIssues(db::Connection& db, const QString& from, const QString& to, const QString& userName,
                          const QString& keeperName);
// The user's balance row over the period (ZWXM00, SQYE00, BQFS00, BQTC00, BQYE00, BQLICK).
db::Row IssueBalance(db::Connection& db, qint64 userId, const QString& userName, const QString& from, const QString& to);
struct IssueBatch {
    qint64 recordId = 0, userId = 0;
    QString first, last, count;
    bool change = false;
};
CardProcOutcome SaveIssueBatch(db::Connection& db, const IssueBatch& batch, qint64 operatorId);

// --- card details query ---
db::ResultSet QueryCardDetails(db::Connection& db, const QString& cardNo);

} // namespace his::cards
