#pragma once

namespace his::db {
class Connection;
}

namespace his::receipts {

// Guangzhou-format invoices to split: two self-pay charges of ratio 1 (one paid partly by bank
// card) and a check-up unit's invoice.
void seedSplitDemoData(db::Connection& c);

} // namespace his::receipts
