#pragma once

#include "platform/core/Money.h"

#include <QtGlobal>

namespace his::db {
class Connection;
}

namespace his::interfaces {

// The patient's share of the insurer's reply held in the process-wide reply values, by the
// database function SF_SF_YBFYJS (modes 1,1 settlement, 1,0 fee-window pre-settlement, 2,0 the
// pre-settlement figures kept on the account).
Money InsuranceShareOf(Money total, qint64 patientId, int mode1, int mode2);

// Stores the pre-settlement figures (the insurer's part and the patient's share) on the
// patient's deposit account, inside the caller's transaction; a database error propagates.
void UpdateAccountInsuranceAmounts(db::Connection& db, qint64 patientId);

} // namespace his::interfaces
