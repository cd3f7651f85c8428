#include "support/EngineFixtures.h"
#include "support/TestDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/WalCheckpointer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace his;
using namespace his::db;

namespace {

class WalCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::backendUnderTest() != Backend::Sqlite)
            GTEST_SKIP() << "the write-ahead log is the embedded file's";
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("wal.db")).toStdString();
    }
    void TearDown() override
    {
        for (sqlite3* h : m_handles) {
            WalCheckpointer::detach(h);
            sqlite3_close(h);
        }
    }
    sqlite3* open()
    {
        sqlite3* h = nullptr;
        EXPECT_EQ(sqlite3_open(m_file.c_str(), &h), SQLITE_OK);
        m_handles.push_back(h);
        // As the program's connections: a moment's lock by the copier is waited out.
        sqlite3_busy_timeout(h, 5000);
        run(h, "PRAGMA journal_mode=WAL");
        run(h, "PRAGMA synchronous=NORMAL");
        return h;
    }
    static void run(sqlite3* h, const char* sql) { ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h); }
    // Commits one row of about a page each time: a frame or two in the log per commit.
    static void fill(sqlite3* h, int commits)
    {
        run(h, "CREATE TABLE IF NOT EXISTS T (ID INTEGER PRIMARY KEY, TXT TEXT)");
        for (int i = 0; i < commits; ++i)
            run(h, "INSERT INTO T (TXT) VALUES (printf('%.3000c', 'x'))");
    }
    static int rows(sqlite3* h)
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM T", -1, &s, nullptr);
        sqlite3_step(s);
        const int n = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        return n;
    }
    QTemporaryDir m_dir;
    std::string m_file;
    std::vector<sqlite3*> m_handles;
};

TEST_F(WalCopy, ConnectionsToOneFileShareOneCopierAndAMemoryDatabaseHasNone)
{
    sqlite3* a = open();
    sqlite3* b = open();
    const auto first = WalCheckpointer::attach(a);
    const auto second = WalCheckpointer::attach(b);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);

    sqlite3* memory = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &memory), SQLITE_OK);
    EXPECT_FALSE(WalCheckpointer::attach(memory));
    sqlite3_close(memory);
}

TEST_F(WalCopy, AFullLogIsCopiedOnTheCopiersThreadAndACommitAfterwardsStartsItOver)
{
    sqlite3* h = open();
    const auto copier = WalCheckpointer::attach(h);
    ASSERT_TRUE(copier);
    const int filled = WalCheckpointer::StartPages / 2 + 100;   // two frames a commit: past the start
    fill(h, filled);
    // Once the copier has caught up, the next commit writes the log from its start again: the
    // file stops growing. Without it the log would grow to the catch-up mark.
    const QString wal = QString::fromStdString(m_file + "-wal");
    bool restarted = false;
    int more = 0;
    QElapsedTimer waited;   // a loaded machine's flush can take seconds
    waited.start();
    for (; waited.elapsed() < 20000 && !restarted; ++more) {
        QThread::msleep(25);
        const qint64 before = QFileInfo(wal).size();
        fill(h, 1);
        restarted = QFileInfo(wal).size() == before;
    }
    EXPECT_TRUE(restarted) << "the log kept growing";
    EXPECT_GT(copier->copies(), 0);
    EXPECT_EQ(rows(h), filled + more);
}

TEST_F(WalCopy, TheCommitsOfABusyMomentAreCopiedTogetherNotOneByOne)
{
    sqlite3* h = open();
    const auto copier = WalCheckpointer::attach(h);
    ASSERT_TRUE(copier);
    // Every commit past the start wakes the copier; each copy flushes the file.
    const int commits = WalCheckpointer::StartPages / 2 + 600;
    QElapsedTimer busy;
    busy.start();
    fill(h, commits);
    const qint64 ms = busy.elapsed();
    // The last copy may still be flushing on a loaded machine: wait for it rather than a fixed time.
    // Waiting adds at most that one copy, as no commit asks for another.
    QElapsedTimer waited;
    waited.start();
    while (copier->copies() == 0 && waited.elapsed() < 20000)
        QThread::msleep(10);
    QThread::msleep(3 * WalCheckpointer::GatherTime.count());
    const qint64 gathers = ms / WalCheckpointer::GatherTime.count();
    EXPECT_GT(copier->copies(), 0);
    EXPECT_LE(copier->copies(), gathers + 2) << "copies in " << ms << " ms of commits";
    EXPECT_EQ(rows(h), commits);
}

TEST_F(WalCopy, ACommitFarPastTheCatchUpMarkCopiesTheLogItself)
{
    sqlite3* h = open();
    const auto copier = WalCheckpointer::attach(h);
    ASSERT_TRUE(copier);
    run(h, "CREATE TABLE T (ID INTEGER PRIMARY KEY, TXT TEXT)");
    run(h, "BEGIN");
    for (int i = 0; i < WalCheckpointer::CatchUpPages + 10; ++i)
        run(h, "INSERT INTO T (TXT) VALUES (printf('%.3000c', 'x'))");
    run(h, "COMMIT");
    // Copied before the commit returned: the next commit starts the log over at once.
    const QString wal = QString::fromStdString(m_file + "-wal");
    const qint64 size = QFileInfo(wal).size();
    fill(h, 1);
    EXPECT_EQ(QFileInfo(wal).size(), size);
    EXPECT_EQ(rows(h), WalCheckpointer::CatchUpPages + 11);
}

TEST_F(WalCopy, AProgramConnectionHandsItsLogToTheCopierAndReadsItsRowsBack)
{
    ConnectParams p;
    p.alias.name = QStringLiteral("WAL");
    p.alias.file = QString::fromStdString(m_file);
    p.createIfMissing = true;
    {
        auto c = Connection::open(QStringLiteral("Wal"), p);
        c->execStandalone(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, TXT TEXT)"));
        for (int i = 0; i < 700; ++i) {
            SaveScope save(*c);
            c->exec(QStringLiteral("INSERT INTO T (TXT) VALUES (:t)"), {{QStringLiteral("t"), QString(3000, u'y')}});
            save.commit();
        }
    }
    // Closing the last connection leaves no log behind and loses nothing.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(m_file + "-wal")));
    auto again = Connection::open(QStringLiteral("Wal"), p);
    EXPECT_EQ(again->queryValue(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 700);
}

} // namespace
