/*
 * Checks how the schema text becomes statements for each database backend, and when an existing
 * database may be rebuilt from it. The translation tests need no database: they compare the
 * statement lists for PostgreSQL and SQLite. The other test works on the owner connection of the
 * test database, changes the kind recorded in HIS_SCHEMA and has to put it back.
 */
#include "support/EngineFixtures.h"
#include "server/Schema.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::db;
using namespace his::server;

namespace {

TEST(SchemaText, TranslatesTypeWordsSequencesAndGrantsPerBackend)
{
    const QString text = QStringLiteral(
        "-- a comment; with a semicolon\n"
        "CREATE TABLE SF_X (\n  JE0000 MONEY NOT NULL,\n  DJ0000 MONEY4,\n  SL0000 QTY,\n  MC0000 TEXT,\n"
        "  XH0000 INT,\n  ID0000 BIGINT PRIMARY KEY\n);\n"
        "CREATE SEQUENCE SQ_SF_X_ID0000;\n"
        "GRANT SELECT ON SF_X TO {bootstrap_role};\n");
    // The third name replaces {bootstrap_role} in the grant, where it comes out quoted as "boot".
    const PgRoles roles{QStringLiteral("o"), QStringLiteral("app"), QStringLiteral("boot")};
    const QStringList pg = translateSchema(Dialect(Backend::Postgres), text, roles);
    // Table, sequence and grant make three statements. The semicolon inside the leading comment
    // must not split off a fourth.
    ASSERT_EQ(pg.size(), 3);
    EXPECT_TRUE(pg[0].contains(QStringLiteral("JE0000 NUMERIC(14,2) NOT NULL")));
    EXPECT_TRUE(pg[0].contains(QStringLiteral("DJ0000 NUMERIC(14,4)")));
    EXPECT_TRUE(pg[0].contains(QStringLiteral("ID0000 BIGINT PRIMARY KEY")));
    EXPECT_EQ(pg[1], QStringLiteral("CREATE SEQUENCE SQ_SF_X_ID0000 START 1"));
    EXPECT_EQ(pg[2], QStringLiteral("GRANT SELECT ON SF_X TO \"boot\""));
    const QStringList lite = translateSchema(Dialect(Backend::Sqlite), text, roles);
    // One statement fewer than for PostgreSQL: the grant is dropped, and the sequence becomes a
    // row in HIS_SEQUENCE.
    ASSERT_EQ(lite.size(), 2);
    EXPECT_TRUE(lite[0].contains(QStringLiteral("JE0000 REAL NOT NULL")));
    EXPECT_TRUE(lite[1].startsWith(QStringLiteral("INSERT INTO HIS_SEQUENCE")));
}

class SchemaRunner : public test::EngineDbTest {};

TEST_F(SchemaRunner, BuildsOnceAndRebuildsOnlyATestOrDemoDatabaseWhenTheHashChanges)
{
    Connection& owner = test::database().owner();
    const auto sources = test::TestDatabase::schemaWithTestTables();
    // False means nothing was built, because the stored hash already matches these sources.
    EXPECT_FALSE(ensureSchema(owner, DatabaseKind::Test, sources, {}));
    EXPECT_EQ(owner.queryValue(QStringLiteral("SELECT VAL FROM HIS_SCHEMA WHERE ITEM = 'hash'")).toString(),
              schemaHash(owner.backend(), sources));
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT DUMMY FROM DUAL")).toString(), "X");

    // A production database is never rebuilt, whatever the files say.
    {
        SaveScope save(owner);
        owner.exec(QStringLiteral("UPDATE HIS_SCHEMA SET VAL = 'production' WHERE ITEM = 'kind'"));
        save.commit();
    }
    auto changed = sources;
    // One more source is enough to change the hash, so the call below can't return early as the
    // first one did.
    changed.push_back({QStringLiteral("zz.sql"), QStringLiteral("CREATE TABLE ZZ_NEW (A TEXT);")});
    EXPECT_THROW(ensureSchema(owner, DatabaseKind::Test, changed, {}), DbError);
    {
        // The kind was committed above, so no rollback undoes it. EXPECT_THROW lets the test run
        // on to this point even when it fails.
        SaveScope save(owner);
        owner.exec(QStringLiteral("UPDATE HIS_SCHEMA SET VAL = 'test' WHERE ITEM = 'kind'"));
        save.commit();
    }
}

} // namespace
