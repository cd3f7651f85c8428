/*
 * Builds and runs the search for number tables that can still be picked, and answers whether a
 * patient's registrations on a day stop another one. The search starts from a base condition,
 * narrows it by mode, day and time, then adds the optional text filters; each step appends SQL and
 * its bound values together, so the two must stay in step.
 */
#include "NumberTablePicker.h"
#include "PatientRegistration.h"
#include "platform/core/Text.h"

#include "ListFilters.h"

#include "platform/db/Dialect.h"

namespace his::registration {

namespace {


// Search codes are kept in capitals; PostgreSQL's LIKE, unlike SQLite's, minds the case.
QString likeValue(const QString& text, bool prefix)
{
    // Escaping comes before the wildcards are added, so a typed % or _ matches itself; "ab" gives
    // "AB%" as a prefix, else "%AB%".
    const QString escaped = db::escapeLike(text.toUpper());
    return prefix ? escaped + S("%") : S("%") + escaped + S("%");
}

} // namespace

db::ResultSet listNumberTables(db::Connection& db, const PickerFilter& filter, const QDateTime& now)
{
    const QDate today = now.date();
    const QDate day = filter.date.isValid() ? filter.date : today;
    const QString yyyymmdd = S("yyyyMMdd");
    db::Params params{{S("yesterday"), today.addDays(-1).toString(yyyymmdd)}, {S("day"), day.toString(yyyymmdd)}};

    // Yesterday is let in for periods that run past midnight; a chosen day before yesterday finds
    // nothing.
    QString sql = S("SELECT a.* FROM VW_SF_YSGHHB a WHERE a.GHMZSJ >= :yesterday AND a.TZBZ00 = '0'");
    if (filter.mode == u"1")
        sql += S(" AND a.YYXHS0 > a.GHYYHS");
    else if (filter.mode == u"2")
        sql += S(" AND a.TQYYS0 > 0");
    else
        sql += S(" AND (((a.GHXHS0 - a.YYXHS0) > (a.GHYGHS - a.GHYYHS + a.TQYYS0) AND a.SFZJGH = '0') OR a.SFZJGH = '1')");

    if (day != today) {
        sql += S(" AND a.GHMZSJ = :day");
    } else {
        // A floor limits the periods that end today; one that ends tomorrow is after any floor.
        const QString floor = filter.minEndTime.trimmed();
        const QString time = now.time().toString(S("HH:mm:ss"));
        // Called once per branch with its own suffix, so every placeholder has a distinct name and
        // its own value.
        const auto endsToday = [&](const QString& n) {
            params.push_back({S("time") + n, time});
            if (floor.isEmpty())
                return S("a.GHJSSJ >= :time") + n;
            params.push_back({S("floor") + n, floor});
            return S("a.GHJSSJ >= :time") + n + S(" AND a.GHJSSJ >= :floor") + n;
        };
        params.push_back({S("day2"), day.toString(yyyymmdd)});
        params.push_back({S("yesterday2"), today.addDays(-1).toString(yyyymmdd)});
        // An end earlier than the start means the period crosses midnight. At 02:00, yesterday's
        // 22:00 to 06:00 stays because 06:00 is still ahead, while today's 22:00 to 06:00 needs no
        // time check as it ends tomorrow.
        sql += S(" AND ((a.GHJSSJ >= a.GHQSSJ AND a.GHMZSJ = :day AND ") + endsToday(S("1")) +
               S(") OR (a.GHJSSJ < a.GHQSSJ AND a.GHMZSJ = :day2) OR (a.GHJSSJ < a.GHQSSJ AND a.GHMZSJ = :yesterday2 AND ") +
               endsToday(S("2")) + S("))");
    }

    if (!filter.department.trimmed().isEmpty()) {
        sql += S(" AND a.GHKSMC = :department");
        params.push_back({S("department"), filter.department});
    }
    if (!filter.className.trimmed().isEmpty()) {
        sql += S(" AND a.GHLBMC = :class");
        params.push_back({S("class"), filter.className});
    }
    if (const QString text = filter.doctorText.trimmed(); !text.isEmpty()) {
        const char* column = filter.doctorKey == SearchKey::Code ? "a.YSXKH0" : filter.doctorKey == SearchKey::Wubi ? "a.WBSM00" : "a.PYSM00";
        sql += S(" AND ") + S(column) + S(" LIKE :doctor ESCAPE '\\'");
        params.push_back({S("doctor"), likeValue(text, filter.prefixMatch)});
    }
    const QString deptText = filter.departmentText.trimmed();
    if (!deptText.isEmpty()) {
        const char* column = filter.departmentKey == SearchKey::Code ? "a.KSBH00" : filter.departmentKey == SearchKey::Wubi ? "a.KSWBSM" : "a.KSPYSM";
        sql += S(" AND ") + S(column) + S(" LIKE :deptSearch ESCAPE '\\'");
        params.push_back({S("deptSearch"), likeValue(deptText, filter.prefixMatch)});
    }
    addHospitalFilter(sql, params, filter.hospitalOfDepartment, "a.YYID00");
    // With a department search, equal start times put the largest GHXHS0 - GHYGHS first: 20 - 5
    // comes before 10 - 2.
    sql += deptText.isEmpty() ? S(" ORDER BY a.GHQSSJ, a.GHHBID") : S(" ORDER BY a.GHQSSJ, (a.GHXHS0 - a.GHYGHS) DESC, a.GHHBID");
    return db.query(sql, params);
}

// Sets just the limit and the fee class switch, leaves the other settings at their defaults, and
// passes on only the stop answer of the shared check.
bool stopForDayRegistrations(db::Connection& db, Ask& ask, const QDate& date, const QDate& today, qint64 patientId,
                             int limit, bool selfPayAllowed)
{
    RegistrationSettings settings;
    settings.publicMedicalLimit = limit;
    settings.feeClassChangeable = selfPayAllowed;
    return CheckSameDayRegistrations(db, ask, settings, date, today, patientId).stop;
}

} // namespace his::registration
