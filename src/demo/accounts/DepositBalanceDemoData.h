#pragma once

namespace his::db {
class Connection;
}

namespace his::accounts {

// A month of deposits before today, taken by their own cashier 余收费 (9680), for three patients (records YE968001 to YE968003): payments in
// every deposit mode, refunds, settlements from their accounts, the receipts they were printed on
// and the stored daily balances of each patient and of the hospital.
void seedDepositBalanceDemoData(db::Connection& c);

} // namespace his::accounts
