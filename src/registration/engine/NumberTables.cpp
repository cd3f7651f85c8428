/*
 * Lists, flags, generates and edits clinic number tables, and words the refusal to delete one.
 * Reading goes through the view VW_SF_YSGHHB, while changes go through runUpdate or runProcedure,
 * as a direct update of SF_YSGHHB or a stored procedure. Nothing is kept between calls: each
 * function works from its arguments alone. The edit path turns the typed texts into numbers and
 * checks them first, so the procedure runs only on counts that agree with each other.
 */
#include "NumberTables.h"

#include "ListFilters.h"
#include "platform/core/Text.h"

#include "server/procedures/ScheduleRules.h"

namespace his::registration {

namespace {


} // namespace

// The filter helpers append conditions to the SQL and values to the parameters, so they have to
// run before ORDER BY is added.
db::ResultSet listNumberTableRange(db::Connection& db, const NumberTableFilter& filter)
{
    // Dates are compared as yyyyMMdd, where text order is date order. Both ends count, so equal
    // dates list one day.
    QString sql = S("SELECT * FROM VW_SF_YSGHHB WHERE GHMZSJ >= :from AND GHMZSJ <= :to");
    db::Params params{{S("from"), filter.from.toString(S("yyyyMMdd"))}, {S("to"), filter.to.toString(S("yyyyMMdd"))}};
    addNameFilter(sql, params, "GHKSMC", "department", filter.department);
    addNameFilter(sql, params, "YSXM00", "doctor", filter.doctor);
    addHospitalFilter(sql, params, filter.hospitalOfDepartment);
    sql += S(" ORDER BY GHMZSJ, YSXM00, GHQSSJ, GHHBID");
    return db.query(sql, params);
}

// Stopped and NumbersStopped share the column TZBZ00, so the later one replaces the earlier:
// switching NumbersStopped on turns a "1" into "2", and switching either off writes "0".
void setTableFlag(db::Connection& db, qint64 tableId, TableFlag flag, bool on)
{
    QString column = S("TZBZ00");
    QString value = on ? S("1") : S("0");
    if (flag == TableFlag::NumbersStopped)
        value = on ? S("2") : S("0");
    else if (flag == TableFlag::ExtraNumbers)
        column = S("SFZJGH");
    else if (flag == TableFlag::SelfService)
        column = S("ZZGHBZ");
    runUpdate(db, S("UPDATE SF_YSGHHB SET ") + column + S(" = :flag WHERE GHHBID = :id"),
              {{S("flag"), value}, {S("id"), tableId}});
}

SaveOutcome generateNumberTables(db::Connection& db, const QDate& from, const QDate& to, const QString& hospital)
{
    db::StoredProc proc(db, S("SP_SF_YSGHHB"));
    proc.set(S("AS_KSRQ00"), from.toString(S("yyyyMMdd")));
    proc.set(S("AS_JSRQ00"), to.toString(S("yyyyMMdd")));
    proc.set(S("AS_YYID00"), hospital.isEmpty() ? S("%") : hospital);
    return runProcedure(db, proc);
}

// The form is taken by value because blank used counts are filled in below without touching the
// caller's copy. The first failed check returns, leaving `ran` false.
FormOutcome saveNumberTable(db::Connection& db, NumberTableForm form, const QString& op)
{
    FormOutcome outcome;
    const auto refuse = [&](FormField field, const char* text, const char* caption = "系统提示") {
        outcome.field = field;
        outcome.caption = S(caption);
        outcome.message = S(text);
        return outcome;
    };
    if (form.used.trimmed().isEmpty())
        form.used = S("0");
    if (form.appointmentsUsed.trimmed().isEmpty())
        form.appointmentsUsed = S("0");
    bool ok = false;
    const qint64 quota = form.quota.trimmed().toLongLong(&ok);
    if (!ok)
        return refuse(FormField::Quota, "您所输入的挂号数不是有效的整数值,请重新输入!");
    const qint64 booked = form.appointmentQuota.trimmed().toLongLong(&ok);
    if (!ok)
        return refuse(FormField::AppointmentQuota, "您所输入的预约号数不是有效的整数值,请重新输入!");
    const qint64 used = form.used.trimmed().toLongLong(&ok);
    if (!ok)
        return refuse(FormField::Used, "您所输入的已挂号数不是有效的整数值,请重新输入!");
    const qint64 bookedUsed = form.appointmentsUsed.trimmed().toLongLong(&ok);
    if (!ok)
        return refuse(FormField::AppointmentsUsed, "您所输入的已预约号数不是有效的整数值,请重新输入!");
    // Equal is allowed: 30 used of 30 is a full table, 31 of 30 is refused.
    if (used > quota)
        return refuse(FormField::Used, "您所输入的已挂号数大于挂号总数,非法数据!");
    if (bookedUsed > booked)
        return refuse(FormField::AppointmentsUsed, "您所输入的已预约号数大于预约总数,非法数据!");
    // The detail is checked against the parsed appointment quota, so that quota must be known to
    // be a number first.
    switch (server::checkQuotaDetail(form.detail, booked)) {
    case server::QuotaDetailCheck::NotWholeNumbers:
        return refuse(FormField::Detail, "您所输入的预约限号明细不对,请重新输入！", "提示");
    case server::QuotaDetailCheck::WrongSum:
        return refuse(FormField::Detail, "您所输入的预约限号明细累加不等于预约限号数,请重新输入！", "提示");
    case server::QuotaDetailCheck::Ok:
        break;
    }
    // A delete needs no doctor, but it has passed the count checks above like any other operation.
    if (op != u"3" && form.doctor <= 0)
        return refuse(FormField::Doctor, "请先选择医生!", "提示");

    db::StoredProc proc(db, S("SP_SF_YSGHHB_EDIT00"));
    proc.set(S("AD_GHHBID"), form.id);
    proc.set(S("AD_GHKSBH"), form.department);
    // A specialty of 0 is passed as an empty value, not as the number 0.
    proc.set(S("AD_GHZKBH"), form.specialty > 0 ? db::Value(form.specialty) : db::Value());
    proc.set(S("AD_GHYSBH"), form.doctor);
    proc.set(S("AS_CKMC00"), form.place);
    proc.set(S("AS_GHLBMC"), form.className);
    proc.set(S("AS_GHMZSJ"), form.date.toString(S("yyyyMMdd")));
    proc.set(S("AS_GHQSSJ"), form.start);
    proc.set(S("AS_GHJSSJ"), form.end);
    proc.set(S("AD_GHXHS0"), quota);
    proc.set(S("AD_YYXHS0"), booked);
    proc.set(S("AD_GHYGHS"), used);
    proc.set(S("AD_GHYYHS"), bookedUsed);
    proc.set(S("AS_YYXHMX"), form.detail.trimmed());
    proc.set(S("AS_CZBZ00"), op);
    proc.set(S("AS_ZZGHBZ"), form.selfService ? S("1") : S("0"));
    outcome.ran = true;
    outcome.save = runProcedure(db, proc);
    return outcome;
}

// An empty result means the delete may go on. Either count being non-zero is enough to refuse.
QString deleteRefusal(const db::Row& table)
{
    if (table.integer(u"GHYGHS") != 0 || table.integer(u"GHYYHS") != 0)
        return S("该号表记录已被使用,不能再被删除!");
    return {};
}

} // namespace his::registration
