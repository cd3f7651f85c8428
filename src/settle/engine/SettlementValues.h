#pragma once

#include <QString>

// Process-wide state of the settlement: none is left. The settlement's inputs and outputs travel
// in the settlement account and the settlement run; the reset stays for the subsystem's hook.
namespace his::settle {

void resetSettlementValues();

} // namespace his::settle
