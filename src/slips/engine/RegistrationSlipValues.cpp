#include "slips/engine/RegistrationSlipValues.h"

namespace his::slips {

RegistrationSlipValues registrationSlip;

void resetRegistrationSlipValues() { registrationSlip = RegistrationSlipValues{}; }

} // namespace his::slips
