#pragma once

namespace his::db {
class Connection;
}

namespace his::cashier {

// The cashier windows of the charging department, the weekday cut-off times, the hand-in sheet
// books and a finance operator who confirms hand-in sheets.
void seedHandInDemoData(db::Connection& c);

} // namespace his::cashier
