#pragma once

#include "platform/db/Connection.h"
#include "server/Schema.h"

#include <QTemporaryDir>
#include <memory>

namespace his::test {

// Where the tests' PostgreSQL cluster is, from the environment scripts/test sets.
struct PgServer {
    QString host;
    int port = 0;
    QString owner, ownerPassword;
    QString schemaRole, schemaPassword;
    QString bootstrapRole, bootstrapPassword;
    static std::optional<PgServer> fromEnvironment();
    server::PgRoles roles() const { return {owner, schemaRole, bootstrapRole}; }
};

db::Backend backendUnderTest();
// Another writer holding the embedded file for as long as this lives, and a short busy wait for
// everyone else (back to the program's wait afterwards).
class HeldWriteLock {
public:
    HeldWriteLock();
    ~HeldWriteLock();
    // The other writer gives the file up.
    void release();

private:
    std::unique_ptr<db::Connection> m_holder;
    std::unique_ptr<db::SaveScope> m_save;
};

// An aliases.ini naming the database of `p` as alias TESTDB, as a workstation would hold it.
QByteArray testAliasesIni(const db::ConnectParams& p);

// One database for a test process (or a benchmark): built from the program's schema and the
// test tables, reset between tests. On PostgreSQL it is a fresh database under the cluster's
// roles, dropped at the end.
class TestDatabase {
public:
    explicit TestDatabase(db::Backend backend, const QString& label = QStringLiteral("t"));
    ~TestDatabase();

    db::Backend backend() const { return m_backend; }
    // A new connection as the program's schema role (threads each open their own).
    std::unique_ptr<db::Connection> connect(const QString& databaseName = QStringLiteral("His_DB")) const;
    db::ConnectParams programParams() const;
    db::Connection& owner() { return *m_owner; }
    // Empties every table but the schema's own and restarts the sequences.
    void reset();

    static std::vector<server::SchemaSource> schemaWithTestTables();

private:
    db::Backend m_backend;
    QTemporaryDir m_dir;
    std::optional<PgServer> m_pg;
    QString m_pgDatabase;
    std::unique_ptr<db::Connection> m_owner;
    QStringList m_tables;
    QStringList m_sequences;
};

} // namespace his::test
