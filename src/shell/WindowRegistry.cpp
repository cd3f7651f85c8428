/*
 * Creates windows by class name from a shared map of factories. A class must be registered before
 * createWindow can build it; an unregistered name yields a placeholder, not null.
 */
#include "Commands.h"
#include "TfrmPlaceholder.h"

#include <QHash>
#include <QWidget>

namespace his::shell {

namespace {

QHash<QString, WindowFactory>& factories()
{
    // Built on first use, so registrations made during static initialisation find it ready.
    static QHash<QString, WindowFactory> map;
    return map;
}

} // namespace

QString componentNameOf(const QString& className)
{
    return className.startsWith(QLatin1Char('T'), Qt::CaseInsensitive) ? className.mid(1) : className;
}

void registerWindowClass(const QString& className, WindowFactory factory)
{
    factories().insert(className, std::move(factory));
}

void unregisterWindowClass(const QString& className)
{
    factories().remove(className);
}

bool isWindowClassRegistered(const QString& className)
{
    return factories().contains(className);
}

QWidget* createWindow(const QString& className, QWidget* parent)
{
    const auto it = factories().constFind(className);
    QWidget* window = it != factories().constEnd() ? (*it)(parent) : new TfrmPlaceholder(className, parent);
    // A name the factory has set is kept; otherwise "TfrmAbout" gives "frmAbout".
    if (window->objectName().isEmpty())
        window->setObjectName(componentNameOf(className));
    return window;
}

} // namespace his::shell
