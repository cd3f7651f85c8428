#include "PrintSettings.h"

namespace his::printing {

PrintSettings& printSettings()
{
    static PrintSettings settings;
    return settings;
}

void resetPrintSettings() { printSettings() = PrintSettings{}; }

} // namespace his::printing
