#pragma once

namespace his::db {
class Connection;
}

namespace his::demo::refunds {

// Today's unsettled fees to reduce per line and on the total, a visit's charged fees to approve
// reductions on by invoice item, and an uncharged order with a reduction to adjust.
void seedReductionDemoData(db::Connection& c);

} // namespace his::demo::refunds
