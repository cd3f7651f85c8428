/*
 * Supplies the settlement subsystem's reset hook, which has nothing to clear.
 */
#include "SettlementValues.h"

namespace his::settle {

void resetSettlementValues() {}

} // namespace his::settle
