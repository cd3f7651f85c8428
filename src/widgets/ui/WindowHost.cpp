/*
 * Creates windows by class name and shows them through a WindowHost as a child, a single instance,
 * a modal dialog or a window of its own. openWindow picks the path by OpenHow; where a window has
 * to be built, create makes it through createWindow and applies the set-up calls before it is
 * shown. A unique_ptr holds the window until it has been shown; after that Qt frees it on close,
 * while a modal one is freed when its run returns. The main window pointer and the open-by-name
 * list are shared by the whole process, and a class must be on that list before its name can open
 * it.
 */
#include "widgets/ui/WindowHost.h"

#include "widgets/ui/Messages.h"
#include "widgets/ui/TfrmPlaceholder.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"

#include <QDialog>
#include <QLoggingCategory>
#include <QWidget>
#include <memory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcWindows, "his.shell.windows")

namespace his::widgets {

namespace {

// Not owned here: setMainWindowHost sets and clears it, so code that uses it must allow for null.
WindowHost* gMainWindowHost = nullptr;

// Exact class names, found without case as the original's class list found them.
QStringList& openByNameRegistry()
{
    // Built at the first call, so a class can be registered without regard to the order in which
    // statics of other files are set up.
    static QStringList names;
    return names;
}

// A new window with its set-up calls applied; freed when a call fails.
std::unique_ptr<QWidget> create(const QString& className, OpenHow how, const QStringList& setup, WindowHost& host,
                                const QString& caption)
{
    std::unique_ptr<QWidget> window(createWindow(className, host.hostWidget()));
    // Only a placeholder is told the caption and the way it was opened; a factory receives nothing
    // but the parent.
    if (auto* placeholder = qobject_cast<TfrmPlaceholder*>(window.get()))
        placeholder->recordOpening(caption, how);
    for (const QString& call : setup)
        applySetupCall(*window, parseSetupCall(call));
    return window;
}

QWidget* showAsChild(std::unique_ptr<QWidget> window, WindowHost& host)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The pointer is released only after this call returns, so a throw here still frees the
    // window.
    host.showChild(window.get());
    return window.release();
}

QWidget* openChildByName(const QString& name, WindowHost& host, const QString& caption)
{
    // The open windows are searched before the list, so an open child comes forward even when its
    // class is not on the list.
    if (QWidget* open = host.findChildWindow(name)) {
        host.bringForward(open);
        return open;
    }
    // "frmX" is looked up as "TfrmX". The spelling from the list, not the caller's, goes on to
    // create.
    const QString wanted = QLatin1Char('T') + name;
    for (const QString& className : openByNameRegistry())
        if (className.compare(wanted, Qt::CaseInsensitive) == 0)
            return showAsChild(create(className, OpenHow::ByName, {}, host, caption), host);
    ShowErrorBox(name + QStringLiteral("没有注册,请在TfrmMain.FormShow中注册! "));
    return nullptr;
}

} // namespace

void WindowHost::closeChild(QWidget* window)
{
    window->close();
}

void setMainWindowHost(WindowHost* host)
{
    gMainWindowHost = host;
}

WindowHost* mainWindowHost()
{
    return gMainWindowHost;
}

QWidget* mainWindowWidget()
{
    return gMainWindowHost ? gMainWindowHost->hostWidget() : nullptr;
}

void showChildWindow(QWidget* window)
{
    if (gMainWindowHost)
        gMainWindowHost->showChild(window);
    else
        window->show();
}

QString componentNameOf(const QString& className)
{
    // Drops one leading T or t at most: "TTest" gives "Test", and a name without it comes back
    // unchanged.
    return className.startsWith(QLatin1Char('T'), Qt::CaseInsensitive) ? className.mid(1) : className;
}

void registerWindowClass(const QString& className, WindowFactory factory)
{
    registry().window(className, std::move(factory));
}

void unregisterWindowClass(const QString& className)
{
    registry().removeWindow(className);
}

bool isWindowClassRegistered(const QString& className)
{
    return registry().hasWindow(className);
}

