#pragma once

namespace his::db {
class Connection;
}

namespace his::invoice {

// Receipt types and two settled charges with their invoices and items, to print and reprint.
void seedInvoiceDemoData(db::Connection& c);

} // namespace his::invoice
