#pragma once

#include "Fragment.h"
#include "platform/core/Money.h"
#include "platform/db/Connection.h"

#include <optional>

namespace his::tables {

// A payment row as a desk hands it over: what was taken (positive) or paid back (negative), by
// which mode, for which settlement, by whom. The optional columns are written only when set, so a
// row keeps the table's defaults for what its desk never fills.
struct PaymentRow {
    qint64 document = 0;       // DJH000; 0: the next of its sequence
    qint64 patientId = 0;
    qint64 accountClass = 0;   // JFLBID
    Money amount;              // signed
    int mode = 1;              // the one coding of PaymentModes.h
    // ZFFSMC: unset, the coding's name; an empty text, none.
    std::optional<QString> modeName;
    qint64 settlement = 0;
    qint64 operatorId = 0;
    QString operatorName;
    QString date, time;        // the save's stamp
    bool refund = false;       // JFBZ00: paid back
    std::optional<QString> flag;        // JFBZ00 of another state (a voided deposit's), in place of `refund`'s
    std::optional<qint64> department;   // CZYKS0
    std::optional<QString> receiptNo;   // PJXH00
    std::optional<qint64> receiptId;    // PJH000
    std::optional<QString> chequeNo;    // ZPH000
    std::optional<QString> bank;        // ZPKHYH
    std::optional<QString> payerUnit;   // ZPDWMC
    std::optional<QString> cardNo;      // ZPZH00
    std::optional<qint64> approver;     // SHCZY0
    std::optional<qint64> sheet;        // JKBID0
};

// SF_BRJFB0: the payment rows every desk's money stands on, which the hand-in marks with its sheet
// (JKBID0) and the income reports count. Rows go in through here, by the one coding of modes and
// flags; a row on a hand-in sheet never changes.
struct Payments {
    // A new row in the caller's save; its number (DJH000).
    static qint64 insert(db::Connection& db, const PaymentRow& row);
    // A stored row as it stands, every column set (a reversal copies what it needs of it); nullopt
    // when there is none.
    static std::optional<PaymentRow> read(db::Connection& db, qint64 document);
    // The row that pays a stored one back (or takes back what it paid out): its patient, account
    // class, mode, bank and department, the amount negated; the caller stamps it and sets whose it is.
    static PaymentRow negation(const PaymentRow& paid);
    // The part of a cash payment row not yet handed in paid by another mode, split off into a row of
    // its own (bank and card number for a bank card); the refusal text when the row is on a sheet.
    static QString splitOff(db::Connection& db, qint64 document, int mode, const QString& modeName, Money amount,
                            const QString& bank, const QString& cardNo);
    // The rows of a receipt not yet handed in moved to the receipt printed in its place; how many.
    static int moveToReceipt(db::Connection& db, qint64 oldReceipt, qint64 newReceipt, const QString& serial);
    // Every row of a receipt, handed in or not, pointed at the paper that replaced it (serial kept).
    static void repointReceipt(db::Connection& db, qint64 oldReceipt, qint64 newReceipt);
    // The state flag JFBZ00 of one payment (a voided deposit's "2" or "3").
    static void setFlag(db::Connection& db, qint64 document, const QString& flag);
    // A payment not yet on a settlement joins `settlement`.
    static void joinSettlement(db::Connection& db, qint64 document, qint64 settlement);
    // The cash row of a document set to the amount the patient pays.
    static void setCashAmount(db::Connection& db, qint64 document, Money amount);
    // The rows `open` selects marked with the hand-in sheet in one statement, so each open row
    // goes on one sheet only, whichever station gets there first; how many.
    static int markSheet(db::Connection& db, qint64 sheet, const Fragment& open);
    // A receipt paid in full by `mode` (transfer): its row of that mode carries the amount and
    // its cash rows nothing.
    static void receiptPaidBy(db::Connection& db, qint64 receipt, int mode, Money amount);
};

} // namespace his::tables
