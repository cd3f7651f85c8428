#pragma once

#include "InsuranceReply.h"
#include "platform/core/Money.h"

#include <QtGlobal>

namespace his::db {
class Connection;
}

namespace his::interfaces {

// The patient's share of the insurer's reply, by the database function SF_SF_YBFYJS (modes 1,1
// settlement, 1,0 fee-window pre-settlement, 2,0 the pre-settlement figures kept on the account).
Money InsuranceShareOf(const InsuranceReply& reply, Money total, qint64 patientId, int mode1, int mode2);

// Stores the pre-settlement figures of the reply (the insurer's part and the patient's share) on
// the patient's deposit account, inside the caller's transaction; a database error propagates.
void UpdateAccountInsuranceAmounts(db::Connection& db, const InsuranceReply& reply, qint64 patientId);

} // namespace his::interfaces
