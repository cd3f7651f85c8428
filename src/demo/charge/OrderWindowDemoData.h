#pragma once

namespace his::db {
class Connection;
}

namespace his::charge {

// Medical-technology items for the order window (with their sub-items, charge items and
// executing departments), diagnoses, sites, and two visits of today: one that may order and one
// whose registration class may not. Runs inside the caller's save, after seedChargeDemoData.
void seedOrderWindowDemoData(db::Connection& c);

inline constexpr int DemoYjPatient = 900061;          // 钱立新, self-pay, visit 800061
inline constexpr int DemoYjVisit = 800061;            // registration today + "0061", department 201, doctor 3001
inline constexpr int DemoYjRefusedPatient = 900062;   // 吴晓梅, visit 800062 of a class that may not order
inline constexpr int DemoYjRefusedVisit = 800062;
inline constexpr const char* DemoYjVisitSuffix = "0061";
inline constexpr const char* DemoYjRefusedVisitSuffix = "0062";
inline constexpr int DemoYjBloodItem = 5101;          // fixed executing department 206, no sub-items, 18.00
inline constexpr int DemoYjLiverKidneyItem = 5102;    // sub-items 5111 (fixed, 45.00) and 5112 (36.00); 201 -> 206
inline constexpr int DemoYjLiverSubItem = 5111;
inline constexpr int DemoYjKidneySubItem = 5112;
inline constexpr int DemoYjUltrasoundItem = 5103;     // executed by 207 or 208, 80.00
inline constexpr int DemoYjEcgItem = 5104;            // the ordering department executes it, 20.00

} // namespace his::charge
