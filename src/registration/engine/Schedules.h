#pragma once

#include "SaveRun.h"

#include "platform/db/Connection.h"

#include <QString>

namespace his::registration {

// The weekly schedule rows the list shows: department and doctor names as typed (blank: any),
// the weekday of the tab (1 Sunday … 7 Saturday, 0 all).
struct ScheduleFilter {
    QString department;
    QString doctor;
    int weekday = 0;
    qint64 hospitalOfDepartment = 0; // not 0: only rows of this department's hospital
    QString hospitalId;              // the same hospital's id, for the bulk switches
};

// Rows of VW_SF_YSPBB0; `orderBy` a column name of the view or empty.
db::ResultSet listSchedule(db::Connection& db, const ScheduleFilter& filter, const QString& orderBy = {});

// "全停诊" / "全开诊": stops or opens exactly the rows the filter selects, as one save; the rows changed.
int setAllStopped(db::Connection& db, const ScheduleFilter& filter, bool stopped);

// The single-row switches of a schedule row: the stop flag and the self-service flag.
void setScheduleStopped(db::Connection& db, qint64 scheduleId, bool stopped);
void setScheduleSelfService(db::Connection& db, qint64 scheduleId, bool allowed);

// One schedule row as the edit dialog sends it.
struct ScheduleRow {
    qint64 id = 0;
    qint64 department = 0;
    qint64 specialty = 0; // 0: none
    qint64 doctor = 0;
    QString place;
    QString className;
    int weekday = 0;
    QString period;
    qint64 quota = 0;
    qint64 appointmentQuota = 0;
    QString detail;
    bool selfService = false;
};

// SP_SF_YSPBB0 with `op` "1" add, "2" change, "3" delete, in a save of its own.
SaveOutcome saveSchedule(db::Connection& db, const ScheduleRow& row, const QString& op);

// Weekday name "星期日" … "星期六" to its number 1 … 7; 0 for any other text.
int weekdayNumber(const QString& name);

// SP_IK_GETYYS for one weekday (0 all) in a save of its own.
void fetchAppointmentQuotas(db::Connection& db, int weekday);

} // namespace his::registration
