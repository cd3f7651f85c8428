/*
 * Builds a throwaway database for a test process, on PostgreSQL or in an embedded file, and hands
 * out connections to it. The constructor creates the database, applies the schema through an owner
 * connection and then lists the tables and sequences it finds. Resetting works from those lists,
 * so tables created later are not emptied. Other connections use the program's own parameters,
 * which on PostgreSQL means the schema role and not the owner. A helper at the end holds a write
 * open so that tests can meet a busy database.
 */
#include "TestDatabase.h"

#include "EngineFixtures.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdlib>
#include <stdexcept>

namespace his::test {

namespace {
// A variable that is set but empty counts as unset and gives the fallback.
QString env(const char* name, const char* fallback = "")
{
    const QByteArray v = qgetenv(name);
    return QString::fromUtf8(v.isEmpty() ? QByteArray(fallback) : v);
}

db::ConnectParams pgParams(const PgServer& pg, const QString& database, const QString& user, const QString& password,
                           const QString& schema)
{
    db::ConnectParams p;
    p.alias.name = QStringLiteral("TEST");
    p.alias.backend = db::Backend::Postgres;
    p.alias.host = pg.host;
    p.alias.port = pg.port;
    p.alias.database = database;
    p.user = user;
    p.password = password;
    p.schema = schema;
    return p;
}
} // namespace

std::optional<PgServer> PgServer::fromEnvironment()
{
    // The port decides whether there is a cluster at all: unset, non-numeric or not above zero
    // gives nothing, while the other settings fall back to defaults or stay empty.
    const int port = env("HIS_PG_PORT").toInt();
    if (port <= 0)
        return std::nullopt;
    PgServer s;
    s.host = env("HIS_PG_HOST", "127.0.0.1");
    s.port = port;
    s.owner = env("HIS_PG_OWNER", "his_owner");
    s.ownerPassword = env("HIS_PG_OWNER_PASSWORD");
    s.schemaRole = env("HIS_PG_SCHEMA_ROLE", "his_mzsf_01");
    s.schemaPassword = env("HIS_PG_SCHEMA_PASSWORD");
    s.bootstrapRole = env("HIS_PG_BOOTSTRAP_ROLE", "scott");
    s.bootstrapPassword = env("HIS_PG_BOOTSTRAP_PASSWORD");
    return s;
}

db::Backend backendUnderTest()
{
    // Only the exact text "postgres" selects PostgreSQL; any other value runs on SQLite.
    return env("HIS_TEST_BACKEND", "sqlite") == u"postgres" ? db::Backend::Postgres : db::Backend::Sqlite;
}

std::vector<server::SchemaSource> TestDatabase::schemaWithTestTables()
{
    auto sources = server::programSchema();
    sources.push_back(server::loadSchemaFile(QStringLiteral(":/testschema/test_tables.sql")));
    return sources;
}

TestDatabase::TestDatabase(db::Backend backend, const QString& label) : m_backend(backend)
{
    if (backend == db::Backend::Postgres) {
        m_pg = PgServer::fromEnvironment();
        if (!m_pg)
            throw std::runtime_error("HIS_PG_PORT is not set: run the tests through scripts/test");
        // Process id and a random number from 0 to 999999 keep apart test processes that share the
        // cluster, for example his_t_4711_52.
        m_pgDatabase = QStringLiteral("his_%1_%2_%3")
                           .arg(label)
                           .arg(QCoreApplication::applicationPid())
                           .arg(QRandomGenerator::global()->bounded(1000000));
        {
            // The new database cannot be connected to before it exists, so this goes through the
            // "postgres" one. PostgreSQL refuses CREATE DATABASE inside a transaction, hence a
            // standalone statement and no save scope.
            auto maintenance = db::Connection::open(QStringLiteral("Maintenance"),
                pgParams(*m_pg, QStringLiteral("postgres"), m_pg->owner, m_pg->ownerPassword, {}));
            maintenance->execStandalone(QStringLiteral("CREATE DATABASE %1").arg(m_pgDatabase));
        }
        // The connection already names the schema that the next statements create; the catalogue
        // queries below find their tables through current_schema().
        m_owner = db::Connection::open(QStringLiteral("Owner"),
            pgParams(*m_pg, m_pgDatabase, m_pg->owner, m_pg->ownerPassword, m_pg->schemaRole));
        db::SaveScope save(*m_owner);
        m_owner->execDdl(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(m_pg->schemaRole));
        save.commit();
    } else {
        db::ConnectParams p;
        p.alias.name = QStringLiteral("TEST");
        p.alias.file = m_dir.filePath(QStringLiteral("his_test.db"));
        p.createIfMissing = true;
        m_owner = db::Connection::open(QStringLiteral("Owner"), p);
    }
    server::ensureSchema(*m_owner, server::DatabaseKind::Test, schemaWithTestTables(),
                         m_pg ? m_pg->roles() : server::PgRoles{});
    // The tables left out are those a reset must not empty: the schema's own record and, on
    // SQLite, the sequence table, whose rows have to stay because reset sets their values back to
    // 0.
    const QString tablesSql = backend == db::Backend::Postgres
        ? QStringLiteral("SELECT table_name AS name FROM information_schema.tables WHERE table_schema = current_schema() "
                         "AND table_type = 'BASE TABLE' AND UPPER(table_name) <> 'HIS_SCHEMA'")
        : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                         "AND UPPER(name) NOT IN ('HIS_SCHEMA', 'HIS_SEQUENCE')");
    for (const db::Row& r : m_owner->query(tablesSql))
        m_tables.append(r.str(u"name"));
    if (backend == db::Backend::Postgres)
        for (const db::Row& r : m_owner->query(QStringLiteral(
                 "SELECT sequence_name AS name FROM information_schema.sequences WHERE sequence_schema = current_schema()")))
            m_sequences.append(r.str(u"name"));
}

