#pragma once

namespace his::db {
class Connection;
}

namespace his::receipts {

// The receipt reports' demo rows: a month of invoices of the cashiers 罗票 (6711) and 吴票 (6712)
// on books of the prefix "LR", some voided, one voided before printing, receipts taken back and
// replaced, and a run of invoices used outside the system.
void seedReceiptReportDemoData(db::Connection& c);

} // namespace his::receipts
