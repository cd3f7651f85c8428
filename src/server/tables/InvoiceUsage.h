#pragma once

#include "platform/db/Connection.h"

namespace his::tables {

// SF_PJSYQK (with its item lines SF_PJSYMX): the papers handed to patients, invoices, receipts and
// slips, with the money each carries and the hand-in sheet it is on (JKDID0). Papers printed in
// place of others go through here, so each replacement carries the money and the sheet of the paper
// it replaces, and the old one is taken back pointing to it.
struct InvoiceUsage {
    struct Replacement {
        qint64 oldId = 0;
        QString number;             // PJXH00, from the operator's book
        qint64 bookId = 0;          // PJLYID; 0: none kept
        QString type;               // PLBH00; empty: the old paper's
        bool mainIsItself = false;  // FZPJH0 the new paper itself
        qint64 mainId = 0;          // else FZPJH0 this paper (0: none)
        bool withItems = false;     // its item lines copied (an invoice's)
        qint64 operatorId = 0;
        QString operatorName;
        QString date, time;
    };
    // The new paper, valid and printed, in the caller's save; the old one taken back. Its id.
    static qint64 replace(db::Connection& db, const Replacement& r);
    // The paper `oldId` folded into `mergedId` in the caller's save: its item lines and money move
    // over, the merged paper takes its hand-in sheet when it has none yet (money already handed in
    // stays on a sheet), and the old one is taken back.
    static void absorb(db::Connection& db, qint64 mergedId, qint64 oldId, const QString& date, const QString& time,
                       const QString& operatorName);
    // A valid paper taken back as voided, pointing to the one that replaced or absorbed it.
    static void retire(db::Connection& db, qint64 oldId, qint64 newId, const QString& date, const QString& time,
                       const QString& operatorName);
};

} // namespace his::tables