TestDatabase::~TestDatabase()
{
    // The owner connection is closed before the database is dropped. FORCE ends sessions that
    // other connections still hold, which would otherwise make the drop fail. Errors are caught
    // because an exception leaving a destructor ends the process.
    m_owner.reset();
    if (m_pg) {
        try {
            auto maintenance = db::Connection::open(QStringLiteral("Maintenance"),
                pgParams(*m_pg, QStringLiteral("postgres"), m_pg->owner, m_pg->ownerPassword, {}));
            maintenance->execStandalone(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase));
        } catch (const std::exception&) {
            // The throwaway cluster goes with its folder anyway.
        }
    }
}

db::ConnectParams TestDatabase::programParams() const
{
    if (m_pg)
        return pgParams(*m_pg, m_pgDatabase, m_pg->schemaRole, m_pg->schemaPassword, m_pg->schemaRole);
    // The file path must stay the same as the one the constructor opened, or connections would
    // look at another database.
    db::ConnectParams p;
    p.alias.name = QStringLiteral("TEST");
    p.alias.file = m_dir.filePath(QStringLiteral("his_test.db"));
    return p;
}

std::unique_ptr<db::Connection> TestDatabase::connect(const QString& databaseName) const
{
    return db::Connection::open(databaseName, programParams());
}

void TestDatabase::reset()
{
    db::SaveScope save(*m_owner);
    if (m_pg) {
        // All tables go into one TRUNCATE because PostgreSQL refuses to truncate a table that is
        // referenced by a foreign key from a table outside the statement.
        if (!m_tables.isEmpty())
            m_owner->execDdl(QStringLiteral("TRUNCATE ") + m_tables.join(QStringLiteral(", ")));
        for (const QString& s : m_sequences)
            m_owner->execDdl(QStringLiteral("ALTER SEQUENCE %1 RESTART").arg(s));
    } else {
        for (const QString& t : m_tables)
            m_owner->execDdl(QStringLiteral("DELETE FROM ") + t);
        m_owner->execDdl(QStringLiteral("UPDATE HIS_SEQUENCE SET VALUE = 0"));
    }
    save.commit();
}

QByteArray testAliasesIni(const db::ConnectParams& p)
{
    // Holds only where the database is; user and password are not written.
    QByteArray aliases = "[TESTDB]\r\n";
    if (p.alias.backend == db::Backend::Postgres)
        aliases += "driver=postgres\r\nhost=" + p.alias.host.toUtf8() + "\r\nport=" + QByteArray::number(p.alias.port) +
                   "\r\ndatabase=" + p.alias.database.toUtf8() + "\r\n";
    else
        aliases += "driver=sqlite\r\nfile=" + p.alias.file.toUtf8() + "\r\n";
    return aliases;
}

HeldWriteLock::HeldWriteLock()
{
    // The busy wait is set for the whole process, so the destructor has to put the default back.
    // The insert is what takes SQLite's write lock, and it lasts because the save is left open.
    db::setBusyTimeoutMs(50);
    m_holder = database().connect(QStringLiteral("Holder"));
    m_save = std::make_unique<db::SaveScope>(*m_holder);
    m_holder->exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (1, 'held')"));
}

void HeldWriteLock::release()
{
    // The save goes before the connection it works on. Calling this again does nothing, as both
    // pointers are then null, so the destructor can call it after a test already has.
    m_save.reset();   // an unfinished save rolls back
    m_holder.reset();
}

HeldWriteLock::~HeldWriteLock()
{
    release();
    db::setBusyTimeoutMs(db::DefaultBusyTimeoutMs);
}

} // namespace his::test
