#pragma once

namespace his::db {
class Connection;
}

namespace his::slips {

// The report centre's demo reports: the registrations of a period (an SQL report with a name, two
// dates, a least fee and a pre-processing count) and the registrations per department (a procedure
// report), both held by 李华's group; the cashiers' takings are held by no one.
void seedReportDemoData(db::Connection& c);

} // namespace his::slips
