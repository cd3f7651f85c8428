#pragma once

namespace his::db {
class Connection;
}

namespace his::demo::refunds {

// Today's orders to reverse at the desk (an examination and a prescription, charged and not yet
// settled, and a settled examination), and an insured patient's settlement to refund or cancel.
void seedReversalDemoData(db::Connection& c);

} // namespace his::demo::refunds
