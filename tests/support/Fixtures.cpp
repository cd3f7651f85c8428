#include "Fixtures.h"

#include "platform/core/Workstation.h"
#include "platform/ui/Guard.h"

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
    db::closeAllConnections();
    g_database.reset();
}

void AppTest::SetUp()
{
    ASSERT_TRUE(workstationDir.isValid());
    workstation::setFolder(workstationDir.path());
    setClock(&fixedClock);
    manualTimers = std::make_unique<ManualTimers>(fixedClock);
    setTimerFactory(manualTimers.get());
    ui::setDialogService(&dialogs);
    ui::setErrorPresenter(nullptr);
}

void AppTest::TearDown()
{
    EXPECT_EQ(dialogs.unexpected(), 0) << "a dialog showed that the test did not expect";
    EXPECT_EQ(dialogs.pending(), 0) << "scripted dialog answers were left unused";
    ui::setDialogService(nullptr);
    setTimerFactory(nullptr);
    manualTimers.reset();
    setClock(nullptr);
}

void DbTest::SetUp()
{
    AppTest::SetUp();
    TestDatabase& tdb = database();
    tdb.reset();
    if (!db::hasConnection(QStringLiteral("His_DB")))
        db::addConnection(tdb.connect(QStringLiteral("His_DB")));
    m_db = &db::connection(QStringLiteral("His_DB"));
    db::setServerClock(&fixedClock);
}

void DbTest::TearDown()
{
    const QString hisDb = QStringLiteral("His_DB");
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
    AppTest::TearDown();
}

} // namespace his::test
