#pragma once

namespace his::db {
class Connection;
}

namespace his::settle {

// Deposit-account patients with a bill open today, to settle with "确定": one whose balance covers
// it, one who falls short within the arrears her fee class may run up, and one who falls short.
void seedSettleAccountDemoData(db::Connection& c);

} // namespace his::settle
