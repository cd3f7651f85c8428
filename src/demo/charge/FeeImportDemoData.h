#pragma once

namespace his::db {
class Connection;
}

namespace his::charge {

// Prescriptions and medical-technology orders of today's demo visits: drugs, examinations, a
// herbal prescription with decoctions, skin tests, an order group and an order with its
// treatment prescription; with the decoction fee items and their parameters. Runs inside the
// caller's save, after the charge items and visits of seedChargeDemoData.
void seedImportDemoData(db::Connection& c);

// The demo documents the tests name: prescription numbers are the day's date + these suffixes.
inline constexpr const char* DemoRxDrugs = "001";     // patient 900001: western drugs
inline constexpr const char* DemoRxHerbal = "002";    // 900001: herbal, three decoctions
inline constexpr const char* DemoRxInjection = "003"; // 900001: treatment prescription of order 700003, skin test negative
inline constexpr const char* DemoRxNoTest = "004";    // 900002: skin test not done
inline constexpr const char* DemoRxAllergic = "005";  // 900003: skin test allergic
inline constexpr int DemoOrderGroupA = 700001;        // 900001: with 700002 in one group
inline constexpr int DemoOrderGroupB = 700002;
inline constexpr int DemoOrderInfusion = 700003;      // 900001: linked to the injection prescription
inline constexpr int DemoOrderInsured = 700004;       // 900002: CT, under the special disease below
inline constexpr const char* DemoSpecialDisease = "M00301";
inline constexpr int DemoDecoctionItem = 190001;
inline constexpr int DemoDecoctionFirstItem = 190002;
inline constexpr int DemoDecoctionSurchargeItem = 190003;
inline constexpr int DemoDecoctionThriceItem = 190004;

} // namespace his::charge
