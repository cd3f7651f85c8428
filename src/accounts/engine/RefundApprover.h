#pragma once

#include "platform/db/ResultSet.h"

#include <QString>
#include <functional>

namespace his::db {
class Connection;
}

// The second person who confirms a deposit refund for a card holder without his card, and the
// list of the patient's charges not billed yet.
namespace his::accounts {

// The approver dialog's 确定: the badge looked up as typed, then the password checked as a login by
// `verify` (badge, password → the employee number, below 1 when refused).
struct ApproverEntry {
    bool confirmed = false;
    QString error;        // the error box's text
    QString focus;        // edtUser or edtPasswd
    bool clearPassword = false;
    qint64 approverId = 0;  // the confirmed approver's employee number
};
ApproverEntry ConfirmApprover(db::Connection& db, const QString& badge, const QString& password,
                              const std::function<int(const QString&, const QString&)>& verify);

// True when the confirmed approver holds the refund module of this system; employee 0 holds none.
bool ApproverHoldsRefundRight(db::Connection& db, qint64 approverId, const QString& systemCode);
// True when the employee holds the module of this system through his groups; employee 0 holds none.
bool ApproverHoldsModule(db::Connection& db, qint64 approverId, const QString& systemCode, const QString& module);

// The patient's unbilled prescription lines, decoction fee and medical-technology items of his
// current visits: CFLSH0, YPMC00, YPGG00, LSDJ00, YPZSL0, ZFJE00.
db::ResultSet PendingChargeDetails(db::Connection& db, qint64 patientId, const QString& pendingDays);

} // namespace his::accounts
