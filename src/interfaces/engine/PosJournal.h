#pragma once

#include "platform/core/Money.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace his::db {
class Connection;
}

// The POS journal (SF_POSLSZ through SP_SF_POSLSZ) and the records on disk that keep a card
// transaction the bank approved from being lost before its journal row is committed.
namespace his::interfaces {

// Who a card transaction is for and who made it.
struct PosParty {
    qint64 patientId = 0;
    QString patientName;
    qint64 operatorId = 0;
    QString operatorName;
};

struct PosJournalResult {
    bool saved = false;
    qint64 journalId = 0;
    QString userMessage;     // AS_YHMSG0: non-empty on a refusal
    QString systemMessage;   // AS_SYSMSG
};

// SavePosJournal's call of SP_SF_POSLSZ with the request and reply of the exchange area, in the
// open save of `db` (or one of its own when none is open); it does not commit.
PosJournalResult SavePosJournal(db::Connection& db, const PosParty& party, const QByteArray& exchange);
// True when the journal holds the approved transaction of the exchange area.
bool posJournalHolds(db::Connection& db, const QByteArray& exchange);

// CheckPosReference: why a payment may not book the approved sale (or, for a refund, the
// approved refund) of the patient with that reference; empty when it may. `rows` is how many
// journal rows carry the reference.
struct PosReferenceCheck {
    QString refusal;
    int rows = 0;
};
PosReferenceCheck CheckPosReference(db::Connection& db, qint64 patientId, const QString& reference, bool refund);
// The approved sale ("00") or refund ("02") of the patient with that reference booked on the
// payment `documentNo`, inside the caller's save: only a row not booked yet is taken, so a
// reference is booked once whichever desk asks first. Returns the rows booked (0 or 1).
int BookPosTransaction(db::Connection& db, qint64 patientId, const QString& reference, const QString& transaction,
                       qint64 documentNo, Money amount);

// A bank call an earlier run left behind, as the cashier is shown it.
struct PosCallFound {
    bool answered = false;      // the bank approved it: it is journalled (a sale as unpaid)
    qint64 patientId = 0;
    QString transaction;        // JYLX00 of the request
    Money amount;               // the reply's amount, or the request's when unanswered
    QString cardNo;             // PBHKH0 of the reply
    QString reference;          // XTCKH0 of the reply
    QString misSerialNo, terminalSerialNo; // MISLSH and ZDLSH0, for the cancellation
    QString madeAt;             // when the call was made, "YYYY-MM-DD HH:NN:SS"
};

// One file per bank call of a sale, cancellation or settlement, written (and synced) before the
// library is called and again with its reply; it keeps the patient id, never the name. A record
// goes only once its transaction is in the committed journal or the bank answered no; until then
// replay() journals it, so a sale whose save was rolled back or whose station was killed is
// found as an unpaid sale for "POS补交". A record journalled that way stays (state "unpaid")
// until recover() has handed it to the cashier.
class PosCallRecords {
public:
    // The records' folder: "PosCalls" in the workstation folder unless given.
    explicit PosCallRecords(QString folder = {});
    const QString& folder() const { return m_folder; }

    // Before the call: the record of the request. Returns its file. Throws when it cannot be
    // written (the call must then not be made).
    QString before(const PosParty& party, const QByteArray& exchange);
    // After the call: the reply is added; a refusal removes the record.
    void answered(const QString& record, const QByteArray& exchange);
    // The reversal of the transaction was approved: nothing is left to journal.
    void reversed(const QString& record);
    // Journals the record's approved transaction when the journal lacks it: inside the open save
    // when there is one, else in a save of its own; the record goes once the row is committed.
    // A record the bank never answered cannot be journalled: it moves to "unanswered" for the
    // cashier to settle with the bank. Returns true when a row was written.
    bool replay(db::Connection& db, const QString& record);
    // Every record of the folder; returns how many rows were written.
    int replayAll(db::Connection& db);
    // Every record of the folder for the cashier: approved calls journalled as replay() does
    // (their records go once the rows are committed), calls the bank never answered moved to
    // "unanswered". Nothing found is set aside without being listed here.
    std::vector<PosCallFound> recover(db::Connection& db);
    QStringList records() const;

private:
    QString m_folder;
};

} // namespace his::interfaces
