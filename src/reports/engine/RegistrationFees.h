#pragma once

#include "platform/db/ResultSet.h"
#include "server/tables/HandIns.h"

#include <QString>

namespace his::db {
class Connection;
}

namespace his::reports {

// "门诊病人挂号费用统计": each patient's valid registrations of a period with their fees and the
// fee lines billed on them, and one patient's registrations.
struct RegistrationFeeFilter {
    tables::HandIns::Period period;
    QString feeClass;          // FBBH00; blank: every class
    QString fewest, most;      // the count range, whole numbers; blank: open
};

struct PatientRegistrationFees {
    db::ResultSet rows;        // BRID00, BRXM00, BRBLH0, GHFZJE, ZJE000, GHS000
    QString refusal;           // why nothing was read (a count range that is not a whole number)
};

PatientRegistrationFees patientRegistrationFees(db::Connection& db, const RegistrationFeeFilter& f);
// XM0000, GHRQ00, GHSJ00, GHH000, GHFZJE, ZJE000, GHYS00, the newest first.
db::ResultSet patientRegistrations(db::Connection& db, qint64 patient, const RegistrationFeeFilter& f);

} // namespace his::reports
