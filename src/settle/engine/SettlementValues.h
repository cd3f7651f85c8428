#pragma once

#include <QString>

// Process-wide state of the settlement. The settlement's own inputs and outputs travel in the
// settlement account and the settlement run, not here.
namespace his::settle {

extern bool gInsSplitDiseaseKeys;         // UsesSingleDiseaseKeys of the loaded patient

void resetSettlementValues();

} // namespace his::settle
