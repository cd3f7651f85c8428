#include "support/EngineFixtures.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::db;

namespace {

// The server ends the program's session (a restart, a dropped network, an administrator) while
// the program stays open; another session of the same role does it here.
class LostSession : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        if (test::backendUnderTest() != Backend::Postgres)
            GTEST_SKIP() << "an embedded file has no server session to lose";
        other = test::database().connect(QStringLiteral("Other"));
        SaveScope save(db());
        db().exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (1, 'kept')"));
        save.commit();
    }
    void TearDown() override
    {
        if (refused)
            allowConnections(true);
        other.reset();
        EngineDbTest::TearDown();
    }
    void killSession()
    {
        const QString pid = db().sessionInfo().sid;
        // Waits until the session is gone, so the next statement meets a dead session.
        ASSERT_TRUE(other->queryValue(QStringLiteral("SELECT pg_terminate_backend(CAST(:pid AS INTEGER), 10000)"),
                                      {{QStringLiteral("pid"), pid}}).toInt());
    }
    // The server stays away for the program: it refuses new sessions of the database.
    void allowConnections(bool allowed)
    {
        Connection& owner = test::database().owner();
        SaveScope save(owner);
        const QString database = test::database().programParams().alias.database;
        owner.execDdl((allowed ? QStringLiteral("GRANT CONNECT ON DATABASE %1 TO PUBLIC")
                               : QStringLiteral("REVOKE CONNECT ON DATABASE %1 FROM PUBLIC")).arg(database));
        save.commit();
        refused = !allowed;
    }
    qint64 rows() { return db().queryValue(QStringLiteral("SELECT COUNT(*) FROM TST_LOG")).toInt(); }

    std::unique_ptr<Connection> other;
    bool refused = false;
};

TEST_F(LostSession, TheNextReadRunsOnANewSession)
{
    const QString before = db().sessionInfo().sid;
    killSession();
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(db().lost());
    EXPECT_NE(db().sessionInfo().sid, before);
    // The session is set up as the first one was: the tables are found without their schema.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT TEXT00 FROM TST_LOG WHERE LOGID = 1")).toString(), QStringLiteral("kept"));
}

TEST_F(LostSession, ASaveBegunAfterTheLossRunsOnANewSession)
{
    killSession();
    SaveScope save(db());
    db().exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (2, 'after')"));
    save.commit();
    EXPECT_EQ(rows(), 2);
}

TEST_F(LostSession, ASaveThatLosesItsSessionFailsWithTheLossAndTheNextOneWorks)
{
    {
        SaveScope save(db());
        db().exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (2, 'lost')"));
        killSession();
        try {
            db().exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (3, 'lost')"));
            FAIL() << "the statement ran on a lost session";
        } catch (const DbError& e) {
            EXPECT_EQ(e.oraCode(), ora::ConnectionLost);
            EXPECT_EQ(e.text(), QStringLiteral("ORA-03113: 数据库连接已断开，请检查网络是否正常！"));
        }
        // Nothing more runs in the save whose work went with the session.
        EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (4, 'lost')")), DbError);
    }
    SaveScope save(db());
    db().exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (5, 'next')"));
    save.commit();
    const ResultSet all = db().query(QStringLiteral("SELECT LOGID FROM TST_LOG ORDER BY LOGID"));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].integer(u"LOGID"), 5);
}

TEST_F(LostSession, WhileTheServerStaysAwayEachActionSaysSoAndTheFirstAfterItsReturnWorks)
{
    allowConnections(false);
    killSession();
    for (int i = 0; i < 2; ++i) {
        try {
            rows();
            FAIL() << "a read ran without a session";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("ORA-03114: 无法重新连接数据库，请检查网络是否正常！"));
        }
    }
    EXPECT_TRUE(db().lost());
    allowConnections(true);
    EXPECT_EQ(rows(), 1);
}

} // namespace
