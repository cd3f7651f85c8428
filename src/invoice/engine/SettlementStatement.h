#pragma once

#include "InvoiceContent.h"

namespace his::invoice {

// What the settlement statement prints: the statement row of the settlement (with its new
// serial LSH000), the total in capitals and the item slots.
struct StatementSheet {
    QMap<QString, QString> fields;   // columns of the statement row, upper case
    QString capitals;
    std::vector<InvoiceItem> items;
    bool reprint = false;            // MemoTS shown
};

// Reads the statement of a settlement (kind 1 a reprint). Nothing when it has no items (told).
std::optional<StatementSheet> ReadSettlementStatement(db::Connection& db, Ask& ask, int kind, qint64 settlementNo);

} // namespace his::invoice
