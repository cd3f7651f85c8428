/*
 * Opens the working connection "His_DB" by way of a short-lived "Login" connection.
 * ConnectDatabase takes server and schema account from the ini file, connects with the bootstrap
 * account, logs that, reads and decodes the schema password, and only then opens the working
 * connection and drops the first. It then checks the key text and the operator and logs a second
 * time. Its handled failures mostly end in fail, which reports and requests the program's end;
 * control still returns, so each step has to leave the function itself.
 */
#include "shell/ui/DataModule.h"

#include "widgets/engine/DbRoutines.h"
#include "widgets/ui/Messages.h"
#include "session/LoginValues.h"
#include "session/Installation.h"
#include "session/LoginIni.h"
#include "session/PasswordForms.h"
#include "platform/core/Log.h"
#include "platform/core/Workstation.h"
#include "platform/ini/IniFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>

namespace his::shell {

TfrmDB* frmDB = nullptr;
bool gTerminateRequested = false;

namespace {

const QString HisDb = QStringLiteral("His_DB");
const QString LoginDb = QStringLiteral("Login");

QString programName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// Oracle accounts are named without case; PostgreSQL roles and schemas are lower-case here.
QString accountName(const QString& name, db::Backend backend)
{
    // " HIS " becomes "his" for PostgreSQL and "HIS" for the other backend.
    return backend == db::Backend::Postgres ? name.trimmed().toLower() : name.trimmed();
}

bool isPlainIdentifier(const QString& name)
{
    // One letter or underscore plus up to 62 more characters, so 1 to 63 in all. The schema name
    // becomes part of a qualified table name, which cannot be bound as a parameter, so nothing but
    // a plain identifier may get that far.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

struct ConnectionLogRow {
    QString program;
    QString sid;
    QString serial;
    QString note;
};

void writeConnectionLog(db::Connection& c, const QString& table, const QString& systemCode, const ConnectionLogRow& row)
{
    // One reading of the server clock fills both the date and the time column, so the two cannot
    // fall on different sides of midnight.
    const QDateTime now = c.serverNow();
    db::SaveScope save(c);
    // The table name is joined into the text because SQL takes no parameter for it; the values are
    // all bound. A throwing insert skips the commit below and reaches the caller, which picks the
    // message.
    c.exec(QStringLiteral("INSERT INTO ") + table +
               QStringLiteral(" (IP0000, XTDM00, PROGRAM, SID000, SERIAL, LJRQ00, LJSJ00, BZ0000) "
                              "VALUES (:ip, :xtdm, :program, :sid, :serial, :rq, :sj, :bz)"),
           {{QStringLiteral("ip"), GetLocalIpAddress()}, {QStringLiteral("xtdm"), systemCode},
            {QStringLiteral("program"), row.program}, {QStringLiteral("sid"), row.sid},
            {QStringLiteral("serial"), row.serial}, {QStringLiteral("rq"), now.toString(QStringLiteral("yyyyMMdd"))},
            {QStringLiteral("sj"), now.toString(QStringLiteral("HH:mm:ss"))}, {QStringLiteral("bz"), row.note}});
    save.commit();
}

bool fail(const QString& caption, const QString& text)
{
    // An empty text requests the end without a box. The constant false lets a caller report and
    // leave in one return statement.
    if (!text.isEmpty())
        widgets::ShowErrorBoxWithCaption(caption, text);
    RequestTerminate();
    return false;
}

} // namespace

void RequestTerminate()
{
    // QCoreApplication::exit does nothing while no event loop is running, so during start-up the
    // flag is the only trace of the request. The call returns, and the caller must stop by itself.
    gTerminateRequested = true;
    QCoreApplication::exit(1);
}

db::ConnectParams connectParamsFor(const QString& alias, const QString& user, const QString& password,
                                   const QString& schema)
{
    const auto found = db::findAlias(workstation::filePath(QStringLiteral("aliases.ini")), alias);
    // An unknown alias is thrown as a DbError like a failed connection, so ConnectDatabase handles
    // both in the same catch block.
    if (!found)
        throw db::DbError(db::ora::UnknownAlias, QStringLiteral("TNS: 无法解析指定的连接标识符 (%1)").arg(alias));
    db::ConnectParams p;
    p.alias = *found;
    p.folder = workstation::folder();
    // The backend is known only from the alias entry, which is why the account and schema names
    // are adjusted here and not by the callers.
    p.user = accountName(user, found->backend);
    p.password = password;
    p.schema = accountName(schema, found->backend);
    p.applicationName = programName();
    return p;
}

TfrmDB::TfrmDB()
{
    frmDB = this;
}

TfrmDB::~TfrmDB()
{
    db::closeConnection(LoginDb);
    db::closeConnection(HisDb);
    // A newer TfrmDB may have taken over the pointer; it is cleared only if it still points to
    // this object.
    if (frmDB == this)
        frmDB = nullptr;
}

bool TfrmDB::isConnected() const
{
    return db::hasConnection(HisDb);
}

db::Connection& TfrmDB::DBHis()
{
    return db::connection(HisDb);
}

bool TfrmDB::ConnectDatabase(const QString& password, const QString& userName, const QString& caption,
                             const QString& systemCode)
{
    // 1. Server and schema account, read afresh.
    const ini::IniFile loginIni(workstation::filePath(QStringLiteral("Login.INI")));
    const QString server = loginIni.readString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), session::gServerName);
    const QString schemaUser = loginIni.readString(QStringLiteral("MAIN"), QStringLiteral("USERNAME"), session::gSchemaUserName).trimmed();
    // Tested before any connection is opened, since the name later goes into the log table's
    // qualified name.
    if (!isPlainIdentifier(schemaUser))
        return fail(caption, QStringLiteral("第一次连接数据库失败！"));

