#pragma once

#include "widgets/engine/CommandWindow.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace his::shell {

// How a command opens its window.
enum class OpenHow {
    Child,    // a new child window each time
    One,      // the one child window of its kind: brought forward when open
    Modal,    // a modal dialog
    Window,   // a separate window, not modal
    ByName,   // OpenChildByName with the window's component name
    Special,  // the main window handles it itself (tool bar, lock, re-login, exit, calculator ...)
};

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

// "TfrmMZSF_BRGH00" -> "frmMZSF_BRGH00": the component name of a window of that class.
QString componentNameOf(const QString& className);
// The component name of the registration window, closed first by some commands.
inline constexpr auto RegistrationWindowName = "frmMZSF_BRGH00";

// Windows by class name, kept in the program's registry (each subsystem registers its own). A
// class a later step builds opens a placeholder that says it is not built yet and records how it
// was opened; those classes are listed in notBuiltWindowClasses.
using WindowFactory = std::function<QWidget*(QWidget* parent)>;
void registerWindowClass(const QString& className, WindowFactory factory);
void unregisterWindowClass(const QString& className);
bool isWindowClassRegistered(const QString& className);
// A window without an objectName gets its component name.
QWidget* createWindow(const QString& className, QWidget* parent);
// The window classes the commands and the main window name that are not built yet.
const QStringList& notBuiltWindowClasses();

using widgets::CommandWindow;
using widgets::parseSetupCall;
using widgets::SetupCall;

// The parameters that choose a command's window. By default the login-time parameter cache;
// the charging subsystem may install its loaded values. nullptr restores the default.
using CommandParameterSource = std::function<QString(const QString& name, const QString& defaultValue)>;
void setCommandParameterSource(CommandParameterSource source);

// What the main window offers to the command runner (so the runner is tested without it).
class ChildHost {
public:
    virtual ~ChildHost() = default;
    // The open child window with that component name (without case), or nullptr.
    virtual QWidget* findChildWindow(const QString& componentName) = 0;
    virtual void showChild(QWidget* window) = 0;
    virtual void bringForward(QWidget* window) = 0;
    virtual QWidget* hostWidget() = 0;
    // Special commands (tool bar, lock, re-login, exit, calculator ...).
    virtual void runSpecial(const CommandDef& command) = 0;
    // Closes an open child window; by default QWidget::close on it.
    virtual void closeChild(QWidget* window);
};

// Runs a command the way its row says; returns the window it opened or brought forward
// (nullptr for a modal window, freed when its run ends, and for a row that opens none).
// An error while a window is created or set up propagates; the window is freed.
QWidget* runCommand(const CommandDef& command, ChildHost& host);

// Opens a window of a class with set-up calls, as Child, One, Modal or Window; for the main
// window's special handlers (system parameters, password, about). The caption names the
// command for a placeholder.
QWidget* openWindow(const QString& className, OpenHow how, const QStringList& setup, ChildHost& host,
                    const QString& caption = {});
// Runs a modal window; `done` sees it and its result before it is freed.
int runModalWindow(const QString& className, const QStringList& setup, ChildHost& host, const QString& caption = {},
                   const std::function<void(QWidget& window, int result)>& done = {});

// The classes OpenChildByName may open: the main window registers these at its first showing.
const QStringList& openByNameClasses();
void registerOpenByNameClass(const QString& className);
void clearOpenByNameClasses();
// Brings the open child of that component name forward, else opens a child of the registered
// class "T" + name; an unregistered name gets the error box and opens nothing.
QWidget* OpenChildByName(const QString& name, ChildHost& host);

} // namespace his::shell
