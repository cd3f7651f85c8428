#include "SettlementValues.h"

namespace his::settle {

bool gInsSplitDiseaseKeys = false;

void resetSettlementValues()
{
    gInsSplitDiseaseKeys = false;
}

} // namespace his::settle
