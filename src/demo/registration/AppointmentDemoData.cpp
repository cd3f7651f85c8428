/*
 * Writes two web bookings and one visit booked ahead against the tables of doctor 3001. Each looks
 * for the first open table from its wished day on, so the rows fit the tables that exist when the
 * demo is seeded. The web bookings are written even when no table is found; the visit is not, and
 * it alone raises the table's counts.
 */
#include "AppointmentDemoData.h"

#include "platform/db/Connection.h"
#include "platform/core/Text.h"

namespace his::registration {

namespace {


// The first open table of the doctor from that day on: the demo's days follow the real calendar.
db::ResultSet tableFrom(db::Connection& c, qint64 doctor, const QString& day)
{
    // Text in the form yyyyMMdd sorts in date order, so this gives the earliest day, then the
    // earliest start, with GHHBID settling ties. No open table gives an empty result, which
    // callers check before first().
    return c.query(S("SELECT GHHBID, GHMZSJ, YSPBID FROM SF_YSGHHB WHERE GHYSBH = :doctor AND GHMZSJ >= :day AND TZBZ00 = '0' "
                     "ORDER BY GHMZSJ, GHQSSJ, GHHBID LIMIT 1"),
                   {{S("doctor"), doctor}, {S("day"), day}});
}

} // namespace

void seedAppointmentDemoData(db::Connection& c)
{
    const QDate today = c.serverNow().date();
    struct Booking {
        // An id of "0" stands for no appointment number: such a booking gets no IK_YYGHXX row.
        const char *id, *man;
        qint64 cardId;
        const char *name, *sex, *birth, *phone, *py, *wb, *record, *card;
        int dayOffset;
        const char *slot, *flag;
    };
    const Booking bookings[] = {
        {"WB0001", "M0001", 700001, "黄丽", "女", "19751012", "13800001111", "HL", "AG", "BL910002", "66910002", 0, "08:00-23:59", "1"},
        {"0", "M0002", 700002, "张伟", "男", "19800229", "13900002222", "ZW", "XW", "BL910001", "66910001", 1, "08:00-12:00", "0"},
    };
    for (const Booking& b : bookings) {
        const QString day = today.addDays(b.dayOffset).toString(S("yyyyMMdd"));
        const db::ResultSet table = tableFrom(c, 3001, day);
        // The booking moves to the day of the table found: wished for 20261205 with the next table
        // on 20261207, it is stored for 20261207, and the slot 08:00-12:00 makes REGDATE
        // 2026-12-07 08:00:00. Without a table it keeps the wished day.
        const QString tableDay = table.empty() ? day : table.first().str(u"GHMZSJ");
        const qint64 yyid = c.nextValue(S("SQ_SF_YYBRB0_YYID00"));
        c.exec(S("INSERT INTO SF_YYBRB0 (YYID00, ID, MANID0, CARDID, NAMES0, SEX000, BIRTHDAY, CONTACTTEL, BRPYSM, BRWBSM, BRBLH0, "
                 "MID000, GHRQ00, TIMESPANDESC, REGDATE, GHHBID, ORDERFLAG, YYXZTS, GHCJ00) VALUES (:yyid, :id, :man, :cardid, "
                 ":name, :sex, :birth, :tel, :py, :wb, :record, :card, :day, :slot, :reg, :table, :flag, :state, :vendor)"),
               {{S("yyid"), yyid}, {S("id"), S(b.id)}, {S("man"), S(b.man)}, {S("cardid"), b.cardId}, {S("name"), S(b.name)},
                {S("sex"), S(b.sex)}, {S("birth"), S(b.birth)}, {S("tel"), S(b.phone)}, {S("py"), S(b.py)}, {S("wb"), S(b.wb)},
                {S("record"), S(b.record)}, {S("card"), S(b.card)}, {S("day"), tableDay}, {S("slot"), S(b.slot)},
                {S("reg"), tableDay.left(4) + S("-") + tableDay.mid(4, 2) + S("-") + tableDay.mid(6, 2) + S(" ") +
                               QString::fromLatin1(b.slot).left(5) + S(":00")},
                {S("table"), table.empty() ? db::Value() : table.first().value(u"GHHBID")}, {S("flag"), S(b.flag)},
                {S("state"), S("未报到")}, {S("vendor"), S("爱康")}});
        if (QString::fromLatin1(b.id) != u"0")
            c.exec(S("INSERT INTO IK_YYGHXX (ID, YSPBID, YYRQ00, MANID0, YYID00, GHCJ00) VALUES (:id, :pb, :day, :man, :yyid, :vendor)"),
                   {{S("id"), S(b.id)}, {S("pb"), table.empty() ? db::Value() : table.first().value(u"YSPBID")}, {S("day"), tableDay},
                    {S("man"), S(b.man)}, {S("yyid"), yyid}, {S("vendor"), S("爱康")}});
    }

    // 马强 booked 陈立 ahead: one appointment number of that day's table.
    const db::ResultSet later = tableFrom(c, 3001, today.addDays(1).toString(S("yyyyMMdd")));
    // Returning here skips just the visit booked ahead, as that is the last step; a step added
    // below would be skipped too.
    if (later.empty())
        return;
    const qint64 table = later.first().integer(u"GHHBID");
    // The class number is looked up by name, so no visit is written unless BM_GHLBB0 has 普通门诊.
    c.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, HZSJD0, FBBH00, GHKS00, JZKS00, JZYS00, JZYSXM, "
             "SFYY00, THBZ00, GHHBID) SELECT 810101, '810101', 910006, LBBH00, :day, '09:00:00', '09:00:00-23:59:59', 1, 201, 201, "
             "3001, :doctor, 'Y', '1', :table FROM BM_GHLBB0 WHERE LBMC00 = :cls"),
           {{S("day"), later.first().str(u"GHMZSJ")}, {S("doctor"), S("陈立")}, {S("table"), table}, {S("cls"), S("普通门诊")}});
    // Both counts go up by one to agree with the visit written above.
    c.exec(S("UPDATE SF_YSGHHB SET GHYGHS = GHYGHS + 1, GHYYHS = GHYYHS + 1 WHERE GHHBID = :id"), {{S("id"), table}});
}

} // namespace his::registration
