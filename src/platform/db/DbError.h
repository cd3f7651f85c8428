#pragma once

#include <QString>
#include <exception>

namespace his::db {

// A database failure in the Oracle shape the error display cuts ("ORA-20001: text!*"),
// with the name of the statement that failed; never the bound values.
class DbError : public std::exception {
public:
    DbError(int oraCode, QString message, QString statement = {});

    // A stored procedure's refusal, raised as the program's own procedures do.
    static DbError refusal(const QString& message, QString statement = {});

    int oraCode() const { return m_code; }
    // The message without its code: what the database said.
    const QString& message() const { return m_message; }
    // "ORA-nnnnn: message", the text the program shows and cuts.
    const QString& text() const { return m_text; }
    const QString& statement() const { return m_statement; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    int m_code;
    QString m_message;
    QString m_statement;
    QString m_text;
    QByteArray m_utf8;
};

// Oracle codes the layer reports.
namespace ora {
inline constexpr int UniqueViolated = 1;
inline constexpr int ResourceBusy = 54;
inline constexpr int Deadlock = 60;
inline constexpr int InvalidSql = 900;
inline constexpr int InvalidIdentifier = 904;
inline constexpr int NoSuchTable = 942;
inline constexpr int NotAllVariablesBound = 1008;
inline constexpr int LogonDenied = 1017;
inline constexpr int InvalidNumber = 1722;
inline constexpr int CannotInsertNull = 1400;
inline constexpr int ValueTooLarge = 1438;
inline constexpr int ReadOnlyTransaction = 1456;
inline constexpr int TransactionRolledBack = 2091;
inline constexpr int ConnectionLost = 3113;
inline constexpr int NotConnected = 3114;
inline constexpr int NoListener = 12541;
inline constexpr int UnknownAlias = 12154;
inline constexpr int UndeclaredIdentifier = 6550;
inline constexpr int Generic = 20000;
inline constexpr int Refusal = 20001;
} // namespace ora

} // namespace his::db
