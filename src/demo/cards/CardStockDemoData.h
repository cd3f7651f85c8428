#pragma once

namespace his::db {
class Connection;
}

namespace his::cards {

// Blank magnetic cards in stock, a void card with its deposit, another hospital whose cards may
// be registered here, an insurance card kind and the insurance areas' sub-centres.
void seedCardStockDemoData(db::Connection& c);

} // namespace his::cards
