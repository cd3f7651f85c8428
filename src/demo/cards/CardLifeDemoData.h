#pragma once

namespace his::db {
class Connection;
}

namespace his::cards {

// The card desk after the issue: holders of cards in every state, a balance below the card
// price, an employee without a card, blank cards of the stock and two hand-out batches.
void seedCardLifeDemoData(db::Connection& c);

} // namespace his::cards
