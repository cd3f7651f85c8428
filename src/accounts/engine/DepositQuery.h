#pragma once

#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace his::db {
class Connection;
}

// "门诊病人预交金查询": the deposit receipts, refunds and voided deposits of a period.
namespace his::accounts {

struct DepositFilter {
    QDate from, to;
    QString cardNo, name, sex, recordFrom, recordTo, amountFrom, amountTo, collector, feeClass;
    bool receipts = false, refunds = false, voided = false;
};

// The list, newest first. Voided rows are listed only with an amount above 0; ticking every kind
// lists what ticking none does.
db::ResultSet RunDepositQuery(db::Connection& db, const DepositFilter& filter);

// The operator's current deposit receipt and refund slip numbers, "0" where there is no book.
struct DepositReceiptNumbers {
    QString receipt = QStringLiteral("0"), refund = QStringLiteral("0");
};
DepositReceiptNumbers CurrentDepositReceiptNumbers(db::Connection& db, qint64 operatorId, bool fromBook, bool refundOnBookTwo);

// Why the listed row may not be reprinted by this operator; empty when it may.
QString DepositReprintRefusal(const db::Row& row, qint64 operatorId);

// The reprint of a listed deposit slip registered on a new number of the operator's book (the typed
// number, or the book's at the save when `fromBook`), committed; then the thirteen slip texts. A
// refusal leaves nothing and carries the procedure's two texts.
struct DepositReprint {
    QString message, detail;
    bool refund = false;
    QStringList texts;
};
DepositReprint RegisterDepositReprint(db::Connection& db, const db::Row& row, qint64 operatorId, const QString& operatorName,
                                      const QString& typedNumber, bool fromBook);

} // namespace his::accounts
