/*
 * Maps window class names to factories through the shared registry and builds windows from them.
 * createWindow falls back to a placeholder for an unregistered name and logs a warning unless the
 * name is listed as not built.
 */
#include "shell/engine/Commands.h"
#include "shell/ui/TfrmPlaceholder.h"
#include "platform/registry/Registry.h"

#include <QLoggingCategory>
#include <QWidget>

Q_LOGGING_CATEGORY(lcWindows, "his.shell.windows")

namespace his::shell {

QString componentNameOf(const QString& className)
{
    // Only one leading letter goes, in either case: "TfrmMain" gives "frmMain".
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
    if (!make && !notBuiltWindowClasses().contains(className))
        qCWarning(lcWindows) << "window class" << className << "is neither registered nor listed as not built";
    QWidget* window = make ? (*make)(parent) : new TfrmPlaceholder(className, parent);
    // A name set by the factory stays; otherwise the window gets one by which it can be found.
    if (window->objectName().isEmpty())
        window->setObjectName(componentNameOf(className));
    return window;
}

} // namespace his::shell
