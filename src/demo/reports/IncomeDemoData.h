#pragma once

namespace his::db {
class Connection;
}

namespace his::reports {

// The income reports' demo month: two departments (收入示例内科 8911, 收入示例外科 8912) with cash
// and deposit-account charges of two items on every day of this month up to today, so the
// income windows show something over this month and over today's statistic hours.
void seedIncomeDemoData(db::Connection& c);

} // namespace his::reports
