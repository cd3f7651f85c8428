#pragma once

namespace his::db {
class Connection;
}

namespace his::receipts {

// The receipt office's demo rows: the receipt types with their units, the books of the cashier
// 周青 (3901) used, in use and unused with their requisitions, write-offs, a POS journal of
// deposits and an e-bill sending log with bills issued and voided offline.
void seedReceiptDemoData(db::Connection& c);

} // namespace his::receipts
