#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"

#include <QString>
#include <functional>
#include <optional>

namespace his::db {
class Connection;
}

// The record the outside invoicing system receives for each invoice to issue, and the key line of
// a void. The system parses the record by its markers and keys, so every marker, key and tab is fixed.
namespace his::invoice {

// The number cut to the width: zeros on the left up to the width; nothing for a number longer
// than the width (two invoices must never share one key).
std::optional<QString> FitInvoiceNumber(const QString& number, int width);

// "票据类型=<code>|票据号=<number in 8>"; nothing when the number does not fit.
std::optional<QString> BuildInvoicingTypeLine(const QString& code, const QString& number);

// What the record reads beyond the database, installed by the subsystems that own it: the card
// deposit still open for a patient ("0" when none is installed).
struct InvoicingTextSources {
    std::function<QString(qint64 patientId)> cardDeposit;
};
InvoicingTextSources& invoicingTextSources();

// The data text of a settlement issued by `operatorName`, with the deposit refund its clearing paid
// out before the invoice (0 when none) and the insurance account balance the insurer reported at
// the end of the save (none: the stored one); empty after telling the operator when the invoice or
// its items are missing. Database errors reach the caller.
QString BuildInvoicingText(db::Connection& db, Ask& ask, qint64 settlementNo, const QString& operatorName,
                           Money depositRefund = Money(), std::optional<Money> insAccountBalance = std::nullopt);

} // namespace his::invoice
