#pragma once

#include "slips/engine/RegistrationSlipValues.h"

#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace his::slips {

// Prints the slip of the registration whose record the caller has just filled; the number serves
// only the report to the invoicing system. The printers add what they derive to the record.
void PrintRegistrationSlip(RegistrationSlipValues& slip, const QString& regNo);

// The layout chosen by SF_GHDLX0, filled from the record and printed without preview, or handed to
// the receipt-printing library. Throws on failure: the caller shows it.
void PrintRegistrationSlipDirect(RegistrationSlipValues& slip);
// The same layout in the overprint preview (the library's own preview for kind 3).
void PreviewRegistrationSlip(RegistrationSlipValues& slip);

// The file that stands for the printer port on this workstation (Login.INI [Printer] PortFile,
// else "LPT1" in the workstation folder).
QString PrinterPortPath();
// One slip as text on the printer port: an empty line, then its lines. Throws when the port file
// cannot be written.
void PrintRegistrationSlipToPort(const RegistrationSlipValues& slip);
// The lines of one slip, to a port the caller opened (a batch writes one slip after another).
void WriteRegistrationSlipLines(QIODevice& port, const RegistrationSlipValues& slip);
// A batch on the printer port: one empty line, then for each registration number the record the
// caller fills and its lines. A failure is shown, not passed over.
void PrintRegistrationSlipsToPort(const QStringList& regNos,
                                  const std::function<RegistrationSlipValues(const QString&)>& fill);

} // namespace his::slips
