#pragma once

namespace his::db {
class Connection;
}

namespace his::cards {

// What the card desk works with: blank magnetic cards in stock, the card kinds, another hospital
// whose cards are accepted, the address dictionary, work states, area scopes and other attributes.
void seedCardIssueDemoData(db::Connection& c);

} // namespace his::cards
