#pragma once

#include <QtGlobal>

namespace his::db {
class Connection;
}

namespace his::settle {

// Insured account patients with open bills for the settlement window: a card holder not yet
// registered with the insurer today, a rural-cooperative patient, a staff check-up visit and a
// patient whose bill carries a special disease.
inline constexpr qint64 DemoInsuredCardHolder = 900701;
inline constexpr qint64 DemoRuralCoopPatient = 900702;
inline constexpr qint64 DemoCheckupPatient = 900703;
inline constexpr qint64 DemoSpecialDiseasePatient = 900704;
void seedInsuredSettlementDemoData(db::Connection& c);

} // namespace his::settle
