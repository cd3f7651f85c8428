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
    PrintSettings& s = printSettings();
    s.userPageWidth = session::gUserPageWidth;
    s.userPageHeight = session::gUserPageHeight;
    s.userPageOrientation = session::gUserPageOrientation;
    s.printScale = session::gParamPrintscale;
}

} // namespace his::printing
