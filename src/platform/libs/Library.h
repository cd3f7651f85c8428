#pragma once

#include <QLibrary>
#include <QString>

// Outside libraries (card readers, POS, bridges) loaded by name with typed entry points.
namespace his::libs {

// The platform's file for a library the program names by its Windows file name, always in the
// workstation folder: "ICK_DLL.dll" is "<folder>/libICK_DLL.so" on Linux. Never a bare name: the
// system's search order would let a planted library in.
QString libraryFileName(const QString& windowsName);
QString libraryPath(const QString& windowsName);
// True when the library's file is in the workstation folder.
bool libraryPresent(const QString& windowsName);

// One outside library, loaded only by its full path in the workstation folder.
class Library {
public:
    explicit Library(const QString& windowsName);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const QString& windowsName() const { return m_windowsName; }
    const QString& path() const { return m_path; }
    bool present() const;
    // False when the file is missing or cannot be loaded (errorString() says why).
    bool load();
    bool isLoaded() const { return m_lib.isLoaded(); }
    void unload();
    QString errorString() const { return m_error; }

    // The entry point as a typed function pointer; nullptr when the library is not loaded or
    // has no such entry.
    template <class F>
    F entry(const char* name)
    {
        if (!m_lib.isLoaded())
            return nullptr;
        return reinterpret_cast<F>(m_lib.resolve(name));
    }

private:
    QString m_windowsName;
    QString m_path;
    QLibrary m_lib;
    QString m_error;
};

} // namespace his::libs
