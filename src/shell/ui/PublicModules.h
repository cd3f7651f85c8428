#pragma once

#include <QString>
#include <memory>

class QWidget;

namespace his::shell {

// Runs a public module of the module library with the login identity, the working connection's
// Qt name, the application and the screen. Without the library or its entry nothing happens; an
// error the module raises shows "dll_public   Error!".
void RunPublicModule(const QString& moduleName, QWidget* parent = nullptr);

// Removes the files of the folder that match the ";"-separated patterns through the temporary-file
// library. False when the library is not in the workstation folder; throws std::runtime_error when
// it cannot be loaded or lacks its entry.
bool EraseTempFiles(const QString& folder, const QString& patterns);

} // namespace his::shell
