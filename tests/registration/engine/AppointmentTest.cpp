/*
 * Checks making, cancelling and voiding appointments, and selecting and checking in web bookings,
 * against a seeded database. The appointment tests start from one valid entry, change it where
 * needed, save it, and then read counters, deposit and visit rows back with SQL, so the stored
 * state is tested along with the return value. An empty result from a save or a status change
 * means success, and a filled one carries the refusal. Answers to prompts have to be queued in ask
 * before the call that raises them.
 */
#include "Seed.h"

#include "registration/engine/Appointments.h"
#include "platform/core/Text.h"
#include "registration/engine/WebBookings.h"
#include "session/LoginValues.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::registration {
namespace {


// 黄丽 (patient 2) has a deposit account of 200; 普通门诊 costs 3 when booked ahead; table 600 is
// tomorrow's with 2 appointment numbers, table 601 the day after's.
class AppointmentTest : public his::test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        test::seedDictionaries(db());
        db::SaveScope seed(db());
        // Class 1 has two fee items: 71 at 5 with SFYY00 'N' and 72 at 3 with 'Y'. An appointment
        // has to pick the second, which is why the tests expect 3 and not 5.
        const char* rows[] = {
            "INSERT INTO BM_BRJFLB (JFLBID, JFLBMC) VALUES (0, '现金结算'), (1, '门诊预交金')",
            "INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y')",
            "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00) VALUES (71, '普通挂号', 5), (72, '预约挂号', 3)",
            "INSERT INTO BM_GHFXM0 (GHFID0, LBBH00, ZLXMID, SFYY00, YDJM00) VALUES (1, 1, 71, 'N', 'N'), (2, 1, 72, 'Y', 'N')",
            "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00, BRLX00) VALUES "
            "(2, 'BL2', '黄丽', '女', '19751012', 1, '0', '0', '0', NULL)",
            "INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000, ICKJE0) VALUES ('C2', 2, '1', 0)",
            "INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE) VALUES (2, 1, 200, 200, 0, 0)",
        };
        for (const char* sql : rows)
            db().exec(S(sql));
        seed.commit();
        // The 2 in each table row is its quota of appointment numbers; two saves on table 600 use
        // it up.
        test::addTable(db(), {600, "20261215", "08:00:00", "12:00:00", 10, 0, 2, 0});
        test::addTable(db(), {601, "20261216", "08:00:00", "12:00:00", 10, 0, 2, 0});
        session::gOperatorId = 7;
        session::gOperatorName = S("收费员");
        session::gDepartmentId = 11;
    }

    // Builds an entry that saves without a refusal. Patient 2 must already be seeded, because the
    // loaded value is dereferenced directly. The visit kind and certificate kind are not set here,
    // so the tests can see their defaults.
    AppointmentEntry entry()
    {
        AppointmentEntry e = *loadAppointmentPatient(db(), 2);
        // The choice lists travel with the entry, because the save compares the elderly and
        // priority texts with them.
        e.elderlyItems = {S("是"), S("否")};
        e.priorityItems = {S("普通"), S("预约")};
        e.priority = S("普通");
        e.className = S("普通门诊");
        e.departmentNo = S("11");
        e.departmentName = S("内科");
        e.doctorNo = S("101");
        e.doctorName = S("张三");
        // The table and the visit date belong together: 600 is the table of 15 December, and
        // pairing that date with 601 is refused.
        e.numberTableId = 600;
        e.visitDate = QDate(2026, 12, 15);
        e.fromTime = QTime(9, 30, 0);
        return e;
    }
    QString text(const char* sql) { return db().queryValue(S(sql)).toString(); }
    // Reads the balance as Money, so amounts are compared exactly and not as floating point.
    Money deposit() { return db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 2")).toMoney(); }
    int count(const char* sql) { return test::count(db(), S(sql)); }
};

