#pragma once

#include "Fragment.h"
#include "platform/db/Connection.h"

#include <QDateTime>

namespace his::tables {

// SF_YHBRJL: what re-pricing did to each line of a prescription ("Y") or medical-technology order
// ("N"), by the document's number. The re-pricing procedure writes the records; the charge stamps
// them when the document is charged, and a refund of the exchange-database installation adds their
// negated copy.
struct DiscountRecords {
    // The records of one document.
    static Fragment ofDocument(bool prescription, const QString& no);

    // The document's records stamped with the charge's date and time.
    static void stampCharged(db::Connection& db, bool prescription, const QString& no, const QDateTime& at);
    // A negated copy (count and amount) of each record of the refunded prescription, stamped at
    // `at`, in the caller's save; the number of copies.
    static int copyNegated(db::Connection& db, const QString& prescriptionNo, const QDateTime& at);
};

} // namespace his::tables
