/*
 * Runs the program's SQL on an embedded SQLite file or a PostgreSQL server and reports either
 * engine's errors under one set of Oracle-style codes. A statement passes through run, which
 * reopens a lost session, then runOnce, which prepares it, binds values by name and executes it.
 * Transactions belong to SaveScope: the outermost scope begins and ends one, nested scopes share
 * its depth count and may doom it, and writes queued by afterSave follow once it has ended. On
 * SQLite, sequence values come in runs, and a process-wide epoch marks old runs as stale.
 * Connections are kept per thread, so a thread must add its own before looking it up.
 */
#include "Connection.h"
#include "WalCheckpointer.h"
#include "WalWriteBatch.h"
#include "LiteralText.h"
#include "PgWire.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QCoreApplication>
#include <QFileInfo>
#include <QVarLengthArray>
#include <limits>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <atomic>
#include <map>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcDb, "his.db")

namespace his::db {

namespace {

// Makes each Qt connection name unique in the process. On SQLite the number also serves as the
// session's serial in sessionInfo.
std::atomic<int> g_connectionSerial{0};
// When set, it answers serverNow for every connection and no database is asked. The pointer is not
// owned and is read without a lock, so set it before other threads use their connections and keep
// the clock alive.
const Clock* g_serverClock = nullptr;
// Read only while a SQLite connection opens: a new value leaves the connections already open as
// they are.
std::atomic<int> g_busyTimeoutMs{DefaultBusyTimeoutMs};
// Bumped by any statement that sets a sequence by hand (a test's reset, a new schema): every
// connection's runs taken before it are forgotten.
std::atomic<quint64> g_sequenceEpoch{1};
// Values a SQLite connection takes from a sequence at once: one write of the sequence serves
// several saves.
constexpr int RunSize = 32;

// What the operator reads while the server is away; the next action tries again by itself.
const QString LostText = QStringLiteral("数据库连接已断开，请检查网络是否正常！");
// Told when opening the session again fails, whereas LostText belongs to the statement or save
// that the loss cut off.
const QString NotConnectedText = QStringLiteral("无法重新连接数据库，请检查网络是否正常！");
// Oracle's own words for a lock that could not be had in time.
// Oracle's own words for a write tried in a read-only transaction.
const QString ReadOnlyText = QStringLiteral("不能在 READ ONLY 事务处理中执行插入/删除/更新操作");
// Shared by PostgreSQL's lock_not_available and SQLite's busy and locked codes.
const QString BusyText = QStringLiteral("资源正忙, 但指定以 NOWAIT 方式获取资源, 或者超时失效");

// The statement's name in errors and logs: its text up to 100 characters on one line.
// Values are always bound, so the text never holds one.
QString statementName(const QString& sql)
{
    // Blanks are folded before counting, so line breaks and indentation don't use up the limit. A
    // text of 101 characters keeps 97 and gains three dots, which makes 100.
    QString s = sql.simplified();
    return s.size() > 100 ? s.left(97) + QStringLiteral("...") : s;
}

// Skips leading blanks and opening brackets, so "(select 1)" gives SELECT. Text that starts with
// anything but a letter after that, a comment for example, gives an empty word, which counts as
// neither a read nor an inspection.
QString firstWord(const QString& sql)
{
    qsizetype i = 0;
    while (i < sql.size() && (sql[i].isSpace() || sql[i] == u'('))
        ++i;
    qsizetype j = i;
    while (j < sql.size() && sql[j].isLetter())
        ++j;
    return sql.mid(i, j - i).toUpper();
}

// Goes by the first word alone; queryReadOnly adds the engine's own check to it.
bool isRead(const QString& word)
{
    return word == u"SELECT" || word == u"WITH" || word == u"VALUES";
}

// Statements that read the session or the plan rather than the tables; query() may run them anywhere.
bool isInspection(const QString& word)
{
    return word == u"PRAGMA" || word == u"SHOW" || word == u"EXPLAIN";
}

// SQLite's stand-in for a sequence. Like a sequence it belongs to no save: the one write that
// runs outside one.
const QString& sequenceBumpSql()
{
    // query compares its argument with this whole text to let it through outside a save. It also
    // begins with the words prepare looks for, so running it does not raise the epoch.
    static const QString sql = QStringLiteral("UPDATE HIS_SEQUENCE SET VALUE = VALUE + 1 WHERE NAME = :seq RETURNING VALUE");
    return sql;
}

// The names of a statement's placeholders, each once.
QStringList placeholders(const QString& sql)
{
    // Names keep the order of their first appearance and are compared without case: ":id" and
    // ":ID" in one statement are one name and take one value.
    QStringList names;
    for (const auto& [at, length] : placeholderSpans(sql)) {
        const QString name = sql.mid(at + 1, length - 1);
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

// Lets a caller list a parameter as ":id" or as "id".
QString bareName(const QString& name)
{
    return name.startsWith(u':') ? name.mid(1) : name;
}

// SQLite passes byte lengths and text without a closing zero, so both strings are built with their
// length given. The order must stay consistent for the same texts, as indexes using the collation
// are stored in it.
int sqliteGbkCollation(void*, int lenA, const void* a, int lenB, const void* b)
{
    const QString x = QString::fromUtf8(static_cast<const char*>(a), lenA);
    const QString y = QString::fromUtf8(static_cast<const char*>(b), lenB);
    return text::compareGbk(x, y);
}

// One map per thread, because a Qt SQL connection may be used only in the thread that made it.
// Keys are upper-case names, which makes the look-ups below ignore case.
thread_local std::map<QString, std::unique_ptr<Connection>> t_connections;

} // namespace

// One cached statement, with either the PostgreSQL or the SQLite fields filled. It owns the SQLite
// statement and therefore can't be copied: two copies would finalize it twice.
struct Connection::Prepared {
    QByteArray pgName;              // PostgreSQL: the session's name of the prepared statement
    std::vector<int> pgSlots;       // PostgreSQL: for each parameter, its index in names
    sqlite3_stmt* stmt = nullptr;   // SQLite, run directly: the driver's copies cost more than the statement
    // Each name once. runOnce builds its array of values in this order, and both slot tables hold
    // indexes into it.
    QStringList names;
    std::vector<int> nameOfSlot;    // SQLite: for each parameter slot, its index in names
    std::shared_ptr<const QStringList> columns; // SQLite: the result's column names, upper-case
    bool setsSequences = false;     // SQLite: a write of the sequences other than taking values
    Prepared() = default;
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    // Also covers a prepare that fails halfway: an exception thrown after SQLite made the
    // statement still releases it.
    ~Prepared()
    {
        if (stmt)
            sqlite3_finalize(stmt);
    }
};

Connection::Connection(QString databaseName, const ConnectParams& params, QString qtName)
    : m_databaseName(std::move(databaseName)), m_params(params), m_qtName(std::move(qtName)),
      m_dialect(params.alias.backend)
{
}

// Opens the database and readies its session, or throws a DbError: UnknownAlias for a missing
// SQLite file that may not be created, LogonDenied for a refused logon or unknown database,
// NoListener for other failures to open.
std::unique_ptr<Connection> Connection::open(const QString& databaseName, const ConnectParams& params)
{
    // The serial is raised first, so the first connection of the process, if it is to His_DB, is
    // named "His_DB#1".
    const QString qtName = databaseName + u'#' + QString::number(++g_connectionSerial);
    std::unique_ptr<Connection> c(new Connection(databaseName, params, qtName));
    const Alias& a = params.alias;
    if (a.backend == Backend::Sqlite) {
        // A relative file is looked for in the given folder, or in the current one when none is
        // given; an absolute path is taken as it is.
        const QString file = QDir(params.folder.isEmpty() ? QDir::currentPath() : params.folder).filePath(a.file);
        // Set before SQLite starts: it counts every allocation under a process-wide lock unless
        // told not to, and nothing here reads the counts.
        static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
        Q_UNUSED(uncounted);
        installWalWriteBatching();
        // Checked beforehand because SQLite creates a missing file when it opens it: a wrong path
        // would otherwise show up as an empty database.
        if (!params.createIfMissing && !QFile::exists(file))
            throw DbError(ora::UnknownAlias, QStringLiteral("TNS: 无法解析指定的连接标识符 (%1)").arg(a.name));
        c->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), qtName);
        c->m_db.setDatabaseName(file);
        // How long a statement waits for another connection's lock, in milliseconds. A negative
        // setting becomes 0, which means no waiting.
        c->m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, g_busyTimeoutMs.load())));
    } else {
        c->m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), qtName);
        c->m_db.setHostName(a.host);
        c->m_db.setPort(a.port);
        c->m_db.setDatabaseName(a.database);
        c->m_db.setUserName(params.user);
        c->m_db.setPassword(params.password);
        QString options = QStringLiteral("connect_timeout=10");
        QString app = params.applicationName;
        // The options form one string split at semicolons, so a name holding ";" or "=" would be
        // read as further options. "Front Desk;x=1" becomes "FrontDeskx1".
        app.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")));
        if (!app.isEmpty())
            options += QStringLiteral(";application_name=") + app;
        c->m_db.setConnectOptions(options);
    }
    if (!c->m_db.open()) {
        const QString text = c->m_db.lastError().text();
        // Qt wants no QSqlDatabase object left on a connection that is being removed, so the
        // member is emptied first. The error text was copied before that, as it goes with the
        // object.
        c->m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(qtName);
        // The driver gives no code for a failed open, so the wording decides. A refused password
        // and an unknown database or role are told alike, without saying which it was.
        if (text.contains(QStringLiteral("authentication failed")) || text.contains(QStringLiteral("does not exist")))
            throw DbError(ora::LogonDenied, QStringLiteral("用户名/口令无效; 登录被拒绝"));
        throw DbError(ora::NoListener, QStringLiteral("TNS: 无监听程序 (%1)").arg(text.simplified()));
    }
    c->setUpSession();
    return c;
}

