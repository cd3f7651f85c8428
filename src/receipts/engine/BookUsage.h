#pragma once

#include "platform/core/Ask.h"
#include "platform/db/ResultSet.h"

#include <QString>
#include <optional>

namespace his::db {
class Connection;
}

namespace his::receipts {

// The receipt books with what was taken on them: the amount of their receipts, how many were
// voided and for how much; and the voided receipts of one book. Read only.
class BookUsage {
public:
    BookUsage(db::Connection& db, Ask& ask) : m_db(db), m_ask(ask) {}

    struct Filter {
        QString typeName, first, last;
        bool holderTyped = false;   // the look-up has text
        qint64 holderId = 0;        // the chosen row's employee number; 0 none chosen
    };
    // Nothing after one of the two range messages.
    std::optional<db::ResultSet> Query(const Filter& f);
    // One row per voided serial of the book's type between its first and last number.
    db::ResultSet VoidedReceipts(const QString& typeName, const QString& first, const QString& last);

private:
    db::Connection& m_db;
    Ask& m_ask;
};

} // namespace his::receipts
