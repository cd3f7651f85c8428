#pragma once

#include "platform/db/Connection.h"

#include <QDateTime>
#include <QString>

namespace his::widgets {

// Routines every window uses to talk to the database outside its own queries. They work on
// the connection "His_DB"; a database error reaches the caller, whose save rolls back.

// Runs one statement. "Commit" and "Rollback" end a save only when sent through its owner's
// SaveScope (the overload below); sent here they are ignored while someone's save is open.
void ExecSql(const QString& sql, const his::db::Params& params = {});
void ExecSql(his::db::SaveScope& save, const QString& sql, const his::db::Params& params = {});
// The same on a connection of the caller's choice (the connection routines use the "Login" one).
void RunSqlOnQuery(his::db::Connection& connection, const QString& sql, const his::db::Params& params = {});

his::db::Value QueryValue(const QString& sql, const his::db::Params& params = {});
QDateTime GetServerDateTime();
// The server date in an Oracle date format ("YYYY.MM.DD" when blank).
QString GetServerDateStr(const QString& oracleFormat = {});
// A date in the "YYYY.MM.DD" form that the server would accept.
bool IsValidDateText(const QString& text);
qint64 GetSequenceNextVal(const QString& sequence);
// The next value with leading zeros up to the width; a longer value is never cut.
QString GetSequenceNextValPadded(int width, const QString& sequence);
// The program's clock follows the server's from now on (the machine's own clock is left alone).
void SyncClockWithServer();

bool IsAllDigits(const QString& text);
QString ReplaceAllText(const QString& text, const QString& search, const QString& replacement);

// Oracle date format ("YYYY.MM.DD HH24:MI:SS") to Qt's ("yyyy.MM.dd HH:mm:ss").
QString oracleToQtDateFormat(const QString& oracleFormat);
} // namespace his::widgets