// Runs after the first opening and after each reopening, since most of these settings belong to
// the session and are gone with it.
void Connection::setUpSession()
{
    if (!m_dialect.isPostgres()) {
        // In WAL mode readers go on working while one save writes. During the first set-up
        // m_sqlite is still null, so these commands go through QSqlQuery and not through the
        // statement cache.
        command("PRAGMA journal_mode=WAL");
        // With WAL this syncs at checkpoints and not at each commit: a power cut may undo the last
        // saves but leaves the file consistent.
        command("PRAGMA synchronous=NORMAL");
        // A month of fee lines outgrows SQLite's 2 MB page cache: every save would reread its index
        // pages from the file. 64 MB keeps a desk's working set in memory.
        command("PRAGMA cache_size=-65536");
        const QVariant handle = m_db.driver()->handle();
        // The cast below is right only if the variant really holds a sqlite3 pointer, so its type
        // name is compared first.
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            // From here on m_sqlite sends command, prepare and runOnce along the direct SQLite
            // path, past Qt's query class.
            auto* h = *static_cast<sqlite3* const*>(handle.data());
            // The collation belongs to this handle only. Without it, a statement or index that
            // names GBK fails on this connection.
            sqlite3_create_collation_v2(h, "GBK", SQLITE_UTF8, nullptr, sqliteGbkCollation, nullptr);
            m_sqlite = h;
            m_walCopier = WalCheckpointer::attach(h);
        }
    } else {
        command("SET client_min_messages TO warning");
        // SET takes no bound values, so set_config carries the schema name as one; its last
        // argument, false, keeps the path for the session and not just for a transaction. runOnce
        // is used, not run, because reopenIfLost calls this method and run would call reopenIfLost
        // again.
        if (!m_params.schema.isEmpty())
            runOnce(QStringLiteral("SELECT set_config('search_path', :schema, false)"),
                    {{QStringLiteral("schema"), m_params.schema}}, nullptr);
    }
}

// A SQLite session counts as lost only when its handle is closed. For PostgreSQL the error's state
// decides, and the word "connection" in the text counts only when there is no state.
bool Connection::isLost(const QSqlError& error) const
{
    if (!m_db.isOpen())
        return true;   // the driver gave the session up
    if (!m_dialect.isPostgres())
        return false;
    // Connection exceptions and the server's shutdown of the session; libpq's own failures carry no code.
    const QString state = error.nativeErrorCode();
    if (pg::lostState(state))
        return true;
    return state.isEmpty() && error.databaseText().contains(u"connection", Qt::CaseInsensitive);
}

// Does nothing while the session is alive. Inside a save it throws, so that the second half of a
// save can't run on a new session without the first. After a failed attempt m_lost stays set, and
// the next statement tries again.
void Connection::reopenIfLost()
{
    if (!m_lost)
        return;
    // The open save's work went with the session: it has to end before anything runs again.
    if (m_depth > 0)
        throw DbError(ora::ConnectionLost, LostText);
    // The prepared statements belonged to the old session. m_literal points into m_cache, so it is
    // emptied first and holds no dangling pointer.
    m_literal.clear();
    m_cache.clear();
    m_db.close();
    if (!m_db.open()) {
        qCWarning(lcDb) << "reopening" << m_databaseName << "failed:" << m_db.lastError().text().simplified();
        throw DbError(ora::NotConnected, NotConnectedText);
    }
    m_lost = false;
    try {
        setUpSession();
    } catch (const DbError& e) {
        qCWarning(lcDb) << "setting up the reopened" << m_databaseName << "failed:" << e.text();
        // A session without its search path or collation must not be used: it is closed and marked
        // lost again, so the next call starts over from the opening.
        m_literal.clear();
        m_cache.clear();
        m_db.close();
        m_lost = true;
        throw DbError(ora::NotConnected, NotConnectedText);
    }
    qCInfo(lcDb) << "the session of" << m_databaseName << "was lost and is open again";
}

Connection::~Connection()
{
    m_literal.clear();
    m_cache.clear();
    if (m_db.isValid()) {
        // A save still open when its connection goes is undone, not committed.
        if (m_depth > 0)
            rollbackTransaction();
        // The copier is detached while the handle it was attached to is still open.
        if (m_walCopier)
            WalCheckpointer::detach(m_sqlite);
        m_db.close();
        // Releases the member's hold on the Qt connection; removeDatabase below warns if one is
        // left.
        m_db = QSqlDatabase();
    }
    QSqlDatabase::removeDatabase(m_qtName);
}

