#pragma once

#include "widgets/engine/CommandWindow.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace his::widgets {

// A child window with a close check of its own (unsaved entries): asked before the main window
// closes, before a re-login and when another operator takes the workstation at the lock window;
// false keeps it (and the main window) open.
class ChildCloseCheck {
public:
    virtual ~ChildCloseCheck() = default;
    virtual bool FormCloseQuery() = 0;
};

// The main window as the host of the child windows, as a window sees it: windows open each other
// and find their dialogs' parent through it without knowing the main window's class.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // The open child window with that component name (without case), or nullptr.
    virtual QWidget* findChildWindow(const QString& componentName) = 0;
    virtual void showChild(QWidget* window) = 0;
    virtual void bringForward(QWidget* window) = 0;
    virtual QWidget* hostWidget() = 0;
    // Closes an open child window; by default QWidget::close on it.
    virtual void closeChild(QWidget* window);
};

// The main window installs itself when it opens and leaves with nullptr when it closes.
void setMainWindowHost(WindowHost* host);
// The open main window, or nullptr.
WindowHost* mainWindowHost();
// The main window's widget, the parent of dialogs and new child windows; nullptr when none is open.
QWidget* mainWindowWidget();
// Shows a window as a child of the main window; on its own when none is open.
void showChildWindow(QWidget* window);

// "TfrmMZSF_BRGH00" -> "frmMZSF_BRGH00": the component name of a window of that class.
QString componentNameOf(const QString& className);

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

// Applies one set-up call: the window's own, else the calls every window takes (SetCaption,
// SetTag, HideControl, SetActiveControl); throws for a call the window does not take.
void applySetupCall(QWidget& window, const SetupCall& call);

// Opens a window of a class with set-up calls, as Child, One, Modal, Window or ByName; returns the
// window it opened or brought forward (nullptr for a modal window, freed when its run ends). The
// caption names the command for a placeholder. An error while a window is created or set up
// propagates; the window is freed.
QWidget* openWindow(const QString& className, OpenHow how, const QStringList& setup, WindowHost& host,
                    const QString& caption = {});
// Runs a modal window; `done` sees it and its result before it is freed.
int runModalWindow(const QString& className, const QStringList& setup, WindowHost& host, const QString& caption = {},
                   const std::function<void(QWidget& window, int result)>& done = {});

// The classes OpenChildByName may open: the main window registers them at its first showing.
void registerOpenByNameClass(const QString& className);
void clearOpenByNameClasses();
// Brings the open child of that component name forward, else opens a child of the registered
// class "T" + name; an unregistered name gets the error box and opens nothing.
QWidget* OpenChildByName(const QString& name, WindowHost& host);

} // namespace his::widgets
