#pragma once

namespace his::db {
class Connection;
}

namespace his::cards {

// The citizen-card desk: blank cards for formal issues, holders whose citizen data wait for the
// upload (unregistered and changed), and a month of card business of two cashiers: free and
// charged issues, a later purchase, a "TJ" card, losses, a restore, a void and a return.
void seedCitizenCardDemoData(db::Connection& c);

} // namespace his::cards
