#pragma once

#include "widgets/engine/CommandWindow.h"
#include "widgets/ui/WindowHost.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace his::shell {

using widgets::OpenHow;

// What running a row does beyond its way of opening. The rows with OpenHow::Special are the
// main window's own handlers, except Nothing (also Special), which the runner skips.
enum class Handler {
    Open,            // opens windowClass as `how` says (with `choice`, when set)
    Nothing,         // no handler or an empty one: runs nothing
    // The staff check dialog; on OK the ordinary card window, which then takes the dialog's
    // "tag" property and the text of its edit edBRXM00 (SetTag, SetPatientName).
    StaffCardIssue,
    // OpenHow::Special, run by ChildHost::runSpecial:
    ToolBar,       // turns the check mark of its entry over; the tool bar follows it
    SystemParams,  // windowClass modal, then status panel 2 and the tool bar as at first showing
    Password,      // windowClass (the password change window) modal, hour-glass cursor meanwhile
    Lock,          // ShowLockDialog(0)
    ReLogin,       // the re-login
    Exit,          // closes the main window
    Tile,
    Cascade,
    CloseAll,      // asks every child window to close, back-most first
    Calculator,    // calc.exe of the system folder
    About,         // windowClass (the about window) modal
};

// A system parameter that changes what a command does: when its value (trimmed; defaultValue
// when unset) is `value` (whenEqual) or is not (!whenEqual), the row opens the alternative
// window, or shows the refusal instead of any window.
struct CommandChoice {
    QString parameter;
    QString defaultValue;
    QString value;
    bool whenEqual = true;
    QString windowClass;
    OpenHow how = OpenHow::Child;
    QStringList setup;
    QString refusal;
    QString refusalCaption;
};

// One command of the main window: an action (the key of the operator's right) and the menu
// entry that carries it, in menu order.
struct CommandDef {
    QString action;          // component name; empty for an entry not bound to an action
    QString caption;         // the entry's text
    QStringList menuPath;    // top-level menu caption, then submenu captions; empty: no menu entry
    QString key;             // "F2", "Ctrl+F1", "Shift+F3"; empty when none
    bool ownKey = false;     // the entry carries the key itself rather than its action
    QString hint;            // status-bar hint; empty: none
    int picture = -1;        // image-list index of the tool bar picture; -1 none
    QString windowClass;     // class name of the window opened; for Special only the window its handler opens
    OpenHow how = OpenHow::Special;
    QStringList setup;       // set-up calls made before showing, in order ("SetMode:门诊病人购卡")
    bool displayReset = false;            // customer display reset first
    bool closeRegistrationFirst = false;  // the registration window is closed first
    // A separator stands before the entry in its menu; on the first entry of a submenu, before
    // the submenu in its parent menu.
    bool separatorBefore = false;
    Handler handler = Handler::Open;
    std::optional<CommandChoice> choice;
    bool hiddenAtStart = false;  // the menu design hides and disables the entry, whatever the rights
};

// Every command in menu order, then the actions no menu carries.
const std::vector<CommandDef>& commandTable();
// The top-level menus in their order; the last two are the window list and the help menu.
const QStringList& topLevelMenus();
const CommandDef* findCommand(const QString& action);

using widgets::componentNameOf;
// The component name of the registration window, closed first by some commands.
inline constexpr auto RegistrationWindowName = "frmMZSF_BRGH00";

using widgets::createWindow;
using widgets::isWindowClassRegistered;
using widgets::notBuiltWindowClasses;
using widgets::registerWindowClass;
using widgets::unregisterWindowClass;
using widgets::WindowFactory;

using widgets::CommandWindow;
using widgets::parseSetupCall;
using widgets::SetupCall;

// The parameters that choose a command's window. By default the login-time parameter cache;
// the charging subsystem may install its loaded values. nullptr restores the default.
using CommandParameterSource = std::function<QString(const QString& name, const QString& defaultValue)>;
void setCommandParameterSource(CommandParameterSource source);

// What the main window offers to the command runner (so the runner is tested without it).
class ChildHost : public widgets::WindowHost {
public:
    // Special commands (tool bar, lock, re-login, exit, calculator ...).
    virtual void runSpecial(const CommandDef& command) = 0;
};

// Runs a command the way its row says; returns the window it opened or brought forward
// (nullptr for a modal window, freed when its run ends, and for a row that opens none).
// An error while a window is created or set up propagates; the window is freed.
QWidget* runCommand(const CommandDef& command, ChildHost& host);

using widgets::openWindow;
using widgets::runModalWindow;

// The classes OpenChildByName may open: the main window registers these at its first showing.
const QStringList& openByNameClasses();
using widgets::clearOpenByNameClasses;
using widgets::OpenChildByName;
using widgets::registerOpenByNameClass;

} // namespace his::shell
