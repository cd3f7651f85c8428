/*
 * Turns a Windows library name into this platform's file in the workstation folder and loads it
 * from there on request. The path is fixed when the object is built, and load() must succeed
 * before entry points can be resolved.
 */
#include "Library.h"

#include "platform/core/Workstation.h"

#include <QFileInfo>

namespace his::libs {

// Drops any folder part and takes the name with or without its ending, in any case: "abc" and
// "abc.DLL" both give "libabc.so" on Linux.
QString libraryFileName(const QString& windowsName)
{
    QString base = QFileInfo(windowsName).fileName();
    if (base.endsWith(u".dll", Qt::CaseInsensitive))
        base.chop(4);
#if defined(Q_OS_WIN)
    return base + QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("lib") + base + QStringLiteral(".dylib");
#else
    return QStringLiteral("lib") + base + QStringLiteral(".so");
#endif
}

QString libraryPath(const QString& windowsName)
{
    return QFileInfo(workstation::filePath(libraryFileName(windowsName))).absoluteFilePath();
}

bool libraryPresent(const QString& windowsName)
{
    return QFileInfo(libraryPath(windowsName)).isFile();
}

Library::Library(const QString& windowsName) : m_windowsName(windowsName), m_path(libraryPath(windowsName)) {}

// QLibrary does not unload by itself when destroyed. Function pointers taken from entry() must not
// be used after this.
Library::~Library()
{
    unload();
}

bool Library::present() const
{
    return QFileInfo(m_path).isFile();
}

bool Library::load()
{
    // Repeated calls are harmless and do not load again.
    if (m_lib.isLoaded())
        return true;
    m_error.clear();
    // The full path only: a missing file must not fall back to the system's search.
    if (!QFileInfo(m_path).isAbsolute() || !present()) {
        m_error = QStringLiteral("%1 is not in the workstation folder").arg(m_windowsName);
        return false;
    }
    m_lib.setFileName(m_path);
    if (!m_lib.load()) {
        m_error = m_lib.errorString();
        return false;
    }
    return true;
}

void Library::unload()
{
    if (m_lib.isLoaded())
        m_lib.unload();
}

} // namespace his::libs
