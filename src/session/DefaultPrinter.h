#pragma once

#include <QString>

namespace his::session {

// The workstation's default printer at start; a window that printed elsewhere switches back to it.
extern QString gDefaultPrinterName;

} // namespace his::session
