#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <vector>

namespace his::registration {

// Confirms a day's stop-clinic records: copies the day's number tables not confirmed yet into the
// attendance record, marks them confirmed, as one save. A second confirmation copies only the tables
// added or left unconfirmed since. Returns the tables copied.
int confirmDay(db::Connection& db, const QDate& day);

// One doctor's attendance over confirmed tables: tables due, attendance and stop rates ("75%").
struct AttendanceLine {
    qint64 department = 0;
    QString departmentName;
    qint64 doctor = 0;
    QString doctorName;
    qint64 due = 0;
    QString attendanceRate;
    QString stopRate;
};

std::vector<AttendanceLine> attendanceStatistics(db::Connection& db, const QDate& from, const QDate& to,
                                                 const QString& department, const QString& doctor);

// A day's number tables not confirmed yet (VW_SF_YSGHHB rows), by department and doctor name when given.
db::ResultSet listUnconfirmedTables(db::Connection& db, const QDate& day, const QString& department, const QString& doctor,
                                    qint64 hospitalOfDepartment);
// Confirmed attendance records (VW_SF_YSCZXX rows) of a range of dates.
db::ResultSet listAttendance(db::Connection& db, const QDate& from, const QDate& to, const QString& department,
                             const QString& doctor);
// Stops ("1") or restores ("0") a number table or its attendance record, in a save of its own.
void setTableStopped(db::Connection& db, qint64 tableId, bool stopped);
void setAttendanceStopped(db::Connection& db, qint64 tableId, bool stopped);
// A record of a clinic that was held is not deleted: these words, or nothing.
QString attendanceDeleteRefusal(const db::Row& record);
void deleteAttendance(db::Connection& db, qint64 tableId);

// A rate with at most two decimals and no trailing zeros, followed by "%".
QString percentText(double value);

} // namespace his::registration
