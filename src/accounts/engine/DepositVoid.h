#pragma once

#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>

namespace his::db {
class Connection;
}
namespace his {
class Ask;
}

// "门诊预交金作废处理": a card holder's valid deposit receipts and refund slips, and the void of one
// of them by the cashier who took it.
namespace his::accounts {

struct DepositVoidFilter {
    QDate from, to;
    QString cardNo, name, recordFrom, recordTo, cashierName;
};

// The payments of the card's patient (modes cash, transfer and bank card) whose receipt is still
// valid, newest first. A card number is required; the other fields narrow the list.
db::ResultSet DepositsToVoid(db::Connection& db, const DepositVoidFilter& filter);

// What the void of a listed payment came to. `Failed` carries the procedure's two texts for the
// error form captioned "门诊预交金作废登记操作失败!".
struct DepositVoidOutcome {
    enum Kind { NotTheCashier, NotConfirmed, Failed, Voided } kind = NotConfirmed;
    QString message, detail;
};
DepositVoidOutcome VoidDeposit(db::Connection& db, Ask& ask, const db::Row& payment, qint64 operatorId,
                               const QString& operatorName);

} // namespace his::accounts