void Connection::command(const char* sql)
{
    const QString text = QString::fromLatin1(sql);
    if (m_sqlite) {
        // Prepared once like any statement: a save begins and ends with one.
        sqlite3_stmt* st = prepare(text).stmt;
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            // The error is read before the reset, as a later call on the handle may replace its
            // message.
            const DbError e = sqliteFailure(rc, text);
            sqlite3_reset(st);
            throw e;
        }
        // Left unreset, the cached statement would stay active and could hold its read open.
        sqlite3_reset(st);
        return;
    }
    QSqlQuery q(m_db);
    if (!q.exec(text))
        throw failure(q.lastError(), text);
}

// Checks for a lost session before anything else, since no error code matters then, and sets
// m_lost, by which run and begin decide whether to reopen. Only the first failure after a loss is
// logged.
DbError Connection::failure(const QSqlError& error, const QString& sql)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (isLost(error)) {
        if (!m_lost)
            qCWarning(lcDb) << m_databaseName << "lost its session:" << text.simplified();
        m_lost = true;
        return DbError(ora::ConnectionLost, LostText, statementName(sql));
    }
    return failure(error.nativeErrorCode(), text, sql);
}

// The same for statements sent through pg::Wire, which brings its own verdict on whether the
// session is lost.
DbError Connection::failure(const pg::Failure& failed, const QString& sql)
{
    if (failed.lost || !m_db.isOpen()) {
        if (!m_lost)
            qCWarning(lcDb) << m_databaseName << "lost its session:" << failed.text.simplified();
        m_lost = true;
        return DbError(ora::ConnectionLost, LostText, statementName(sql));
    }
    return failure(failed.state, failed.text, sql);
}

// SQLite's plain result 19 says only that some constraint failed; the extended code, such as 2067
// or 1299, says which kind. The mapping below needs the extended one, so a code of at most 255 is
// looked up again on the handle.
DbError Connection::sqliteFailure(int code, const QString& sql)
{
    if (!m_db.isOpen()) {
        m_lost = true;
        return DbError(ora::ConnectionLost, LostText, statementName(sql));
    }
    // The extended code, as the driver reports it.
    const int extended = code > 0xff ? code : sqlite3_extended_errcode(m_sqlite);
    return failure(QString::number(extended), QString::fromUtf8(sqlite3_errmsg(m_sqlite)), sql);
}

DbError Connection::failure(const QString& native, const QString& text, const QString& sql)
{
    const QString name = statementName(sql);
    // An error matched in neither branch stays Generic and keeps the engine's own text as its
    // message.
    int code = ora::Generic;
    QString message;
    if (m_dialect.isPostgres()) {
        if (native == u"23505") { code = ora::UniqueViolated; message = QStringLiteral("违反唯一约束条件"); }
        else if (native == u"23502") { code = ora::CannotInsertNull; message = QStringLiteral("无法将 NULL 插入"); }
        else if (native == u"55P03") { code = ora::ResourceBusy; message = BusyText; }
        else if (native == u"40P01") { code = ora::Deadlock; message = QStringLiteral("等待资源时检测到死锁"); }
        else if (native == u"42P01") { code = ora::NoSuchTable; message = QStringLiteral("表或视图不存在"); }
        else if (native == u"42703") { code = ora::InvalidIdentifier; message = QStringLiteral("标识符无效"); }
        else if (native == u"42601") { code = ora::InvalidSql; message = QStringLiteral("无效 SQL 语句"); }
        else if (native == u"25006") { code = ora::ReadOnlyTransaction; message = ReadOnlyText; }
        else if (native == u"22003") { code = ora::ValueTooLarge; message = QStringLiteral("值大于为此列指定的允许精度"); }
    } else {
        // 2067 and 1555 are SQLite's unique and primary key violations, 1299 its NOT NULL one.
        // Busy (5) and locked (6) are matched by the low byte, so 517, a busy snapshot (2 * 256 +
        // 5), counts too. A missing table, a missing column and a syntax error share one code, so
        // their wording tells them apart.
        const int n = native.toInt();
        if (n == 2067 || n == 1555) { code = ora::UniqueViolated; message = QStringLiteral("违反唯一约束条件"); }
        else if (n == 1299) { code = ora::CannotInsertNull; message = QStringLiteral("无法将 NULL 插入"); }
        else if ((n & 0xff) == 5 || (n & 0xff) == 6) { code = ora::ResourceBusy; message = BusyText; }
        else if (text.contains(QStringLiteral("no such table"))) { code = ora::NoSuchTable; message = QStringLiteral("表或视图不存在"); }
        else if (text.contains(QStringLiteral("no such column"))) { code = ora::InvalidIdentifier; message = QStringLiteral("标识符无效"); }
        else if (text.contains(QStringLiteral("syntax error"))) { code = ora::InvalidSql; message = QStringLiteral("无效 SQL 语句"); }
    }
    if (code == ora::ResourceBusy)
        return DbError(code, message, name);   // the driver's words add nothing to the operator's
    // A known error puts the engine's text in brackets after the translated one, an unknown error
    // shows it alone, and an error without any text still gets a message.
    if (message.isEmpty() && text.simplified().isEmpty())
        message = QStringLiteral("数据库未给出错误说明");
    else
        message = message.isEmpty() ? text.simplified() : message + QStringLiteral(" (") + text.simplified() + u')';
    return DbError(code, message, name);
}

