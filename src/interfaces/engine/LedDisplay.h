#pragma once

#include "platform/core/Ask.h"

#include <QString>

namespace his::interfaces {

// The folders of the LED price display and of the electronic-wallet exchange, read with the
// charging parameters.
struct DisplayFolders {
    QString gLedDisplayDir;   // leddispjk.ini [LDJK] DIR, else the workstation folder; ends in a separator
    QString gEWalletDir;      // Login.INI [OTHER] DZQBDIR, else the workstation folder

    bool operator==(const DisplayFolders&) const = default;
};

extern DisplayFolders displayFolders;

inline QString& gLedDisplayDir = displayFolders.gLedDisplayDir;
inline QString& gEWalletDir = displayFolders.gEWalletDir;

void resetDisplayFolders();

// The file names the display program and its text have in the LED folder, on every platform.
inline constexpr auto LedDisplayProgramName = "leddisp.exe";
inline constexpr auto LedDisplayTextName = "leddisp.txt";

// Set gLedDisplayDir and gEWalletDir; an error leaves the folder empty.
void ReadLedDisplayDir();
void ReadWalletLogDir();

// Writes the text as the only line of leddisp.txt in gLedDisplayDir and starts leddisp.exe of that
// folder on it, by its full path and without a shell or a wait. 1 when handed over; 0 when the
// folder is missing and cannot be created (after the box saying so) or not set.
int ShowLedDisplayText(Ask& ask, const QString& text);
// The same where the display is in use (parameter SF_LEDDISPJK "Y" and a folder set); else 0.
int ShowLedDisplayIfUsed(Ask& ask, const QString& text);

} // namespace his::interfaces
