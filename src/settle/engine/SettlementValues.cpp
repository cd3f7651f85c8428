#include "SettlementValues.h"

namespace his::settle {

bool gInsSplitDiseaseKeys = false;

void resetSettlementValues()
{
    gInsSplitDiseaseKeys = false;
    gSettleReturnCard = QStringLiteral("N");
    gSettleModeSuffix.clear();
}

} // namespace his::settle