// Returns the cached statement for this text, preparing it at first use. m_cache owns the
// statements by text; m_literal is a quicker way in by address. The reference holds until the
// caches are cleared, which reopenIfLost does.
Connection::Prepared& Connection::prepare(const QString& sql)
{
    // The quick key is an address and a length, not the text, so it is right only for text that
    // stays unchanged in one place.
    const bool literal = isLiteral(sql);
    if (literal) {
        if (const auto hit = m_literal.find({sql.constData(), sql.size()}); hit != m_literal.end())
            return *hit->second;
    }
    auto it = m_cache.find(sql);
    if (it != m_cache.end()) {
        // The same SQL written as a literal in two places has two addresses; both lead to the one
        // statement.
        if (literal)
            m_literal.emplace(std::pair{sql.constData(), sql.size()}, it->second.get());
        return *it->second;
    }
    auto p = std::make_unique<Prepared>();
    p->names = placeholders(sql);
    if (m_sqlite) {
        // Tells a hand-made change of the sequences from the taking of values. "DELETE FROM
        // HIS_SEQUENCE" sets it; "UPDATE HIS_SEQUENCE SET VALUE = VALUE + :n" does not. The start
        // is compared exactly, so another spelling of the same update also counts as a change, at
        // the cost of forgetting the runs more often.
        p->setsSequences = sql.contains(QStringLiteral("HIS_SEQUENCE"), Qt::CaseInsensitive) && !isRead(firstWord(sql))
                           && !sql.startsWith(QStringLiteral("UPDATE HIS_SEQUENCE SET VALUE = VALUE + "));
        // The buffer has to live until the check of the tail below, because tail points into it.
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v3(m_sqlite, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                          &p->stmt, &tail);
        if (rc != SQLITE_OK)
            throw sqliteFailure(rc, sql);
        // SQLite prepares only the first statement and points tail at the rest. "SELECT 1; SELECT
        // 2" is refused here, while a closing semicolon with blanks passes. Empty text yields no
        // statement and is refused as well.
        if (!p->stmt || (tail && !QByteArray(tail).trimmed().isEmpty()))
            throw failure(QString(), QStringLiteral("一次只能执行一条语句"), sql);
        const int slotCount = sqlite3_bind_parameter_count(p->stmt);
        // SQLite numbers slots from 1 and this table from 0; -1 marks a slot whose name has not
        // been matched.
        p->nameOfSlot.assign(size_t(slotCount), -1);
        for (int k = 1; k <= slotCount; ++k) {
            // SQLite keeps the leading sign in the name, hence the + 1 below, and tells upper from
            // lower case. ":id" and ":ID" are therefore two slots here, and both get the index of
            // the one entry in names. A bare "?" has no name and ends in the error below.
            const char* slotName = sqlite3_bind_parameter_name(p->stmt, k);
            const QString bare = slotName ? QString::fromUtf8(slotName + 1) : QString();
            for (qsizetype i = 0; i < p->names.size(); ++i)
                if (p->names[i].compare(bare, Qt::CaseInsensitive) == 0)
                    p->nameOfSlot[size_t(k - 1)] = int(i);
            if (p->nameOfSlot[size_t(k - 1)] < 0)
                throw failure(QString(), QStringLiteral("无法识别的参数 (%1)").arg(QString::fromUtf8(slotName ? slotName : "?")), sql);
        }
    } else {
        pg::Wire wire(m_db);
        if (!wire.valid()) {
            m_lost = true;
            throw DbError(ora::ConnectionLost, LostText, statementName(sql));
        }
        // The count goes on through a reopening, so a name is not given out twice by this
        // connection.
        p->pgName = "his_" + QByteArray::number(++m_pgStatements);
        if (const auto failed = wire.prepare(p->pgName, pg::numbered(sql, p->names, p->pgSlots)))
            throw failure(*failed, sql);
    }
    // Stored only once preparing has succeeded, so a failed text is tried afresh next time. The
    // map holds pointers, so the reference stays valid while more statements are added.
    Prepared& made = *m_cache.emplace(sql, std::move(p)).first->second;
    if (literal)
        m_literal.emplace(std::pair{sql.constData(), sql.size()}, &made);
    return made;
}

// Runs a statement and repeats it at most once, only when the session was lost, no save is open
// and the statement is a read. A write is not repeated: the server may have carried it out before
// the connection broke.
int Connection::run(const QString& sql, const Params& params, ResultSet* rows)
{
    reopenIfLost();
    try {
        return runOnce(sql, params, rows);
    } catch (const DbError&) {
        // A read outside a save changed nothing: it runs once more on a new session.
        if (!m_lost || m_depth > 0 || !isRead(firstWord(sql)))
            throw;
    }
    reopenIfLost();
    return runOnce(sql, params, rows);
}

// Runs a statement once on the present session. A database failure directly in a save dooms it, so
// its commit will throw; inside a savepoint the flag is left alone, because attempt or
// queryReadOnly rolls back to the savepoint.
int Connection::runOnce(const QString& sql, const Params& params, ResultSet* rows)
{
    Prepared* prepared = nullptr;
    try {
        prepared = &prepare(sql);
    } catch (const DbError&) {
        if (m_depth > 0 && m_savepointDepth == 0)
            m_doomed = true;
        throw;
    }
    Prepared& p = *prepared;
    // Callers mostly list the values in the statement's order: the one after the last found
    // is tried first, so a long insert binds without a search per value.
    QVarLengthArray<const Value*, 32> values(p.names.size(), nullptr);
    // For names A, B, C and values listed A, C, B: A is found at once and next becomes 1; B is not
    // at 1, so the search finds it at 2 and next becomes 3; C is then searched from the start and
    // found at 1.
    size_t next = 0;
    for (qsizetype i = 0; i < p.names.size(); ++i) {
        const QString& name = p.names[i];
        const Value* found = nullptr;
        if (next < params.size() && params[next].first == name)
            found = &params[next++].second;
        // Callers mostly write the name as the statement does: that is looked for first.
        for (size_t k = 0; !found && k < params.size(); ++k)
            if (params[k].first == name) {
                found = &params[k].second;
                next = k + 1;
            }
        // The last try ignores case and a leading colon, so ":ID" serves the placeholder id.
        for (auto it = params.begin(); !found && it != params.end(); ++it)
            if (bareName(it->first).compare(name, Qt::CaseInsensitive) == 0)
                found = &it->second;
        // Thrown before the statement is executed, so the open save is not doomed by it. A value
        // the statement does not name is left unused without an error.
        if (!found)
            throw DbError(ora::NotAllVariablesBound, QStringLiteral("并非所有变量都已绑定 (:%1)").arg(name), statementName(sql));
        values[i] = found;
    }
    if (p.stmt) {
        // Raised before the statement runs. If it then fails, the runs are forgotten all the same,
        // which only leaves gaps in the numbers.
        if (p.setsSequences)
            ++g_sequenceEpoch;
        return runSqlite(p, sql, values.constData(), rows);
    }
    std::optional<pg::Failure> failed;
    // Puts the values into the order of the server's numbered parameters. Only pointers are passed
    // on, so params must live until execute returns.
    QVarLengthArray<const Value*, 32> slotValues(qsizetype(p.pgSlots.size()));
    for (size_t k = 0; k < p.pgSlots.size(); ++k)
        slotValues[qsizetype(k)] = values[p.pgSlots[k]];
    const int affected = pg::Wire(m_db).execute(p.pgName, slotValues.constData(), int(slotValues.size()), rows, failed);
    if (failed) {
        const DbError e = failure(*failed, sql);
        if (m_depth > 0 && m_savepointDepth == 0)
            m_doomed = true;   // PostgreSQL aborts the whole transaction; keep SQLite the same
        qCDebug(lcDb) << "failed:" << e.text() << "in" << e.statement();
        throw e;
    }
    return affected;
}

