#include "support/TestDatabase.h"
#include "platform/db/WalWriteBatch.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <sqlite3.h>

using namespace his;

namespace {

// The log frames of a commit are gathered and written together: whatever a commit wrote must be in
// the log file, checksums and all, by the time the commit returns.
class WalGather : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::backendUnderTest() != db::Backend::Sqlite)
            GTEST_SKIP() << "the write-ahead log is the embedded file's";
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_copies.isValid());
        db::installWalWriteBatching();
        m_file = m_dir.filePath(QStringLiteral("gather.db"));
    }
    void TearDown() override
    {
        for (sqlite3* h : m_handles)
            sqlite3_close(h);
    }
    sqlite3* open(const QString& file)
    {
        sqlite3* h = nullptr;
        EXPECT_EQ(sqlite3_open(file.toUtf8().constData(), &h), SQLITE_OK);
        m_handles.push_back(h);
        sqlite3_busy_timeout(h, 5000);
        run(h, "PRAGMA journal_mode=WAL");
        run(h, "PRAGMA synchronous=NORMAL");
        // Nothing leaves the log for the database file: the log alone must hold each commit.
        run(h, "PRAGMA wal_autocheckpoint=0");
        return h;
    }
    static void run(sqlite3* h, const char* sql)
    {
        ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h) << " in " << sql;
    }
    static qint64 number(sqlite3* h, const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(h, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        qint64 n = -1;
        if (sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return n;
    }
    // The files as a power cut would leave them, opened afresh: SQLite rebuilds the commits from the log.
    qint64 rowsAfterCut(int copy)
    {
        const QString target = m_copies.filePath(QStringLiteral("cut%1.db").arg(copy));
        for (const char* suffix : {"", "-wal"}) {
            QFile from(m_file + QString::fromLatin1(suffix));
            EXPECT_TRUE(from.open(QIODevice::ReadOnly));
            QFile to(target + QString::fromLatin1(suffix));
            EXPECT_TRUE(to.open(QIODevice::WriteOnly));
            to.write(from.readAll());
        }
        sqlite3* h = open(target);
        return number(h, "SELECT COUNT(*) FROM T");
    }
    QTemporaryDir m_dir;
    QTemporaryDir m_copies;
    QString m_file;
    std::vector<sqlite3*> m_handles;
};

TEST_F(WalGather, TheProcessWritesThroughTheGatheringLayer)
{
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    ASSERT_NE(vfs, nullptr);
    EXPECT_STREQ(vfs->zName, "his-log-gather");
}

TEST_F(WalGather, EveryCommitIsInTheLogFileAndSeenByTheNextReaderWhenItReturns)
{
    sqlite3* writer = open(m_file);
    sqlite3* reader = open(m_file);
    run(writer, "CREATE TABLE T (ID INTEGER PRIMARY KEY, TXT TEXT)");
    run(writer, "CREATE INDEX IX_T ON T (TXT)");
    struct Case {
        const char* name;
        int rows;
        int size;   // characters a row
    };
    // One frame, many frames, and more than the layer gathers before it writes.
    const Case cases[] = {{"one small row", 1, 10}, {"a bill's rows", 40, 300}, {"a large import", 400, 6000}};
    qint64 expected = 0;
    int copy = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(writer, "BEGIN IMMEDIATE");
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(writer, "INSERT INTO T (TXT) VALUES (hex(zeroblob(?)))", -1, &insert, nullptr), SQLITE_OK);
        for (int i = 0; i < c.rows; ++i) {
            sqlite3_bind_int(insert, 1, c.size / 2);
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(writer);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        run(writer, "COMMIT");
        expected += c.rows;
        EXPECT_EQ(number(reader, "SELECT COUNT(*) FROM T"), expected);
        EXPECT_EQ(rowsAfterCut(copy++), expected);
    }
    EXPECT_EQ(number(reader, "SELECT SUM(LENGTH(TXT)) FROM T"), 1 * 10 + 40 * 300 + 400 * 6000);
}

TEST_F(WalGather, AWriteThatSpilledAndRolledBackLeavesTheNextCommitWhole)
{
    sqlite3* writer = open(m_file);
    run(writer, "CREATE TABLE T (ID INTEGER PRIMARY KEY, TXT TEXT)");
    // A small page cache makes a large write put frames in the log before it ends.
    run(writer, "PRAGMA cache_size=5");
    run(writer, "BEGIN IMMEDIATE");
    for (int i = 0; i < 300; ++i)
        run(writer, "INSERT INTO T (TXT) VALUES (hex(zeroblob(1000)))");
    run(writer, "ROLLBACK");
    run(writer, "INSERT INTO T (TXT) VALUES ('kept')");
    EXPECT_EQ(rowsAfterCut(0), 1);
    sqlite3* reader = open(m_file);
    EXPECT_EQ(number(reader, "SELECT COUNT(*) FROM T WHERE TXT = 'kept'"), 1);
}

} // namespace
