#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace his::slips {

// Prints the slip of the registration whose record (registrationSlip) the caller has just filled;
// the number serves only the report to the invoicing system.
void PrintRegistrationSlip(const QString& regNo);

// The layout chosen by SF_GHDLX0, filled from the record and printed without preview, or handed to
// the receipt-printing library. Throws on failure: the caller shows it.
void PrintRegistrationSlipDirect();
// The same layout in the overprint preview (the library's own preview for kind 3).
void PreviewRegistrationSlip();

// The file that stands for the printer port on this workstation (Login.INI [Printer] PortFile,
// else "LPT1" in the workstation folder).
QString PrinterPortPath();
// One slip as text on the printer port: an empty line, then its lines. Throws when the port file
// cannot be written.
void PrintRegistrationSlipToPort();
// The lines of one slip, to a port the caller opened (a batch writes one slip after another).
void WriteRegistrationSlipLines(QIODevice& port);
// A batch on the printer port: one empty line, then for each registration number the record the
// caller fills and its lines. A failure is shown, not passed over.
void PrintRegistrationSlipsToPort(const QStringList& regNos, const std::function<void(const QString&)>& fill);

} // namespace his::slips
