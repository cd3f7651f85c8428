#pragma once

namespace his::db {
class Connection;
}

namespace his::receipts {

// Receipt control's demo rows: the keeper 冯管票 (6001) and the cashier 陈收款 (6002) with books
// of every type and state, a day of receipts in every state and a voided unused number.
void seedReceiptControlDemoData(db::Connection& c);

} // namespace his::receipts
