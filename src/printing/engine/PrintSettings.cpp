/*
 * Keeps one process-wide set of print settings, made at first use, put back to its defaults or
 * filled from the session's charging parameters.
 */
#include "printing/engine/PrintSettings.h"

#include "session/ChargeParameters.h"

namespace his::printing {

PrintSettings& printSettings()
{
    static PrintSettings settings;
    return settings;
}

void resetPrintSettings() { printSettings() = PrintSettings{}; }

void loadPrintSettingsFromParameters()
{
    // These are copies: a later change to the parameters shows only after another call.
    PrintSettings& s = printSettings();
    s.userPageWidth = session::chargeParameters.operatorPrinting.userPageWidth;
    s.userPageHeight = session::chargeParameters.operatorPrinting.userPageHeight;
    s.userPageOrientation = session::chargeParameters.operatorPrinting.userPageOrientation;
    s.printScale = session::chargeParameters.lists.paramPrintscale;
}

} // namespace his::printing
