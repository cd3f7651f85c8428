/*
 * Lists the weekly schedule, switches its flags and passes edits on to the database. Reading goes
 * through the view VW_SF_YSPBB0, the flags are updated straight in SF_YSPBB0, and add, change and
 * delete go through SP_SF_YSPBB0. The list and the bulk switch share one filter builder for
 * department, doctor and weekday, but narrow the hospital by different fields: the list by
 * hospitalOfDepartment, the switch by hospitalId.
 */
#include "Schedules.h"

#include "ListFilters.h"
#include "platform/core/Text.h"

#include <QStringList>

namespace his::registration {

namespace {


// The filter's conditions on the schedule table's own columns, appended to `sql`.
void addFilter(QString& sql, db::Params& params, const ScheduleFilter& filter)
{
    addNameFilter(sql, params, "YSKSMC", "department", filter.department);
    addNameFilter(sql, params, "YSXM00", "doctor", filter.doctor);
    // A weekday outside 1 to 7, such as the 0 for all days, adds no condition.
    if (filter.weekday >= 1 && filter.weekday <= 7) {
        sql += S(" AND YSPBXQ = :weekday");
        params.push_back({S("weekday"), filter.weekday});
    }
}

} // namespace

db::ResultSet listSchedule(db::Connection& db, const ScheduleFilter& filter, const QString& orderBy)
{
    // The always-true condition lets every filter append text starting with AND, whichever of them
    // are present.
    QString sql = S("SELECT * FROM VW_SF_YSPBB0 WHERE 1 = 1");
    db::Params params;
    addFilter(sql, params, filter);
    addHospitalFilter(sql, params, filter.hospitalOfDepartment);
    // Only a plain column name of the view sorts; anything else keeps the natural order.
    static const QStringList sortable{S("YSXKH0"), S("YSXM00"), S("YSKSMC"), S("YSZC00"), S("YSMZLB"), S("YSZKMC"), S("PBXQMC"),
                                      S("YSPBSJ"), S("YSPBXH"), S("YSYYH0"), S("YYXHMX"), S("TZBZMC"), S("ZZGHMC")};
    // A column name cannot be bound as a parameter, so the list above decides what may enter the
    // statement. " ysxm00 " becomes YSXM00 and sorts by YSXM00, YSPBID; the id settles the order
    // of equal values.
    const QString sort = orderBy.trimmed().toUpper();
    sql += sortable.contains(sort) ? S(" ORDER BY ") + sort + S(", YSPBID") : S(" ORDER BY YSPBXQ, YSPBID");
    return db.query(sql, params);
}

int setAllStopped(db::Connection& db, const ScheduleFilter& filter, bool stopped)
{
    QString sql = S("UPDATE SF_YSPBB0 SET TZBZ00 = :flag WHERE 1 = 1");
    db::Params params{{S("flag"), stopped ? S("1") : S("0")}};
    // Without a hospital id this condition is left out and the update reaches the departments of
    // every hospital.
    if (!filter.hospitalId.isEmpty()) {
        sql += S(" AND YSKSBH IN (SELECT BMBH00 FROM BM_BMBM00 WHERE YYID00 = :hospital)");
        params.push_back({S("hospital"), filter.hospitalId});
    }
    addFilter(sql, params, filter);
    return runUpdate(db, sql, params);
}

void setScheduleStopped(db::Connection& db, qint64 scheduleId, bool stopped)
{
    runUpdate(db, S("UPDATE SF_YSPBB0 SET TZBZ00 = :flag WHERE YSPBID = :id"),
              {{S("flag"), stopped ? S("1") : S("0")}, {S("id"), scheduleId}});
}

void setScheduleSelfService(db::Connection& db, qint64 scheduleId, bool allowed)
{
    runUpdate(db, S("UPDATE SF_YSPBB0 SET ZZGHBZ = :flag WHERE YSPBID = :id"),
              {{S("flag"), allowed ? S("1") : S("0")}, {S("id"), scheduleId}});
}

SaveOutcome saveSchedule(db::Connection& db, const ScheduleRow& row, const QString& op)
{
    db::StoredProc proc(db, S("SP_SF_YSPBB0"));
    proc.set(S("AD_YSPBID"), row.id);
    proc.set(S("AD_YSKSBH"), row.department);
    // No specialty goes to the procedure as null, not as the number 0.
    proc.set(S("AD_YSZKBH"), row.specialty > 0 ? db::Value(row.specialty) : db::Value());
    proc.set(S("AD_YSYGBH"), row.doctor);
    proc.set(S("AS_YSZC00"), row.place);
    proc.set(S("AS_YSMZLB"), row.className);
    proc.set(S("AD_YSPBXQ"), row.weekday);
    proc.set(S("AS_YSPBSJ"), row.period);
    proc.set(S("AD_YSPBXH"), row.quota);
    proc.set(S("AD_YSYYH0"), row.appointmentQuota);
    proc.set(S("AS_YYXHMX"), row.detail.trimmed());
    proc.set(S("AS_CZBZ00"), op);
    proc.set(S("AS_ZZGHBZ"), row.selfService ? S("1") : S("0"));
    return runProcedure(db, proc);
}

int weekdayNumber(const QString& name)
{
    static const QStringList names{S("星期日"), S("星期一"), S("星期二"), S("星期三"), S("星期四"), S("星期五"), S("星期六")};
    // indexOf gives -1 for an unknown name, which the added 1 turns into 0; "星期三" stands at index
    // 3 and gives 4.
    return int(names.indexOf(name.trimmed())) + 1;
}

void fetchAppointmentQuotas(db::Connection& db, int weekday)
{
    // No message of this procedure is read back, so whatever it does is committed unless it
    // throws.
    db::SaveScope save(db);
    db::StoredProc proc(db, S("SP_IK_GETYYS"));
    proc.set(S("PXQ0000"), weekday);
    proc.execProc();
    save.commit();
}

} // namespace his::registration
