#pragma once

#include <QString>

namespace his::db {
class Connection;
}

namespace his::invoice {

// Receipt types and two settled charges with their invoices and items, to print and reprint.
void seedInvoiceDemoData(db::Connection& c);
// The Guangzhou columns and fee lines of the invoice items, and a reversal chain paid by bank card.
void seedRegionalInvoiceDemoData(db::Connection& c, const QString& today);

} // namespace his::invoice
