#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

class QIcon;

namespace his::shell {

extern bool gLoginSucceeded;  // the login window let an operator in
// The date and time formats every window shows (Qt patterns of "YYYY.MM.DD" and "HH24:MI:SS").
extern QString gShortDateFormat;
extern QString gShortTimeFormat;

// Title, system code, money format and the charging keys of Login.INI.
void InitSystemIdentity();

// The steps of the start-up that later windows fill in; the program passes the real ones.
struct StartupSteps {
    std::function<void()> afterSettings;               // e.g. prepare the demo database
    std::function<void()> login;                       // sets gLoginSucceeded
    // What runs beside the session once logged in (background work), kept until the program ends.
    std::function<std::shared_ptr<void>()> afterLogin;
    std::function<std::unique_ptr<QWidget>()> mainWindow;
    std::function<int()> runLoop;                      // the message loop
};

// The identity, then the settings, what the subsystems put into the workstation folder, data module, one instance per workstation, login,
// main window and the message loop. Returns the process's exit code.
// The program's icon, drawn in code (no image file to ship).
QIcon ProgramIcon();
int RunApplication(const StartupSteps& steps);

// Shows the login window modally; gLoginSucceeded tells how it ended.
void RunLoginWindow();
// Applies the operator's skin (XT_YHCS00 SYSTEMSKIN): a style sheet in skins/ of the workstation folder.
void LoadOperatorSkin();

} // namespace his::shell