    // 2. The bootstrap account.
    QString bootUser, bootPassword;
    try {
        session::FirstLoginEntries stored = session::ReadFirstLoginIni();
        const session::FirstLoginEntries defaults = session::defaultFirstLoginEntries();
        // Name and password fall back to the defaults separately, so an ini file that holds just
        // one of them keeps that one. Both are still encoded here; decoding follows and may throw,
        // hence the surrounding try.
        if (stored.firstName.isEmpty())
            stored.firstName = defaults.firstName;
        if (stored.firstPass.isEmpty())
            stored.firstPass = defaults.firstPass;
        bootUser = session::DecodePassword(stored.firstName).plainText;
        bootPassword = session::DecodePassword(stored.firstPass).plainText;
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "bootstrap account unreadable:" << e.what();
        return fail(caption, QStringLiteral("第一次连接数据库失败！"));
    }

    // 3. Bootstrap connection; the working one is closed first.
    db::closeConnection(HisDb);
    db::closeConnection(LoginDb);
    // Points to the connection registered under LoginDb and must not be used once that name is
    // closed in step 8. What later steps need from it is copied into plain strings before then.
    db::Connection* boot = nullptr;
    try {
        db::addConnection(db::Connection::open(LoginDb, connectParamsFor(server, bootUser, bootPassword, schemaUser)));
        boot = &db::connection(LoginDb);
    } catch (const db::DbError& e) {
        qCWarning(lcApp) << "bootstrap connection failed:" << e.text();
        return fail(caption, QStringLiteral("第一次连接数据库失败！"));
    }
    // The log table is qualified with the name in the backend's own case, while the messages and
    // notes keep schemaUser as it was read.
    const QString schemaName = accountName(schemaUser, boot->backend());
    const QString workstationName = session::gWorkstationName.isEmpty() ? LocalHostName() : session::gWorkstationName;

    // 4-6. The first log row, into the schema's log through the bootstrap account.
    db::SessionInfo session;
    try {
        session = boot->sessionInfo();
    } catch (const db::DbError&) {
        db::closeConnection(LoginDb);
        return fail(caption, QStringLiteral("意外错误，请查询网络是否正常！"));
    }
    const QString program = session.program + u'+' + caption.trimmed();
    try {
        writeConnectionLog(*boot, boot->dialect().qualify(schemaName, QStringLiteral("XT_XTLJ00")), systemCode,
                           {program, session.sid, session.serial,
                            bootUser + u'@' + userName.trimmed() + u':' + workstationName});
    } catch (const db::DbError& e) {
        db::closeConnection(LoginDb);
        // Another writer held the database past the wait: that is no missing right.
        if (e.oraCode() == db::ora::ResourceBusy)
            return fail(caption, e.text());
        return fail(caption, QStringLiteral("用户") + bootUser + QStringLiteral(" 对") + schemaUser +
                                 QStringLiteral(".XT_XTLJ00 没有Insert权限，请系统管理员赋权！"));
    }

