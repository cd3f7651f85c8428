#pragma once

#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>

namespace his::db {
class Connection;
}

// The outpatient prescription query: prescriptions entered in a date range, narrowed by prefixes
// of the record number, registration number and name, and by a patient's valid card.
namespace his::charge {

struct RxQueryFilter {
    QDate from, to;
    QString recordNo, regNo, name, cardNo;
};

// QueryPrescriptions: with the patient's record number (BRBLH0) and the entering operator's name (ZWXM00).
db::ResultSet queryPrescriptions(db::Connection& db, const RxQueryFilter& f);
// The drug lines of one prescription.
db::ResultSet prescriptionLines(db::Connection& db, const QString& rxNo);
// Not yet billed (drawn red): its bill number blank or "0".
bool rxNotBilled(const db::Row& row);

} // namespace his::charge
