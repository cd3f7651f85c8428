/*
 * Turns a day's number tables into attendance records and reports on them. SF_YSGHHB holds the
 * planned tables and SF_YSCZXX the attendance rows, linked by GHHBID. confirmDay moves a day from
 * the first to the second, and from then on the stop flag TZBZ00 exists in both tables and is set
 * separately in each. The statistics and the attendance list read only confirmed rows.
 */
#include "Attendance.h"

#include "ListFilters.h"
#include "platform/core/Text.h"
#include "SaveRun.h"

#include <cmath>

namespace his::registration {

namespace {


} // namespace

// The order matters: the copy selects tables by TZQRBZ, so that flag may be set only after it.
// Suppose a day has five unconfirmed tables, two of which already have an attendance row with
// QRBZ00 'N'. The insert copies three, the first update confirms the other two, the second marks
// all five, and the result is 3.
int confirmDay(db::Connection& db, const QDate& day)
{
    const db::Params params{{S("day"), day.toString(S("yyyyMMdd"))}};
    db::SaveScope save(db);
    const int copied = db.exec(
        S("INSERT INTO SF_YSCZXX (GHHBID, GHKSBH, GHZKBH, GHLBBH, GHYSBH, GHLBMC, GHMZSJ, GHQSSJ, GHJSSJ, TZBZ00, QRBZ00) "
          "SELECT h.GHHBID, h.GHKSBH, h.GHZKBH, h.GHLBBH, h.GHYSBH, h.GHLBMC, h.GHMZSJ, h.GHQSSJ, h.GHJSSJ, h.TZBZ00, 'Y' "
          "FROM SF_YSGHHB h WHERE h.GHMZSJ = :day AND COALESCE(h.TZQRBZ, 'N') = 'N' "
          "AND NOT EXISTS (SELECT 1 FROM SF_YSCZXX c WHERE c.GHHBID = h.GHHBID)"),
        params);
    db.exec(S("UPDATE SF_YSCZXX SET QRBZ00 = 'Y' WHERE QRBZ00 = 'N' AND GHMZSJ = :day"), params);
    db.exec(S("UPDATE SF_YSGHHB SET TZQRBZ = 'Y' WHERE COALESCE(TZQRBZ, 'N') = 'N' AND GHMZSJ = :day"), params);
    save.commit();
    return copied;
}

// Trailing zeros go only while a decimal point is present, so whole numbers keep theirs: 100
// becomes "100.00", then "100." and finally "100%". 33.333 gives "33.33%" and 0 gives "0%".
QString percentText(double value)
{
    QString text = QString::number(std::round(value * 100.0) / 100.0, 'f', 2);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text + S("%");
}

std::vector<AttendanceLine> attendanceStatistics(db::Connection& db, const QDate& from, const QDate& to,
                                                 const QString& department, const QString& doctor)
{
    // Any TZBZ00 other than '1', including null, counts as held.
    QString sql = S("SELECT GHKSBH, GHKSMC, GHYSBH, GHYSMC, COUNT(GHYSBH) AS DUE, "
                    "SUM(CASE WHEN TZBZ00 = '1' THEN 0 ELSE 1 END) AS HELD FROM VW_SF_YSCZXX "
                    "WHERE GHMZSJ >= :from AND GHMZSJ <= :to AND QRBZ00 = 'Y'");
    db::Params params{{S("from"), from.toString(S("yyyyMMdd"))}, {S("to"), to.toString(S("yyyyMMdd"))}};
    addNameFilter(sql, params, "GHKSMC", "department", department);
    addNameFilter(sql, params, "GHYSMC", "doctor", doctor);
    // Grouping is appended last because the name filters extend the WHERE clause.
    sql += S(" GROUP BY GHKSBH, GHKSMC, GHYSBH, GHYSMC ORDER BY GHKSMC, GHYSMC");
    std::vector<AttendanceLine> lines;
    for (const db::Row& r : db.query(sql, params)) {
        AttendanceLine line;
        line.department = r.integer(u"GHKSBH");
        line.departmentName = r.str(u"GHKSMC");
        line.doctor = r.integer(u"GHYSBH");
        line.doctorName = r.str(u"GHYSMC");
        line.due = r.integer(u"DUE");
        // Scaling by 10000 before rounding keeps two decimals of the percentage: 2 held of 3 due
        // is round(6666.67) / 100 = 66.67. COUNT skips null doctor numbers, so due can be 0, and
        // the test avoids that division.
        const double held = line.due > 0 ? std::round(10000.0 * double(r.integer(u"HELD")) / double(line.due)) / 100.0 : 0.0;
        line.attendanceRate = percentText(held);
        // Taken from the rounded rate so that the two add up to 100, here 66.67 and 33.33.
        line.stopRate = percentText(100.0 - held);
        lines.push_back(line);
    }
    return lines;
}

// Treats a null TZQRBZ as unconfirmed, just as confirmDay does, so without the name and hospital
// filters the two agree on a day's tables.
db::ResultSet listUnconfirmedTables(db::Connection& db, const QDate& day, const QString& department, const QString& doctor,
                                    qint64 hospitalOfDepartment)
{
    QString sql = S("SELECT * FROM VW_SF_YSGHHB WHERE GHMZSJ = :day AND COALESCE(TZQRBZ, 'N') = 'N'");
    db::Params params{{S("day"), day.toString(S("yyyyMMdd"))}};
    addNameFilter(sql, params, "GHKSMC", "department", department);
    addNameFilter(sql, params, "YSXM00", "doctor", doctor);
    addHospitalFilter(sql, params, hospitalOfDepartment);
    sql += S(" ORDER BY GHMZSJ, YSXM00, GHQSSJ, GHHBID");
    return db.query(sql, params);
}

// Uses the same date range and QRBZ00 condition as attendanceStatistics, so the list shows the
// rows behind its figures.
db::ResultSet listAttendance(db::Connection& db, const QDate& from, const QDate& to, const QString& department,
                             const QString& doctor)
{
    QString sql = S("SELECT * FROM VW_SF_YSCZXX WHERE GHMZSJ >= :from AND GHMZSJ <= :to AND QRBZ00 = 'Y'");
    db::Params params{{S("from"), from.toString(S("yyyyMMdd"))}, {S("to"), to.toString(S("yyyyMMdd"))}};
    addNameFilter(sql, params, "GHKSMC", "department", department);
    addNameFilter(sql, params, "GHYSMC", "doctor", doctor);
    sql += S(" ORDER BY GHKSMC, GHYSMC, GHMZSJ, GHQSSJ");
    return db.query(sql, params);
}

// Changes the planned table only. A row already copied by confirmDay keeps its own flag and needs
// setAttendanceStopped.
void setTableStopped(db::Connection& db, qint64 tableId, bool stopped)
{
    runUpdate(db, S("UPDATE SF_YSGHHB SET TZBZ00 = :flag WHERE GHHBID = :id"),
              {{S("flag"), stopped ? S("1") : S("0")}, {S("id"), tableId}});
}

void setAttendanceStopped(db::Connection& db, qint64 tableId, bool stopped)
{
    runUpdate(db, S("UPDATE SF_YSCZXX SET TZBZ00 = :flag WHERE GHHBID = :id"),
              {{S("flag"), stopped ? S("1") : S("0")}, {S("id"), tableId}});
}

// An empty result means the record may be deleted. deleteAttendance does not ask again, so callers
// check here first.
QString attendanceDeleteRefusal(const db::Row& record)
{
    return record.str(u"TZBZ00") == u"0" ? S("出诊断中记录已被使用,不能再被删除!") : QString();
}

// Leaves the number table marked as confirmed, so a later confirmDay does not copy it back.
void deleteAttendance(db::Connection& db, qint64 tableId)
{
    runUpdate(db, S("DELETE FROM SF_YSCZXX WHERE GHHBID = :id"), {{S("id"), tableId}});
}

} // namespace his::registration
