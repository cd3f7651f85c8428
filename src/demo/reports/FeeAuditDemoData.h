#pragma once

namespace his::db {
class Connection;
}

namespace his::reports {

// Today's rows for the finance audits: a contracted unit with two members and their charges (one
// settled on a receipt), a reduction and a discount on charge items, a settled bill refunded and
// an unsettled one corrected. Uses the income demo's items and departments.
void seedFeeAuditDemoData(db::Connection& c);

} // namespace his::reports
