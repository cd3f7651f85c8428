#pragma once

namespace his::db {
class Connection;
}

namespace his::demo::refunds {

// Self-paid settlements of today's visits, paid by cash, by bank card and by deposit, one of them
// handed in, for the refund window.
void seedRefundDemoData(db::Connection& c);

// The work state "在职" (SF_YBGHZTQKMC) of every insured class the demo knows: the refund window
// opens an insured patient's uninsured visit only for a class kept under it. Runs after every
// seeder that adds a class.
void seedInsuredWorkStates(db::Connection& c);

} // namespace his::demo::refunds
