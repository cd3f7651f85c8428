#include "Connection.h"
#include "WalCheckpointer.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <atomic>
#include <map>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcDb, "his.db")

namespace his::db {

namespace {

std::atomic<int> g_connectionSerial{0};
const Clock* g_serverClock = nullptr;
std::atomic<int> g_busyTimeoutMs{DefaultBusyTimeoutMs};

// What the operator reads while the server is away; the next action tries again by itself.
const QString LostText = QStringLiteral("数据库连接已断开，请检查网络是否正常！");
const QString NotConnectedText = QStringLiteral("无法重新连接数据库，请检查网络是否正常！");
// Oracle's own words for a lock that could not be had in time.
const QString BusyText = QStringLiteral("资源正忙, 但指定以 NOWAIT 方式获取资源, 或者超时失效");

// The statement's name in errors and logs: its text up to 100 characters on one line.
// Values are always bound, so the text never holds one.
QString statementName(const QString& sql)
{
    QString s = sql.simplified();
    return s.size() > 100 ? s.left(97) + QStringLiteral("...") : s;
}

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
    static const QString sql = QStringLiteral("UPDATE HIS_SEQUENCE SET VALUE = VALUE + 1 WHERE NAME = :seq RETURNING VALUE");
    return sql;
}

// Placeholders (":name") of a statement, outside quotes and comments; "::" is not one.
QStringList placeholders(const QString& sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            for (++i; i < n && sql[i] != c; ++i) {}
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u':') {
            if (i + 1 < n && sql[i + 1] == u':') {
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            if (j > i + 1 && !sql[i + 1].isDigit()) {
                const QString name = sql.mid(i + 1, j - i - 1);
                if (!names.contains(name, Qt::CaseInsensitive))
                    names.append(name);
            }
            i = j - 1;
        }
    }
    return names;
}

QString bareName(const QString& name)
{
    return name.startsWith(u':') ? name.mid(1) : name;
}

QVariant toQt(const Value& v, Backend backend)
{
    struct V {
        Backend backend;
        QVariant operator()(std::monostate) const { return QVariant(QMetaType(QMetaType::QString)); }
        QVariant operator()(const QString& s) const { return s; }
        QVariant operator()(std::int64_t i) const { return QVariant(qlonglong(i)); }
        QVariant operator()(double d) const { return d; }
        QVariant operator()(Money m) const
        {
            return backend == Backend::Postgres ? QVariant(m.toString(4)) : QVariant(m.toDouble());
        }
    };
    return std::visit(V{backend}, v.variant());
}

Value fromQt(const QVariant& v, Backend backend)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::QString:
        return Value(v.toString());
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return Value(qlonglong(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(v.toDouble());
    case QMetaType::Bool:
        return Value(v.toBool() ? 1 : 0);
    case QMetaType::QDate:
        return Value(v.toDate().toString(QStringLiteral("yyyyMMdd")));
    case QMetaType::QDateTime:
        return Value(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    default:
        return Value(v.toString());
    }
}

int sqliteGbkCollation(void*, int lenA, const void* a, int lenB, const void* b)
{
    const QString x = QString::fromUtf8(static_cast<const char*>(a), lenA);
    const QString y = QString::fromUtf8(static_cast<const char*>(b), lenB);
    return text::compareGbk(x, y);
}

thread_local std::map<QString, std::unique_ptr<Connection>> t_connections;

} // namespace

struct Connection::Prepared {
    QSqlQuery query;
    QStringList names;
    QStringList keys; // ":name", as bindValue takes it
};

Connection::Connection(QString databaseName, const ConnectParams& params, QString qtName)
    : m_databaseName(std::move(databaseName)), m_params(params), m_qtName(std::move(qtName)),
      m_dialect(params.alias.backend)
{
}

std::unique_ptr<Connection> Connection::open(const QString& databaseName, const ConnectParams& params)
{
    const QString qtName = databaseName + u'#' + QString::number(++g_connectionSerial);
    std::unique_ptr<Connection> c(new Connection(databaseName, params, qtName));
    const Alias& a = params.alias;
    if (a.backend == Backend::Sqlite) {
        const QString file = QDir(params.folder.isEmpty() ? QDir::currentPath() : params.folder).filePath(a.file);
        if (!params.createIfMissing && !QFile::exists(file))
            throw DbError(ora::UnknownAlias, QStringLiteral("TNS: 无法解析指定的连接标识符 (%1)").arg(a.name));
        c->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), qtName);
        c->m_db.setDatabaseName(file);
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
        app.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")));
        if (!app.isEmpty())
            options += QStringLiteral(";application_name=") + app;
        c->m_db.setConnectOptions(options);
    }
    if (!c->m_db.open()) {
        const QString text = c->m_db.lastError().text();
        c->m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(qtName);
        if (text.contains(QStringLiteral("authentication failed")) || text.contains(QStringLiteral("does not exist")))
            throw DbError(ora::LogonDenied, QStringLiteral("用户名/口令无效; 登录被拒绝"));
        throw DbError(ora::NoListener, QStringLiteral("TNS: 无监听程序 (%1)").arg(text.simplified()));
    }
    c->setUpSession();
    return c;
}

