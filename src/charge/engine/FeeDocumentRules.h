#pragma once

#include "FeeBill.h"
#include "FeeImport.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace his::db {
class Connection;
}

// Rules of the bill-wide changes around the fee grid: the self-pay ratio of the whole bill, the
// cash flag of the bill's prescriptions and the card entry of a patient without registration.
// Plain routines: reads only; what the documents must be marked with waits for the charge's save.
namespace his::charge {

// The typed self-pay ratio of the ratio change.
enum class RatioInput { Empty, Valid, AboveOne, Invalid };
struct ParsedRatio {
    RatioInput kind = RatioInput::Empty;
    Fixed4 ratio;
};
// Empty text: Empty. Not a number, or below 0: Invalid. Above 1: AboveOne.
ParsedRatio parseRatioInput(const QString& text);

// Every line with an item that is not a registration account line: a shown ratio other than 1
// takes the new ratio (shown and self-pay ratio); every such line is priced again. The caller
// re-totals. Returns the number of lines whose ratio changed.
int applyBillSelfPayRatio(FeeBill& bill, Fixed4 ratio);

// The bill's prescriptions that stand on the grid, each once, in grid order.
QStringList prescriptionsOnGrid(const FeeBill& bill);

// Records the cash flag ("1" or "0") of one prescription for the charge's save; a flag recorded
// earlier for the same prescription is replaced.
void recordCashFlag(DocumentMarks& marks, const QString& rxNo, const QString& flag);

// Reads the prescription's details again and puts their amounts on the prescription's grid lines
// of the same detail; returns the number of lines updated.
int refreshPrescriptionLines(db::Connection& c, FeeBill& bill, const QString& rxNo, bool insured);

// The patient of a hospital card, for the special-patient entry.
struct CardPatient {
    bool found = false;
    QString name, sex, birthDate, recordNo; // birthDate as "YYYYMMDD"
};
CardPatient patientByCard(db::Connection& c, const QString& cardNo);

// "HZF" followed by the next record number of the sequence.
QString newTempRecordNo(db::Connection& c);

// A card number keyed in full within this time of its first character counts as swiped.
inline constexpr qint64 CardSwipeWindowMs = 200;
// "Y" when Enter came less than the swipe window after the first character, else "N".
QString cardSwipedFlag(qint64 msSinceFirstKey);

// The order windows leave out the orders already on the bill: "0" and each order number, each
// after " , ".
QString orderExclusionList(const FeeBill& bill);
// An order window reads its patient from the card for an account visit or a visit without a
// number; otherwise it looks him up by the visit's number.
bool orderPatientFromCard(qint64 openerAccountClass, const QString& registrationNo);

} // namespace his::charge