// An appointment takes an appointment number of the visit day's table, is dated that day, pending
// (THBZ00 "1"), and is paid from the deposit account with the class's appointment fee.
TEST_F(AppointmentTest, AnAppointmentTakesAnAppointmentNumberAndIsPaidFromTheDeposit)
{
    AppointmentEntry e = entry();
    // This is checked before the save, so the default is already in the entry by then.
    EXPECT_EQ(e.visitKind, S("初诊")) << "a blank first/repeat visit reads 初诊";
    EXPECT_FALSE(saveAppointment(db(), e, ask, session::loggedInOperator()));
    // One appointment raises both counters, GHYGHS and GHYYHS, from 0 to 1.
    EXPECT_EQ(text("SELECT GHYGHS || '/' || GHYYHS FROM SF_YSGHHB WHERE GHHBID = 600"), S("1/1"));
    // The slot starts at the entry's 09:30. The entry gives no end time, and the stored slot then
    // runs to 23:59:59.
    EXPECT_EQ(text("SELECT GHRQ00 || ' ' || SFYY00 || ' ' || THBZ00 || ' ' || HZSJD0 FROM SF_BRXXB0 WHERE BRID00 = 2"),
              S("20261215 Y 1 09:30:00-23:59:59"));
    // The seeded 200 less the fee of 3 leaves 197.
    EXPECT_EQ(deposit(), *Money::parse(S("197"))) << "the appointment fee 3";
    EXPECT_EQ(e.certKind, S("身份证")) << "a blank certificate kind";
}

// The safe form: a table of another day than the visit date is refused and nothing is written;
// elderly and priority texts outside their lists are refused before anything else.
TEST_F(AppointmentTest, RefusalsLeaveNoRow)
{
    struct Case {
        const char* name;
        // Applied to a fresh valid entry, so the one changed value is the cause of the refusal.
        std::function<void(AppointmentEntry&)> change;
        AppointmentRefusal::Field field;
        const char* text;
    };
    const Case cases[] = {
        {"table of another day", [](AppointmentEntry& e) { e.numberTableId = 601; }, AppointmentRefusal::Field::Doctor,
         "所选挂号号表不是就诊日期的号表,请重新选择医生!"},
        {"elderly", [](AppointmentEntry& e) { e.elderly = QStringLiteral("也许"); }, AppointmentRefusal::Field::Elderly,
         "老年优待的内容输入不正确,请重新输入！"},
        {"priority", [](AppointmentEntry& e) { e.priority = QStringLiteral("特急"); }, AppointmentRefusal::Field::Priority,
         "优先级别的内容输入不正确,请重新输入！"},
    };
    for (const Case& c : cases) {
        AppointmentEntry e = entry();
        c.change(e);
        const auto refused = saveAppointment(db(), e, ask, session::loggedInOperator());
        // An assertion and not an expectation, because the lines below dereference the refusal.
        ASSERT_TRUE(refused) << c.name;
        EXPECT_EQ(refused->field, c.field) << c.name;
        EXPECT_EQ(refused->text, S(c.text)) << c.name;
        // The whole table can be counted because SetUp puts no visit into it.
        EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRXXB0"), 0) << c.name;
    }
}

