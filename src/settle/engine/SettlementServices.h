#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <functional>
#include <optional>

namespace his::db {
class Connection;
}

// The small routines of the settlement window that the confirm and the settlement call. None of
// them writes or commits.
namespace his::settle {

class SettlementAccount;

// The next deposit receipt number of the operator's active book; "0" without automatic numbers
// or without a book.
QString GetDepositReceiptNo(db::Connection& db, qint64 operatorId);
// tyje01 of the patient's account, 0 when there is none.
Money GetAccountTyje01(db::Connection& db, qint64 patientId);
// The deposit account's cash and transfer balances as "0.00" texts; nothing when there is no account.
struct DepositBalance {
    QString cash, transfer;
};
std::optional<DepositBalance> RefreshDepositBalance(db::Connection& db, qint64 patientId);

// updtsbz: the disease code of a check-up registration; in a pre-settlement of any other
// registration the cashier is asked through `inputDisease` (registration, centre class, preset).
// A changed code is the caller's to keep (SettlementAccount::setSpecialDiseaseCode).
struct CheckupDisease {
    bool changed = false;
    QString code;
};
using DiseaseInput = std::function<QString(const QString& registrationNo, const QString& centreClass, const QString& preset)>;
CheckupDisease updtsbz(const SettlementAccount& account, bool preSettling, const DiseaseInput& inputDisease);

// FindPendingCorrections: correcting documents not charged yet that refer to documents on open bills.
struct PendingCorrections {
    int count = 0;
    QString registrationNo;   // the one registration found
    QString text;             // the list when several were found
};
PendingCorrections FindPendingCorrections(db::Connection& db, const QString& registrationNo, const QString& fromDate,
                                          const QString& toDate, qint64 patientId);

// WarnRemainingFees: the warning to show (caption "结算提示", question icon), or empty.
QString WarnRemainingFees(db::Connection& db, const SettlementAccount& account);

// ArrearsSettleAllowed: the fee class is listed in SF_FYJSSFYXQFJS.
bool ArrearsSettleAllowed(qint64 feeClass);
bool ArrearsSettleAllowed(qint64 feeClass, const QString& list);

// CountTodayInsuranceCharges: today's insurance rows of the settlement's visits, each reversal
// cancelling itself and one charge.
int CountTodayInsuranceCharges(db::Connection& db, qint64 patientId, qint64 settlementNo);

} // namespace his::settle
