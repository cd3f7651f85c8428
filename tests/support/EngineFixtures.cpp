/*
 * Gives each test a known process state: the fixture points global hooks for clock, timers and
 * questions at its own members, and the database scope empties one lazily created, process-wide
 * database. Teardown undoes this in reverse, since the hooks hold raw pointers that must not
 * outlive the fixture.
 */
#include "EngineFixtures.h"

#include "platform/core/Workstation.h"
#include "platform/registry/Registry.h"
#include "session/Session.h"

namespace his::test {

namespace {
std::unique_ptr<TestDatabase> g_database;
}

TestDatabase& database()
{
    if (!g_database)
        g_database = std::make_unique<TestDatabase>(backendUnderTest());
    return *g_database;
}

void releaseDatabase()
{
    // Connections go first, so that none is still open on the database when it is destroyed.
    db::closeAllConnections();
    g_database.reset();
}

void EngineTest::SetUp()
{
    session::resetSession();
    registry().resetState();
    ASSERT_TRUE(workstationDir.isValid());
    workstation::setFolder(workstationDir.path());
    setClock(&fixedClock);
    manualTimers = std::make_unique<ManualTimers>(fixedClock);
    setTimerFactory(manualTimers.get());
    setOperatorAsk(&ask);
}

void EngineTest::TearDown()
{
    EXPECT_EQ(ask.unexpected(), 0) << "a question came that the test did not expect";
    EXPECT_EQ(ask.pending(), 0) << "scripted answers were left unused";
    setOperatorAsk(nullptr);
    // Unhooked before the reset below, which destroys the object the factory pointer refers to.
    setTimerFactory(nullptr);
    manualTimers.reset();
    setClock(nullptr);
}

void TestDbScope::open(const Clock& clock)
{
    TestDatabase& tdb = database();
    tdb.reset();
    if (!db::hasConnection(QStringLiteral("His_DB")))
        db::addConnection(tdb.connect(QStringLiteral("His_DB")));
    // The address is kept so that close() can tell this connection from one the test put under the
    // same name.
    m_db = &db::connection(QStringLiteral("His_DB"));
    db::setServerClock(&clock);
}

void TestDbScope::close()
{
    const QString hisDb = QStringLiteral("His_DB");
    // An unchanged connection with no open save stays connected, and the next open() reuses it.
    if (db::hasConnection(hisDb) && &db::connection(hisDb) == m_db) {
        EXPECT_FALSE(m_db->inSave()) << "a save was left open";
        if (m_db->inSave())
            db::closeConnection(hisDb);   // close the leak so the next test starts clean
    } else if (db::hasConnection(hisDb)) {
        // The test connected "His_DB" itself (the login does): the next test gets the fixture's own.
        EXPECT_FALSE(db::connection(hisDb).inSave()) << "a save was left open";
        db::closeConnection(hisDb);
    }
    for (const char* other : {"Login"})
        db::closeConnection(QString::fromLatin1(other));
    db::setServerClock(nullptr);
    m_db = nullptr;
}

void EngineDbTest::SetUp()
{
    EngineTest::SetUp();
    m_scope.open(fixedClock);
}

void EngineDbTest::TearDown()
{
    // Closed while the base fixture's clock is still installed; the base teardown then clears the
    // rest.
    m_scope.close();
    EngineTest::TearDown();
}

} // namespace his::test
