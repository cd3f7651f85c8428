#pragma once

#include <QtGlobal>

namespace his::db {
class Connection;
}

namespace his::schemes {

// Railway-scheme patients registered today, one per kind (ordinary, chronic, special): fee class
// "广铁医保", the railway disease catalogue, the hospital diagnoses mapped to it, and the ordinary
// visit's diagnosis.
inline constexpr int DemoFeeClassRailway = 84;
inline constexpr qint64 DemoRailwayOrdinaryPatient = 800761;
inline constexpr qint64 DemoRailwayChronicPatient = 800762;
inline constexpr qint64 DemoRailwaySpecialPatient = 800763;

void seedRailwayDemoData(db::Connection& c);

} // namespace his::schemes
