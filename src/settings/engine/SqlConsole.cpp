/*
 * Takes one typed statement through a fixed series of gates and runs it on a connection of its
 * own. An empty text, a missing right and a refused form each end the run with an outcome for the
 * window, and only then is the console connection opened or reused. The business connection serves
 * just for the rights check and as the source of the connection settings. Database errors come
 * back as an outcome too, not as an exception.
 */
#include "SqlConsole.h"

#include "platform/db/DbError.h"
#include "session/ModuleRights.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcSettings, "his.settings")

namespace his::settings {

namespace {

// Numbers the connection names over the whole process, so two consoles open at once get different
// ones, such as HIS_SQL_CONSOLE_1 and HIS_SQL_CONSOLE_2.
int consoleSerial = 0;

QString errorText(const QString& cause)
{
    return QStringLiteral("SQL 执行错误!") + QStringLiteral("\n\n") + cause;
}

} // namespace

QString ConsoleOutcome::resultCaption() const
{
    return QStringLiteral("查询结果 -- 记录数:") + QString::number(rows.size());
}

SqlConsole::SqlConsole(db::Connection& business, QString systemCode, qint64 operatorId, QString operatorName)
    : m_business(business), m_systemCode(std::move(systemCode)), m_operatorId(operatorId),
      m_operatorName(std::move(operatorName))
{
}

SqlConsole::~SqlConsole() = default;

QString SqlConsole::refusal(const QString& statement)
{
    const QString text = statement.trimmed();
    // The test looks at the bare text, so a semicolon inside a quoted value or at the very end, as
    // in "select 1;", is refused as well.
    if (text.contains(u';'))
        return QStringLiteral("只能执行一条查询语句(不能含有\";\")。");
    // The word boundary keeps out words that merely begin alike, such as "selection". The pattern
    // is anchored at the start, so the text must be trimmed first, and a leading comment is
    // refused.
    static const QRegularExpression reading(QStringLiteral("^(select|with)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (!reading.match(text).hasMatch())
        return QStringLiteral("只能执行查询语句(select)。");
    static const QRegularExpression lock(QStringLiteral("\\bfor\\s+(update|share|no\\s+key\\s+update|key\\s+share)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (lock.match(text).hasMatch())
        return QStringLiteral("查询语句不能锁定记录(FOR UPDATE)。");
    return {};
}

db::Connection& SqlConsole::console()
{
    // Opened at the first statement that gets this far and kept for later runs. If opening throws,
    // m_console stays empty and the next run tries again.
    if (!m_console) {
        db::ConnectParams params = m_business.params();
        params.createIfMissing = false;
        m_console = db::Connection::open(QStringLiteral("HIS_SQL_CONSOLE_%1").arg(++consoleSerial), params);
    }
    return *m_console;
}

ConsoleOutcome SqlConsole::run(const QString& statement)
{
    ConsoleOutcome out;
    if (statement.trimmed().isEmpty()) {
        out.kind = ConsoleOutcome::Blank;
        out.text = QStringLiteral("请先输入SQL语句!");
        out.caption = QStringLiteral("系统提示");
        return out;
    }
    // The right is asked at every run: an operator whose right was taken away meanwhile is refused.
    if (!session::OperatorHoldsAction(m_business, m_systemCode, m_operatorId, QString::fromLatin1(ConsoleAction))) {
        qCWarning(lcSettings) << "SQL console refused to operator" << m_operatorId << "without the right";
        out.kind = ConsoleOutcome::NoRight;
        out.text = QStringLiteral("您没有使用辅助工具的权限!");
        out.caption = QStringLiteral("系统提示");
        return out;
    }
    // Logged before the form is checked, so refused statements leave a trace too. simplified()
    // folds line breaks and runs of blanks, which keeps a statement on one log line; the statement
    // that runs is only trimmed.
    qCInfo(lcSettings).noquote() << "SQL console, operator" << m_operatorId << m_operatorName << ":"
                                 << statement.simplified();
    out.caption = QStringLiteral("系统提示");
    if (const QString why = refusal(statement); !why.isEmpty()) {
        out.kind = ConsoleOutcome::Error;
        out.text = errorText(why);
        return out;
    }
    try {
        // console() is called inside the try, so a DbError from opening the connection is shown in
        // the same way as one from the statement.
        out.rows = console().queryReadOnly(statement.trimmed());
        out.kind = ConsoleOutcome::Rows;
    } catch (const db::DbError& e) {
        out.kind = ConsoleOutcome::Error;
        out.text = errorText(e.text());
    }
    return out;
}

} // namespace his::settings
