/*
 * Shows what a second SQLite writer meets while another connection holds a save: opening its own
 * SaveScope fails with a busy error once the timeout has passed, and succeeds after the first save
 * is rolled back. The fixture shortens the timeout so that the wait costs little.
 */
#include "support/EngineFixtures.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::db;

namespace {

class Busy : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        if (test::backendUnderTest() != Backend::Sqlite)
            GTEST_SKIP() << "only the embedded file is locked whole by a writer";
        setBusyTimeoutMs(50);
    }
    void TearDown() override
    {
        // The timeout is set by a free function and not on one connection, so a short value would
        // carry over into later tests. TearDown also runs after a skip, where this changes
        // nothing.
        setBusyTimeoutMs(DefaultBusyTimeoutMs);
        EngineDbTest::TearDown();
    }
};

TEST_F(Busy, AWriterWaitsItsTimeThenIsToldTheResourceIsBusyWithoutTheStatement)
{
    auto holder = test::database().connect(QStringLiteral("Holder"));
    auto waiter = test::database().connect(QStringLiteral("Waiter"));
    SaveScope held(*holder);
    holder->exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (1, 'held')"));
    try {
        // Opening the scope already claims the file, so the error comes before any INSERT was
        // sent.
        SaveScope save(*waiter);
        FAIL() << "a second writer got the file";
    } catch (const DbError& e) {
        EXPECT_EQ(e.oraCode(), ora::ResourceBusy);
        EXPECT_EQ(e.text(), QStringLiteral("ORA-00054: 资源正忙, 但指定以 NOWAIT 方式获取资源, 或者超时失效"));
    }
    held.rollback();
    // Once the other writer is done the same connection writes.
    SaveScope save(*waiter);
    waiter->exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (2, 'next')"));
    save.commit();
    // Row 1 went with the rollback, which leaves row 2 alone.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM TST_LOG")).toInt(), 1);
}

} // namespace
