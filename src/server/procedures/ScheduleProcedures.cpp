/*
 * Handles the stored-procedure calls that maintain outpatient registration set-up: clinic periods,
 * registration classes with their fees and surcharges, weekly schedule rows, and the dated number
 * tables made from them. Data flows from the dictionaries into SF_YSPBB0, which names its class
 * and period by text, and from there generateNumberTables copies it into SF_YSGHHB. The edit
 * handlers share one shape: AS_CZBZ00 picks the operation, a delete or retirement is finished
 * first, then the fields are checked, and one parameter list feeds either the insert or the
 * update. The handlers share no state in memory; they meet only in the database tables.
 * registerScheduleProcedures binds them to their procedure names and parameters.
 */
#include "Procedures.h"
#include "ScheduleRules.h"
#include "InvoiceBook.h"
#include "platform/core/Text.h"

#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"

namespace his::server {

namespace {

using db::ParamDir;


// Turns an optional reference number into a column value: 15 stays 15, while 0 or a negative
// number becomes a null value, so that "none chosen" is not stored as the number 0.
db::Value positiveOrNull(qint64 value) { return value > 0 ? db::Value(value) : db::Value(); }

// Only the presence of a row counts, so the column named in the SELECT does not matter to the
// result. The SQL must bind its values through params.
bool exists(db::Connection& db, const QString& sql, const db::Params& params)
{
    return !db.query(sql, params).empty();
}

// The detail text's refusal in the words the windows use; empty when it passes.
QString quotaDetailRefusal(const QString& detail, qint64 quota)
{
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a new QuotaDetailCheck value here. Until it gets its own case, such a value falls
    // through to the last return and counts as passing.
    switch (checkQuotaDetail(detail, quota)) {
    case QuotaDetailCheck::Ok:
        return {};
    case QuotaDetailCheck::NotWholeNumbers:
        return S("您所输入的预约限号明细不对,请重新输入！");
    case QuotaDetailCheck::WrongSum:
        return S("您所输入的预约限号明细累加不等于预约限号数,请重新输入！");
    }
    return {};
}

// SP_SF_YSGHHB: the dated number tables of a range of dates from the open schedule rows: one table
// per schedule row and date of its weekday, times from the row's clinic period, quotas, place,
// class, specialty and self-service flag copied. A table the row already has for that date is
// kept as it is, so a second run adds nothing. A schedule row whose period or class the
// dictionaries do not know refuses the whole run.
void generateNumberTables(db::ProcCall& call)
{
    db::Connection& db = call.db();
    // The trimmed texts are kept beside the parsed dates because the refusals below quote what the
    // caller sent, which an invalid QDate could no longer show.
    const QString fromText = call.str(S("AS_KSRQ00")).trimmed();
    const QString toText = call.str(S("AS_JSRQ00")).trimmed();
    const QDate from = QDate::fromString(fromText, S("yyyyMMdd"));
    const QDate to = QDate::fromString(toText, S("yyyyMMdd"));
    // An empty or malformed text parses to an invalid QDate, so this test also covers missing
    // dates. It must come before the comparisons below, which mean nothing for invalid dates.
    if (!from.isValid() || !to.isValid())
        return call.refuse(S("号表日期不正确!"), fromText + S(" - ") + toText);
    if (from > to)
        return call.refuse(S("号表开始时间不能大于号表截止时间!"), fromText + S(" - ") + toText);
    // daysTo counts the steps between the dates, not the dates themselves: 20240101 to 20250101
    // gives 366 and passes, and the loop below then visits 367 dates.
    if (from.daysTo(to) > 366)
        return call.refuse(S("一次最多生成一年的号表!"), fromText + S(" - ") + toText);
    // A blank hospital means the same as "%". The sign is not used as a LIKE pattern: it is turned
    // into the everyHospital switch of the query, which bypasses the comparison with YYID00.
    QString hospital = call.str(S("AS_YYID00")).trimmed();
    if (hospital.isEmpty())
        hospital = S("%");

    // The LEFT JOINs keep schedule rows whose period or class finds no match, with KSSJ00 or
    // LBBH00 null, so that the loop can name them in a refusal. Inner joins would drop those rows
    // silently and their number tables would just be absent.
    const db::ResultSet rows = db.query(
        S("SELECT s.YSPBID, s.YSYGBH, s.YSKSBH, s.YSZKBH, s.YSZC00, s.YSMZLB, s.YSPBXQ, s.YSPBSJ, s.YSPBXH, s.YSYYH0, "
          "s.YYXHMX, s.ZZGHBZ, p.KSSJ00, p.JSSJ00, g.LBBH00 "
          "FROM SF_YSPBB0 s "
          "LEFT JOIN VW_BM_MZSJB0 p ON p.MZSJ00 = s.YSPBSJ "
          "LEFT JOIN VW_BM_GHLBB0 g ON g.LBMC00 = s.YSMZLB "
          "LEFT JOIN BM_BMBM00 d ON d.BMBH00 = s.YSKSBH "
          "WHERE s.TZBZ00 = '0' AND (:everyHospital = 'Y' OR d.YYID00 = :hospital) "
          "ORDER BY s.YSPBID"),
        {{S("everyHospital"), hospital == u"%" ? S("Y") : S("N")}, {S("hospital"), hospital}});

    int made = 0;
    for (const db::Row& row : rows) {
        const qint64 schedule = row.integer(u"YSPBID");
        // Both dictionary checks run before the dates are walked, so a row with an unknown period
        // or class refuses the run even when its weekday does not occur in the range.
        if (row.isNull(u"KSSJ00"))
            return call.refuse(S("排班时间“") + row.str(u"YSPBSJ") + S("”在门诊时间中不存在!"),
                               S("YSPBID=%1").arg(schedule));
        if (row.isNull(u"LBBH00"))
            return call.refuse(S("挂号类别“") + row.str(u"YSMZLB") + S("”不存在!"), S("YSPBID=%1").arg(schedule));
        const int weekday = int(row.integer(u"YSPBXQ"));
        for (QDate day = from; day <= to; day = day.addDays(1)) {
            // scheduleWeekday has to number the days the way YSPBXQ stores them, where
            // editSchedule admits 1 to 7. A range of 14 days therefore gives two matching dates
            // for a schedule row.
            if (scheduleWeekday(day) != weekday)
                continue;
            const QString date = day.toString(S("yyyyMMdd"));
            // The date is compared as yyyyMMdd text, the form in which it is inserted below. The
            // test also stops a second insert if the joins return the same schedule row twice,
            // since it sees the tables this run has already added.
            if (exists(db, S("SELECT GHHBID FROM SF_YSGHHB WHERE YSPBID = :id AND GHMZSJ = :day"),
                       {{S("id"), schedule}, {S("day"), date}}))
                continue;
            // The values are copies, so a later change to the schedule row, its class or its
            // period does not reach tables made earlier. Both used counters, GHYGHS and GHYYHS,
            // start at 0. Department, specialty and doctor are passed on as raw values rather than
            // as integers, so that an empty specialty can stay null.
            db.exec(S("INSERT INTO SF_YSGHHB (GHHBID, GHMZSJ, GHQSSJ, GHJSSJ, GHKSBH, GHZKBH, GHYSBH, GHLBMC, GHLBBH, "
                      "CKMC00, GHXHS0, GHYGHS, YYXHS0, GHYYHS, YYXHMX, TQYYS0, TZBZ00, SFZJGH, ZZGHBZ, TZQRBZ, YSPBID) "
                      "VALUES (:id, :day, :start, :end, :dept, :specialty, :doctor, :class, :classNo, :place, :quota, 0, "
                      ":booked, 0, :detail, 0, '0', '0', :self, 'N', :schedule)"),
                    {{S("id"), db.nextValue(S("SQ_SF_YSGHHB_GHHBID"))},
                     {S("day"), date},
                     {S("start"), row.str(u"KSSJ00")},
                     {S("end"), row.str(u"JSSJ00")},
                     {S("dept"), row.value(u"YSKSBH")},
                     {S("specialty"), row.value(u"YSZKBH")},
                     {S("doctor"), row.value(u"YSYGBH")},
                     {S("class"), row.str(u"YSMZLB")},
                     {S("classNo"), row.value(u"LBBH00")},
                     {S("place"), row.str(u"YSZC00")},
                     {S("quota"), row.integer(u"YSPBXH")},
                     {S("booked"), row.integer(u"YSYYH0")},
                     {S("detail"), row.str(u"YYXHMX").trimmed()},
                     {S("self"), row.str(u"ZZGHBZ") == u"1" ? S("1") : S("0")},
                     {S("schedule"), schedule}});
            // Counts inserts only: one schedule row over 14 days reports 2 on the first run and 0
            // when the same range is run again.
            ++made;
        }
    }
    call.out(S("AS_SYSMSG"), S("生成号表%1条").arg(made));
}

// SP_SF_YSGHHB_EDIT00: adds ("1"), corrects ("2") or deletes ("3") one number table. A table
// needs a doctor; one whose numbers or appointment numbers are in use is not deleted.
void editNumberTable(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const QString op = call.str(S("AS_CZBZ00")).trimmed();
    const qint64 id = call.integer(S("AD_GHHBID"));
    // Detail text for the refusals. On an add it shows whatever AD_GHHBID was sent, 0 by default,
    // because the real number is drawn from the sequence only at the end.
    const QString key = S("GHHBID=%1").arg(id);
    if (op == u"3") {
        // The counters are read before the delete so that a missing table and a table in use get
        // different refusals; a row count from the DELETE alone could not tell them apart.
        const db::ResultSet rows =
            db.query(S("SELECT GHYGHS, GHYYHS FROM SF_YSGHHB WHERE GHHBID = :id"), {{S("id"), id}});
        if (rows.empty())
            return call.refuse(S("号表记录不存在!"), key);
        if (rows.first().integer(u"GHYGHS") > 0 || rows.first().integer(u"GHYYHS") > 0)
            return call.refuse(S("该号表记录已被使用,不能再被删除!"), key);
        db.exec(S("DELETE FROM SF_YSGHHB WHERE GHHBID = :id"), {{S("id"), id}});
        return;
    }
    // Past this point op is "1" or "2", which is why the code after the insert branch can treat
    // everything left as a change.
    if (op != u"1" && op != u"2")
        return call.refuse(S("操作标志错误!"), S("AS_CZBZ00=") + op);

    const qint64 doctor = call.integer(S("AD_GHYSBH"));
    // A number of 0 or less is refused without a query; any other number must exist in BM_YGBM00.
    if (doctor <= 0 || !exists(db, S("SELECT YGBH00 FROM BM_YGBM00 WHERE YGBH00 = :id"), {{S("id"), doctor}}))
        return call.refuse(S("请选择医生!"), S("GHYSBH=%1").arg(doctor));
    const qint64 dept = call.integer(S("AD_GHKSBH"));
    if (!exists(db, S("SELECT BMBH00 FROM BM_BMBM00 WHERE BMBH00 = :id"), {{S("id"), dept}}))
        return call.refuse(S("请选择门诊科室!"), S("GHKSBH=%1").arg(dept));
    const QString className = call.str(S("AS_GHLBMC")).trimmed();
    // The caller sends only the class name. The number is looked up here, so the stored GHLBMC and
    // GHLBBH come from the same dictionary row.
    const db::ResultSet classes =
        db.query(S("SELECT LBBH00 FROM VW_BM_GHLBB0 WHERE LBMC00 = :name"), {{S("name"), className}});
    if (classes.empty())
        return call.refuse(S("挂号类别不存在!"), S("GHLBMC=") + className);
    const QString date = call.str(S("AS_GHMZSJ")).trimmed();
    // The date is stored as the text itself, so it must be exact yyyyMMdd: generateNumberTables
    // finds existing tables by comparing that text for equality.
    if (!QDate::fromString(date, S("yyyyMMdd")).isValid())
        return call.refuse(S("号表日期不正确!"), S("GHMZSJ=") + date);
    const QString start = call.str(S("AS_GHQSSJ")).trimmed();
    const QString end = call.str(S("AS_GHJSSJ")).trimmed();
    if (!isClockText(start) || !isClockText(end))
        return call.refuse(S("号表时间不正确!"), start + S(" - ") + end);
    const qint64 quota = call.integer(S("AD_GHXHS0"));
    const qint64 booked = call.integer(S("AD_YYXHS0"));
    const qint64 used = call.integer(S("AD_GHYGHS"));
    const qint64 bookedUsed = call.integer(S("AD_GHYYHS"));
    // The appointment quota is a part of the whole quota, not an addition to it: 30 with 10 for
    // appointments passes, 10 with 30 is refused. Negative numbers are refused here too, under the
    // same message.
    if (quota < 0 || booked < 0 || used < 0 || bookedUsed < 0 || booked > quota)
        return call.refuse(S("预约限号数不能大于限号数!"), key);
    // Equal values pass, since a table may be full: a quota of 30 accepts 30 used numbers and
    // refuses 31.
    if (used > quota)
        return call.refuse(S("您所输入的已挂号数大于挂号总数,非法数据!"), key);
    // Together with the checks above this keeps bookedUsed <= booked <= quota for whatever is
    // written below.
    if (bookedUsed > booked)
        return call.refuse(S("您所输入的已预约号数大于预约总数,非法数据!"), key);
    const QString detail = call.str(S("AS_YYXHMX")).trimmed();
    // The detail is checked against the appointment quota, not the whole quota: with 30 numbers of
    // which 10 are for appointments, its parts have to add up to 10.
    if (const QString refusal = quotaDetailRefusal(detail, booked); !refusal.isEmpty())
        return call.refuse(refusal, key);

    const qint64 specialty = call.integer(S("AD_GHZKBH"));
    // One list serves both statements below, which bind by name; only the id is added separately,
    // because an insert draws a new one and a change uses the caller's. A value added here needs
    // its placeholder in both the INSERT and the UPDATE.
    db::Params values;
    values.emplace_back(S("date"), db::Value(date));
    values.emplace_back(S("start"), db::Value(start));
    values.emplace_back(S("end"), db::Value(end));
    values.emplace_back(S("dept"), db::Value(dept));
    values.emplace_back(S("specialty"), positiveOrNull(specialty));
    values.emplace_back(S("doctor"), db::Value(doctor));
    values.emplace_back(S("class"), db::Value(className));
    values.emplace_back(S("classNo"), db::Value(classes.first().value(u"LBBH00")));
    values.emplace_back(S("place"), db::Value(call.str(S("AS_CKMC00")).trimmed()));
    values.emplace_back(S("quota"), db::Value(quota));
    values.emplace_back(S("used"), db::Value(used));
    values.emplace_back(S("booked"), db::Value(booked));
    values.emplace_back(S("bookedUsed"), db::Value(bookedUsed));
    values.emplace_back(S("detail"), db::Value(detail));
    // Anything other than "1", including an empty text, is stored as "0", so the column gets one
    // of two values.
    values.emplace_back(S("self"), db::Value(call.str(S("AS_ZZGHBZ")).trimmed() == u"1" ? S("1") : S("0")));
    if (op == u"1") {
        // The sequence is used only after all checks have passed, so a refused add does not
        // consume a number. An AD_GHHBID sent with an add is ignored.
        values.push_back({S("id"), db.nextValue(S("SQ_SF_YSGHHB_GHHBID"))});
        db.exec(S("INSERT INTO SF_YSGHHB (GHHBID, GHMZSJ, GHQSSJ, GHJSSJ, GHKSBH, GHZKBH, GHYSBH, GHLBMC, GHLBBH, CKMC00, "
                  "GHXHS0, GHYGHS, YYXHS0, GHYYHS, YYXHMX, TQYYS0, TZBZ00, SFZJGH, ZZGHBZ, TZQRBZ) VALUES (:id, :date, :start, "
                  ":end, :dept, :specialty, :doctor, :class, :classNo, :place, :quota, :used, :booked, :bookedUsed, :detail, 0, "
                  "'0', '0', :self, 'N')"),
                values);
        return;
    }
    values.push_back({S("id"), id});
    // The update leaves TQYYS0, TZBZ00, SFZJGH, TZQRBZ and YSPBID as they are. A table made from a
    // schedule row thus keeps its link when its date is moved, and a later generateNumberTables
    // run no longer finds it under the old date and can make a new one there.
    const int changed = db.exec(
        S("UPDATE SF_YSGHHB SET GHMZSJ = :date, GHQSSJ = :start, GHJSSJ = :end, GHKSBH = :dept, GHZKBH = :specialty, "
          "GHYSBH = :doctor, GHLBMC = :class, GHLBBH = :classNo, CKMC00 = :place, GHXHS0 = :quota, GHYGHS = :used, "
          "YYXHS0 = :booked, GHYYHS = :bookedUsed, YYXHMX = :detail, ZZGHBZ = :self WHERE GHHBID = :id"),
        values);
    // No separate lookup is made before a change: an update that touches no row is what shows that
    // the id does not exist.
    if (changed == 0)
        return call.refuse(S("号表记录不存在!"), key);
}

// SP_SF_YSPBB0: adds ("1"), changes ("2") or deletes ("3") one weekly schedule row; the doctor's
// and department's names are stored with their numbers.
void editSchedule(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const QString op = call.str(S("AS_CZBZ00")).trimmed();
    const qint64 id = call.integer(S("AD_YSPBID"));
    const QString key = S("YSPBID=%1").arg(id);
    if (op == u"3") {
        // The row count of the DELETE serves as the existence check. SF_YSGHHB is not consulted,
        // because number tables already made hold their own copies of the schedule's values.
        if (db.exec(S("DELETE FROM SF_YSPBB0 WHERE YSPBID = :id"), {{S("id"), id}}) == 0)
            return call.refuse(S("排班记录不存在!"), key);
        return;
    }
    if (op != u"1" && op != u"2")
        return call.refuse(S("操作标志错误!"), S("AS_CZBZ00=") + op);
    // One query both proves that the doctor exists and supplies the name stored beside the number;
    // the department below is handled the same way. The stored names are those at the time of
    // saving.
    const db::ResultSet doctors =
        db.query(S("SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :id"), {{S("id"), call.integer(S("AD_YSYGBH"))}});
    if (doctors.empty())
        return call.refuse(S("请选择医生!"), key);
    const db::ResultSet depts =
        db.query(S("SELECT BMMC00 FROM BM_BMBM00 WHERE BMBH00 = :id"), {{S("id"), call.integer(S("AD_YSKSBH"))}});
    if (depts.empty())
        return call.refuse(S("请选择门诊科室!"), key);
    const QString className = call.str(S("AS_YSMZLB")).trimmed();
    // The schedule row stores the class by name, and generateNumberTables joins on that name. An
    // unknown one would make a whole generating run refuse, so it is stopped here.
    if (!exists(db, S("SELECT LBBH00 FROM VW_BM_GHLBB0 WHERE LBMC00 = :name"), {{S("name"), className}}))
        return call.refuse(S("挂号类别不存在!"), S("YSMZLB=") + className);
    const QString period = call.str(S("AS_YSPBSJ")).trimmed();
    // The period is stored by name as well. The start and end times are not copied into the
    // schedule row; they are read from the dictionary when number tables are generated.
    if (!exists(db, S("SELECT MZSJID FROM VW_BM_MZSJB0 WHERE MZSJ00 = :name"), {{S("name"), period}}))
        return call.refuse(S("您所输入的门诊时间不正确,请重新输入！"), S("YSPBSJ=") + period);
    const qint64 weekday = call.integer(S("AD_YSPBXQ"));
    // The parameter defaults to 0, so a call without a weekday is refused here. A value outside 1
    // to 7 is kept out because generation compares YSPBXQ with scheduleWeekday for equality.
    if (weekday < 1 || weekday > 7)
        return call.refuse(S("您所输入的星期不正确,请重新输入！"), S("YSPBXQ=%1").arg(weekday));
    const qint64 quota = call.integer(S("AD_YSPBXH"));
    const qint64 booked = call.integer(S("AD_YSYYH0"));
    // These limits are copied unchanged into the number tables, so the rule of editNumberTable,
    // appointments within the whole quota, has to hold here already.
    if (quota < 0 || booked < 0 || booked > quota)
        return call.refuse(S("预约限号数不能大于限号数!"), key);
    const QString detail = call.str(S("AS_YYXHMX")).trimmed();
    if (const QString refusal = quotaDetailRefusal(detail, booked); !refusal.isEmpty())
        return call.refuse(refusal, key);
    const qint64 specialty = call.integer(S("AD_YSZKBH"));
    // As in editNumberTable, the list is shared by the INSERT and the UPDATE, and the id is
    // appended in the branch that knows it.
    db::Params values;
    values.emplace_back(S("doctor"), db::Value(call.integer(S("AD_YSYGBH"))));
    values.emplace_back(S("doctorName"), db::Value(doctors.first().str(u"ZWXM00")));
    values.emplace_back(S("dept"), db::Value(call.integer(S("AD_YSKSBH"))));
    values.emplace_back(S("deptName"), db::Value(depts.first().str(u"BMMC00")));
    values.emplace_back(S("specialty"), positiveOrNull(specialty));
    values.emplace_back(S("place"), db::Value(call.str(S("AS_YSZC00")).trimmed()));
    values.emplace_back(S("class"), db::Value(className));
    values.emplace_back(S("weekday"), db::Value(weekday));
    values.emplace_back(S("period"), db::Value(period));
    values.emplace_back(S("quota"), db::Value(quota));
    values.emplace_back(S("booked"), db::Value(booked));
    values.emplace_back(S("detail"), db::Value(detail));
    values.emplace_back(S("self"), db::Value(call.str(S("AS_ZZGHBZ")).trimmed() == u"1" ? S("1") : S("0")));
    if (op == u"1") {
        values.push_back({S("id"), db.nextValue(S("SQ_SF_YSPBB0_YSPBID"))});
        // TZBZ00 is written as '0', the value generateNumberTables selects on, so a new row takes
        // part in the next run. The UPDATE below does not touch that column, so a change leaves
        // this state alone.
        db.exec(S("INSERT INTO SF_YSPBB0 (YSPBID, YSYGBH, YSXM00, YSKSBH, YSKSMC, YSZKBH, YSZC00, YSMZLB, YSPBXQ, YSPBSJ, "
                  "YSPBXH, YSYYH0, YYXHMX, TZBZ00, ZZGHBZ) VALUES (:id, :doctor, :doctorName, :dept, :deptName, :specialty, "
                  ":place, :class, :weekday, :period, :quota, :booked, :detail, '0', :self)"),
                values);
        return;
    }
    values.push_back({S("id"), id});
    if (db.exec(S("UPDATE SF_YSPBB0 SET YSYGBH = :doctor, YSXM00 = :doctorName, YSKSBH = :dept, YSKSMC = :deptName, "
                  "YSZKBH = :specialty, YSZC00 = :place, YSMZLB = :class, YSPBXQ = :weekday, YSPBSJ = :period, "
                  "YSPBXH = :quota, YSYYH0 = :booked, YYXHMX = :detail, ZZGHBZ = :self WHERE YSPBID = :id"),
                values) == 0)
        return call.refuse(S("排班记录不存在!"), key);
}

// SP_SF_GHLBB0_EDIT00: adds ("1"), changes ("2") or retires ("3") a registration class. A retired
// class stays for the registrations that name it but is no longer offered.
void editRegistrationClass(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const QString op = call.str(S("AS_CZBZ00")).trimmed();
    const qint64 id = call.integer(S("AD_LBBH00"));
    const QString key = S("LBBH00=%1").arg(id);
    if (op == u"3") {
        // SFYX00 is not tested here, so retiring a class that is already retired finds its row
        // again and is not refused. The change branch below does test it.
        if (db.exec(S("UPDATE BM_GHLBB0 SET SFYX00 = 'N' WHERE LBBH00 = :id"), {{S("id"), id}}) == 0)
            return call.refuse(S("挂号类别不存在!"), key);
        return;
    }
    if (op != u"1" && op != u"2")
        return call.refuse(S("操作标志错误!"), S("AS_CZBZ00=") + op);
    const QString name = call.str(S("AS_LBMC00")).trimmed();
    if (name.isEmpty())
        return call.refuse(S("挂号类别名称不能为空!"), key);
    // QString::size counts UTF-16 units, so a usual Chinese character counts as one, as does a
    // Latin letter.
    if (name.size() > 30)
        return call.refuse(S("挂号类别名称不能超过30个字!"), key);
    const QString permission = call.str(S("AS_QXBZ00")).trimmed();
    // The length test is needed because the comparisons are textual: "10" sorts between "0" and
    // "3" and would pass without it. What gets through is one of "0" to "3", so the later toInt
    // cannot fail.
    if (permission.size() != 1 || permission < u"0" || permission > u"3")
        return call.refuse(S("号别权限不正确!"), S("QXBZ00=") + permission);
    // Only classes in use block a name, so the name of a retired class can be given again. On a
    // change the class's own number is excluded, or saving it under an unchanged name would be
    // refused; an add has no number yet and passes -1 instead.
    if (exists(db, S("SELECT LBBH00 FROM BM_GHLBB0 WHERE LBMC00 = :name AND SFYX00 = 'Y' AND LBBH00 <> :id"),
               {{S("name"), name}, {S("id"), op == u"1" ? qint64(-1) : id}}))
        return call.refuse(S("挂号类别“") + name + S("”已存在!"), key);
    db::Params values;
    values.emplace_back(S("name"), db::Value(name));
    // Longer codes are cut to ten characters without a refusal, unlike the name, which is refused
    // when too long.
    values.emplace_back(S("py"), db::Value(call.str(S("AS_PY0000")).trimmed().left(10)));
    values.emplace_back(S("wb"), db::Value(call.str(S("AS_WB0000")).trimmed().left(10)));
    values.emplace_back(S("permission"), db::Value(permission.toInt()));
    // COALESCE makes the first number 1 in an empty table. The maximum also covers retired
    // classes, so while their rows remain their numbers are not given to a new class.
    if (op == u"1") {
        // Class numbers were given by hand before: the next is past the highest.
        values.push_back({S("id"), db.queryValue(S("SELECT COALESCE(MAX(LBBH00), 0) + 1 FROM BM_GHLBB0")).toInt()});
        db.exec(S("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, PY0000, WB0000, GHQXBZ, SFYX00) "
                  "VALUES (:id, :name, :py, :wb, :permission, 'Y')"),
                values);
        return;
    }
    values.push_back({S("id"), id});
    // The SFYX00 condition makes a retired class look absent: it cannot be changed, and the caller
    // gets the same refusal as for an unknown number.
    if (db.exec(S("UPDATE BM_GHLBB0 SET LBMC00 = :name, PY0000 = :py, WB0000 = :wb, GHQXBZ = :permission "
                  "WHERE LBBH00 = :id AND SFYX00 = 'Y'"),
                values) == 0)
        return call.refuse(S("挂号类别不存在!"), key);
}

// SP_SF_MZSJB0_EDIT00: adds ("1"), changes ("2") or deletes ("3") a clinic period. A period the
// schedule still names is not deleted.
void editClinicPeriod(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const QString op = call.str(S("AS_CZBZ00")).trimmed();
    const qint64 id = call.integer(S("AD_MZSJID"));
    const QString key = S("MZSJID=%1").arg(id);
    if (op == u"3") {
        // The caller sends the id but schedule rows hold the period's name, so the name has to be
        // fetched before its use can be checked.
        const db::ResultSet rows = db.query(S("SELECT MZSJ00 FROM BM_MZSJB0 WHERE MZSJID = :id"), {{S("id"), id}});
        if (rows.empty())
            return call.refuse(S("门诊时间不存在!"), key);
        // TZBZ00 is not part of the test, so a schedule row that generateNumberTables would pass
        // over still protects its period.
        if (exists(db, S("SELECT YSPBID FROM SF_YSPBB0 WHERE YSPBSJ = :name"), {{S("name"), rows.first().str(u"MZSJ00")}}))
            return call.refuse(S("该门诊时间已被排班使用,不能删除!"), key);
        db.exec(S("DELETE FROM BM_MZSJB0 WHERE MZSJID = :id"), {{S("id"), id}});
        return;
    }
    if (op != u"1" && op != u"2")
        return call.refuse(S("操作标志错误!"), S("AS_CZBZ00=") + op);
    const QString name = call.str(S("AS_MZSJ00")).trimmed();
    if (name.isEmpty())
        return call.refuse(S("门诊时间名称不能为空!"), key);
    const QString start = call.str(S("AS_KSSJ00")).trimmed();
    const QString end = call.str(S("AS_JSSJ00")).trimmed();
    // Both times must pass isClockText and differ, so a period of no length is refused. The texts
    // are later copied as they stand into the number tables.
    if (!isClockText(start) || !isClockText(end) || start == end)
        return call.refuse(S("门诊时间的开始时间或结束时间不正确!"), start + S(" - ") + end);
    // The name is what schedule rows use to find their period, so two periods may not share one.
    // Unlike the check for classes, this one does not look at SFYX00.
    if (exists(db, S("SELECT MZSJID FROM BM_MZSJB0 WHERE MZSJ00 = :name AND MZSJID <> :id"),
               {{S("name"), name}, {S("id"), op == u"1" ? qint64(-1) : id}}))
        return call.refuse(S("门诊时间“") + name + S("”已存在!"), key);
    db::Params values;
    values.emplace_back(S("name"), db::Value(name));
    values.emplace_back(S("start"), db::Value(start));
    values.emplace_back(S("end"), db::Value(end));
    if (op == u"1") {
        // Takes the highest number plus one, or 1 when the table is empty.
        values.push_back({S("id"), db.queryValue(S("SELECT COALESCE(MAX(MZSJID), 0) + 1 FROM BM_MZSJB0")).toInt()});
        db.exec(S("INSERT INTO BM_MZSJB0 (MZSJID, MZSJ00, KSSJ00, JSSJ00, SFYX00) VALUES (:id, :name, :start, :end, 'Y')"),
                values);
        return;
    }
    values.push_back({S("id"), id});
    // The old name must be read before the UPDATE overwrites it, or the schedule rows that carry
    // it could no longer be found. For an unknown id the text is empty, but the UPDATE then
    // changes nothing and the refusal returns before the schedule is touched.
    const QString old = db.queryValue(S("SELECT MZSJ00 FROM BM_MZSJB0 WHERE MZSJID = :id"), {{S("id"), id}}).toString();
    if (db.exec(S("UPDATE BM_MZSJB0 SET MZSJ00 = :name, KSSJ00 = :start, JSSJ00 = :end WHERE MZSJID = :id"), values) == 0)
        return call.refuse(S("门诊时间不存在!"), key);
    // The schedule names its period: a renamed period keeps its rows.
    if (old != name)
        db.exec(S("UPDATE SF_YSPBB0 SET YSPBSJ = :name WHERE YSPBSJ = :old"), {{S("name"), name}, {S("old"), old}});
}

// SP_IK_GETYYS: the appointment quotas of the open schedule rows of a weekday (0 all) become the
// numbers the web platform has booked against them; their per-slot details are cleared.
void fetchPlatformQuotas(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 weekday = call.integer(S("PXQ0000"));
    // With weekday 0 :all is 1 and the condition holds for all rows; with 3 it is 0 and only rows
    // with YSPBXQ 3 are changed. A row without bookings gets 0, because COUNT returns 0 rather
    // than null. The detail is cleared since its parts were checked against the former quota and
    // need not add up to the new one.
    db.exec(S("UPDATE SF_YSPBB0 SET YSYYH0 = (SELECT COUNT(*) FROM IK_YYGHXX b WHERE b.YSPBID = SF_YSPBB0.YSPBID), "
              "YYXHMX = NULL WHERE (:all = 1 OR YSPBXQ = :weekday)"),
            {{S("all"), weekday == 0 ? 1 : 0}, {S("weekday"), weekday}});
}

// SP_SF_GHF000_EDIT00: adds ("1"), changes ("2") or deletes ("3") a fee item of a registration class.
void editClassFee(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const QString op = call.str(S("AS_CZBZ00")).trimmed();
    const qint64 id = call.integer(S("AD_GHFID0"));
    const QString key = S("GHFID0=%1").arg(id);
    if (op == u"3") {
        if (db.exec(S("DELETE FROM BM_GHFXM0 WHERE GHFID0 = :id"), {{S("id"), id}}) == 0)
            return call.refuse(S("挂号费记录不存在!"), key);
        return;
    }
    if (op != u"1" && op != u"2")
        return call.refuse(S("操作标志错误!"), S("AS_CZBZ00=") + op);
    const QString className = call.str(S("AS_LBMC00")).trimmed();
    const db::ResultSet classes =
        db.query(S("SELECT LBBH00 FROM VW_BM_GHLBB0 WHERE LBMC00 = :name"), {{S("name"), className}});
    if (classes.empty())
        return call.refuse(S("挂号类别不存在!"), S("LBMC00=") + className);
    const qint64 item = call.integer(S("AD_SFXMID"));
    // The amount is read only to be checked and is not stored with the fee row. A missing item and
    // an item with a null amount get different refusals; an amount of 0 is not null and passes.
    const db::ResultSet items = db.query(S("SELECT SFJE00 FROM VW_SF_GHSFXM WHERE SFXMID = :id"), {{S("id"), item}});
    if (items.empty())
        return call.refuse(S("收费项目不存在!"), S("SFXMID=%1").arg(item));
    if (items.first().isNull(u"SFJE00"))
        return call.refuse(S("该收费项目没有金额,系统操作非法!"), S("SFXMID=%1").arg(item));
    const QString appointment = call.str(S("AS_SFYY00")).trimmed();
    const QString waived = call.str(S("AS_YDJM00")).trimmed();
    // Both flags must be exactly "Y" or "N". The "N" defaults are declared at registration; a flag
    // that arrives here as an empty or lower-case text is refused.
    if (appointment != u"Y" && appointment != u"N")
        return call.refuse(S("预约使用只能填写 Y 或 N !"), key);
    if (waived != u"Y" && waived != u"N")
        return call.refuse(S("优待减免只能填写 Y 或 N !"), key);
    db::Params values;
    // The fee row keeps the class number, not its name, so it stays with the class when that is
    // renamed.
    values.emplace_back(S("class"), classes.first().value(u"LBBH00"));
    values.emplace_back(S("item"), db::Value(item));
    values.emplace_back(S("appointment"), db::Value(appointment));
    values.emplace_back(S("waived"), db::Value(waived));
    if (op == u"1") {
        values.emplace_back(S("id"), db::Value(db.nextValue(S("SQ_BM_GHFXM0_GHFID0"))));
        db.exec(S("INSERT INTO BM_GHFXM0 (GHFID0, LBBH00, ZLXMID, SFYY00, YDJM00) VALUES (:id, :class, :item, :appointment, :waived)"),
                values);
        return;
    }
    values.emplace_back(S("id"), db::Value(id));
    // Rewrites the class, the item and both flags together, so a change has to send all four and
    // not just the one that differs.
    if (db.exec(S("UPDATE BM_GHFXM0 SET LBBH00 = :class, ZLXMID = :item, SFYY00 = :appointment, YDJM00 = :waived "
                  "WHERE GHFID0 = :id"),
                values) == 0)
        return call.refuse(S("挂号费记录不存在!"), key);
}

// SP_SF_FJGHF0_EDIT00: adds ("1"), changes ("2") or deletes ("3") a registration surcharge. Added
// with AS_SYBZ00 "Y" it is written for every outpatient department of the chosen hospital; a
// definition that exists already is not written twice.
void editSurcharge(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const QString op = call.str(S("AS_CZBZ00")).trimmed();
    const qint64 id = call.integer(S("AD_FJID00"));
    const QString key = S("FJID00=%1").arg(id);
    if (op == u"3") {
        if (db.exec(S("DELETE FROM BM_FJGHF0 WHERE FJID00 = :id"), {{S("id"), id}}) == 0)
            return call.refuse(S("附加费记录不存在!"), key);
        return;
    }
    if (op != u"1" && op != u"2")
        return call.refuse(S("操作标志错误!"), S("AS_CZBZ00=") + op);
    const QString kind = call.str(S("AS_FJBRLB")).trimmed();
    // An empty kind is refused as well, since AS_FJBRLB is declared without a default.
    if (kind != u"0" && kind != u"1")
        return call.refuse(S("病人类别只能输入初诊或复诊类别!"), S("FJBRLB=") + kind);
    const QString className = call.str(S("AS_LBMC00")).trimmed();
    const db::ResultSet classes =
        db.query(S("SELECT LBBH00 FROM VW_BM_GHLBB0 WHERE LBMC00 = :name"), {{S("name"), className}});
    if (classes.empty())
        return call.refuse(S("挂号类别不存在!"), S("LBMC00=") + className);
    const qint64 item = call.integer(S("AD_FJFFBH"));
    if (!exists(db, S("SELECT SFXMID FROM BM_YYSFXM WHERE SFXMID = :id"), {{S("id"), item}}))
        return call.refuse(S("收费项目不存在!"), S("FJFFBH=%1").arg(item));
    const qint64 dept = call.integer(S("AD_FJGHKS"));
    // A department of 0 or less means that none was chosen: the lookup is skipped and
    // positiveOrNull later stores null.
    if (dept > 0 && !exists(db, S("SELECT BMBH00 FROM BM_BMBM00 WHERE BMBH00 = :id"), {{S("id"), dept}}))
        return call.refuse(S("挂号科室不存在!"), S("FJGHKS=%1").arg(dept));
    const QString hospital = call.str(S("as_FYID00")).trimmed();
    const qint64 cls = classes.first().integer(u"LBBH00");
    // A change ends here, before the list of departments is built, so it affects the one row with
    // this id whatever AS_SYBZ00 says, and the row's FYID00 stays as it was.
    if (op == u"2") {
        if (db.exec(S("UPDATE BM_FJGHF0 SET FJBRLB = :kind, FJGHLB = :class, FJGHKS = :dept, FJFFBH = :item WHERE FJID00 = :id"),
                    {{S("kind"), kind}, {S("class"), cls}, {S("dept"), positiveOrNull(dept)}, {S("item"), item}, {S("id"), id}}) == 0)
            return call.refuse(S("附加费记录不存在!"), key);
        return;
    }
    QList<qint64> departments;
    // With "Y" the departments come from the hospital and AD_FJGHKS does not decide where the
    // surcharge goes, though a positive one must still exist. If the hospital has no matching
    // department the list is empty, and the call ends without writing or refusing anything.
    if (call.str(S("AS_SYBZ00")).trimmed() == u"Y") {
        for (const db::Row& r : db.query(S("SELECT BMBH00 FROM BM_BMBM00 WHERE YYID00 = :hospital AND BMXZ00 = '1' ORDER BY BMBH00"),
                                         {{S("hospital"), hospital}}))
            departments << r.integer(u"BMBH00");
    } else {
        departments << dept;
    }
    for (const qint64 d : departments) {
        // An SQL comparison with null does not match, so COALESCE maps a stored null department to
        // 0 and the parameter does the same for a missing one. Without this a surcharge with no
        // department would be added again on repeated calls. A duplicate skips just that
        // department: of five with two already present, three are written.
        if (exists(db, S("SELECT FJID00 FROM BM_FJGHF0 WHERE FJBRLB = :kind AND FJGHLB = :class AND FJFFBH = :item AND "
                         "COALESCE(FJGHKS, 0) = :dept"),
                   {{S("kind"), kind}, {S("class"), cls}, {S("item"), item}, {S("dept"), d > 0 ? d : 0}}))
            continue;
        // positiveOrNull turns the 0 of "no department" back into null, the form the COALESCE
        // above expects to find in the table.
        db.exec(S("INSERT INTO BM_FJGHF0 (FJID00, FJBRLB, FJGHLB, FJGHKS, FJFFBH, FYID00) VALUES (:id, :kind, :class, :dept, :item, "
                  ":hospital)"),
                {{S("id"), db.nextValue(S("SQ_BM_FJGHF0_FJID00"))}, {S("kind"), kind}, {S("class"), cls}, {S("dept"), positiveOrNull(d)},
                 {S("item"), item}, {S("hospital"), hospital}});
    }
}

} // namespace

// Handlers fetch their parameters by name, so a name here must match the text used in the handler.
// Numbers mostly default to 0, which the checks on doctor and weekday refuse as not given.
void registerScheduleProcedures(Registry& r)
{
    // The "%" default makes a call without a hospital cover all of them, just as a blank one does
    // in the handler.
    r.procedure({S("SP_SF_YSGHHB"),
                 {inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_YYID00", S("%")), outParam("AS_YHMSG0"), outParam("AS_SYSMSG")},
                 generateNumberTables});
    // AD_GHZKBH is declared without a default, unlike the other numbers, because the specialty is
    // optional: the handler stores null when it is not positive.
    r.procedure({S("SP_SF_YSGHHB_EDIT00"),
                 {inParam("AD_GHHBID", 0), inParam("AD_GHKSBH", 0), inParam("AD_GHZKBH"), inParam("AD_GHYSBH", 0), inParam("AS_CKMC00"),
                  inParam("AS_GHLBMC"), inParam("AS_GHMZSJ"), inParam("AS_GHQSSJ"), inParam("AS_GHJSSJ"), inParam("AD_GHXHS0", 0),
                  inParam("AD_YYXHS0", 0), inParam("AD_GHYGHS", 0), inParam("AD_GHYYHS", 0), inParam("AS_YYXHMX"), inParam("AS_CZBZ00"),
                  inParam("AS_ZZGHBZ", S("0")), outParam("AS_YHMSG0"), outParam("AS_SYSMSG")},
                 editNumberTable});
    r.procedure({S("SP_SF_YSPBB0"),
                 {inParam("AD_YSPBID", 0), inParam("AD_YSKSBH", 0), inParam("AD_YSZKBH"), inParam("AD_YSYGBH", 0), inParam("AS_YSZC00"),
                  inParam("AS_YSMZLB"), inParam("AD_YSPBXQ", 0), inParam("AS_YSPBSJ"), inParam("AD_YSPBXH", 0), inParam("AD_YSYYH0", 0),
                  inParam("AS_YYXHMX"), inParam("AS_CZBZ00"), inParam("AS_ZZGHBZ", S("0")), outParam("AS_YHMSG0"), outParam("AS_SYSMSG")},
                 editSchedule});
    // The default "0" for AS_QXBZ00 lies within the accepted range of "0" to "3", so a call that
    // leaves the permission out passes that check.
    r.procedure({S("SP_SF_GHLBB0_EDIT00"),
                 {inParam("AD_LBBH00", 0), inParam("AS_LBMC00"), inParam("AS_PY0000"), inParam("AS_WB0000"), inParam("AS_QXBZ00", S("0")),
                  inParam("AS_CZBZ00"), outParam("AS_YHMSG0"), outParam("AS_SYSMSG")},
                 editRegistrationClass});
    // AS_CZBZ00 stands after the out parameters here, unlike in the other edit procedures. The
    // handler reads it by name, so the position makes no difference to it.
    r.procedure({S("SP_SF_MZSJB0_EDIT00"),
                 {inParam("AD_MZSJID", 0), inParam("AS_MZSJ00"), inParam("AS_KSSJ00"), inParam("AS_JSSJ00"), outParam("AS_YHMSG0"),
                  outParam("AS_SYSMSG"), inParam("AS_CZBZ00")},
                 editClinicPeriod});
    // The weekday defaults to 0, so a call without it updates the schedule rows of all weekdays.
    r.procedure({S("SP_IK_GETYYS"), {inParam("PXQ0000", 0)}, fetchPlatformQuotas});
    r.procedure({S("SP_SF_GHF000_EDIT00"),
                 {inParam("AD_GHFID0", 0), inParam("AS_LBMC00"), inParam("AD_SFXMID", 0), inParam("AS_SFYY00", S("N")), inParam("AS_YDJM00", S("N")),
                  inParam("AS_CZBZ00"), outParam("AS_YHMSG0"), outParam("AS_SYSMSG")},
                 editClassFee});
    // AS_SYBZ00 defaults to "N", so a surcharge is added for the one given department, or for
    // none, unless the caller asks for the whole hospital. The lower-case prefix of as_FYID00
    // matches the name the handler reads.
    r.procedure({S("SP_SF_FJGHF0_EDIT00"),
                 {inParam("AD_FJID00", 0), inParam("AS_FJBRLB"), inParam("AS_LBMC00"), inParam("AD_FJGHKS"), inParam("AD_FJFFBH", 0),
                  inParam("AS_SYBZ00", S("N")), inParam("AS_CZBZ00"), inParam("as_FYID00"), outParam("AS_YHMSG0"), outParam("AS_SYSMSG")},
                 editSurcharge});
}

} // namespace his::server
