#pragma once

namespace his::db {
class Connection;
}

namespace his::demo::refunds {

// Self-paid settlements of today's visits, paid by cash, by bank card and by deposit, one of them
// handed in, for the refund window.
void seedRefundDemoData(db::Connection& c);

} // namespace his::demo::refunds
