#pragma once

#include <QString>

// The railway scheme's values of the workstation: the bridge's ready flag of the fee search and
// the special disease the railway search's picker chose last. A fee window copies them when it
// opens; a later dispatch overwrites them.
namespace his::session {

struct RailwayInsurance {
    bool gHgIntfReady = false;
    QString gRailwaySpecialDiseaseCode, gRailwaySpecialDiseaseName;
};

RailwayInsurance& railwayInsurance();
void resetRailwayInsurance();

} // namespace his::session
