#pragma once

namespace his::db {
class Connection;
}

namespace his::accounts {

// The deposit desk's demo rows: each cashier's deposit receipt and refund slip books.
void seedDepositDemoData(db::Connection& c);

} // namespace his::accounts
