#pragma once

namespace his::db {
class Connection;
}

namespace his::registration {

// Class codes, clinic periods (one past midnight), consulting rooms, the weekly schedule of the
// demo doctors and their number tables for two weeks from today (one stopped, one with extra numbers).
void seedRegistrationDemoData(db::Connection& c);

} // namespace his::registration
