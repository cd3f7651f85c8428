#pragma once

namespace his::db {
class Connection;
}

namespace his::reports {

// The insurance reports' demo rows, today: insured settlements of a city centre (with its
// residents), an out-of-town scheme and the rural scheme, by the cashier 医保示例收费员 (7961) for
// the department 医保示例内科 (7961); a special-disease visit reversed, account payments, and an
// inpatient settlement with a family-ward line.
void seedInsuranceReportDemoData(db::Connection& c);

} // namespace his::reports
