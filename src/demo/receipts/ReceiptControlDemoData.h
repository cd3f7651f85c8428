#pragma once

namespace his::db {
class Connection;
}

namespace his::receipts {

// Receipt control's demo rows: the keeper 冯管票 (6001) and the cashier 陈收款 (6002) with books
// of every type and state, a day of receipts in every state, a voided unused number and a failed
// transfer and void of the outside invoicing system.
void seedReceiptControlDemoData(db::Connection& c);

} // namespace his::receipts
