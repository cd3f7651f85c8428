/*
 * Holds the slip counter and sets it back to one.
 */
#include "slips/engine/RegistrationSlipValues.h"

namespace his::slips {

int gRegSlipPrintCount = 1;

void resetRegistrationSlipValues() { gRegSlipPrintCount = 1; }

} // namespace his::slips
