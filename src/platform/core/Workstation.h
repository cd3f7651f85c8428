#pragma once

#include <QString>

namespace his::workstation {

// The workstation folder: the program's own folder when it holds Login.INI, otherwise the
// per-user data folder, created with a default Login.INI and aliases.ini. It is also made the
// working directory, so files the program writes "in the current directory" land here.
QString folder();
// Resolves (once) and enters the workstation folder; returns it.
QString enter();
// Tests and tools point the workstation at a folder of their own; it is entered at once.
void setFolder(const QString& path);
QString filePath(const QString& name);
// Writes the default Login.INI and aliases.ini into the folder where they are missing.
void writeDefaults(const QString& path);

// The alias of the embedded demo database named by the default Login.INI.
inline constexpr auto DemoAlias = "HISDEMO";

} // namespace his::workstation
