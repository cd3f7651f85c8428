#pragma once

namespace his::db {
class Connection;
}

namespace his::accounts {

// The contracted units' demo rows: units (one stopped, one check-up unit), members with cards and
// deposit accounts, the guarantee and arrears approvers, and a guarantee.
void seedContractUnitDemoData(db::Connection& c);

} // namespace his::accounts
