/*
 * Opens the named connection to the insurance exchange database on demand. ConnectInsuranceFrontDb
 * returns at once when the connection is registered; otherwise it passes the INI settings to
 * OpenInsuranceFrontDb. That function needs the main connection for the password and aliases.ini
 * for the server before it can register anything. Database and lookup failures end in a message
 * box and false.
 */
#include "InsuranceFrontDb.h"

#include "platform/core/Workstation.h"
#include "platform/db/Aliases.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ini/IniFile.h"
#include "widgets/ui/Messages.h"
#include "session/PasswordForms.h"

#include <stdexcept>

namespace his::interfaces {

InsuranceFrontDbSettings ReadInsuranceFrontDbIni()
{
    const ini::IniFile file(workstation::filePath(QStringLiteral("ybjklogin.ini")));
    InsuranceFrontDbSettings s;
    s.alias = file.readString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME")).trimmed();
    // Only the schema has a fallback; a missing login stays empty and is refused when the
    // connection is opened.
    s.database = file.readString(QStringLiteral("MAIN"), QStringLiteral("DBName"), QStringLiteral("ybjk")).trimmed();
    s.user = file.readString(QStringLiteral("MAIN"), QStringLiteral("USERNAME")).trimmed();
    return s;
}

bool OpenInsuranceFrontDb(const InsuranceFrontDbSettings& settings)
{
    QString password;
    try {
        // The login's password lives encoded in the password table, never in the INI file.
        const db::ResultSet rows = hisDb().query(
            QStringLiteral("SELECT SJKMM0 FROM XT_DBMS00 WHERE SYZT00 = '1' AND UPPER(SJKYH0) = UPPER(:login)"),
            {{QStringLiteral("login"), settings.user}});
        // Without a matching row the password stays empty and the connection is still tried with
        // it.
        if (!rows.empty())
            password = session::LegacyDecodePassword(rows.first().str(u"SJKMM0")).trimmed();
    } catch (const db::DbError& e) {
        widgets::ShowErrorBox(QStringLiteral("无法打开表XT_DBMS00!    ") + e.text());
        return false;
    }
    try {
        const std::optional<db::Alias> alias =
            db::findAlias(workstation::filePath(QStringLiteral("aliases.ini")), settings.alias);
        // Throwing leads to the catch below, so a bad setting and a failed connect share one
        // message box. When both login and server are missing, the login is reported.
        if (!alias || settings.user.isEmpty())
            throw std::runtime_error(settings.user.isEmpty() ? "ybjklogin.ini names no login" : "ybjklogin.ini names an unknown server");
        db::ConnectParams p;
        p.alias = *alias;
        p.user = settings.user;
        p.password = password;
        p.schema = settings.database;
        p.folder = workstation::folder();
        // A direct call may find the name already in use, so the old connection is dropped first.
        // It is gone even if the new open then fails.
        db::closeConnection(QString::fromLatin1(InsuranceFrontDbName));
        db::addConnection(db::Connection::open(QString::fromLatin1(InsuranceFrontDbName), p));
    } catch (const std::exception& e) {
        // The error names the server and the login, never the password.
        widgets::ShowErrorBox(QStringLiteral("连接医保数据库失败！，请稍后再试。") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool ConnectInsuranceFrontDb()
{
    if (db::hasConnection(QString::fromLatin1(InsuranceFrontDbName)))
        return true;
    if (OpenInsuranceFrontDb(ReadInsuranceFrontDbIni()))
        return true;
    // This box follows the more specific one that OpenInsuranceFrontDb has already shown.
    widgets::ShowErrorBox(QStringLiteral("连接医保前置服务器失败！"));
    return false;
}

} // namespace his::interfaces
