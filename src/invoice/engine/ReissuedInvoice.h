#pragma once

#include "InvoiceContent.h"

namespace his::invoice {

// A reissued invoice (merged or split, registered anew in SF_PJSYQK) on the new standard layout:
// the preview form or the overprint form, its amounts from the merged-invoice totals, its items
// summed per item. A refusal (no row, a zero total declined, no item) gives no sheet.
class ReissuedInvoice {
public:
    ReissuedInvoice(db::Connection& db, Ask& ask, InvoiceContent::CardDepositLine cardDepositLine)
        : m_db(db), m_ask(ask), m_cardDepositLine(std::move(cardDepositLine))
    {
    }

    std::optional<InvoiceSheet> fill(bool preview, const QString& serial, const QString& settleKind, qint64 invoiceNo);

private:
    db::Connection& m_db;
    Ask& m_ask;
    InvoiceContent::CardDepositLine m_cardDepositLine;
};

} // namespace his::invoice
