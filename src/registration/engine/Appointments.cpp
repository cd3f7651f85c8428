/*
 * Books, lists and manages appointments against the registration database. The window first loads
 * a patient's record into an entry, the operator completes it, and saveAppointment checks it,
 * prices it and hands it to a stored procedure. Refusals come back as values naming the text and
 * the control to focus, and an empty optional means success. Both writing functions open a save
 * scope and commit only when the procedure leaves its user message blank. The fee shown beforehand
 * and the fee booked come from the same lookup, appointmentFee.
 */
#include "Appointments.h"

#include "common/engine/DateConversions.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "session/LoginValues.h"

namespace his::registration {

namespace {

// Used for parsing, binding and comparing alike. In this fixed-width form, text order is also date
// order, which the range filter on GHRQ00 relies on.
const QString Ymd = QStringLiteral("yyyyMMdd");

// Leaves detail empty and errorForm false, which suits the checks made here. Callers reporting a
// procedure's failure fill in both afterwards.
AppointmentRefusal refusal(AppointmentRefusal::Field field, const char* caption, const QString& text)
{
    AppointmentRefusal r;
    r.field = field;
    r.caption = S(caption);
    r.text = text;
    return r;
}

} // namespace

// Does not fill elderlyItems and priorityItems. The caller has to set them before saving, because
// saveAppointment refuses a value that is not in its list.
std::optional<AppointmentEntry> loadAppointmentPatient(db::Connection& db, qint64 patientId)
{
    const db::ResultSet rows = db.query(S("SELECT * FROM VW_SF_BRXX00 WHERE BRID00 = :id"), {{S("id"), patientId}});
    if (rows.empty())
        return std::nullopt;
    const db::Row& r = rows.first();
    AppointmentEntry e;
    e.patientId = patientId;
    e.recordNo = r.str(u"BRBLH0");
    e.name = r.str(u"BRXM00");
    e.sex = r.str(u"BRXB00");
    // A birth date that does not parse as yyyyMMdd becomes an invalid QDate, and the record still
    // loads.
    e.birthDate = QDate::fromString(r.str(u"BRCSRQ").trimmed(), Ymd);
    e.feeClass = r.str(u"FBMC00");
    e.certNo = r.str(u"BRZJBH");
    e.certKind = r.str(u"BRZJLX");
    e.nation = r.str(u"BRMZ00");
    e.occupation = r.str(u"BRZY00");
    e.unit = r.str(u"TYDWMC");
    // A record without a visit kind counts as a first visit.
    e.visitKind = r.str(u"BRLX00").trimmed().isEmpty() ? S("初诊") : r.str(u"BRLX00");
    e.phone = r.str(u"BRDH00");
    e.address = r.str(u"BRJTDZ");
    return e;
}

// A blank class name returns early with no query and an empty remark. The query uses the trimmed
// name, while the remark keeps the name as given. A class without a matching fee item keeps the
// default fee, and its remark ends at the colon.
AppointmentFee appointmentFee(db::Connection& db, const QString& className)
{
    AppointmentFee f;
    const QString name = className.trimmed();
    if (name.isEmpty())
        return f;
    const db::ResultSet rows =
        db.query(S("SELECT SFJE00 FROM VW_SF_GHF000 WHERE GHLBMC = :lvGHLBMC AND SFYY00 = 'Y' ORDER BY GHFID0"), {{S("lvGHLBMC"), name}});
    QString price;
    if (!rows.empty()) {
        f.fee = rows.first().money(u"SFJE00");
        price = rows.first().str(u"SFJE00");
    }
    f.remark = className + S(":") + price;
    return f;
}

// Takes the entry by reference and changes it: the doctor number and certificate kind may differ
// for the caller afterwards, even when a later check refuses the save. The list checks come first,
// so a wrong choice is refused before the database is touched.
std::optional<AppointmentRefusal> saveAppointment(db::Connection& db, AppointmentEntry& e, Ask& ask,
                                                  const session::Operator& op)
{
    using Field = AppointmentRefusal::Field;
    if (!e.elderlyItems.contains(e.elderly.trimmed()))
        return refusal(Field::Elderly, "提示", S("老年优待的内容输入不正确,请重新输入！"));
    // The match is exact after trimming, so an empty priority passes only if the list itself holds
    // an empty item.
    if (!e.priorityItems.contains(e.priority.trimmed()))
        return refusal(Field::Priority, "提示", S("优先级别的内容输入不正确,请重新输入！"));
    // A doctor number left over from an earlier choice must not be booked once the name has been
    // cleared. The empty number is then sent as 0.
    if (e.doctorName.trimmed().isEmpty())
        e.doctorNo.clear();
    if (e.certKind.trimmed().isEmpty())
        e.certKind = S("身份证");
    const QString kind = e.visitKind.trimmed();
    if (!kind.isEmpty() && kind != S("初诊") && kind != S("复诊"))
        ask.message(S("提示"), S("是否初诊只能填写初诊或复诊！"), Icon::Question);
    // Read again from the class, so the amount booked does not depend on what the window
    // displayed.
    const Money fee = appointmentFee(db, e.className).fee;

    // Opened before the table check so that the check and the booking belong to one save. Each
    // return above commit() leaves it uncommitted.
    db::SaveScope save(db);
    // The table chosen in the picker must be one of the visit date: another day's table would
    // count the appointment on a day the patient does not come.
    if (e.numberTableId > 0) {
        const QString day = db.queryValue(S("SELECT GHMZSJ FROM SF_YSGHHB WHERE GHHBID = :id"), {{S("id"), e.numberTableId}})
                                .toString()
                                .trimmed();
        // Compares text with text: a table whose GHMZSJ is "20240506" is refused for a visit on
        // 2024-05-07, which formats as "20240507". A numberTableId of 0 means that no table was
        // picked and skips the check.
        if (day != e.visitDate.toString(Ymd))
            return refusal(Field::Doctor, "提示", S("所选挂号号表不是就诊日期的号表,请重新选择医生!"));
    }
    db::StoredProc p(db, S("SP_SF_BRGHXX"));
    // Shortens the parameter list below. The full fee goes into both AD_GHF000 and AD_ZFJE00, with
    // AD_GRZHZF and AD_TCJJZF at 0. The time span is joined as one text: from 08:00 with the
    // default end gives "08:00:00-23:59:59". Only 复诊 sends "1" in AS_SFCZ00.
    const auto set = [&p](const char* name, const db::Value& v) { p.set(QString::fromLatin1(name), v); };
    set("AS_BRBLH0", e.recordNo);
    set("AS_YBGHH0", S("0"));
    set("AS_GHLBMC", e.className);
    set("AD_BRID00", e.patientId);
    set("AS_SFCZ00", kind == S("复诊") ? S("1") : S("0"));
    set("AS_XM0000", e.name);
    set("AS_XB0000", e.sex);
    set("AS_CSRQ00", e.birthDate.toString(Ymd));
    set("AS_FBMC00", e.feeClass);
    set("AS_GFZH00", S("0"));
    set("AS_BRDH00", e.phone.trimmed());
    set("AD_GHY000", op.id);
    set("AS_GHYXM0", op.name);
    set("AD_CZYKS0", op.departmentId);
    set("AD_GHKS00", e.departmentNo.trimmed().toLongLong());
    set("AD_JZYS00", e.doctorNo.trimmed().isEmpty() ? 0 : e.doctorNo.trimmed().toLongLong());
    set("AS_JZYSXM", e.doctorName);
    set("AD_GHHBID", e.numberTableId);
    set("AS_YJJXH0", S("0"));
    set("AS_FPXH00", S("0"));
    set("AD_GHF000", fee);
    set("AD_GRZHZF", 0);
    set("AD_TCJJZF", 0);
    set("AD_ZFJE00", fee);
    set("AS_ZPZH00", S("0"));
    set("AS_YBID00", S("0"));
    set("AS_YBKH00", S("0"));
    set("AS_GHRQ00", e.visitDate.toString(Ymd));
    set("AS_SFYYGH", S("Y"));
    set("AS_GHXZQK", S("Y"));
    set("AS_CZBZ00", S("0"));
    set("AS_SFSBLF", S("N"));
    set("AS_BRZY00", e.occupation.trimmed());
    set("AS_BRMZ00", e.nation.trimmed());
    set("AS_BRZJLX", e.certKind.trimmed());
    set("AS_BRZJBH", e.certNo.trimmed());
    set("AS_TYDWMC", e.unit.trimmed());
    set("AS_SFNLYD", e.elderly.trimmed() == S("是") ? S("Y") : S("N"));
    set("AS_HZLB00", e.priority.trimmed());
    set("AS_BRJTDZ", e.address.trimmed());
    set("AS_GHH000", QString());
    set("as_GHSJD0", e.fromTime.toString(S("HH:mm:ss")) + S("-") + e.toTime.toString(S("HH:mm:ss")));
    p.execProc();
    // The procedure reports a refusal through this text, so it has to be read before the commit.
    if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
        AppointmentRefusal r = refusal(Field::None, "操作失败", p.str(S("AS_YHMSG0")));
        r.detail = p.str(S("AS_SYSMSG"));
        r.errorForm = true;
        return r;
    }
    save.commit();
    return std::nullopt;
}

