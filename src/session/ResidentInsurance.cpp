/*
 * Keeps one process-wide set of resident scheme values; a reset assigns a default-constructed set.
 */
#include "ResidentInsurance.h"

namespace his::session {

namespace {
ResidentInsurance gResidentInsurance;
}

ResidentInsurance& residentInsurance() { return gResidentInsurance; }

void resetResidentInsurance() { gResidentInsurance = ResidentInsurance{}; }

} // namespace his::session
