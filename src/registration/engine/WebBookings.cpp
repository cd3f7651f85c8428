/*
 * Searches web bookings, decides whether one may be taken, marks it as arrived and carries its
 * values over to a registration. bookingSearchFor picks how the list opens, listBookings fills it,
 * bookingSelectable judges a row and takeWebAppointment copies it. checkInBooking writes the
 * arrival. They share no state here: a booking travels between them as a database row.
 */
#include "WebBookings.h"

#include "platform/db/Dialect.h"
#include "platform/core/Text.h"
#include "session/LoginValues.h"

namespace his::registration {

namespace {


// The wildcards are added after escaping, so they stay active while a typed % counts as a plain
// character. "li" gives "li%" for a prefix match and "%li%" otherwise.
QString bookingLikeValue(const QString& text, bool prefix)
{
    const QString escaped = db::escapeLike(text);
    return prefix ? escaped + S("%") : S("%") + escaped + S("%");
}

// " AND <column> LIKE :param" with the typed text made literal.
void addLike(QString& sql, db::Params& params, const char* column, const char* param, const QString& text, bool prefix,
             bool upper)
{
    // Column and parameter names are pasted into the statement, so they must be fixed names from
    // the code; just the typed text is bound.
    const QString col = QString::fromLatin1(column), name = QString::fromLatin1(param);
    sql += upper ? S(" AND UPPER(") + col + S(") LIKE UPPER(:") + name + S(") ESCAPE '\\'")
                 : S(" AND ") + col + S(" LIKE :") + name + S(" ESCAPE '\\'");
    params.push_back({name, bookingLikeValue(text, prefix)});
}

} // namespace

db::ResultSet listBookings(db::Connection& db, const BookingFilter& f)
{
    // The bounds are bound as yyyyMMdd text, whose alphabetical order is also date order, and both
    // end days are included.
    QString sql = S("SELECT * FROM VW_IK_YYBRB0 WHERE GHRQ00 BETWEEN :QSRQ00 AND :JZRQ00");
    db::Params params{{S("QSRQ00"), f.from.toString(S("yyyyMMdd"))}, {S("JZRQ00"), f.to.toString(S("yyyyMMdd"))}};
    const QString patient = f.patientText.trimmed();
    if (!patient.isEmpty()) {
        using Key = BookingFilter::PatientKey;
        const char* column = f.patientKey == Key::Pinyin ? "BRPYSM" : f.patientKey == Key::Wubi ? "BRWBSM"
                             : f.patientKey == Key::Name ? "NAMES" : "BRBLH0";
        // Names are compared as typed; codes and record numbers ignore case.
        addLike(sql, params, column, "BRSRM0", patient, f.prefixMatch, f.patientKey != Key::Name);
    }
    const QString doctor = f.doctorText.trimmed();
    if (!doctor.isEmpty()) {
        const char* column = f.doctorKey == SearchKey::Pinyin ? "YSPYSM" : f.doctorKey == SearchKey::Wubi ? "YSWBSM" : "XKH000";
        addLike(sql, params, column, "YSSRM0", doctor, f.prefixMatch, true);
    }
    if (!f.cardNo.trimmed().isEmpty()) {
        sql += S(" AND MID = :ZLKH00");
        params.push_back({S("ZLKH00"), f.cardNo.trimmed()});
    }
    if (!f.appointmentNo.trimmed().isEmpty()) {
        // The edit takes whole numbers only; anything else finds nothing rather than reaching the SQL.
        bool ok = false;
        const qint64 no = f.appointmentNo.trimmed().toLongLong(&ok);
        sql += S(" AND CARDID = :CARDID");
        params.push_back({S("CARDID"), ok ? db::Value(no) : db::Value(qint64(-1))});
    }
    // Phone and certificate numbers match anywhere in the column, whatever prefixMatch says.
    if (!f.phone.trimmed().isEmpty())
        addLike(sql, params, "CONTACTTEL", "DHHM00", f.phone.trimmed(), false, false);
    if (!f.certNo.trimmed().isEmpty())
        addLike(sql, params, "IDCARD", "ZJHM00", f.certNo.trimmed(), false, true);
    return db.query(sql + S(" ORDER BY GHRQ00, NAMES, TIMESPANDESC"), params);
}

// The checks run in order and stop at the first failure. State and time refuse outright with a
// warning, while a card mismatch leaves the decision to the clerk.
bool bookingSelectable(const db::Row& b, const QString& callerCardNo, const QDateTime& now, const QString& siteHospitalId,
                       Ask& ask)
{
    const QString state = b.str(u"YYXZTS").trimmed();
    if (!state.isEmpty() && state != S("未报到")) {
        ask.message(session::appTitle(), state + S("，请重新选择！"), Icon::Warning);
        return false;
    }
    // The clock matters just for a booking dated today; other dates go straight on to the card
    // check.
    if (b.str(u"GHRQ00").trimmed() == now.date().toString(S("yyyyMMdd"))) {
        // The slot reads like "08:00-08:30": five characters from index 6 give "08:30", and the
        // deadline becomes "08:30:59". Both sides are zero-padded, so comparing them as text
        // compares the times, and 08:31:00 is the first second refused.
        const QString deadline = b.str(u"TIMESPANDESC").trimmed().mid(6, 5) + S(":59");
        // Moving the clock forward brings the deadline closer: at this site the same slot is
        // refused from 08:16:00.
        const QTime clock = siteHospitalId.trimmed() == u"A" ? now.time().addSecs(15 * 60) : now.time();
        if (deadline < clock.toString(S("HH:mm:ss"))) {
            ask.message(session::appTitle(), S("抱歉，已经过了取号时间，请重新挂号!"), Icon::Warning);
            return false;
        }
    }
    if (b.str(u"MID").trimmed() != callerCardNo.trimmed()
        && !ask.yes(S("警告"), S("待挂号病人的诊疗卡号和选中预约信息的诊疗卡号不一致，是否继续？")))
        return false;
    return true;
}

void checkInBooking(db::Connection& db, const db::Row& b, qint64 op)
{
    db::SaveScope save(db);
    // The time is read once from the server, so both tables carry the same stamp, independent of
    // the workstation's clock.
    const QDateTime now = db.serverNow();
    const db::Params params{{S("op"), QString::number(op)},
                            {S("day"), now.date().toString(S("yyyyMMdd"))},
                            {S("time"), now.time().toString(S("HH:mm:ss"))},
                            {S("id"), b.value(u"YYID00")}};
    db.exec(S("UPDATE SF_YYBRB0 SET BDCZY0 = :op, BDRQ00 = :day, BDSJ00 = :time WHERE YYID00 = :id"), params);
    const QString platformId = b.str(u"ID").trimmed();
    if (!platformId.isEmpty() && platformId != u"0") {
        db::Params p = params;
        // This replaces the last parameter, so "id" must stay at the end of the list above.
        p.back() = {S("id"), platformId};
        db.exec(S("UPDATE IK_YYGHXX SET BDCZY0 = :op, BDRQ00 = :day, BDSJ00 = :time WHERE ID = :id"), p);
    }
    save.commit();
}

} // namespace his::registration