// Binds, steps and reads a cached statement, and resets it on success and on a database error
// alike, so that its next use starts clean of old values.
int Connection::runSqlite(Prepared& p, const QString& sql, const Value* const* values, ResultSet* rows)
{
    sqlite3_stmt* st = p.stmt;
    // One overload for each type a Value can hold; a new type in the variant won't compile until
    // it has one here.
    struct Binder {
        sqlite3_stmt* st;
        int slot;
        int operator()(std::monostate) const { return sqlite3_bind_null(st, slot); }
        // A null string is stored as NULL and an empty one as empty text. The size is given in
        // bytes of UTF-16, so "abc" counts 6.
        int operator()(const QString& s) const
        {
            // The text outlives the step: the bindings are cleared before this returns. Its length
            // is given, as utf16() would copy a literal to end it with a zero.
            return s.isNull() ? sqlite3_bind_null(st, slot)
                              : sqlite3_bind_text16(st, slot, s.constData(), int(s.size() * 2), SQLITE_STATIC);
        }
        int operator()(std::int64_t i) const { return sqlite3_bind_int64(st, slot, i); }
        int operator()(double d) const { return sqlite3_bind_double(st, slot, d); }
        // Money goes in as a floating-point number, and the reading below turns such a column back
        // into Money.
        int operator()(Money m) const { return sqlite3_bind_double(st, slot, m.toDouble()); }
    };
    const auto done = [st] {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    };
    // Takes the message before done() resets the statement, then applies the same dooming rule as
    // runOnce.
    const auto fail = [&](int rc) {
        const DbError e = sqliteFailure(rc, sql);
        done();
        if (m_depth > 0 && m_savepointDepth == 0)
            m_doomed = true;   // as PostgreSQL aborts the whole transaction
        qCDebug(lcDb) << "failed:" << e.text() << "in" << e.statement();
        return e;
    };
    for (size_t k = 0; k < p.nameOfSlot.size(); ++k) {
        const int rc = std::visit(Binder{st, int(k + 1)}, values[size_t(p.nameOfSlot[k])]->variant());
        if (rc != SQLITE_OK)
            throw fail(rc);
    }
    // The first step comes before the columns are looked at: SQLite may compile the statement anew
    // here after a schema change, and the column count can then differ.
    int rc = sqlite3_step(st);
    if (rows) {
        const int n = sqlite3_column_count(st);
        // The names are made once and shared by the results of this statement. They are made again
        // when the count changes, as for "SELECT *" after a column was added.
        if (!p.columns || p.columns->size() != n) {
            QStringList columns;
            for (int i = 0; i < n; ++i)
                columns.append(QString::fromUtf8(sqlite3_column_name(st, i)).toUpper());
            p.columns = std::make_shared<const QStringList>(std::move(columns));
        }
        ResultSet rs(p.columns);
        for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
            std::vector<Value> row;
            row.reserve(size_t(n));
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER:
                    row.emplace_back(qint64(sqlite3_column_int64(st, i)));
                    break;
                case SQLITE_FLOAT: // REAL money read to four decimals
                    row.emplace_back(Money::fromDouble(sqlite3_column_double(st, i)));
                    break;
                case SQLITE_NULL:
                    row.emplace_back();
                    break;
                default: {
                    // The text is fetched before its length, because fetching may convert the
                    // value to UTF-8 and the length must be that of the converted form. Blobs come
                    // this way too and are read as text.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                    row.emplace_back(QString::fromUtf8(text, sqlite3_column_bytes(st, i)));
                }
                }
            }
            rs.append(std::move(row));
        }
        *rows = std::move(rs);
    } else {
        // Rows nobody asked for are still stepped through, so that the statement reaches its end
        // and a late error is noticed.
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(st);
    }
    if (rc != SQLITE_DONE)
        throw fail(rc);
    // SQLite counts the rows of the latest INSERT, UPDATE or DELETE on the handle, so this result
    // has a meaning for writes only.
    const int affected = sqlite3_changes(m_sqlite);
    done();
    return affected;
}

ResultSet Connection::query(const QString& sql, const Params& params)
{
    // A write that returns rows (INSERT ... RETURNING) is still a write.
    const QString word = firstWord(sql);
    // A logic_error marks a mistake in the calling code: attempt catches only DbError and lets
    // this one pass.
    if (!isRead(word) && !isInspection(word) && m_depth == 0 && sql != sequenceBumpSql())
        throw std::logic_error("a write ran outside a save scope: " + statementName(sql).toStdString());
    ResultSet rs;
    run(sql, params, &rs);
    return rs;
}

// Runs one read with the engine itself refusing writes. SQLite is asked whether the prepared
// statement changes anything; PostgreSQL runs it in a read-only transaction, or in a read-only
// savepoint when a save is open.
ResultSet Connection::queryReadOnly(const QString& sql, const Params& params)
{
    if (!isRead(firstWord(sql)))
        throw DbError(ora::ReadOnlyTransaction, ReadOnlyText, statementName(sql));
    // Needed up front, since prepare and runOnce don't reopen a lost session themselves.
    reopenIfLost();
    ResultSet rs;
    if (m_sqlite) {
        // One statement only (prepare refuses a second); a data-changing one, or a transaction
        // or attach command, is refused before it runs.
        sqlite3_stmt* st = prepare(sql).stmt;
        if (!sqlite3_stmt_readonly(st) || sqlite3_stmt_isexplain(st) != 0)
            throw DbError(ora::ReadOnlyTransaction, ReadOnlyText, statementName(sql));
        runOnce(sql, params, &rs);
        return rs;
    }
    if (m_depth == 0) {
        command("BEGIN READ ONLY");
        try {
            runOnce(sql, params, &rs);
        } catch (...) {
            // A failing ROLLBACK is only logged, so the caller gets the error of the query itself.
            try {
                command("ROLLBACK");
            } catch (const DbError& e) {
                qCWarning(lcDb) << "ending a read-only transaction failed:" << e.text();
            }
            throw;
        }
        command("ROLLBACK");
        return rs;
    }
    // Inside a save: a savepoint made read-only; rolling back to it ends the read-only mode.
    const QByteArray sp = "his_ro" + QByteArray::number(++m_savepoints);
    command(("SAVEPOINT " + sp).constData());
    // While this is above zero, a failing query doesn't doom the surrounding save: the rollback to
    // the savepoint below undoes it.
    ++m_savepointDepth;
    try {
        command("SET LOCAL transaction_read_only = on");
        runOnce(sql, params, &rs);
    } catch (const DbError&) {
        --m_savepointDepth;
        command(("ROLLBACK TO SAVEPOINT " + sp).constData());
        command(("RELEASE SAVEPOINT " + sp).constData());
        throw;
    }
    --m_savepointDepth;
    command(("ROLLBACK TO SAVEPOINT " + sp).constData());
    command(("RELEASE SAVEPOINT " + sp).constData());
    return rs;
}

// The first column of the first row. No row and a NULL in that column both come back as an empty
// Value, so a caller can't tell them apart here.
Value Connection::queryValue(const QString& sql, const Params& params)
{
    const ResultSet rs = query(sql, params);
    return rs.empty() || rs.first().columnCount() == 0 ? Value() : rs.first().at(0);
}

int Connection::exec(const QString& sql, const Params& params)
{
    const QString word = firstWord(sql);
    if (word == u"COMMIT" || word == u"ROLLBACK") {
        if (m_depth > 0)
            qCWarning(lcDb) << word << "sent outside the owner of the open save was ignored";
        return 0;
    }
    if (!isRead(word) && m_depth == 0)
        throw std::logic_error("a write ran outside a save scope: " + statementName(sql).toStdString());
    return run(sql, params, nullptr);
}

