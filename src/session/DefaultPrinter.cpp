/*
 * Holds one process-wide printer name, empty until something assigns it.
 */
#include "session/DefaultPrinter.h"

namespace his::session {

QString gDefaultPrinterName;

} // namespace his::session
