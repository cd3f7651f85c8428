#pragma once

namespace his::db {
class Connection;
}

namespace his::charge {

// An insured patient registered with the insurer today, for the pre-settlement (F1) and the
// insured charge at the fee window; the insurance client stand-in answers for him. Runs inside
// the caller's save, after seedChargeDemoData and seedFeeSearchDemoData.
void seedInsuredChargeDemoData(db::Connection& c);

inline constexpr qint64 DemoInsuredPatient = 900601;
inline constexpr qint64 DemoInsuredVisit = 800601;

} // namespace his::charge