// Works on the entry alone, without the database. Department 内科 with doctor 张三 prints as "内科(张三)".
AppointmentNotice appointmentNotice(const AppointmentEntry& e, const QString& hospital, const QDate& today)
{
    AppointmentNotice n;
    n.name = e.name;
    n.visitDate = common::YmdToChineseDate(e.visitDate.toString(Ymd));
    n.department = e.departmentName.trimmed() + S("(") + e.doctorName.trimmed() + S(")");
    n.hospital = hospital;
    n.issued = common::YmdToChineseDate(today.toString(Ymd));
    // The appointment holds until its own visit date.
    n.validUntil = n.visitDate;
    return n;
}

// Both ends of the date range are included. Each filled box adds its condition and its parameter
// together, so placeholders and bound values stay in step.
db::ResultSet pendingAppointments(db::Connection& db, const PendingFilter& f)
{
    QString sql = S("SELECT * FROM VW_SF_BRGH00 WHERE SFYY00 = 'Y' AND GHRQ00 >= :from AND GHRQ00 <= :to "
                    "AND THBZ00 = '1' AND THRQ00 IS NULL");
    db::Params params{{S("from"), f.from.toString(Ymd)}, {S("to"), f.to.toString(Ymd)}};
    if (!f.recordNo.isEmpty()) {
        sql += S(" AND BRBLH0 = :record");
        params.push_back({S("record"), f.recordNo});
    }
    if (!f.registrationNo.isEmpty()) {
        sql += S(" AND GHH000 = :registration");
        params.push_back({S("registration"), f.registrationNo});
    }
    if (!f.cardNo.isEmpty()) {
        // Cards are kept apart from registrations, so the number is first resolved to patients
        // through card rows whose ZT0000 is '1'. The result covers all appointments of such a
        // patient in the range.
        sql += S(" AND BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1')");
        params.push_back({S("card"), f.cardNo});
    }
    return db.query(sql + S(" ORDER BY GHRQ00, GHID00"), params);
}

std::optional<AppointmentRefusal> manageAppointment(db::Connection& db, qint64 regId, const QString& action, qint64 op,
                                                    const QString& opName)
{
    db::SaveScope save(db);
    db::StoredProc p(db, S("SP_SF_YYBRGL"));
    p.set(S("AD_MZID00"), regId);
    p.set(S("AD_CZY000"), op);
    p.set(S("AS_CZYXM0"), opName);
    p.set(S("AS_CZBZ00"), action);
    p.execProc();
    // Same contract as in saveAppointment: a non-blank AS_YHMSG0 is a refusal and returns before
    // the commit.
    if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
        AppointmentRefusal r = refusal(AppointmentRefusal::Field::None, "操作失败", p.str(S("AS_YHMSG0")));
        r.detail = p.str(S("AS_SYSMSG"));
        r.errorForm = true;
        return r;
    }
    save.commit();
    return std::nullopt;
}

} // namespace his::registration
