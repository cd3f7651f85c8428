#pragma once

namespace his::db {
class Connection;
}

namespace his::accounts {

// The account desk's demo patients: accounts in cash and by transfer, with an amount held back,
// frozen and stopped, a citizen card, and a patient with open prescriptions.
void seedAccountUpkeepDemoData(db::Connection& c);

} // namespace his::accounts
