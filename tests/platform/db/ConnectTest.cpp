/*
 * Covers how a database is looked up, opened and refused. Aliases are read from an ini file that
 * the fixture writes into the workstation folder, ConnectParams carries the chosen alias to
 * Connection::open, and failures arrive as DbError with an Oracle code. The tests about logins and
 * roles run on PostgreSQL alone.
 */
#include "support/EngineFixtures.h"
#include "platform/db/Connection.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace his;
using namespace his::db;

namespace {

class Connect : public test::EngineDbTest {
protected:
    // The file is closed by its destructor on return, so the text is on disk before the caller
    // uses the path. The open is checked with EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    QString writeAliases(const QByteArray& text)
    {
        const QString path = workstationDir.filePath(QStringLiteral("aliases.ini"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
};

TEST_F(Connect, ReadsAliasesWithoutCaseAndRefusesIncompleteOnes)
{
    // The text mixes CRLF with LF and driver with Driver, and the reader has to accept them all.
    // The section nofile lacks the path that SQLite needs, and odd names a driver that is neither
    // backend; both must read as no alias.
    const QString path = writeAliases(
        "[HISDEMO]\r\ndriver=sqlite\r\nfile=demo.db\r\n"
        "[Central]\nDriver=postgres\nhost=db1\nport=6543\ndatabase=his\n"
        "[nofile]\ndriver=sqlite\n[odd]\ndriver=oracle\n");
    const auto demo = findAlias(path, QStringLiteral("hisdemo"));
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->backend, Backend::Sqlite);
    EXPECT_EQ(demo->file, "demo.db");
    const auto central = findAlias(path, QStringLiteral("CENTRAL"));
    ASSERT_TRUE(central);
    EXPECT_EQ(central->backend, Backend::Postgres);
    EXPECT_EQ(central->host, "db1");
    EXPECT_EQ(central->port, 6543);
    EXPECT_FALSE(findAlias(path, QStringLiteral("nofile")));
    EXPECT_FALSE(findAlias(path, QStringLiteral("odd")));
    EXPECT_FALSE(findAlias(path, QStringLiteral("missing")));
    EXPECT_FALSE(findAlias(workstationDir.filePath(QStringLiteral("none.ini")), QStringLiteral("HISDEMO")));
}

TEST_F(Connect, AMissingDatabaseFileFailsLikeAnUnknownServer)
{
    ConnectParams p;
    p.alias.name = QStringLiteral("GONE");
    p.alias.file = QStringLiteral("gone.db");
    p.folder = workstationDir.path();
    try {
        Connection::open(QStringLiteral("His_DB"), p);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.oraCode(), ora::UnknownAlias);
    }
    // SQLite creates a missing file when it opens one with its default flags, which would turn a
    // mistyped name into an empty database. The failed open must leave nothing behind.
    EXPECT_FALSE(QFile::exists(workstationDir.filePath(QStringLiteral("gone.db"))));
}

TEST_F(Connect, AWrongPasswordIsRefusedOnTheServer)
{
    if (test::backendUnderTest() != Backend::Postgres)
        GTEST_SKIP() << "SQLite has no logins";
    ConnectParams p = test::database().programParams();
    p.password = QStringLiteral("wrong");
    try {
        Connection::open(QStringLiteral("His_DB"), p);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.oraCode(), ora::LogonDenied) << e.text().toStdString();
        // The message may be shown to a user, so it must not repeat the password that was tried.
        EXPECT_FALSE(e.text().contains(QStringLiteral("wrong")));
    }
}

TEST_F(Connect, TheSchemaRoleMayNotChangeTheSchema)
{
    if (test::backendUnderTest() != Backend::Postgres)
        GTEST_SKIP() << "SQLite has no roles";
    // A save is open so that the refusal is about the right to drop the table and not about
    // writing outside a save.
    SaveScope save(db());
    EXPECT_THROW(db().execDdl(QStringLiteral("DROP TABLE TST_LOG")), DbError);
}

} // namespace

namespace {

TEST_F(Connect, SessionInfoNamesThisConnectionsSession)
{
    ConnectParams p = test::database().programParams();
    p.applicationName = QStringLiteral("his_workstation");
    auto a = Connection::open(QStringLiteral("A"), p);
    auto b = Connection::open(QStringLiteral("B"), p);
    const SessionInfo sa = a->sessionInfo(), sb = b->sessionInfo();
    EXPECT_EQ(sa.program, "his_workstation");
    EXPECT_FALSE(sa.sid.isEmpty());
    EXPECT_FALSE(sa.serial.isEmpty());
    // Both sessions are open at once, so they must be distinguishable. Comparing the pair allows
    // one half to be equal as long as the other differs.
    EXPECT_NE(std::make_pair(sa.sid, sa.serial), std::make_pair(sb.sid, sb.serial));
}

} // namespace
