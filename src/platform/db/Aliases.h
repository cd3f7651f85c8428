#pragma once

#include "Dialect.h"

#include <QString>
#include <optional>

namespace his::db {

// One database alias of aliases.ini: the embedded SQLite file or a PostgreSQL server.
// The file holds no credentials.
struct Alias {
    QString name;
    Backend backend = Backend::Sqlite;
    QString file;        // SQLite, relative to the workstation folder
    QString host;        // PostgreSQL
    int port = 5432;
    QString database;
};

// Reads the alias of that name (without case) from the aliases file; nothing when the file
// or the alias is missing or names an unknown driver.
std::optional<Alias> findAlias(const QString& aliasesFile, const QString& name);

} // namespace his::db
