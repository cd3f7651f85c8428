#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <vector>

namespace his::server {

// Only a database marked as demo or test is ever rebuilt when the schema changes.
enum class DatabaseKind { Production, Demo, Test };

struct SchemaSource {
    QString name;
    QString text;
};

// The PostgreSQL roles: the owner runs the DDL, the schema role reads and writes data, the
// bootstrap role reads the password table and writes the connection log.
struct PgRoles {
    QString owner;
    QString schemaRole;
    QString bootstrapRole;
};

// The program's schema files (schema/*.sql), in name order.
std::vector<SchemaSource> programSchema();
// Reads schema files from Qt resources or disk.
SchemaSource loadSchemaFile(const QString& path);

// Builds the schema when the database has none, rebuilds it when its hash changed and the
// database is a demo or test one, and refuses (DbError) to touch any other database.
// `owner` is connected as the owner role (on PostgreSQL with the schema as its search path).
// Returns true when it built.
bool ensureSchema(db::Connection& owner, DatabaseKind kind, const std::vector<SchemaSource>& sources,
                  const PgRoles& roles = {});

// The hash the schema files give on this backend.
QString schemaHash(db::Backend backend, const std::vector<SchemaSource>& sources);

// Splits a schema file into statements and writes each in the dialect of the connection.
QStringList translateSchema(const db::Dialect& dialect, const QString& text, const PgRoles& roles);

} // namespace his::server
