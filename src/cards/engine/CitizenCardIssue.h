#pragma once

#include "HealthCardIssue.h"

#include <QDate>
#include <QString>

// The citizen-card window's new patient: a blank hospital card from stock, a temporary card
// written through the one-card service, or the patient's own citizen card stocked on the fly; the
// checks beyond the health card's, the known-patient look-up and the one save.
namespace his::cards {

struct CitizenCardSettings {
    HealthCardSettings card;
    QString addressRule;             // SF_BRJKSFYXXDZ
    bool contactForMinors = false;   // SF_NLXDYSBSFXTLXR
    bool writeTemporary = false;     // SF_SFXMYBJK "Y": temporary cards are offered and written
    static CitizenCardSettings load();
};

struct CitizenCardForm {
    HealthCardForm card;             // kind, shown card number (healthCardNo), age and account classes
    QString birthText;               // edBRCSRQ as typed
    QString requiredEmpty;           // the captions EMPTY_SMK requires and the window found empty
    QString issuerCode;              // CardIssuerCode: the DEPTID of the temporary card's writer
    QByteArray photo;                // the identity card's photo (JPEG) read in this window
};

// The birth-date text: its date, or the message that refuses it (empty text: invalid, no message).
struct BirthTextCheck {
    bool valid = false;
    QDate date;
    QString message;
};
BirthTextCheck CheckBirthDateText(const QString& text, const QDate& today);

// A patient holding a valid card whose name starts with the typed name, of that sex and, when
// given, that identity number.
bool HasKnownCitizenPatient(db::Connection& db, const QString& name, const QString& sex, const QString& certNo);

// The checks of "确定(&Q)" from the account class to the record number, in their order.
CheckOutcome CheckCitizenCardIssue(db::Connection& db, const CitizenCardSettings& settings, CitizenCardForm& form);

struct CitizenCardOutcome {
    CardIssueOutcome save;           // saved, or the procedure's refusal
    QString cardNo;                  // the card read and bound
    bool ended = false;              // ended before the save (a message was shown or is in warning)
    QString warning;                 // a warning to show
};

// The save: a temporary card is written first (the service's answer kept before anything local,
// and taken by the next save instead of writing again), then the card is read and checked, and
// its stock row (outside "8", temporary "B"), patient, card, account and deposit go in one save.
CitizenCardOutcome IssueCitizenCard(db::Connection& db, Ask& ask, HealthCardDesk& desk, const CitizenCardSettings& settings,
                                    CitizenCardForm& form, const session::Operator& op);

} // namespace his::cards
