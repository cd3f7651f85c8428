#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"

#include <QString>
#include <functional>
#include <memory>

// The administrator's console: one reading statement typed by the operator, run where it can
// neither write nor touch the business connection's open work.
namespace his::settings {

// The main window's action whose right the console asks for at every run.
inline constexpr auto ConsoleAction = "Action_Help_tool";

struct ConsoleOutcome {
    enum Kind { Rows, Blank, NoRight, Error };
    Kind kind = Error;
    db::ResultSet rows;
    QString text;      // the box's text for Blank, NoRight and Error
    QString caption;
    QString resultCaption() const;   // "查询结果 -- 记录数:" + the row count
};

class SqlConsole {
public:
    // `business` is the connection whose settings the console's own connection copies (never
    // used for the statement itself).
    SqlConsole(db::Connection& business, QString systemCode, qint64 operatorId, QString operatorName);
    ~SqlConsole();
    SqlConsole(const SqlConsole&) = delete;
    SqlConsole& operator=(const SqlConsole&) = delete;

    ConsoleOutcome run(const QString& statement);

    // Why a statement is refused before it reaches the database; empty when it is one reading
    // statement.
    static QString refusal(const QString& statement);

private:
    db::Connection& console();
    db::Connection& m_business;
    QString m_systemCode;
    qint64 m_operatorId;
    QString m_operatorName;
    std::unique_ptr<db::Connection> m_console;
};

} // namespace his::settings
