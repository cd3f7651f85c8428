#pragma once

#include "Aliases.h"
#include "DbError.h"
#include "Dialect.h"
#include "ResultSet.h"
#include "Value.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSet>
#include <QSqlQuery>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace his {
class Clock;
}

namespace his::db {
namespace pg {
struct Failure;
}

class WalCheckpointer;

struct ConnectParams {
    Alias alias;
    QString user;
    QString password;
    QString schema;           // PostgreSQL schema the tables live in (search path)
    QString folder;           // where a relative SQLite file lies
    bool createIfMissing = false;
    QString applicationName;  // the program name the server's session list shows
};

// Who this connection is on the server: what the connection log records.
struct SessionInfo {
    QString sid;
    QString serial;
    QString program;
};

// One open database connection, known by the database name the program uses ("His_DB",
// "Login"). Reads run in autocommit and are fetched whole; writes run only inside a
// SaveScope. Every value is bound; statements are prepared once per connection.
// A session the server lost (restart, network, killed) fails its statement with ORA-03113;
// the next use outside a save opens a new session, and a read outside a save that met the
// loss is run once more on it. While the server stays away each use fails with ORA-03114.
class Connection {
public:
    // Throws DbError: ORA-12154 unknown alias or missing file, ORA-01017 refused login,
    // ORA-12541 unreachable server.
    static std::unique_ptr<Connection> open(const QString& databaseName, const ConnectParams& params);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& databaseName() const { return m_databaseName; }
    // The Qt connection name, for an outside library handed the connection.
    const QString& qtName() const { return m_qtName; }
    const Dialect& dialect() const { return m_dialect; }
    Backend backend() const { return m_dialect.backend(); }
    const ConnectParams& params() const { return m_params; }

    ResultSet query(const QString& sql, const Params& params = {});
    // Runs one SELECT kept in the database's tables (a report's or a template's SQL) so that it
    // cannot write: in a read-only transaction on PostgreSQL (a savepoint made read-only inside a
    // save), and on SQLite only when the compiled statement is read-only. A statement that would
    // write fails with ORA-01456 and changes nothing.
    ResultSet queryReadOnly(const QString& sql, const Params& params = {});
    // First column of the first row; NULL when there is no row.
    Value queryValue(const QString& sql, const Params& params = {});
    // Runs one write; returns the rows it touched. "Commit" and "Rollback" sent as text from
    // outside the save's owner are ignored: only the owning SaveScope ends a save.
    int exec(const QString& sql, const Params& params = {});

    // Runs DDL or a command that cannot be prepared (CREATE, DROP, GRANT, TRUNCATE); no values.
    // Only inside a save.
    void execDdl(const QString& sql);

    // Runs a maintenance command that cannot run inside a transaction (CREATE DATABASE);
    // never inside a save.
    void execStandalone(const QString& sql);

    // Runs a statement whose failure is expected and gone on from: on failure it is undone
    // alone (a savepoint inside a save) and false returned, with the error kept in lastError().
    bool attempt(const std::function<void()>& statements);
    const QString& lastError() const { return m_lastError; }

    bool inSave() const { return m_depth > 0; }
    int saveDepth() const { return m_depth; }
    // The open save is a scratch save (a statistic's): it is only ever rolled back.
    bool inScratch() const { return m_scratch; }
    // Inside a scratch save on SQLite: private copies of the named tables for this connection,
    // in the connection's temporary database, which shadow the shared ones until the save ends.
    // Writing them takes no lock on the shared file. Nothing on PostgreSQL (its row writes block
    // no other station). Tables already shadowed are left as they are.
    void shadowTables(const QStringList& tables);
    // SQLite: this connection holds the shared file's write lock (a write transaction on it).
    bool holdsWriteLock() const;
    // A write that must not join or break the open save (a log, a mark): runs at once in its own
    // save when none is open, otherwise after the open save ends, whichever way it ends.
    void afterSave(const QString& name, std::function<void(Connection&)> write);
    int queuedWrites() const { return int(m_queue.size()); }
    // True the first time `key` is given in the open save, false after it until the save ends or
    // one of its savepoints is undone (what the key stood for may be undone with it). Always true
    // outside a save. Lets a save do a write that later steps would only repeat once.
    bool firstInSave(const QString& key);
    // The next firstInSave(key) of the open save is true again.
    void againInSave(const QString& key) { m_doneInSave.remove(key); }

    // Next value of a sequence "SQ_<table>_<column>": gives ids, may leave gaps.
    qint64 nextValue(const QString& sequence);
    // Takes `count` values of the sequence in one step for the open save; its nextValue calls
    // hand them out first. What the save leaves unused is a gap. Nothing outside a save.
    void reserveValues(const QString& sequence, int count);
    // The server's local date and time (or the fixed server clock of tests), to the second.
    // A save reads the server once: later calls in it add the time gone by since.
    QDateTime serverNow();
    // The server session of this connection; on SQLite the process and the connection stand for it.
    SessionInfo sessionInfo();