// Runs DDL inside the open save and outside the statement cache. A failure dooms the save unless a
// savepoint is there to undo it.
void Connection::execDdl(const QString& sql)
{
    if (m_depth == 0)
        throw std::logic_error("DDL ran outside a save scope: " + statementName(sql).toStdString());
    ++g_sequenceEpoch;   // a new or emptied schema, or sequences set by hand
    QSqlQuery q(m_db);
    if (!q.exec(sql)) {
        if (m_savepointDepth == 0)
            m_doomed = true;
        throw failure(q.lastError(), sql);
    }
}

// For commands such as VACUUM, which both engines refuse inside a transaction.
void Connection::execStandalone(const QString& sql)
{
    if (m_depth > 0)
        throw std::logic_error("a maintenance command ran inside a save: " + statementName(sql).toStdString());
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        throw failure(q.lastError(), sql);
}

// Runs the statements and turns a DbError into false, leaving its text in m_lastError. In a save
// they run under a savepoint, so after a failure only their work is undone and the save goes on.
// Outside a save there is no savepoint, and the error is merely caught.
bool Connection::attempt(const std::function<void()>& statements)
{
    m_lastError.clear();
    if (m_depth == 0) {
        try {
            statements();
            return true;
        } catch (const DbError& e) {
            m_lastError = e.text();
            return false;
        }
    }
    const QByteArray sp = "his_sp" + QByteArray::number(++m_savepoints);
    command(("SAVEPOINT " + sp).constData());
    // Tells runOnce that a failure will be undone here and need not doom the save.
    ++m_savepointDepth;
    try {
        statements();
        --m_savepointDepth;
        command(("RELEASE SAVEPOINT " + sp).constData());
        return true;
    } catch (const DbError& e) {
        --m_savepointDepth;
        m_lastError = e.text();
        command(("ROLLBACK TO SAVEPOINT " + sp).constData());
        // Some keys may stand for work that was just undone. All are forgotten, so such work is
        // done again and not skipped.
        m_doneInSave.clear();
        // Going back to the savepoint also takes back the raising of the sequence. Values left in
        // such a run could be handed to another connection as well.
        if (m_runTaken)
            forgetRuns();
        command(("RELEASE SAVEPOINT " + sp).constData());
        return false;
    } catch (...) {
        --m_savepointDepth;
        throw;
    }
}

// Holds a write back until the open save has ended, by commit or by rollback, or runs it at once
// when none is open. Each write gets a save of its own, and a failure is logged without reaching
// the caller.
void Connection::afterSave(const QString& name, std::function<void(Connection&)> write)
{
    if (m_depth > 0) {
        m_queue.emplace_back(name, std::move(write));
        return;
    }
    try {
        SaveScope own(*this);
        write(*this);
        own.commit();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "write" << name << "failed:" << e.what();
    }
}

void Connection::runQueue()
{
    // Taken out first, because each write opens and ends its own save, which calls this method
    // again; the loop must not run over a list that changes. The depth has to be 0 here, or
    // afterSave would just queue the writes again.
    auto queue = std::move(m_queue);
    m_queue.clear();
    for (auto& [name, write] : queue)
        afterSave(name, std::move(write));
}

// Tries the sources in a fixed order: values reserved in this save, PostgreSQL's own sequence, the
// scratch counter, the run of the open save, what is left of an earlier run and, last, a write of
// the sequence. Gaps in the numbers are normal.
qint64 Connection::nextValue(const QString& sequence)
{
    if (!m_reserved.empty()) {
        const auto it = m_reserved.find(sequence.toUpper());
        if (it != m_reserved.end() && !it->second.empty()) {
            const qint64 value = it->second.front();
            it->second.pop_front();
            return value;
        }
    }
    if (m_dialect.isPostgres())
        return query(QStringLiteral("SELECT nextval(:seq)"), {{QStringLiteral("seq"), sequence.toLower()}}).first().integer(u"nextval");
    const QString upper = sequence.toUpper();
    // A scratch save's ids number rows of its private copies only: drawing them from the shared
    // counter would take the write lock.
    if (m_scratch)
        return ++m_scratchNext;
    if (m_depth > 0)
        return runValue(upper);
    // Outside a save only what is left of a committed run, else the sequence itself.
    if (m_runsEpoch == g_sequenceEpoch.load()) {
        // If a save took the run 33 to 64 and used it up to 40, a call after its commit gets 41
        // without writing to the database.
        const auto run = m_runs.find(upper);
        if (run != m_runs.end() && run->second.next <= run->second.last)
            return run->second.next++;
    }
    const QString& sql = sequenceBumpSql();
    const ResultSet rs = query(sql, {{QStringLiteral("seq"), upper}});
    if (rs.empty())
        throw DbError(ora::NoSuchTable, QStringLiteral("序列不存在 (%1)").arg(sequence), statementName(sql));
    return rs.first().integer(u"VALUE");
}

// Takes values ahead for a save that will need many, and nextValue then hands them out in the
// order they came. Further calls add to the stock; what is unused when the save ends is dropped.
// Outside a save, or for a count below 1, it does nothing.
void Connection::reserveValues(const QString& sequence, int count)
{
    if (m_depth == 0 || count <= 0)
        return;
    std::deque<qint64>& values = m_reserved[sequence.toUpper()];
    if (m_dialect.isPostgres()) {
        // One statement and one trip to the server for all the values, where nextValue would need
        // one for each.
        const ResultSet rs = query(QStringLiteral("SELECT nextval(:seq) AS V FROM generate_series(1, :n)"),
                                   {{QStringLiteral("seq"), sequence.toLower()}, {QStringLiteral("n"), qint64(count)}});
        for (const Row& r : rs)
            values.push_back(r.integer(u"V"));
        return;
    }
    const QString upper = sequence.toUpper();
    // With no run at hand, 100 values cost 4 writes of the sequence, as each brings 32.
    for (int i = 0; i < count; ++i)
        values.push_back(runValue(upper));
}

// Needs an open save, because bumpSequence writes through exec. The epoch is compared first, so a
// run taken before the sequences were set by hand is not used.
qint64 Connection::runValue(const QString& upperName)
{
    if (m_runsEpoch != g_sequenceEpoch.load()) {
        m_runs.clear();
        m_runsEpoch = g_sequenceEpoch.load();
    }
    Run& run = m_runs[upperName];
    if (run.next > run.last) {
        // The save holds SQLite's write lock: the run is this connection's once the save commits,
        // and is forgotten if the save is undone.
        const qint64 last = bumpSequence(upperName, RunSize);
        // Remembered so that attempt and rollbackTransaction know the runs must go if the work is
        // undone.
        m_runTaken = true;
        // The sequence holds the last value taken: raised from 100 to 132, it gives the run 101 to
        // 132, as 132 - 32 + 1 is 101.
        run = {last - RunSize + 1, last};
    }
    return run.next++;
}

// Drops the runs of all sequences, including those left from earlier saves. Their unused values
// become gaps.
void Connection::forgetRuns()
{
    m_runs.clear();
    m_runTaken = false;
}