void Connection::setUpSession()
{
    if (!m_dialect.isPostgres()) {
        command("PRAGMA journal_mode=WAL");
        command("PRAGMA synchronous=NORMAL");
        // A month of fee lines outgrows SQLite's 2 MB page cache: every save would reread its index
        // pages from the file. 64 MB keeps a desk's working set in memory.
        command("PRAGMA cache_size=-65536");
        const QVariant handle = m_db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            auto* h = *static_cast<sqlite3* const*>(handle.data());
            sqlite3_create_collation_v2(h, "GBK", SQLITE_UTF8, nullptr, sqliteGbkCollation, nullptr);
            m_sqlite = h;
            m_walCopier = WalCheckpointer::attach(h);
        }
    } else {
        command("SET client_min_messages TO warning");
        if (!m_params.schema.isEmpty())
            runOnce(QStringLiteral("SELECT set_config('search_path', :schema, false)"),
                    {{QStringLiteral("schema"), m_params.schema}}).finish();
    }
}

bool Connection::isLost(const QSqlError& error) const
{
    if (!m_db.isOpen())
        return true;   // the driver gave the session up
    if (!m_dialect.isPostgres())
        return false;
    // Connection exceptions and the server's shutdown of the session; libpq's own failures carry no code.
    const QString state = error.nativeErrorCode();
    if (state.startsWith(u"08") || state == u"57P01" || state == u"57P02" || state == u"57P03")
        return true;
    return state.isEmpty() && error.databaseText().contains(u"connection", Qt::CaseInsensitive);
}

void Connection::reopenIfLost()
{
    if (!m_lost)
        return;
    // The open save's work went with the session: it has to end before anything runs again.
    if (m_depth > 0)
        throw DbError(ora::ConnectionLost, LostText);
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
        m_cache.clear();
        m_db.close();
        m_lost = true;
        throw DbError(ora::NotConnected, NotConnectedText);
    }
    qCInfo(lcDb) << "the session of" << m_databaseName << "was lost and is open again";
}

Connection::~Connection()
{
    m_cache.clear();
    if (m_db.isValid()) {
        if (m_depth > 0)
            rollbackTransaction();
        if (m_walCopier)
            WalCheckpointer::detach(m_sqlite);
        m_db.close();
        m_db = QSqlDatabase();
    }
    QSqlDatabase::removeDatabase(m_qtName);
}

void Connection::command(const char* sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(QString::fromLatin1(sql)))
        throw failure(q.lastError(), QString::fromLatin1(sql));
}

DbError Connection::failure(const QSqlError& error, const QString& sql)
{
    const QString native = error.nativeErrorCode();
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const QString name = statementName(sql);
    if (isLost(error)) {
        if (!m_lost)
            qCWarning(lcDb) << m_databaseName << "lost its session:" << text.simplified();
        m_lost = true;
        return DbError(ora::ConnectionLost, LostText, name);
    }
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
        else if (native == u"22003") { code = ora::ValueTooLarge; message = QStringLiteral("值大于为此列指定的允许精度"); }
    } else {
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
    if (message.isEmpty() && text.simplified().isEmpty())
        message = QStringLiteral("数据库未给出错误说明");
    else
        message = message.isEmpty() ? text.simplified() : message + QStringLiteral(" (") + text.simplified() + u')';
    return DbError(code, message, name);
}

Connection::Prepared& Connection::prepare(const QString& sql)
{
    auto it = m_cache.find(sql);
    if (it != m_cache.end())
        return *it->second;
    auto p = std::make_unique<Prepared>();
    p->query = QSqlQuery(m_db);
    p->query.setForwardOnly(true);
    p->query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!p->query.prepare(sql))
        throw failure(p->query.lastError(), sql);
    p->names = placeholders(sql);
    for (const QString& name : p->names)
        p->keys.append(u':' + name);
    return *m_cache.emplace(sql, std::move(p)).first->second;
}

QSqlQuery& Connection::run(const QString& sql, const Params& params)
{
    reopenIfLost();
    try {
        return runOnce(sql, params);
    } catch (const DbError&) {
        // A read outside a save changed nothing: it runs once more on a new session.
        if (!m_lost || m_depth > 0 || !isRead(firstWord(sql)))
            throw;
    }
    reopenIfLost();
    return runOnce(sql, params);
}

