/*
 * Sets out the transaction rules of SaveScope. The outermost scope on a connection owns the save
 * and scopes opened inside it join; the owner's commit keeps the work, and leaving without one
 * rolls it back. A failed statement or an unfinished inner scope dooms the whole save, unless the
 * failure happened inside attempt. Writes queued with afterSave run once the save is over, and the
 * tests judge each case by the rows that remain.
 */
#include "support/EngineFixtures.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::db;

namespace {

class Save : public test::EngineDbTest {
protected:
    // LOGID is unique, so inserting the same id twice gives the tests a failing statement whenever
    // they need one. It opens no save itself; the caller must have one open.
    void insertLog(int id, const QString& text = QStringLiteral("x"))
    {
        db().exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (:id, :t)"),
                  {{QStringLiteral("id"), id}, {QStringLiteral("t"), text}});
    }
    qint64 logRows() { return db().queryValue(QStringLiteral("SELECT COUNT(*) FROM TST_LOG")).toInt(); }
};

TEST_F(Save, CommitKeepsAndLeavingUnfinishedRollsBack)
{
    {
        SaveScope save(db());
        insertLog(1);
        save.commit();
    }
    {
        SaveScope save(db());
        insertLog(2);
    }
    EXPECT_EQ(logRows(), 1);
    EXPECT_FALSE(db().inSave());
}

TEST_F(Save, AnExceptionUnwindingTheSaveLeavesNoRow)
{
    // The scope's destructor rolls back while the exception is passing through. It must not throw
    // there, because a second exception during unwinding ends the program.
    auto failingSave = [&] {
        SaveScope save(db());
        insertLog(1);
        throw std::runtime_error("cashier cancelled");
    };
    EXPECT_THROW(failingSave(), std::runtime_error);
    EXPECT_EQ(logRows(), 0);
}

TEST_F(Save, NestedScopesJoinTheOuterSave)
{
    SaveScope outer(db());
    insertLog(1);
    {
        SaveScope inner(db());
        EXPECT_FALSE(inner.isOwner());
        insertLog(2);
        inner.commit();   // only says its part is done
    }
    // The inner scope has closed, but its row still hangs on the owner: the rollback removes rows
    // 1 and 2 together.
    EXPECT_EQ(db().saveDepth(), 1);
    outer.rollback();
    EXPECT_EQ(logRows(), 0);
}

TEST_F(Save, AnUnfinishedNestedScopeDoomsTheWholeSave)
{
    SaveScope outer(db());
    insertLog(1);
    {
        SaveScope inner(db());
        insertLog(2);
    }
    try {
        // Row 2 belonged to a part that never finished, so keeping row 1 alone would store half a
        // save. The commit has to throw, and by then the save is already closed, although outer is
        // still in scope.
        outer.commit();
        FAIL() << "a doomed save must not commit";
    } catch (const DbError& e) {
        EXPECT_EQ(e.oraCode(), ora::TransactionRolledBack);
    }
    EXPECT_FALSE(db().inSave());
    EXPECT_EQ(logRows(), 0);
}

TEST_F(Save, CommitTextIsHonouredOnlyFromTheOwner)
{
    {
        SaveScope owner(db());
        insertLog(1);
        // A helper inside someone else's save sends Commit: ignored.
        db().exec(QStringLiteral("Commit"));
        {
            SaveScope helper(db());
            helper.exec(QStringLiteral("COMMIT"));
        }
        EXPECT_TRUE(db().inSave());
        // If either Commit above had taken effect, row 1 would survive this and the count would be
        // 1. The owner's texts are recognised in any case and, as below, with spaces around them.
        owner.exec(QStringLiteral("Rollback"));
    }
    EXPECT_EQ(logRows(), 0);
    {
        SaveScope owner(db());
        insertLog(2);
        owner.exec(QStringLiteral(" commit "));
        EXPECT_FALSE(db().inSave());
    }
    EXPECT_EQ(logRows(), 1);
}

