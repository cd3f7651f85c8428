#pragma once

namespace his::db {
class Connection;
}

namespace his::charge {

// Demo data of outpatient charging: departments, doctors, fee classes and insurance classes,
// invoice items, a few hundred priced charge items with codes, insurance mappings, packages and
// registered visits of the server's today. Runs inside the caller's save, after seedDemoData.
void seedChargeDemoData(db::Connection& c);

// Ids the demo and the tests rely on.
inline constexpr int DemoFeeClassSelfPay = 1;
inline constexpr int DemoFeeClassPublic = 2;
inline constexpr int DemoFeeClassInsured = 3;
inline constexpr int DemoFeeClassContract = 4;

} // namespace his::charge
