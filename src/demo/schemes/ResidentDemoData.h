#pragma once

#include <QtGlobal>

namespace his::db {
class Connection;
}

namespace his::schemes {

// Panyu residents registered today for cash visits under the insurance "番禺居民医保": one paying
// (with an unpaid registration-fee bill), one whose payment is paused, one whose insurance
// stopped; their identity numbers are scripted for the residents' bridge stand-in beside the
// scheme's disease dictionary.
inline constexpr int DemoFeeClassPanyuResident = 82;
inline constexpr qint64 DemoPanyuResidentPatient = 800691;
inline constexpr qint64 DemoPanyuResidentPausedPatient = 800692;
inline constexpr qint64 DemoPanyuResidentStoppedPatient = 800693;
inline constexpr auto DemoPanyuResidentIdNo = "440126195001012222";
inline constexpr auto DemoPanyuResidentPausedIdNo = "440126195201013333";
inline constexpr auto DemoPanyuResidentStoppedIdNo = "440126195301014444";
// A resident at the special outpatient whose doctor prescribed the cabinet package below.
inline constexpr qint64 DemoPanyuResidentPackagePatient = 800694;
inline constexpr auto DemoPanyuResidentPackageIdNo = "440126195401015555";

// The western pharmacy's cabinet package of three parts (a box of each), uploaded by the
// residents' special outpatient as its parts.
inline constexpr qint64 DemoCabinetPackageDrug = 109701;

void seedResidentDemoData(db::Connection& c);
// The stand-in's script for the demo residents (the HNBridge.ini of the workstation folder).
QString residentBridgeDemoScript();

} // namespace his::schemes
