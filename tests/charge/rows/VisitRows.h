#pragma once

#include <QtGlobal>

namespace his::db {
class Connection;
}

// A few patients with their visits, classes and accounts (visits.sql). Runs inside the caller's save.
namespace his::test {

enum VisitPatientId : qint64 {
    CashPatient = 910001,      // self-paying, a deposit of 80.00
    InsuredPatient = 910002,   // fee class 3 with his own card; deposit 500.00, insurance 1234.56, a wallet card
    PartialPatient = 910003,   // fee class 3 without a card of his own, class C
    ContractPatient = 910004,  // fee class 4, its unit's account (class 4): 500.00, arrears 100.00
    PublicPatient = 910005,    // fee class 2
};
// The visit of a patient: registration id 810000 + the patient's last digit, number "V" + it.
inline qint64 registrationOf(qint64 patientId) { return 810000 + patientId % 10; }

void seedVisitRows(db::Connection& c);

} // namespace his::test
