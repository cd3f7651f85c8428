#pragma once

namespace his::db {
class Connection;
}

namespace his::receipts {

// Today's invoices for the invoice list windows: 张敏's printed invoice and 李华's, a self-service
// terminal's (1090) invoices printed and not yet printed, a patient's two invoices to merge and a
// cancelled settlement.
void seedInvoiceListDemoData(db::Connection& c);

} // namespace his::receipts