// Appointment numbers used up: the procedure's refusal goes to the error form and the save is undone.
TEST_F(AppointmentTest, NoAppointmentNumberLeftIsTheProceduresRefusal)
{
    db::SaveScope s(db());
    // Sets the used count to the quota of 2, so the next appointment finds none left.
    db().exec(S("UPDATE SF_YSGHHB SET GHYYHS = 2 WHERE GHHBID = 600"));
    s.commit();
    AppointmentEntry e = entry();
    // 再诊 is not an accepted visit kind. It raises a message box but does not stop the save, which
    // goes on to fail on the used-up numbers; this is why the first box shown has a different text
    // from the refusal.
    e.visitKind = S("再诊");
    ask.answer(Answer::Ok);
    const auto refused = saveAppointment(db(), e, ask, session::loggedInOperator());
    ASSERT_TRUE(refused);
    // Marks a refusal meant for the error form, with its own caption, as opposed to one tied to an
    // input field.
    EXPECT_TRUE(refused->errorForm);
    EXPECT_EQ(refused->caption, S("操作失败"));
    EXPECT_EQ(refused->text, S("您所选择的医生的挂号号表的预约号数已不够用!"));
    EXPECT_EQ(ask.shown().front().text, S("是否初诊只能填写初诊或复诊！"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRXXB0"), 0);
}

TEST_F(AppointmentTest, TheNoticeShowsTheVisitDepartmentAndValidity)
{
    // The notice is made from the entry alone, without saving it. The issue date is passed in,
    // while the validity ends on the visit day.
    const AppointmentNotice n = appointmentNotice(entry(), S("第一人民医院"), QDate(2026, 12, 14));
    EXPECT_EQ(n.name, S("黄丽"));
    EXPECT_EQ(n.visitDate, S("2026年12月15日"));
    EXPECT_EQ(n.department, S("内科(张三)"));
    EXPECT_EQ(n.hospital, S("第一人民医院"));
    EXPECT_EQ(n.issued, S("2026年12月14日"));
    EXPECT_EQ(n.validUntil, S("2026年12月15日"));
    // A class without an appointment fee item is not an error: the remark ends after its colon and
    // the fee is zero.
    EXPECT_EQ(appointmentFee(db(), S("专家门诊")).remark, S("专家门诊:")) << "no appointment fee item";
    EXPECT_TRUE(appointmentFee(db(), S("专家门诊")).fee.isZero());
}

// Pending appointments are listed by date and narrowed by bound texts; cancelling gives the number
// and the fee back, voiding gives the number back and keeps the fee; neither is listed again, and
// a second change is refused.
TEST_F(AppointmentTest, CancelAndVoidLeaveThePendingList)
{
    AppointmentEntry first = entry();
    ASSERT_FALSE(saveAppointment(db(), first, ask, session::loggedInOperator()));
    // The same patient may book the same table twice. The deposit is then 200 - 3 - 3 = 194.
    AppointmentEntry second = entry();
    ASSERT_FALSE(saveAppointment(db(), second, ask, session::loggedInOperator()));
    // The three empty texts do not restrict the list; only the date range applies.
    const PendingFilter all{QDate(2026, 12, 14), QDate(2026, 12, 20), {}, {}, {}};
    db::ResultSet rows = pendingAppointments(db(), all);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(pendingAppointments(db(), {all.from, all.to, S("C2"), {}, {}}).size(), 2u);
    // The whole text is compared as one card number, so it matches nothing; read as SQL it would
    // have returned both rows.
    EXPECT_EQ(pendingAppointments(db(), {all.from, all.to, S("C2' OR '1'='1"), {}, {}}).size(), 0u);
    EXPECT_EQ(pendingAppointments(db(), {all.from, all.to, {}, {}, S("BL9")}).size(), 0u);
    // The ids are taken now because both visits drop off the pending list once they are changed.
    const qint64 a = rows[0].integer(u"GHID00"), b = rows[1].integer(u"GHID00");

    // Status "0" cancels and refunds the fee: 194 + 3 = 197.
    EXPECT_FALSE(manageAppointment(db(), a, S("0"), 7, S("收费员")));
    EXPECT_EQ(deposit(), *Money::parse(S("197")));
    // Status "2" voids without a refund, so the deposit stays at 197.
    EXPECT_FALSE(manageAppointment(db(), b, S("2"), 7, S("收费员")));
    EXPECT_EQ(deposit(), *Money::parse(S("197")));
    // The cancellation's credit has its settlement row, reversing the appointment's account part;
    // the void keeps the money and writes none: the account's rows add up to its balance.
    const auto onVisit = [&](const char* sql, qint64 visit) {
        return db().queryValue(S(sql), {{S("id"), visit}});
    };
    // A CXJZDH other than 0 marks a row that reverses an earlier settlement.
    EXPECT_EQ(onVisit("SELECT COUNT(*) FROM SF_JZB000 WHERE MZID00 = :id AND CXJZDH <> 0", a).toInt(), 1);
    // The payment of 3 and its reversal of -3 cancel out.
    EXPECT_EQ(onVisit("SELECT SUM(JZJE00) FROM SF_JZB000 WHERE MZID00 = :id", a).toMoney(), Money());
    EXPECT_EQ(onVisit("SELECT COUNT(*) FROM SF_JZB000 WHERE MZID00 = :id AND CXJZDH <> 0", b).toInt(), 0);
    // Visit a adds up to 0 and visit b to 3, so 200 - 3 = 197 has to equal the stored balance.
    EXPECT_EQ(*Money::parse(S("200")) - db().queryValue(S("SELECT SUM(JZJE00) FROM SF_JZB000 WHERE BRID00 = 2")).toMoney(), deposit());
    // Both ways of ending an appointment lower both counters again, from 2/2 to 0/0.
    EXPECT_EQ(text("SELECT GHYGHS || '/' || GHYYHS FROM SF_YSGHHB WHERE GHHBID = 600"), S("0/0"));
    EXPECT_EQ(pendingAppointments(db(), all).size(), 0u);
    // Visit a was cancelled above, so voiding it as well has to be refused.
    const auto again = manageAppointment(db(), a, S("2"), 7, S("收费员"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text, S("该预约挂号已被处理,不能再操作!"));
}

// Web bookings: a booking of today at 09:30 (fixed clock), its slot ending 10:30 or 09:20.
class WebBookingTest : public his::test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope s(db());
        db().exec(S("INSERT INTO IK_YYGHXX (ID, MANID0, YYID00) VALUES ('P1', 'M1', 1)"));
        // Booking 1 has a matching record P1 in IK_YYGHXX. Booking 2 has ID '0' and no such
        // record, and its card and phone are NULL, so it also covers missing values.
        db().exec(S("INSERT INTO SF_YYBRB0 (YYID00, ID, MANID0, CARDID, NAMES0, BRPYSM, MID000, GHRQ00, TIMESPANDESC, ORDERFLAG, "
                    "CONTACTTEL) VALUES (1, 'P1', 'M1', 501, '黄丽', 'HL', 'C2', '20261214', '09:00-10:30', '1', '13800001111'), "
                    "(2, '0', 'M2', 502, 'O''Neil', 'ON', NULL, '20261215', '14:00-15:00', '0', NULL)"));
        s.commit();
    }
    // Makes a booking row from bound values without touching a table. The column names must be the
    // ones bookingSelectable reads.
    db::Row booking(const char* state, const char* date, const char* slot, const char* card)
    {
        db::ResultSet rows = db().query(S("SELECT CAST(:st AS TEXT) AS YYXZTS, CAST(:rq AS TEXT) AS GHRQ00, "
                                          "CAST(:sd AS TEXT) AS TIMESPANDESC, CAST(:mid AS TEXT) AS MID"),
                                        {{S("st"), S(state)}, {S("rq"), S(date)}, {S("sd"), S(slot)}, {S("mid"), S(card)}});
        return rows.first();
    }
};

// The selection rule: state, today's slot deadline (a quarter of an hour earlier at site "A"),
// and a card that differs from the caller's, which the clerk may accept.
TEST_F(WebBookingTest, TheSelectionRule)
{
    // The 30 seconds matter: at site "A" the 10:30 slot closes at 10:15, and 10:15:30 is still
    // accepted, so the deadline includes its whole minute.
    const QDateTime at1015(QDate(2026, 12, 14), QTime(10, 15, 30));
    struct Case {
        const char *state, *date, *slot, *card, *site;
        QDateTime now;
        std::optional<Answer> answer;
        bool accepted;
        const char* message;
    };
    // With the slot ending at 10:30, site "B" accepts 10:16:15 and refuses 10:31:00, while site
    // "A" accepts 10:15:30 and refuses 10:16:30. A booking for the next day has no deadline yet,
    // so 11:15:30 passes even at "A". An empty card counts as different from C2 and asks the same
    // question as C9.
    const Case cases[] = {
        {"", "20261214", "09:00-10:30", "C2", "B", at1015, {}, true, nullptr},
        {"未报到", "20261214", "09:00-10:30", "C2", "B", at1015.addSecs(45), {}, true, nullptr},
        {"", "20261214", "09:00-10:30", "C2", "B", at1015.addSecs(15 * 60 + 30), Answer::Ok, false,
         "抱歉，已经过了取号时间，请重新挂号!"},
        {"", "20261214", "09:00-10:30", "C2", "A", at1015, {}, true, nullptr},
        {"", "20261214", "09:00-10:30", "C2", "A", at1015.addSecs(60), Answer::Ok, false, "抱歉，已经过了取号时间，请重新挂号!"},
        {"", "20261215", "09:00-10:30", "C2", "A", at1015.addSecs(3600), {}, true, nullptr},
        {"已取消", "20261215", "09:00-10:30", "C2", "B", at1015, Answer::Ok, false, "已取消，请重新选择！"},
        {"", "20261215", "09:00-10:30", "C9", "B", at1015, Answer::Yes, true,
         "待挂号病人的诊疗卡号和选中预约信息的诊疗卡号不一致，是否继续？"},
        {"", "20261215", "09:00-10:30", "", "B", at1015, Answer::No, false,
         "待挂号病人的诊疗卡号和选中预约信息的诊疗卡号不一致，是否继续？"},
    };
    for (const Case& c : cases) {
        ask.clear();
        // An answer is queued just for the cases that expect a prompt.
        if (c.answer)
            ask.answer(*c.answer);
        const bool accepted = bookingSelectable(booking(c.state, c.date, c.slot, c.card), S("C2"), c.now, S(c.site), ask);
        EXPECT_EQ(accepted, c.accepted) << c.state << c.date << c.site << c.now.toString().toStdString();
        if (c.message) {
            ASSERT_EQ(ask.shown().size(), 1u);
            EXPECT_EQ(ask.shown().front().text, S(c.message));
        } else {
            EXPECT_TRUE(ask.shown().empty());
        }
    }
}

// The list binds every typed text; check-in writes the server's date and time to both tables, and
// a booking without a platform record only to the appointment patient.
TEST_F(WebBookingTest, ListAndCheckIn)
{
    BookingFilter f;
    f.from = QDate(2026, 12, 14);
    f.to = QDate(2026, 12, 20);
    EXPECT_EQ(listBookings(db(), f).size(), 2u);
    f.patientKey = BookingFilter::PatientKey::Name;
    // The quote is part of the name searched for, and a partial name is enough to find O'Neil.
    f.patientText = S("O'Ne");
    EXPECT_EQ(listBookings(db(), f).size(), 1u);
    f.patientText.clear();
    // The appointment number is matched against CARDID, which is 501 for booking 1.
    f.appointmentNo = S("501");
    ASSERT_EQ(listBookings(db(), f).size(), 1u);
    f.appointmentNo = S("501 OR 1=1");
    EXPECT_EQ(listBookings(db(), f).size(), 0u);
    f.appointmentNo.clear();
    // Part of a number is enough: 0000 occurs inside 13800001111. Booking 2 has no phone and drops
    // out.
    f.phone = S("0000");
    EXPECT_EQ(listBookings(db(), f).size(), 1u);
    f.phone.clear();

    // All texts are empty again, so both bookings are listed; the name key left in the filter has
    // no effect without a text.
    const db::ResultSet rows = listBookings(db(), f);
    EXPECT_EQ(rows[0].str(u"BDQK00"), S("未报到"));
    EXPECT_EQ(takeWebAppointment(rows[0]).priority, S("预约"));
    EXPECT_EQ(takeWebAppointment(rows[1]).priority, S("提前"));
    checkInBooking(db(), rows[0], 7);
    checkInBooking(db(), rows[1], 7);
    EXPECT_EQ(db().queryValue(S("SELECT BDCZY0 || ' ' || BDRQ00 || ' ' || BDSJ00 FROM SF_YYBRB0 WHERE YYID00 = 1")).toString(),
              S("7 20261214 09:30:00"));
    EXPECT_EQ(db().queryValue(S("SELECT BDCZY0 || ' ' || BDRQ00 || ' ' || BDSJ00 FROM IK_YYGHXX WHERE ID = 'P1'")).toString(),
              S("7 20261214 09:30:00"));
    EXPECT_EQ(db().queryValue(S("SELECT BDRQ00 FROM SF_YYBRB0 WHERE YYID00 = 2")).toString(), S("20261214"));
    // Checking in booking 2 must not touch IK_YYGHXX, so P1 stays the one dated record.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM IK_YYGHXX WHERE BDRQ00 IS NOT NULL")).toInt(), 1);
    // The list is queried again because the rows read earlier still hold the old state.
    EXPECT_EQ(listBookings(db(), f)[0].str(u"BDQK00"), S("已报到"));
}

TEST_F(WebBookingTest, TheListOpensByCardByNameOrOnlyWhenForced)
{
    // A card with a booking decides at once, even though the name given has none.
    EXPECT_EQ(bookingSearchFor(db(), S("C2"), S("张伟"), false), BookingSearch::ByCard);
    EXPECT_EQ(bookingSearchFor(db(), S("C9"), S("黄丽"), false), BookingSearch::ByName);
    EXPECT_EQ(bookingSearchFor(db(), S("C9"), S("张伟"), false), BookingSearch::None);
    EXPECT_EQ(bookingSearchFor(db(), S("C9"), S("张伟"), true), BookingSearch::Open);
    // Without a card the list opens unfiltered, even if the name has a booking and nothing forces
    // it.
    EXPECT_EQ(bookingSearchFor(db(), QString(), S("黄丽"), false), BookingSearch::Open);
}

} // namespace
} // namespace his::registration
