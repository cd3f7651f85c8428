#pragma once

namespace his::db {
class Connection;
}

namespace his::cards {

// The regional and city health card windows' rows: nation codes, the address picker's dictionary,
// regions, blank visit cards with a card fee and the card fee's item.
void seedRegionalCardDemoData(db::Connection& c);

} // namespace his::cards
