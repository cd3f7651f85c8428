#pragma once

#include <QString>
#include <memory>

class QWidget;

namespace his::db {
class Connection;
}

namespace his::shell {

// Runs a public module of the module library with the login identity, the working connection's
// Qt name, the application and the screen. Without the library or its entry nothing happens; an
// error the module raises shows "dll_public   Error!".
void RunPublicModule(const QString& moduleName, QWidget* parent = nullptr);

// Removes the files of the folder that match the ";"-separated patterns through the temporary-file
// library. False when the library is not in the workstation folder; throws std::runtime_error when
// it cannot be loaded or lacks its entry.
bool EraseTempFiles(const QString& folder, const QString& patterns);

// The report centre's own connection: a second session on the working connection's database,
// as the same schema role (no password text of its own). gReportAdoConnected says whether it is open.
extern bool gReportAdoConnected;
bool ConnectReportAdo();
db::Connection* reportAdoConnection();
void closeReportAdo();

} // namespace his::shell
