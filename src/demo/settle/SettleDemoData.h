#pragma once

namespace his::db {
class Connection;
}

namespace his::settle {

// The payment modes, currencies and bank-card classes the payment-modes dialog offers.
void seedSettleDemoData(db::Connection& c);

} // namespace his::settle
