#pragma once

namespace his::db {
class Connection;
}

namespace his::settings {

// A pharmacy's stock-taking of the demo day, ready to be sent to the insurer.
inline constexpr int DemoStockPharmacy = 7601;

void seedSettingsDemoData(db::Connection& c);

} // namespace his::settings