    // 7. The working schema's password.
    QString stored;
    // Tells which decoder fits the stored text. It stays true only if the row has a non-blank
    // SJKKL0; a failed first query, a blank SJKKL0 or no row at all turns it false.
    bool desForm = true;
    // Upper case on this side matches the UPPER(SJKYH0) in both queries, so the case used in
    // Login.INI does not matter.
    const db::Params account{{QStringLiteral("user"), schemaUser.toUpper()}};
    db::ResultSet rows;
    if (!boot->attempt([&] {
            rows = boot->query(QStringLiteral("SELECT SJKMM0, SJKKL0 FROM XT_DBMS00 WHERE SYZT00 = '1' AND UPPER(SJKYH0) = :user"),
                               account);
        })) {
        // The first query also fails on a database whose XT_DBMS00 lacks SJKKL0. The second one
        // asks for SJKMM0 alone, and only its failure ends the login.
        desForm = false;
        try {
            rows = boot->query(QStringLiteral("SELECT SJKMM0 FROM XT_DBMS00 WHERE SYZT00 = '1' AND UPPER(SJKYH0) = :user"),
                               account);
        } catch (const db::DbError& e) {
            db::closeConnection(LoginDb);
            return fail(caption, QStringLiteral("无法打开表XT_DBMS00!") + e.text());
        }
    }
    if (!rows.empty()) {
        if (desForm)
            stored = rows.first().str(u"SJKKL0").trimmed();
        if (stored.isEmpty()) {
            stored = rows.first().str(u"SJKMM0").trimmed();
            desForm = false;
        }
    } else {
        desForm = false;
    }
    QString schemaPassword, keyText;
    try {
        // Only DecodePassword yields a key text. The legacy form has none, so step 9 is skipped
        // for it.
        if (desForm) {
            const session::DecodedPassword decoded = session::DecodePassword(stored);
            schemaPassword = decoded.plainText;
            keyText = decoded.keyText.trimmed();
        } else {
            schemaPassword = session::LegacyDecodePassword(stored);
        }
    } catch (const std::exception&) {
        db::closeConnection(LoginDb);
        return fail(caption, QStringLiteral("无法连接数据库！"));
    }

    // 8. The working connection; the bootstrap one is closed.
    try {
        // The schema account is both user and schema here, whereas the bootstrap connection used
        // its own user with the same schema.
        db::addConnection(db::Connection::open(HisDb, connectParamsFor(server, schemaUser, schemaPassword, schemaUser)));
    } catch (const db::DbError& e) {
        db::closeConnection(LoginDb);
        return fail(caption, QStringLiteral("数据库连接失败！") + e.text());
    }
    // From here on boot is no longer valid, and the failure paths below have to close HisDb
    // instead of LoginDb.
    db::closeConnection(LoginDb);
    db::Connection& work = DBHis();

    // 9. The key text of the encoding names a hospital of the installation.
    if (desForm) {
        // A query that fails counts the same as a hospital that is not found: the working
        // connection is closed and the login refused.
        bool known = false;
        try {
            known = !work.query(QStringLiteral("SELECT YYID00 FROM XT_YYXX00 WHERE YYID00 = :id"),
                                {{QStringLiteral("id"), keyText}}).empty();
        } catch (const db::DbError&) {
            known = false;
        }
        if (!known) {
            db::closeConnection(HisDb);
            return fail(caption, QStringLiteral("无法连接数据库！"));
        }
    }

    // 10. The operator must exist (the mode question "0" aside).
    QString note;
    // The user name "0" skips the employee lookup and is logged with the fixed ending "@0:0" in
    // place of a user and workstation.
    if (userName.trimmed() == u"0") {
        note = schemaUser + QStringLiteral("@0:0");
    } else {
        db::ResultSet employee;
        try {
            employee = work.query(QStringLiteral("SELECT YGBH00 FROM BM_YGBM00 WHERE UPPER(XKH000) = :user AND CZBZ00 IN ('1')"),
                                  {{QStringLiteral("user"), userName.trimmed().toUpper()}});
        } catch (const db::DbError&) {
            db::closeConnection(HisDb);
            return fail(caption, QStringLiteral("无法连接数据库！"));
        }
        // Returns false without fail: no box appears and the program is not asked to end. The
        // connection is closed all the same, so isConnected does not report a login that was
        // turned down.
        if (employee.empty()) {
            db::closeConnection(HisDb);
            return false;
        }
        note = schemaUser + u'@' + userName.trimmed() + u':' + workstationName;
    }

    // 11. The second log row, through the schema account.
    const db::SessionInfo workSession = work.sessionInfo();
    try {
        writeConnectionLog(work, QStringLiteral("XT_XTLJ00"), systemCode,
                           {workSession.program + u'+' + caption.trimmed(), workSession.sid, workSession.serial, note});
    } catch (const db::DbError& e) {
        db::closeConnection(HisDb);
        // A busy database shows its own error text. Any other error passes an empty text, so the
        // program is asked to end without a box.
        return fail(caption, e.oraCode() == db::ora::ResourceBusy ? e.text() : QString());
    }
    return true;
}

} // namespace his::shell