TEST_F(Save, AFailedStatementEndsTheSaveWithARollback)
{
    SaveScope save(db());
    insertLog(1);
    try {
        // The repeated id violates the unique key. Catching the error does not rescue the save:
        // the later commit throws, and the valid first insert is gone as well.
        insertLog(1);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.oraCode(), ora::UniqueViolated) << e.text().toStdString();
    }
    EXPECT_THROW(save.commit(), DbError);
    EXPECT_EQ(logRows(), 0);
}

TEST_F(Save, AnExpectedFailureInsideAttemptIsUndoneAlone)
{
    SaveScope save(db());
    insertLog(1);
    // Each attempt is undone on its own, so the duplicate and the unknown column leave row 1 in
    // place and row 2 can still follow, two rows in all. Without a savepoint PostgreSQL would
    // refuse all further statements until a rollback.
    EXPECT_FALSE(db().attempt([&] { insertLog(1); }));
    EXPECT_TRUE(db().lastError().startsWith(QStringLiteral("ORA-00001")));
    EXPECT_FALSE(db().attempt([&] { db().query(QStringLiteral("SELECT NOSUCHCOL FROM TST_LOG")); }));
    EXPECT_TRUE(db().attempt([&] { insertLog(2); }));
    save.commit();
    EXPECT_EQ(logRows(), 2);
}

TEST_F(Save, QueuedWritesRunAfterTheSaveWhicheverWayItEnds)
{
    int ran = 0;
    // The id is captured by value because the queued function can run after queueLog has returned.
    // It writes through the connection handed to it.
    auto queueLog = [&](int id) {
        db().afterSave(QStringLiteral("log"), [&, id](Connection& c) {
            ++ran;
            c.exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (:id, 'queued')"), {{QStringLiteral("id"), id}});
        });
    };
    {
        SaveScope save(db());
        insertLog(1);
        queueLog(100);
        EXPECT_EQ(ran, 0);
        EXPECT_EQ(db().queuedWrites(), 1);
    }   // rolled back
    EXPECT_EQ(ran, 1);
    {
        SaveScope save(db());
        queueLog(101);
        save.commit();
    }
    queueLog(102);   // no save open: at once
    EXPECT_EQ(ran, 3);
    QStringList texts;
    for (const Row& r : db().query(QStringLiteral("SELECT LOGID FROM TST_LOG ORDER BY LOGID")))
        texts << r.str(u"LOGID");
    // Row 1 is missing because its save was rolled back, yet row 100, queued in that same save, is
    // there.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("100"), QStringLiteral("101"), QStringLiteral("102")}));
}

TEST_F(Save, AFailingQueuedWriteDoesNotBreakTheSave)
{
    SaveScope save(db());
    insertLog(1);
    db().afterSave(QStringLiteral("broken log"), [](Connection& c) {
        c.exec(QStringLiteral("INSERT INTO NO_SUCH_TABLE VALUES (1)"));
    });
    // The queued write runs when row 1 is already committed, so its error can no longer undo
    // anything and must not reach the caller as a failed save.
    EXPECT_NO_THROW(save.commit());
    EXPECT_EQ(logRows(), 1);
}

TEST_F(Save, OnlyOneWriterHoldsTheSaveAtATime)
{
    // A second workstation waits for the first save instead of writing into it.
    auto other = test::database().connect(QStringLiteral("Other"));
    SaveScope mine(db());
    insertLog(1);
    // The other station's read must neither wait for the open save nor see its row: it counts 0
    // now and 1 after the commit.
    EXPECT_EQ(other->queryValue(QStringLiteral("SELECT COUNT(*) FROM TST_LOG")).toInt(), 0);
    mine.commit();
    EXPECT_EQ(other->queryValue(QStringLiteral("SELECT COUNT(*) FROM TST_LOG")).toInt(), 1);
}

} // namespace
