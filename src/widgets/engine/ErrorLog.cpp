/*
 * Builds the text of an error entry, joins it with the values of the current login and inserts the
 * result as one row. The login values are read when the row is built, not when it is written.
 * Database errors from the insert go on to the caller.
 */
#include "widgets/engine/ErrorLog.h"

#include "session/LoginValues.h"
#include "platform/db/Connection.h"

namespace his::widgets {

QString ErrorLogMessage(const QString& note, const QString& details)
{
    if (note.trimmed().isEmpty())
        return details;
    return note + QStringLiteral("\n\r") + details;
}

ErrorLogRow CurrentErrorLogRow(const QString& message)
{
    // Filled by position, so the order must follow the fields of ErrorLogRow.
    return {session::gOperatorId, session::gOperatorName, session::gWorkstationName, session::gSystemCode, message};
}

void WriteErrorLog(db::Connection& connection, const ErrorLogRow& row)
{
    const qint64 id = connection.nextValue(QStringLiteral("SQ_XT_ERROR0_E_ID00"));
    connection.exec(QStringLiteral("INSERT INTO XT_ERROR0 (E_ID00, E_YGBH, E_NAME, E_JSJ0, E_XTDM, E_MSG0) "
                                   "VALUES (:E_ID00, :E_YGBH, :E_NAME, :E_JSJ0, :E_XTDM, :E_MSG0)"),
                    {{QStringLiteral("E_ID00"), qlonglong(id)},
                     {QStringLiteral("E_YGBH"), row.operatorId},
                     {QStringLiteral("E_NAME"), row.operatorName},
                     {QStringLiteral("E_JSJ0"), row.computer},
                     {QStringLiteral("E_XTDM"), row.systemCode},
                     {QStringLiteral("E_MSG0"), row.message}});
}

} // namespace his::widgets
