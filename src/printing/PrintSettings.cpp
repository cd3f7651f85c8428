/*
 * Keeps one process-wide set of print settings, made at first use, which can be put back to its
 * defaults or filled from the global charging parameters.
 */
#include "PrintSettings.h"

#include "common/ChargeParameters.h"

namespace his::printing {

PrintSettings& printSettings()
{
    static PrintSettings settings;
    return settings;
}

void resetPrintSettings() { printSettings() = PrintSettings{}; }

void loadPrintSettingsFromParameters()
{
    PrintSettings& s = printSettings();
    s.userPageWidth = common::gUserPageWidth;
    s.userPageHeight = common::gUserPageHeight;
    s.userPageOrientation = common::gUserPageOrientation;
    s.printScale = common::gParamPrintscale;
}

} // namespace his::printing
