#pragma once

#include "platform/db/Connection.h"

#include <QString>

namespace his::test {

// A save of the shape every business save has: a bill header with its lines, an id from a
// sequence, a gapless document number from a locked counter row and a balance update, done by
// a stored procedure inside one save scope. Used to prove the database layer.
void registerTestBillProcedure();

struct TestBillRequest {
    QString account = QStringLiteral("A1");
    int lines = 20;
    Money price = Money::fromFen(1250);
    QString refuseAt;   // "id", "docno", "header", "lines", "balance": refuse at that step
    QString throwAt;    // the same steps: raise an error there
};

struct TestBillResult {
    bool saved = false;
    qint64 billId = 0;
    QString docNo;
    QString userMessage;
};

// Seeds the counter row and an account with a balance.
void seedTestBill(db::Connection& c, const QString& account, Money balance);
void seedTestAccount(db::Connection& c, const QString& account, Money balance);
// Runs one save; refusals come back in the result, errors as DbError. A queued log row records
// every attempt, saved or not.
TestBillResult saveTestBill(db::Connection& c, const TestBillRequest& request);

} // namespace his::test
