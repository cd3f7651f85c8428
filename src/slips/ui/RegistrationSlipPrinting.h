#pragma once

#include <QString>

namespace his::slips {

// Prints the slip of the registration whose record (registrationSlip) the caller has just filled;
// the number serves only the report to the invoicing system.
void PrintRegistrationSlip(const QString& regNo);

} // namespace his::slips