QSqlQuery& Connection::runOnce(const QString& sql, const Params& params)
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
        for (auto it = params.begin(); !found && it != params.end(); ++it)
            if (bareName(it->first).compare(name, Qt::CaseInsensitive) == 0)
                found = &it->second;
        if (!found)
            throw DbError(ora::NotAllVariablesBound, QStringLiteral("并非所有变量都已绑定 (:%1)").arg(name), statementName(sql));
        p.query.bindValue(p.keys[i], toQt(*found, backend()));
    }
    if (!p.query.exec()) {
        const DbError e = failure(p.query.lastError(), sql);
        p.query.finish();
        if (m_depth > 0 && m_savepointDepth == 0)
            m_doomed = true;   // PostgreSQL aborts the whole transaction; keep SQLite the same
        qCDebug(lcDb) << "failed:" << e.text() << "in" << e.statement();
        throw e;
    }
    return p.query;
}

ResultSet Connection::query(const QString& sql, const Params& params)
{
    // A write that returns rows (INSERT ... RETURNING) is still a write.
    const QString word = firstWord(sql);
    if (!isRead(word) && !isInspection(word) && m_depth == 0 && sql != sequenceBumpSql())
        throw std::logic_error("a write ran outside a save scope: " + statementName(sql).toStdString());
    QSqlQuery& q = run(sql, params);
    const QSqlRecord rec = q.record();
    QStringList columns;
    for (int i = 0; i < rec.count(); ++i)
        columns.append(rec.fieldName(i).toUpper());
    ResultSet rs(columns);
    const int n = rec.count();
    while (q.next()) {
        std::vector<Value> values;
        values.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            Value v = fromQt(q.value(i), backend());
            if (!m_dialect.isPostgres() && std::holds_alternative<double>(v.variant()))
                v = Value(Money::fromDouble(v.toDouble()).toString(4)); // REAL money read to four decimals
            values.push_back(std::move(v));
        }
        rs.append(std::move(values));
    }
    q.finish();
    return rs;
}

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
    QSqlQuery& q = run(sql, params);
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

void Connection::execDdl(const QString& sql)
{
    if (m_depth == 0)
        throw std::logic_error("DDL ran outside a save scope: " + statementName(sql).toStdString());
    QSqlQuery q(m_db);
    if (!q.exec(sql)) {
        if (m_savepointDepth == 0)
            m_doomed = true;
        throw failure(q.lastError(), sql);
    }
}

void Connection::execStandalone(const QString& sql)
{
    if (m_depth > 0)
        throw std::logic_error("a maintenance command ran inside a save: " + statementName(sql).toStdString());
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        throw failure(q.lastError(), sql);
}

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
        command(("RELEASE SAVEPOINT " + sp).constData());
        return false;
    } catch (...) {
        --m_savepointDepth;
        throw;
    }
}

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
    auto queue = std::move(m_queue);
    m_queue.clear();
    for (auto& [name, write] : queue)
        afterSave(name, std::move(write));
}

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
    if (m_depth > 0)
        return bumpSequence(sequence, 1);
    const QString& sql = sequenceBumpSql();
    const ResultSet rs = query(sql, {{QStringLiteral("seq"), sequence.toUpper()}});
    if (rs.empty())
        throw DbError(ora::NoSuchTable, QStringLiteral("序列不存在 (%1)").arg(sequence), statementName(sql));
    return rs.first().integer(u"VALUE");
}

void Connection::reserveValues(const QString& sequence, int count)
{
    if (m_depth == 0 || count <= 0)
        return;
    std::deque<qint64>& values = m_reserved[sequence.toUpper()];
    if (m_dialect.isPostgres()) {
        const ResultSet rs = query(QStringLiteral("SELECT nextval(:seq) AS V FROM generate_series(1, :n)"),
                                   {{QStringLiteral("seq"), sequence.toLower()}, {QStringLiteral("n"), qint64(count)}});
        for (const Row& r : rs)
            values.push_back(r.integer(u"V"));
        return;
    }
    // The save holds SQLite's write lock: the values are one run, undone with the save.
    const qint64 last = bumpSequence(sequence, count);
    for (qint64 v = last - count + 1; v <= last; ++v)
        values.push_back(v);
}

qint64 Connection::bumpSequence(const QString& sequence, int count)
{
    // Inside a save the update holds SQLite's write lock until the commit, so reading the value back
    // is safe; it costs a tenth of the driver's UPDATE ... RETURNING.
    const Params p{{QStringLiteral("seq"), sequence.toUpper()}, {QStringLiteral("n"), qint64(count)}};
    const QString sql = QStringLiteral("UPDATE HIS_SEQUENCE SET VALUE = VALUE + :n WHERE NAME = :seq");
    if (exec(sql, p) == 0)
        throw DbError(ora::NoSuchTable, QStringLiteral("序列不存在 (%1)").arg(sequence), statementName(sql));
    return queryValue(QStringLiteral("SELECT VALUE FROM HIS_SEQUENCE WHERE NAME = :seq"), p).toInt();
}

