#pragma once

#include "platform/db/Connection.h"

#include <QString>

namespace his::cards {

// What the patient search looks for: a valid card's number, or the first characters of the name
// and of the record number.
struct PatientQuery {
    bool byCard = true;
    QString cardNo, name, recordNo;
    // SF_SFXMYBJK "Y": every patient, newest record first; otherwise only patients holding a valid card.
    bool everyPatient = false;
};

// Rows of VW_SF_BRXX00 with the columns the result list shows, BRID00 last; every typed text is bound.
db::ResultSet searchPatients(db::Connection& db, const PatientQuery& query);

// The deposit account (class 1) an appointment is paid from.
bool hasDepositAccount(db::Connection& db, qint64 patientId);

} // namespace his::cards
