#pragma once

#include <QString>

namespace his::printing {

// The operator's print switches that the printing routines read. They belong to the charging
// parameters; until the parameter loader fills them, they hold the parameters' defaults.
struct PrintSettings {
    QString userPageWidth = QStringLiteral("210");    // SF_USER_PageWidth, millimetres as text
    QString userPageHeight = QStringLiteral("270");   // SF_USER_PageHeigh
    QString userPageOrientation = QStringLiteral("0"); // SF_USER_PageDirect: "0" portrait, else landscape
    QString printScale = QStringLiteral("Y");         // SF_PRINTSCALE: "Y" fits grid columns to the band
};

PrintSettings& printSettings();
void resetPrintSettings();
// Takes the switches from the charging parameters just loaded.
void loadPrintSettingsFromParameters();

} // namespace his::printing