// Raises the sequence by count and returns its new value, the last of the block taken. Update and
// read are two statements, so they rely on the save's write lock to keep other connections out
// between them. No row updated means there is no such sequence.
qint64 Connection::bumpSequence(const QString& sequence, int count)
{
    const Params p{{QStringLiteral("seq"), sequence.toUpper()}, {QStringLiteral("n"), qint64(count)}};
    const QString sql = QStringLiteral("UPDATE HIS_SEQUENCE SET VALUE = VALUE + :n WHERE NAME = :seq");
    if (exec(sql, p) == 0)
        throw DbError(ora::NoSuchTable, QStringLiteral("序列不存在 (%1)").arg(sequence), statementName(sql));
    // The same parameters serve both statements; the unneeded n is ignored in the binding.
    return queryValue(QStringLiteral("SELECT VALUE FROM HIS_SEQUENCE WHERE NAME = :seq"), p).toInt();
}

// Gives the time in whole seconds. A save reads the clock once and then moves it on by a timer, so
// its many stamps cost no further statements.
QDateTime Connection::serverNow()
{
    if (g_serverClock)
        return g_serverClock->now();
    if (m_depth > 0 && m_saveClockMs >= 0) {
        // A save that read 10:00:00.500 holds 36000500 ms; 700 ms later the sum is 36001200, which
        // gives second 36001, or 10:00:01. The time object is made again only when this second
        // changes.
        const qint64 second = (m_saveClockMs + m_saveClockAge.elapsed()) / 1000;
        if (second != m_saveSecond) {
            m_saveSecond = second;
            // A save running past midnight counts beyond 86400: second 86401 becomes one day added
            // and 00:00:01.
            m_saveSecondTime = QDateTime(m_saveClockDay.addDays(second / 86400),
                                         QTime::fromMSecsSinceStartOfDay(int(second % 86400) * 1000));
        }
        return m_saveSecondTime;
    }
    QDate date;
    QTime time;
    QString text;
    QDateTime now;
    if (m_dialect.isPostgres()) {
        text = queryValue(m_dialect.serverNowSql()).toString();
        // Read by hand: Qt's parser makes a local time for every field it tries, each a look-up of
        // the time zone file, which cost a third of a charge's save (a stamp per bill line).
        const auto field = [&text](qsizetype at, qsizetype size) { return QStringView(text).mid(at, size).toInt(); };
        // The positions follow yyyy-MM-dd HH:mm:ss.zzz: 19 characters reach to the end of the
        // seconds, and from 23 on the milliseconds are there too.
        if (text.size() >= 19) {
            date = QDate(field(0, 4), field(5, 2), field(8, 2));
            time = QTime(field(11, 2), field(14, 2), field(17, 2), text.size() >= 23 ? field(20, 3) : 0);
        }
    } else {
        // SQLite's server is this machine: its clock is read without a statement. A local time
        // costs a look-up of the time zone file, so it is made once a second.
        thread_local qint64 second = std::numeric_limits<qint64>::min();
        thread_local QDateTime local;
        const qint64 utcSecond = QDateTime::currentSecsSinceEpoch();
        if (utcSecond != second) {
            second = utcSecond;
            local = QDateTime::fromSecsSinceEpoch(utcSecond);
        }
        now = local;
        date = local.date();
        time = local.time();
    }
    if (date.isValid() && time.isValid()) {
        if (!now.isValid())
            now = QDateTime(date, QTime(time.hour(), time.minute(), time.second()));
        if (m_depth > 0) {
            // The milliseconds are kept here though the returned time drops them, so the seconds
            // that follow change at the right moment. On SQLite they are 0, as its time is already
            // cut to the second.
            m_saveClockDay = date;
            m_saveClockMs = time.msecsSinceStartOfDay();
            m_saveClockAge.start();
            m_saveSecond = m_saveClockMs / 1000;
            m_saveSecondTime = now;
        }
        return now;
    }
    // Reached only when no valid date and time came out above; text that doesn't fit the pattern
    // gives an invalid QDateTime.
    return QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// SQLite has no server session, so the process id and the connection's own serial stand in for
// one. PostgreSQL gives its process id together with the start time, which tells two sessions
// apart when the id is used again.
SessionInfo Connection::sessionInfo()
{
    if (!m_dialect.isPostgres()) {
        const QString program = m_params.applicationName.isEmpty()
            ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
            : m_params.applicationName;
        // The serial is what follows the "#" in the Qt name: "His_DB#3" gives "3".
        return {QString::number(QCoreApplication::applicationPid()), m_qtName.section(u'#', 1), program};
    }
    const ResultSet rs = query(QStringLiteral(
        "SELECT pid AS SID, CAST(EXTRACT(EPOCH FROM backend_start) AS BIGINT) AS SERIAL, application_name AS PROGRAM "
        "FROM pg_stat_activity WHERE pid = pg_backend_pid()"));
    if (rs.empty())
        throw DbError(ora::NoSuchTable, QStringLiteral("会话信息不可读"));
    return {rs.first().str(u"SID").trimmed(), rs.first().str(u"SERIAL").trimmed(), rs.first().str(u"PROGRAM").trimmed()};
}

// IMMEDIATE takes SQLite's write lock at the start, so a save waits there and not halfway, at its
// first write. A deferred one takes no lock until a statement needs it.
void Connection::begin(bool deferred)
{
    const char* sql = m_dialect.isPostgres() || deferred ? "BEGIN" : "BEGIN IMMEDIATE";
    reopenIfLost();
    try {
        command(sql);
    } catch (const DbError&) {
        if (!m_lost)
            throw;
        reopenIfLost();   // nothing ran yet: begin on a new session
        command(sql);
    }
    m_doomed = false;
    // Savepoint names begin at 1 again in every save, so on SQLite command finds the same few
    // texts in the cache.
    m_savepoints = 0;
    m_runTaken = false;
    endSave();
}

// Gives a scratch save empty private tables under the names of shared ones. SQLite looks for an
// unqualified name among the temporary tables first, so later statements reach the copies. Neither
// rows nor separately created indexes are copied, and on PostgreSQL nothing is done.
void Connection::shadowTables(const QStringList& tables)
{
    if (!m_scratch)
        throw std::logic_error("tables are shadowed only inside a scratch save");
    if (!m_sqlite)
        return;
    for (const QString& table : tables) {
        const QString upper = table.toUpper();
        // A second request in the same save would fail, as the temporary table already exists.
        if (m_shadowed.contains(upper))
            continue;
        const ResultSet rs = query(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND UPPER(name) = :name"),
                                   {{QStringLiteral("name"), upper}});
        if (rs.empty())
            throw DbError(ora::NoSuchTable, QStringLiteral("表或视图不存在 (%1)").arg(table));
        // The shared table's own definition, so the copy keeps its types and defaults.
        static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+"), QRegularExpression::CaseInsensitiveOption);
        QString ddl = rs.first().str(u"sql");
        // Only the head changes: "CREATE TABLE X (" becomes "CREATE TEMP TABLE X (".
        ddl.replace(head, QStringLiteral("CREATE TEMP TABLE "));
        // Run once, not kept among the prepared statements: the copy goes with the save.
        const int rc = sqlite3_exec(m_sqlite, ddl.toUtf8().constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw sqliteFailure(rc, ddl);
        m_shadowed << upper;
    }
}

// True from the start of an ordinary SQLite save, in a scratch save only once it has written to
// the shared file, and false on PostgreSQL.
bool Connection::holdsWriteLock() const
{
    return m_sqlite && sqlite3_txn_state(m_sqlite, "main") == SQLITE_TXN_WRITE;
}

// Forgets what holds for one save only; -1 marks the clock as not yet read. begin calls it as
// well, so a new save starts empty.
void Connection::endSave()
{
    m_saveClockMs = -1;
    m_saveSecond = -1;
    m_reserved.clear();
    m_doneInSave.clear();
}

// True the first time a key is asked for in a save, false after that, until a failed attempt or
// the end of the save clears the keys. Outside a save nothing is remembered and the answer is true
// every time.
bool Connection::firstInSave(const QString& key)
{
    if (m_depth == 0)
        return true;
    const auto size = m_doneInSave.size();
    // Inserting a key that is already there leaves the size unchanged, so the sizes tell whether
    // it was new.
    m_doneInSave.insert(key);
    return m_doneInSave.size() != size;
}

void Connection::commitTransaction()
{
    endSave();
    try {
        command("COMMIT");
    } catch (const DbError&) {
        // A refused COMMIT can leave the transaction open, and the next BEGIN would then fail, so
        // it is ended before the error goes on.
        rollbackTransaction();
        throw;
    }
}

void Connection::rollbackTransaction()
{
    endSave();
    // The rollback takes back the raised sequence too, so another connection may be given the same
    // values next.
    if (m_runTaken)
        forgetRuns();
    try {
        command("ROLLBACK");
    } catch (const DbError& e) {
        // Only logged: the callers are already ending the save, and after a lost session there is
        // no transaction left to end.
        qCWarning(lcDb) << "rollback failed:" << e.text();
    }
}

// The outermost scope begins the transaction. A nested scratch scope sets a savepoint that it can
// undo alone, and any other nested scope just joins the open save.
SaveScope::SaveScope(Connection& connection, SaveKind kind)
    : m_conn(connection), m_owner(connection.m_depth == 0), m_kind(kind)
{
    if (m_owner) {
        m_conn.begin(kind == SaveKind::Scratch);
        m_conn.m_scratch = kind == SaveKind::Scratch;
        m_conn.m_shadowed.clear();
    } else if (kind == SaveKind::Scratch) {
        m_savepoint = "his_scratch" + QByteArray::number(++m_conn.m_savepoints);
        m_conn.command(("SAVEPOINT " + m_savepoint).constData());
    }
    // A statistic reads a period's lines in one go: its own save lets PostgreSQL spread the read
    // over more workers and group in memory, and skips compiling the statements first, which took
    // longer than running them.
    if (kind == SaveKind::Scratch && m_conn.m_dialect.isPostgres())
        m_conn.command("SELECT set_config('jit', 'off', true), set_config('max_parallel_workers_per_gather', '4', true), "
                       "set_config('work_mem', '64MB', true)");
    // Raised last: if a command above throws, the destructor doesn't run and could not lower the
    // depth again.
    ++m_conn.m_depth;
}

// A scope left without a commit, by an exception or an early return, is rolled back. Nothing is
// thrown from here, as that would end the program while another exception is under way.
SaveScope::~SaveScope()
{
    if (m_finished)
        return;
    try {
        rollback();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "rollback on leaving a save failed:" << e.what();
    }
}

// Only the outermost scope really commits; a nested one just lowers the depth, and its work stands
// or falls with the whole save. A second call does nothing.
void SaveScope::commit()
{
    if (m_finished)
        return;
    if (m_kind == SaveKind::Scratch)
        throw std::logic_error("a scratch save is never committed");
    // Set before the work, so that the destructor doesn't try a rollback after a commit that
    // threw.
    m_finished = true;
    --m_conn.m_depth;
    if (!m_owner)
        return;
    // Part of the save failed or was rolled back by a nested scope, so none of it is kept, and the
    // exception tells the owner. The queued writes still run, as they don't depend on the outcome.
    if (m_conn.m_doomed) {
        m_conn.rollbackTransaction();
        m_conn.runQueue();
        throw DbError(ora::TransactionRolledBack, QStringLiteral("事务处理已回退"));
    }
    try {
        m_conn.commitTransaction();
    } catch (...) {
        m_conn.runQueue();
        throw;
    }
    m_conn.runQueue();
}

// A nested scratch scope returns to its savepoint and leaves the outer save intact. Any other
// nested scope can't undo its part alone, so it dooms the whole save. The outermost scope rolls
// back and then runs the queue.
void SaveScope::rollback()
{
    if (m_finished)
        return;
    m_finished = true;
    --m_conn.m_depth;
    if (!m_savepoint.isEmpty()) {
        m_conn.command(("ROLLBACK TO SAVEPOINT " + m_savepoint).constData());
        m_conn.command(("RELEASE SAVEPOINT " + m_savepoint).constData());
        m_conn.m_doneInSave.clear();
        return;
    }
    if (m_owner) {
        m_conn.m_scratch = false;
        m_conn.m_shadowed.clear();
    }
    if (!m_owner) {
        m_conn.m_doomed = true;
        return;
    }
    m_conn.rollbackTransaction();
    m_conn.runQueue();
}

// Accepts COMMIT and ROLLBACK as text and turns them into the end of this scope, whereas
// Connection::exec ignores them.
int SaveScope::exec(const QString& sql, const Params& params)
{
    const QString word = firstWord(sql);
    if (word == u"COMMIT") {
        commit();
        return 0;
    }
    if (word == u"ROLLBACK") {
        rollback();
        return 0;
    }
    // Without this, a statement sent after a nested scope has ended would quietly join the outer
    // save.
    if (m_finished)
        throw std::logic_error("a write ran after its save ended: " + statementName(sql).toStdString());
    return m_conn.exec(sql, params);
}

// A null pointer brings back the database's own time.
void setServerClock(const Clock* clock)
{
    g_serverClock = clock;
}

void setBusyTimeoutMs(int ms)
{
    g_busyTimeoutMs = ms;
}

// Finds only connections added by the calling thread and throws UnknownAlias otherwise. The
// reference holds until that connection is closed or replaced.
Connection& connection(const QString& databaseName)
{
    auto it = t_connections.find(databaseName.toUpper());
    if (it == t_connections.end())
        throw DbError(ora::UnknownAlias, QStringLiteral("数据库未连接 (%1)").arg(databaseName));
    return *it->second;
}

bool hasConnection(const QString& databaseName)
{
    return t_connections.count(databaseName.toUpper()) > 0;
}

void addConnection(std::unique_ptr<Connection> c)
{
    // The name is read before the pointer is moved away. A connection already kept under it is
    // destroyed, and a save still open there is rolled back.
    const QString key = c->databaseName().toUpper();
    t_connections[key] = std::move(c);
}

// An unknown name is ignored. References handed out by connection() end with the connection.
void closeConnection(const QString& databaseName)
{
    t_connections.erase(databaseName.toUpper());
}

void closeAllConnections()
{
    t_connections.clear();
}

} // namespace his::db

namespace his {
// Throws like connection() when the calling thread has not added a connection of this name.
db::Connection& hisDb()
{
    return db::connection(QStringLiteral("His_DB"));
}
} // namespace his
