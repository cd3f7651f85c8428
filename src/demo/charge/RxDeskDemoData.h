#pragma once

namespace his::db {
class Connection;
}

namespace his::charge {

// The prescription desk: a western and a herbal pharmacy with stock, the drug dictionary of the
// demo's drug items (one without stock, one narcotic), herbs and the herbal surcharge item, the
// evaluation modules, and the doctor station's prescriptions marked as such. Runs inside the
// caller's save, after seedChargeDemoData.
void seedRxDeskDemoData(db::Connection& c);

inline constexpr int DemoWesternPharmacy = 211;
inline constexpr int DemoHerbalPharmacy = 212;
inline constexpr int DemoHerbSurchargeItem = 197009;

} // namespace his::charge
