#pragma once

#include "platform/core/Ask.h"
#include "platform/db/ResultSet.h"
#include "session/Operator.h"

#include <QDateTime>
#include <QString>

namespace his::db {
class Connection;
}

namespace his::receipts {

// The failed transfers and voids of the outside invoicing system (SF_ZRKPQK), sent again one by
// one. A log row is marked "2" (sent again) only once the new attempt has its own row, and a
// settlement's receipts take a new number only from a transfer that succeeded.
class InvoicingResend {
public:
    InvoicingResend(db::Connection& db, Ask& ask, session::Operator op) : m_db(db), m_ask(ask), m_operator(std::move(op)) {}

    // state "-1" all, "0" failed transfers, "1" failed voids; an empty operator after the message
    // finds nothing.
    db::ResultSet QueryTransfers(const QString& operatorName, const QDateTime& from, const QDateTime& to, const QString& state);
    // "重新转入(&R)" on one listed row; false when nothing was sent.
    bool SendAgain(const db::Row& row);

private:
    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_operator;
};

} // namespace his::receipts