QDateTime Connection::serverNow()
{
    if (g_serverClock)
        return g_serverClock->now();
    if (m_depth > 0 && m_saveClockMs >= 0) {
        const qint64 second = (m_saveClockMs + m_saveClockAge.elapsed()) / 1000;
        if (second != m_saveSecond) {
            m_saveSecond = second;
            m_saveSecondTime = QDateTime(m_saveClockDay.addDays(second / 86400),
                                         QTime::fromMSecsSinceStartOfDay(int(second % 86400) * 1000));
        }
        return m_saveSecondTime;
    }
    const QString text = queryValue(m_dialect.serverNowSql()).toString();
    // Read by hand: Qt's parser makes a local time for every field it tries, each a look-up of
    // the time zone file, which cost a third of a charge's save (a stamp per bill line).
    const auto field = [&text](qsizetype at, qsizetype size) { return QStringView(text).mid(at, size).toInt(); };
    if (text.size() >= 19) {
        const QDate date(field(0, 4), field(5, 2), field(8, 2));
        const QTime time(field(11, 2), field(14, 2), field(17, 2), text.size() >= 23 ? field(20, 3) : 0);
        if (date.isValid() && time.isValid()) {
            const QDateTime now(date, QTime(time.hour(), time.minute(), time.second()));
            if (m_depth > 0) {
                m_saveClockDay = date;
                m_saveClockMs = time.msecsSinceStartOfDay();
                m_saveClockAge.start();
                m_saveSecond = m_saveClockMs / 1000;
                m_saveSecondTime = now;
            }
            return now;
        }
    }
    return QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

SessionInfo Connection::sessionInfo()
{
    if (!m_dialect.isPostgres()) {
        const QString program = m_params.applicationName.isEmpty()
            ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
            : m_params.applicationName;
        return {QString::number(QCoreApplication::applicationPid()), m_qtName.section(u'#', 1), program};
    }
    const ResultSet rs = query(QStringLiteral(
        "SELECT pid AS SID, CAST(EXTRACT(EPOCH FROM backend_start) AS BIGINT) AS SERIAL, application_name AS PROGRAM "
        "FROM pg_stat_activity WHERE pid = pg_backend_pid()"));
    if (rs.empty())
        throw DbError(ora::NoSuchTable, QStringLiteral("会话信息不可读"));
    return {rs.first().str(u"SID").trimmed(), rs.first().str(u"SERIAL").trimmed(), rs.first().str(u"PROGRAM").trimmed()};
}

void Connection::begin()
{
    const char* sql = m_dialect.isPostgres() ? "BEGIN" : "BEGIN IMMEDIATE";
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
    m_savepoints = 0;
    endSave();
}

void Connection::endSave()
{
    m_saveClockMs = -1;
    m_saveSecond = -1;
    m_reserved.clear();
}

void Connection::commitTransaction()
{
    endSave();
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const DbError e = failure(q.lastError(), QStringLiteral("COMMIT"));
        rollbackTransaction();
        throw e;
    }
}

void Connection::rollbackTransaction()
{
    endSave();
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("ROLLBACK")))
        qCWarning(lcDb) << "rollback failed:" << q.lastError().text();
}

SaveScope::SaveScope(Connection& connection) : m_conn(connection), m_owner(connection.m_depth == 0)
{
    if (m_owner)
        m_conn.begin();
    ++m_conn.m_depth;
}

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

void SaveScope::commit()
{
    if (m_finished)
        return;
    m_finished = true;
    --m_conn.m_depth;
    if (!m_owner)
        return;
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

void SaveScope::rollback()
{
    if (m_finished)
        return;
    m_finished = true;
    --m_conn.m_depth;
    if (!m_owner) {
        m_conn.m_doomed = true;
        return;
    }
    m_conn.rollbackTransaction();
    m_conn.runQueue();
}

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
    if (m_finished)
        throw std::logic_error("a write ran after its save ended: " + statementName(sql).toStdString());
    return m_conn.exec(sql, params);
}

void setServerClock(const Clock* clock)
{
    g_serverClock = clock;
}

void setBusyTimeoutMs(int ms)
{
    g_busyTimeoutMs = ms;
}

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
    const QString key = c->databaseName().toUpper();
    t_connections[key] = std::move(c);
}

void closeConnection(const QString& databaseName)
{
    t_connections.erase(databaseName.toUpper());
}

void closeAllConnections()
{
    t_connections.clear();
}

} // namespace his::db
