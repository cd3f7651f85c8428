/*
 * Compares the program and schema versions built into the program with those kept in the database
 * and decides whether the login may go on. CheckSoftwareVersion lets CheckDatabaseVersion decide
 * first, then reads the row of the current system code and compares version keys made by
 * VersionKey and GetListField. A refusal ends in refuse, whose false is handed straight back to
 * the caller. Besides the verdict, the required version and the test flag are left in globals for
 * later readers.
 */
#include "shell/ui/VersionCheck.h"

#include "shell/ui/DataModule.h"
#include "widgets/engine/DbRoutines.h"
#include "widgets/ui/Messages.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"

#include <QFile>

namespace his::shell {

QString gRequiredSoftwareVersion;

namespace {

const QString Warning = QStringLiteral("警告");


bool refuse(const QString& text)
{
    // RequestTerminate is followed by a normal return, so callers must still act on the false.
    widgets::ShowErrorBoxWithCaption(Warning, text);
    RequestTerminate();
    return false;
}

void writeVersionErrorFile(const QString& text)
{
    const QString path = workstation::filePath(
        QStringLiteral("error%1.log").arg(clock().now().toString(QStringLiteral("yyyyMMddHHmmss"))));
    QFile f(path);
    QString body = text;
    // Pass texts with bare line feeds only: an existing CR LF pair would gain a second CR.
    body.replace(u'\n', QStringLiteral("\r\n"));
    // The refusal stands even when the file cannot be written.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text::toGbk(body + QStringLiteral("\r\n"))) < 0)
        qCWarning(lcApp) << "version error file not written:" << path << f.errorString();
}

} // namespace

QString QueryFirstText(const QString& sql, const db::Params& params)
{
    db::Connection& c = hisDb();
    QString result;
    const bool ok = c.attempt([&] {
        const db::ResultSet rows = c.query(sql, params);
        result = rows.empty() || rows.first().columnCount() == 0 ? QString() : rows.first().at(0).toString();
    });
    // A stored value of "-1" looks the same to the caller as a failed statement.
    return ok ? result : QStringLiteral("-1");
}

QString GetListField(const QString& text, const QString& separator, int number)
{
    QString rest = text.trimmed();
    if (separator.isEmpty())
        return rest;
    // The closing separator makes indexOf succeed on each pass; with -1 the rest would never
    // shrink. For "05.00.140816" and field 2 the loop takes "05", then "00", and stops.
    if (!rest.endsWith(separator))
        rest += separator;
    QString field;
    for (int i = 1; !rest.isEmpty(); ++i) {
        const qsizetype at = rest.indexOf(separator);
        field = rest.left(at);
        rest = rest.mid(at + separator.size());
        if (i >= number)
            break;
    }
    return field;
}

QString VersionKey(const QString& version)
{
    // "05.00.140816.002" gives "05.00.140816", so the fourth field never decides. An empty version
    // gives "..".
    const QString cut = version.section(u'-', 0, 0);
    const QString dot = QStringLiteral(".");
    return GetListField(cut, dot, 1) + dot + GetListField(cut, dot, 2) + dot + GetListField(cut, dot, 3);
}

bool CheckDatabaseVersion()
{
    const QString v = QueryFirstText(QStringLiteral("SELECT DBBB00 FROM XT_DBMS00 LIMIT 1"));
    if (v == u"-1")
        return refuse(QStringLiteral("本软件已升级为对数据库版本的控制\r\n请联系管理员！\r\n"));
    const QString required = QString::fromLatin1(RequiredDatabaseVersion);
    const QString dot = QStringLiteral(".");
    const QString cut = v.section(u'-', 0, 0);
    const QString major = GetListField(cut, dot, 1) + dot + GetListField(cut, dot, 2);
    const QString versions = QStringLiteral("本软件运行要求的数据库版本为：") + required +
                             QStringLiteral("，实际的数据库版本为：") + v + QStringLiteral("。");
    // Without a row, major is just ".", which passes this test; the empty third field is then
    // refused below as too low.
    if (!required.contains(major))
        return refuse(QStringLiteral("数据库版本错误，软件无法运行，请联系管理员！\r\n") + versions);
    // The fields are compared as text, which matches numeric order only while both have the same
    // number of digits.
    if (GetListField(required, dot, 3) > GetListField(cut, dot, 3))
        return refuse(QStringLiteral("数据库版本低，软件无法运行，请联系管理员！\r\n") + versions);
    return true;
}

bool CheckSoftwareVersion(QString& allowedDeptKinds)
{
    // The login stops at the first failed check: a second box would only repeat the refusal.
    if (!CheckDatabaseVersion())
        return false;

    const db::ResultSet rows = hisDb().query(
        QStringLiteral("SELECT XTBB00, BBXH00, BMXZ00 FROM XT_YYXT00 WHERE XTDM00 = :xtdm"),
        {{QStringLiteral("xtdm"), session::gSystemCode}});
    const QString required = rows.empty() ? QString() : rows.first().str(u"XTBB00");
    allowedDeptKinds = rows.empty() ? QString() : rows.first().str(u"BMXZ00");
    // Set before the verdict, so it holds the requirement after a refusal too.
    gRequiredSoftwareVersion = required;

    if (VersionKey(QString::fromLatin1(ProgramVersion)).trimmed() == VersionKey(required).trimmed()) {
        if (session::gTestBuild == u"Y")
            session::gTestBuild = QStringLiteral("N");
        return true;
    }
    // A test build passes despite the mismatch and keeps its "Y".
    if (session::gTestBuild == u"Y")
        return true;
    static const QStringList oldMarkers{QStringLiteral("3.0版"), QStringLiteral("3.1版"), QStringLiteral("5.0版"),
                                        QStringLiteral("7.0版")};
    if (oldMarkers.contains(required.trimmed())) {
        session::gTestBuild = QStringLiteral("Z");
        return true;
    }
    const QString text = QStringLiteral("软件版本错误，软件无法运行，请联系管理员！\n要求的版本为:") + required.trimmed() +
                         QStringLiteral("\n本软件版本为:") + QString::fromLatin1(ProgramVersion) +
                         QStringLiteral("\n测试信息：4");
    // The file comes first, because refuse already asks the program to end.
    writeVersionErrorFile(text);
    return refuse(text);
}

void resetVersionValues()
{
    gRequiredSoftwareVersion.clear();
}

} // namespace his::shell
