#pragma once

#include "invoice/engine/InvoiceValues.h"

#include <QString>

// Process-wide state of the settlement. The settlement's own inputs and outputs travel in the
// settlement account and the settlement run, not here.
namespace his::settle {

extern bool gInsSplitDiseaseKeys;         // UsesSingleDiseaseKeys of the loaded patient

// The invoice prints read these two: the invoice engine keeps them.
using invoice::gSettleModeSuffix;
using invoice::gSettleReturnCard;

void resetSettlementValues();

} // namespace his::settle
