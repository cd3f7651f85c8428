#pragma once

namespace his::db {
class Connection;
}

namespace his::closing {

// The main hospital's voucher lines for both sides: each side's debit and credit statements sum
// the same payments, so every period's voucher balances.
void seedVoucherDemoData(db::Connection& c);

} // namespace his::closing