QWidget* createWindow(const QString& className, QWidget* parent)
{
    const WindowFactory* make = registry().findWindow(className);
    // An unknown class is only logged; the opening goes on with a placeholder.
    if (!make && !notBuiltWindowClasses().contains(className))
        qCWarning(lcWindows) << "window class" << className << "is neither registered nor listed as not built";
    QWidget* window = make ? (*make)(parent) : new TfrmPlaceholder(className, parent);
    // A name set by the factory is kept. Without any name, a later search by component name would
    // not find the window, and One would open a second copy.
    if (window->objectName().isEmpty())
        window->setObjectName(componentNameOf(className));
    return window;
}

// Kept in one place so a window that gets built leaves this list in the same change that
// registers it; a test fails on a command whose window is neither registered nor listed here.
const QStringList& notBuiltWindowClasses()
{
    static const QStringList classes;
    return classes;
}

void applySetupCall(QWidget& window, const SetupCall& call)
{
    // The window's own handler goes first, so it can take over even SetCaption or SetTag; when it
    // returns false, the common calls below are tried.
    if (auto* own = dynamic_cast<CommandWindow*>(&window); own && own->applySetup(call))
        return;
    if (call.name == QLatin1String("SetCaption")) {
        window.setWindowTitle(call.argument);
        return;
    }
    if (call.name == QLatin1String("SetTag")) {
        // Text that is not a number becomes tag 0.
        window.setProperty("tag", call.argument.toInt());
        return;
    }
    if (call.name == QLatin1String("HideControl") || call.name == QLatin1String("SetActiveControl")) {
        // The search covers nested children too. A control that is not found falls through to the
        // throw, just as an unknown call does.
        if (auto* control = window.findChild<QWidget*>(call.argument)) {
            if (call.name == QLatin1String("HideControl"))
                control->hide();
            else
                control->setFocus();
            return;
        }
    }
    throw std::runtime_error(QStringLiteral("窗口%1不能执行设置%2!").arg(window.objectName(), call.name).toStdString());
}

void registerOpenByNameClass(const QString& className)
{
    // Spellings that differ only in case count as one class, and the first one registered stays.
    if (!openByNameRegistry().contains(className, Qt::CaseInsensitive))
        openByNameRegistry() << className;
}

void clearOpenByNameClasses()
{
    openByNameRegistry().clear();
}

QWidget* OpenChildByName(const QString& name, WindowHost& host)
{
    return openChildByName(name, host, QString());
}

int runModalWindow(const QString& className, const QStringList& setup, WindowHost& host, const QString& caption,
                   const std::function<void(QWidget& window, int result)>& done)
{
    std::unique_ptr<QWidget> window = create(className, OpenHow::Modal, setup, host, caption);
    auto* dialog = qobject_cast<QDialog*>(window.get());
    if (!dialog)
        throw std::logic_error("a modal window must be a dialog: " + className.toStdString());
    // A window whose set-up found nothing to show (a cancelled question) is not shown.
    if (window->property("declined").toBool())
        return QDialog::Rejected;
    const int result = ui::runModal(*dialog);
    // Runs only after the dialog has been shown; a declined window returns Rejected without
    // reaching it.
    if (done)
        done(*window, result);
    return result;
}

QWidget* openWindow(const QString& className, OpenHow how, const QStringList& setup, WindowHost& host,
                    const QString& caption)
{
    switch (how) {
    case OpenHow::One:
        // A window already open is brought forward as it stands: the set-up calls are not applied
        // to it again.
        if (QWidget* open = host.findChildWindow(componentNameOf(className))) {
            host.bringForward(open);
            return open;
        }
        return showAsChild(create(className, how, setup, host, caption), host);
    case OpenHow::Child:
        return showAsChild(create(className, how, setup, host, caption), host);
    case OpenHow::Modal:
        runModalWindow(className, setup, host, caption);
        return nullptr;
    case OpenHow::Window: {
        std::unique_ptr<QWidget> window = create(className, how, setup, host, caption);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // A widget with a parent is embedded in it unless it carries a window flag. The flag is
        // set before show because changing it hides a visible widget.
        if (!window->isWindow())
            window->setWindowFlag(Qt::Window);
        window->show();
        return window.release();
    }
    case OpenHow::ByName:
        return openChildByName(componentNameOf(className), host, caption);
    case OpenHow::Special:
        break;
    }
    throw std::logic_error("a special command opens no window by itself: " + className.toStdString());
}

} // namespace his::widgets
