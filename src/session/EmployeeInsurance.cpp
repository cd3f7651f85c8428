/*
 * Keeps one process-wide record, handed out by reference; a reset assigns defaults in place.
 */
#include "EmployeeInsurance.h"

namespace his::session {

namespace {
EmployeeInsurance gEmployeeInsurance;
}

EmployeeInsurance& employeeInsurance() { return gEmployeeInsurance; }

void resetEmployeeInsurance() { gEmployeeInsurance = EmployeeInsurance{}; }

} // namespace his::session
