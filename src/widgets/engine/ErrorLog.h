#pragma once

#include <QString>

namespace his::db {
class Connection;
}

namespace his::widgets {

// One row of the error log XT_ERROR0, as the error form saves it.
struct ErrorLogRow {
    qint64 operatorId = 0;
    QString operatorName;
    QString computer;
    QString systemCode;
    QString message;
};

// The logged text: the note, when it is not blank, then a line feed and a carriage return, then
// the details.
QString ErrorLogMessage(const QString& note, const QString& details);
// A row of the logged-in operator on this workstation.
ErrorLogRow CurrentErrorLogRow(const QString& message);
// Inserts the row under the next id of SQ_XT_ERROR0_E_ID00; runs inside the caller's save.
void WriteErrorLog(db::Connection& connection, const ErrorLogRow& row);

} // namespace his::widgets
