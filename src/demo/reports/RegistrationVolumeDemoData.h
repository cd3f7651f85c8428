#pragma once

namespace his::db {
class Connection;
}

namespace his::reports {

// The registration reports' demo month: registrations of this month up to today in two
// departments (挂号示例内科 8921, 挂号示例外科 8922), two classes, first and return visits, by two
// clerks, some cancelled and a few appointments (counted by none); and the card desk's sales,
// losses and returns of six demo cards over the same days.
void seedRegistrationVolumeDemoData(db::Connection& c);

} // namespace his::reports