    // Statements prepared so far on this connection.
    int preparedCount() const { return int(m_cache.size()); }
    // The server session was lost and is not open again yet.
    bool lost() const { return m_lost; }

private:
    friend class SaveScope;
    struct Prepared;
    Connection(QString databaseName, const ConnectParams& params, QString qtName);
    Prepared& prepare(const QString& sql);
    qint64 bumpSequence(const QString& sequence, int count);
    // SQLite: the next value of a run this connection took; a run is taken inside a save.
    qint64 runValue(const QString& upperName);
    void forgetRuns();
    // Runs one statement; its rows go to `rows` when given. Returns the rows it changed.
    int run(const QString& sql, const Params& params, ResultSet* rows);
    int runOnce(const QString& sql, const Params& params, ResultSet* rows);
    int runSqlite(Prepared& p, const QString& sql, const Value* const* values, ResultSet* rows);
    // Marks the session lost when the error says so.
    DbError failure(const QSqlError& error, const QString& sql);
    DbError failure(const QString& native, const QString& text, const QString& sql);
    DbError failure(const pg::Failure& failed, const QString& sql);
    DbError sqliteFailure(int code, const QString& sql);
    bool isLost(const QSqlError& error) const;
    void setUpSession();
    void reopenIfLost();
    void command(const char* sql);
    void begin(bool deferred = false);
    void commitTransaction();
    void rollbackTransaction();
    void runQueue();
    // Forgets what belongs to the save that ends: its clock and reserved values.
    void endSave();

    QString m_databaseName;
    ConnectParams m_params;
    QString m_qtName;
    Dialect m_dialect;
    QSqlDatabase m_db;
    sqlite3* m_sqlite = nullptr;
    std::shared_ptr<WalCheckpointer> m_walCopier;
    struct Hash {
        size_t operator()(const QString& s) const { return qHash(s); }
    };
    std::unordered_map<QString, std::unique_ptr<Prepared>, Hash> m_cache;
    // The statements of literal texts by the text's address and length: a hash of a long text
    // cost more than running a short statement.
    struct LiteralHash {
        size_t operator()(const std::pair<const QChar*, qsizetype>& k) const
        {
            return std::hash<const void*>()(k.first) ^ size_t(k.second);
        }
    };
    std::unordered_map<std::pair<const QChar*, qsizetype>, Prepared*, LiteralHash> m_literal;
    int m_depth = 0;
    bool m_lost = false;
    bool m_doomed = false;
    int m_savepoints = 0;
    int m_pgStatements = 0;   // PostgreSQL: statements prepared in this session so far
    int m_savepointDepth = 0;
    QString m_lastError;
    std::vector<std::pair<QString, std::function<void(Connection&)>>> m_queue;
    // The server's time as the open save first read it (m_saveClockMs < 0: not read yet), and the
    // last second handed out: a local QDateTime costs a look-up of the time zone to make.
    QDate m_saveClockDay;
    qint64 m_saveClockMs = -1; // milliseconds into m_saveClockDay
    QElapsedTimer m_saveClockAge;
    qint64 m_saveSecond = -1;
    QDateTime m_saveSecondTime;
    std::map<QString, std::deque<qint64>> m_reserved; // by upper-case sequence name
    QSet<QString> m_doneInSave;                       // the keys firstInSave was given
    // SQLite: the rest of each sequence's run, taken in a committed save and not handed out yet.
    struct Run {
        qint64 next = 1;
        qint64 last = 0;
    };
    std::map<QString, Run> m_runs;
    quint64 m_runsEpoch = 0;
    bool m_runTaken = false;   // the open save took a run: undoing the save forgets the runs
    bool m_scratch = false;    // the owning save is a scratch save
    qint64 m_scratchNext = 0;  // SQLite: ids of shadowed rows, private to this connection
    QStringList m_shadowed;    // SQLite: the tables shadowed in the open scratch save
};

// What a save is for: a business save that may commit, or a scratch save whose rows (a
// statistic's batch) are read back and always rolled back. A scratch save on SQLite begins
// deferred: it reads a snapshot and writes only the tables it shadows, so it never takes the
// write lock a cashier's save needs. Opened inside another save it is a savepoint, undone alone.
enum class SaveKind { Write, Scratch };

// One business save: a transaction on the connection, begun at once (BEGIN IMMEDIATE on
// SQLite) and ended once. commit() ends it; leaving the scope unfinished rolls it back.
// A scope opened while another is open joins it: its commit() only says its part is done,
// and leaving it unfinished dooms the whole save.
class SaveScope {
public:
    explicit SaveScope(Connection& connection, SaveKind kind = SaveKind::Write);
    ~SaveScope();
    SaveScope(const SaveScope&) = delete;
    SaveScope& operator=(const SaveScope&) = delete;

    void commit();
    void rollback();
    // Runs SQL text inside this save; "Commit" and "Rollback" are this scope's own commit and rollback.
    int exec(const QString& sql, const Params& params = {});
    bool isOwner() const { return m_owner; }
    bool finished() const { return m_finished; }
    Connection& db() { return m_conn; }

private:
    Connection& m_conn;
    bool m_owner;
    bool m_finished = false;
    SaveKind m_kind = SaveKind::Write;
    QByteArray m_savepoint;   // a scratch save inside another save
};

// The server clock the layer reports in place of the database's (tests); nullptr for the real one.
void setServerClock(const Clock* clock);

// How long a SQLite statement waits for another writer's lock before it fails with ORA-00054;
// applies to connections opened afterwards.
inline constexpr int DefaultBusyTimeoutMs = 30000;
void setBusyTimeoutMs(int ms);

// The program's open connections by database name.
Connection& connection(const QString& databaseName);
bool hasConnection(const QString& databaseName);
void addConnection(std::unique_ptr<Connection> connection);
void closeConnection(const QString& databaseName);
void closeAllConnections();

} // namespace his::db

namespace his {
// The business database's connection ("His_DB"), the one most routines read and write.
db::Connection& hisDb();
} // namespace his
