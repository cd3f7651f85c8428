#pragma once

#include "platform/core/Money.h"
#include "platform/db/Connection.h"

#include <optional>

namespace his::tables {

// A payment row as a desk hands it over: what was taken (positive) or paid back (negative), by
// which mode, for which settlement, by whom.
struct PaymentRow {
    qint64 patientId = 0;
    qint64 accountClass = 0;   // JFLBID
    Money amount;              // signed
    int mode = 1;              // the one coding of PaymentModes.h
    qint64 settlement = 0;
    qint64 operatorId = 0;
    QString operatorName;
    QString date, time;        // the save's stamp
    bool refund = false;       // JFBZ00: paid back
    std::optional<qint64> department;   // CZYKS0
};

// SF_BRJFB0: the payment rows every desk's money stands on, which the hand-in marks with its sheet
// (JKBID0) and the income reports count. Rows go in through here, by the one coding of modes and
// flags; a row on a hand-in sheet never changes.
struct Payments {
    // A new row in the caller's save; its number (DJH000).
    static qint64 insert(db::Connection& db, const PaymentRow& row);
    // The part of a cash payment row not yet handed in paid by another mode, split off into a row of
    // its own (bank and card number for a bank card); the refusal text when the row is on a sheet.
    static QString splitOff(db::Connection& db, qint64 document, int mode, const QString& modeName, Money amount,
                            const QString& bank, const QString& cardNo);
    // The rows of a receipt not yet handed in moved to the receipt printed in its place; how many.
    static int moveToReceipt(db::Connection& db, qint64 oldReceipt, qint64 newReceipt, const QString& serial);
};

} // namespace his::tables
