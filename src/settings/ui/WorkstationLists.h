#pragma once

#include <QStringList>
#include <functional>

// What the workstation has installed: its input methods and its printers. The program asks the
// system; tests put their own lists in.
namespace his::settings {

// The input methods listed in "InputMethods.txt" of the workstation folder, one a line.
QStringList InstalledInputMethods();
QStringList InstalledPrinters();
void setInstalledInputMethods(std::function<QStringList()> list);   // empty function: the system's
void setInstalledPrinters(std::function<QStringList()> list);

// The saved look-up and input-method settings put into the windows now open (their look-up edits
// and free-text edits), as the windows would take them when opening.
void ApplyLookupSettingsToOpenWindows();

} // namespace his::settings