namespace his::registration {

// The card is tried before the name, and force counts just when neither finds a booking. Without a
// card number the list opens unfiltered, and the name is not looked up.
BookingSearch bookingSearchFor(db::Connection& db, const QString& cardNo, const QString& name, bool force)
{
    if (cardNo.trimmed().isEmpty())
        return BookingSearch::Open;
    if (db.queryValue(QStringLiteral("SELECT COUNT(*) FROM VW_IK_YYBRB0 WHERE MID = :IKKH00"), {{QStringLiteral("IKKH00"), cardNo.trimmed()}})
            .toInt()
        > 0)
        return BookingSearch::ByCard;
    if (db.queryValue(QStringLiteral("SELECT COUNT(*) FROM VW_IK_YYBRB0 WHERE NAMES = :BRXM00"), {{QStringLiteral("BRXM00"), name.trimmed()}})
            .toInt()
        > 0)
        return BookingSearch::ByName;
    return force ? BookingSearch::Open : BookingSearch::None;
}

WebAppointment takeWebAppointment(const db::Row& b)
{
    WebAppointment w;
    w.regDate = b.str(u"regdate");
    w.memberId = b.str(u"Manid");
    w.doctorName = b.str(u"ZWXM00");
    w.doctorPinyin = b.str(u"YSPYSM");
    w.doctorWubi = b.str(u"YSWBSM");
    w.doctorBadge = b.str(u"XKH000");
    w.appointmentId = b.integer(u"yyid00");
    w.numberTableId = b.str(u"GHHBID").trimmed();
    w.priority = b.str(u"ORDERFLAG").trimmed() == u"1" ? QStringLiteral("预约") : QStringLiteral("提前");
    // The booking time "YYYY-MM-DD hh:mm:ss" (or its time alone) gives the visit time.
    const QString reg = w.regDate.trimmed();
    // The last eight characters hold the time, so a full date and time and a bare "09:30:00" give
    // the same result. Text that does not parse leaves an invalid QTime.
    w.visitTime = QTime::fromString(reg.right(8), QStringLiteral("HH:mm:ss"));
    // An empty id and "0" both mean that the booking has no number table.
    w.hasNumberTable = !w.numberTableId.isEmpty() && w.numberTableId != u"0";
    return w;
}

} // namespace his::registration
