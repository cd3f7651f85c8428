/*
 * Builds a fixed month of report data and writes it to the database. The lists come from plain
 * functions without random values, so a test can call them again and work out the expected figures
 * from the same rows that were stored. seed() has to run before seedDoctorWork(), which updates
 * doctors and registrations that seed() inserts; the other two seeders also use its doctor,
 * department or fee class ids. Each seeder commits its own SaveScope.
 */
#pragma once

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <vector>

namespace his::reports {

// A month (November 2026) of registrations for the registration statistics: two branches, three
// departments, two classes, three doctors, two clerks, two fee classes, first and return visits,
// some cancelled the same day. The tests count the month themselves (registrations()).
struct RegistrationMonth {
    struct Registration {
        qint64 id;
        QString date, time;
        qint64 dept;
        int regClass;
        qint64 doctor;
        QString clerk;
        int feeClass;
        // Stored inverted in SFCZ00: '0' for a first visit, '1' for a return visit.
        bool firstVisit;
        bool elderly;
        int fen;          // the registration fee in fen
        // Stored inverted too, as THBZ00 '0' when cancelled and '1' when valid.
        bool cancelled;   // cancelled at 23:00 of its day by the clerk
    };
    static constexpr qint64 DeptInternal = 7801, DeptSurgery = 7802, DeptSouth = 7803;

    static QString deptName(qint64 dept)
    {
        // An id that is neither of the first two falls through to 南院门诊, so a new department needs
        // a case here as well as a row in seed(), where the names are repeated as literals.
        return dept == DeptInternal ? S("挂号内科") : dept == DeptSurgery ? S("挂号外科") : S("南院门诊");
    }
    static QString className(int c) { return c == 37 ? S("挂号普通") : S("挂号专家"); }
    static QString doctorName(qint64 d) { return d == 7811 ? S("甲医生") : d == 7812 ? S("乙医生") : S("丙医生"); }
    static QString feeClassName(int f) { return f == 781 ? S("挂号自费") : S("挂号公费"); }

    // Deterministic: on each day, a few registrations cycling through the attributes.
    static std::vector<Registration> registrations()
    {
        std::vector<Registration> out;
        qint64 id = 780000;
        for (int day = 1; day <= 30; ++day) {
            const QString date = QDate(2026, 11, day).toString(S("yyyyMMdd"));
            // This gives 3 registrations on day 1, 4 on day 2, 2 on day 3, and so on in turn. Over
            // 30 days that is 10 * (2 + 3 + 4) = 90, with ids 780001 to 780090.
            const int n = 2 + day % 3;
            for (int k = 0; k < n; ++k) {
                ++id;
                // One number drives most attributes by its remainders. Day 1 has i = 7, 8, 9; day
                // 2 has 14 to 17. Since k stays below 4, i % 7 equals k, so exactly the first
                // registration of each day is elderly.
                const int i = day * 7 + k;
                // Department and doctor both follow i % 3, so they go in fixed pairs: 7801 with
                // 7811, 7802 with 7812, 7803 with 7813. seed() gives the doctors the same home
                // departments.
                const qint64 dept = i % 3 == 0 ? DeptInternal : i % 3 == 1 ? DeptSurgery : DeptSouth;
                const int regClass = i % 4 == 0 ? 38 : 37;
                // The hours are 07, 10, 13 and 16 for k from 0 to 3, all earlier than the 23:00 at
                // which seed() cancels. The minutes are i % 60: the first entry is at 07:07:00,
                // and i = 63 gives 03. A cancelled entry needs i % 9 == 4; the first is i = 22, id
                // 780009 on day 3.
                out.push_back({id, date, QString(S("%1:%2:00")).arg(7 + k * 3, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
                               dept, regClass, 7811 + i % 3, k % 2 ? S("挂号员乙") : S("挂号员甲"), i % 5 == 0 ? 782 : 781, i % 2 == 0,
                               i % 7 == 0, regClass == 37 ? 500 : 1500, i % 9 == 4});
            }
        }
        return out;
    }

    // The card desk's month: cards of two kinds held by patients of both fee classes and one by a
    // staff member, given out, lost, restored, voided and returned by the two clerks.
    struct CardOperation {
        qint64 id;
        QString card;
        QString code;     // IC_YWLS00.YWCZ00
        QString date, time;
        qint64 clerk;     // 7821 or 7822
        int fen;
    };
    struct Card {
        QString card, face, kind;
        qint64 patient;   // 0: a staff member's card
        int feeClass;
    };
    static QString clerkName(qint64 clerk) { return clerk == 7821 ? S("卡务员甲") : S("卡务员乙"); }
    static std::vector<Card> cards()
    {
        return {{S("C78001"), S("F001"), S("01"), 78901, 781}, {S("C78002"), S("F002"), S("01"), 78902, 782},
                {S("C78003"), S("F003"), S("02"), 78903, 781}, {S("C78004"), S("F004"), S("02"), 0, 0}};
    }
    static std::vector<CardOperation> cardOperations()
    {
        // The last two rows sit on either side of the month's end: 7898 in the last second of 30
        // November, 7899 in the first of 1 December. The November amounts add up to 1000 + 1000 +
        // 500 - 1000 = 1500 fen; letting 7899 in would make it 500.
        return {{7891, S("C78001"), S("1"), S("20261102"), S("09:00:00"), 7821, 1000},
                {7892, S("C78002"), S("1"), S("20261103"), S("10:00:00"), 7822, 1000},
                {7893, S("C78003"), S("1"), S("20261105"), S("11:00:00"), 7821, 500},
                {7894, S("C78004"), S("1"), S("20261105"), S("12:00:00"), 7822, 0},
                {7895, S("C78001"), S("3"), S("20261110"), S("08:30:00"), 7821, 0},
                {7896, S("C78001"), S("6"), S("20261111"), S("08:30:00"), 7822, 0},
                {7897, S("C78002"), S("5"), S("20261120"), S("16:00:00"), 7821, -1000},
                {7898, S("C78003"), S("4"), S("20261130"), S("23:59:59"), 7822, 0},
                {7899, S("C78001"), S("5"), S("20261201"), S("00:00:00"), 7821, -1000}};
    }
    static void seedCards(db::Connection& db)
    {
        db::SaveScope save(db);
        db.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00) VALUES (7821, '7821', '卡务员甲', '1'), (7822, '7822', '卡务员乙', '1')"));
        db.exec(S("INSERT INTO IC_KLDM00 (KLDH00, KLWBMC) VALUES ('01', '院内卡'), ('02', '联名卡')"));
        for (const Card& c : cards()) {
            // A card belongs either to a patient or to staff member 7811, so one of BRID00 and
            // YGBH00 is NULL in each card row. Zero only marks the staff card and must not reach
            // BRID00.
            if (c.patient > 0)
                db.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00) VALUES (:id, :bl, :xm, :fb)"),
                        {{S("id"), c.patient}, {S("bl"), S("B%1").arg(c.patient)}, {S("xm"), S("持卡人%1").arg(c.patient)}, {S("fb"), c.feeClass}});
            db.exec(S("INSERT INTO IC_YHXX00 (ICKH00, KMH000, BRID00, YGBH00, KLDH00, ZT0000) VALUES (:kh, :km, :br, :yg, :kl, '1')"),
                    {{S("kh"), c.card}, {S("km"), c.face}, {S("br"), c.patient > 0 ? db::Value(c.patient) : db::Value()},
                     {S("yg"), c.patient > 0 ? db::Value() : db::Value(qint64(7811))}, {S("kl"), c.kind}});
        }
        for (const CardOperation& o : cardOperations()) {
            // Looked up by card number; it stays 0 for the staff card, which makes BRID00 NULL, as
            // in operation 7894 on C78004.
            qint64 holder = 0;
            for (const Card& c : cards())
                if (c.card == o.card)
                    holder = c.patient;
            db.exec(S("INSERT INTO IC_YWLS00 (YWID00, ICKH00, YWCZ00, FSJE00, YGBH00, BRID00, CZRQ00, CZSJ00) "
                      "VALUES (:id, :kh, :cz, :je, :yg, :br, :rq, :sj)"),
                    {{S("id"), o.id}, {S("kh"), o.card}, {S("cz"), o.code}, {S("je"), Money::fromFen(o.fen)}, {S("yg"), o.clerk},
                     {S("br"), holder > 0 ? db::Value(holder) : db::Value()}, {S("rq"), o.date}, {S("sj"), o.time}});
        }
        save.commit();
    }

    // Fee lines of two bills for the doctors' workload: by ordering department and doctor, items of
    // three accounting items (one a herbal item), a drug line and a line of December.
    static void seedWorkloadLines(db::Connection& db)
    {
        db::SaveScope save(db);
        save.exec(S("INSERT INTO BM_YYHSXM (BH0000, HXXMMC) VALUES ('01', '影像'), ('0101', 'CT'), ('02', '检验'), ('0201', '血常规'), "
                    "('03', '中药费'), ('0301', '中药代煎')"));
        save.exec(S("INSERT INTO BM_YYHSXMMX (SFXMID, BH0000) VALUES (8801, '0101'), (8802, '0201'), (8803, '0301'), (9999999991, '0301')"));
        save.exec(S("INSERT INTO SF_BRFY00 (DJH000, BRID00, HJJE00, CZRQ00, CZSJ00) VALUES (8931, 1, 0, '20261110', '09:00:00'), "
                    "(8932, 2, 0, '20261112', '09:00:00')"));
        // A line has its own date, apart from its bill's: the 70 yuan line is dated December on a
        // November bill. By line date November holds 100 + 30 + 10 + 50 + 100 = 290 yuan; by bill
        // date it would be 360.
        struct Line {
            qint64 bill, item;
            int yuan;
            qint64 dept, doctor;
            const char* date;
        } lines[] = {{8931, 8801, 100, 7801, 7811, "20261110"}, {8931, 8802, 30, 7801, 7811, "20261110"},
                     {8931, 8803, 10, 7801, 7812, "20261110"},  {8931, 9999999991, 50, 7801, 7811, "20261110"},
                     {8932, 8801, 100, 7802, 7812, "20261112"}, {8932, 8801, 70, 7802, 7812, "20261215"}};
        qint64 id = 8940;
        for (const Line& l : lines)
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, HJJE00, KDKS00, KDYS00, CZRQ00, CZSJ00) "
                        "VALUES (:d, :id, :xm, :je, :ks, :ys, :rq, '09:00:00')"),
                      {{S("d"), l.bill}, {S("id"), ++id}, {S("xm"), l.item}, {S("je"), Money::fromYuan(l.yuan)}, {S("ks"), l.dept},
                       {S("ys"), l.doctor}, {S("rq"), S(l.date)}});
        save.commit();
    }

    // The doctors' work on four valid visits of the month and on a cancelled one: prescriptions
    // written at the doctor station or at the desk (one uncharged, one corrected), treatment and
    // syndrome-differentiation lines (one from an order, one refunded), two specialty clinics,
    // the doctors' kinds and titles and the required herbal share. The tests count it by hand.
    struct DoctorWork {
        qint64 v0, v1, v2, v3, v4, cancelled;
    };
    static DoctorWork doctorWorkVisits()
    {
        std::vector<qint64> valid;
        qint64 cancelled = 0;
        // Takes the first five valid registrations and the first cancelled one: 780001 to 780005
        // and 780009 with the present rules.
        for (const Registration& r : registrations())
            if (r.cancelled && !cancelled)
                cancelled = r.id;
            else if (!r.cancelled && valid.size() < 5)
                valid.push_back(r.id);
        // The indexing relies on five valid registrations being found. A change to the generator
        // must not leave fewer, nor leave no cancelled one, whose id would then be 0.
        return {valid[0], valid[1], valid[2], valid[3], valid[4], cancelled};
    }
    static void seedDoctorWork(db::Connection& db)
    {
        const DoctorWork v = doctorWorkVisits();
        db::SaveScope save(db);
        save.exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00) VALUES ('78', 782, '挂号医保')"));
        save.exec(S("INSERT INTO BM_YSLB00 (YSLB00, YSLBMC) VALUES (781, '主任医师')"));
        // Doctors 7811 and 7812 share YSFL00 '0', but only 7811 gets a title; 7813 is given
        // neither.
        save.exec(S("UPDATE BM_YGBM00 SET YSFL00 = '0', YSLB00 = 781, YSPQLB = '1' WHERE YGBH00 = 7811"));
        save.exec(S("UPDATE BM_YGBM00 SET YSFL00 = '0' WHERE YGBH00 = 7812"));
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('SF_GZLCYBL0', '60')"));
        save.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (96, '西药费', '96'), (13, '治疗费', '13'), (98, '辨证论治费', '98')"));
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (7890201, '辨证论治', 98), (7890202, '针灸', 13), (7890203, '阿莫西林', 96)"));
        save.exec(S("INSERT INTO BM_GZJLXM (LB0000, FPXMID, JLBL00, JLJE00) VALUES (50, 98, 0.3, 0)"));
        save.exec(S("INSERT INTO BM_ZKMC00 (ZKBM00, ZKMC00) VALUES (781, '挂号心内专科'), (782, '挂号内分泌专科')"));
        save.exec(S("INSERT INTO SF_YSGHHB (GHHBID, GHMZSJ, GHZKBH) VALUES (78931, '20261101', 781), (78932, '20261101', 782)"));
        // Puts the five visits on one footing, overriding what registrations() says: 780002 was
        // generated as class 38 and 780005 with fee class 782. GHJE00 is not touched, so 780002
        // keeps its 1500 fen. Tests have to count these visits by the values set here.
        save.exec(S("UPDATE SF_BRXXB0 SET FBBH00 = 781, GHLB00 = 37 WHERE GHID00 IN (:a, :b, :c, :d, :e)"),
                  {{S("a"), v.v0}, {S("b"), v.v1}, {S("c"), v.v2}, {S("d"), v.v3}, {S("e"), v.v4}});
        // Must follow the update above, which would set v0 back to fee class 781. Tables 78931 and
        // 78932 link v0 and v1 to two different specialties.
        save.exec(S("UPDATE SF_BRXXB0 SET FBBH00 = 782, GHHBID = 78931 WHERE GHID00 = :a"), {{S("a"), v.v0}});
        save.exec(S("UPDATE SF_BRXXB0 SET GHHBID = 78932 WHERE GHID00 = :a"), {{S("a"), v.v1}});
        struct Bill {
            qint64 bill, visit;
        } bills[] = {{7890101, v.v0}, {7890102, v.v0}, {7890103, v.v1}, {7890104, v.v2}, {7890105, v.v2}, {7890106, v.v0}, {7890107, v.v3},
                     {7890108, v.v3}, {7890109, v.v1}, {7890110, v.cancelled}, {7890111, v.v4}, {7890112, v.v2}};
        for (const Bill& b : bills)
            save.exec(S("INSERT INTO SF_BRFY00 (DJH000, MZID00, BRID00, HJJE00, CZRQ00, CZSJ00) VALUES (:d, :v, :v, 0, '20261115', '10:00:00')"),
                      {{S("d"), b.bill}, {S("v"), b.visit}});
        // A bill of 0 and a null corrects are stored as NULL. 78RXD is the uncharged one, with
        // state 0 and no bill; 78RXF corrects 78RXE; 78RXG hangs on the cancelled visit.
        struct Rx {
            const char* no;
            qint64 visit, doctor;
            const char* desk;   // CFSRBZ
            const char* kind;   // YPDLBH
            const char* state;  // CFZT00
            const char* corrects;
            qint64 bill;
        } rxs[] = {{"78RXA", v.v0, 7811, "0", "1", "1", nullptr, 7890101}, {"78RXB", v.v0, 7811, "2", "2", "1", nullptr, 7890102},
                   {"78RXC", v.v1, 7811, "0", "2", "1", nullptr, 7890103}, {"78RXD", v.v1, 7811, "0", "3", "0", nullptr, 0},
                   {"78RXE", v.v2, 7812, "0", "2", "1", nullptr, 7890104}, {"78RXF", v.v2, 7812, "0", "2", "1", "78RXE", 7890105},
                   {"78RXG", v.cancelled, 7811, "0", "2", "1", nullptr, 7890110}, {"78RXH", v.v4, 7813, "0", "2", "1", nullptr, 7890111}};
        for (const Rx& r : rxs)
            save.exec(S("INSERT INTO YF_MZCF00 (CFLSH0, GHID00, BRID00, YSGZH0, CFSRBZ, YPDLBH, CFZT00, BCCFH0, DJH000) "
                        "VALUES (:no, :v, :v, :ys, :desk, :kind, :state, :bc, :djh)"),
                      {{S("no"), S(r.no)}, {S("v"), r.visit}, {S("ys"), r.doctor}, {S("desk"), S(r.desk)}, {S("kind"), S(r.kind)},
                       {S("state"), S(r.state)}, {S("bc"), r.corrects ? db::Value(S(r.corrects)) : db::Value()},
                       {S("djh"), r.bill ? db::Value(r.bill) : db::Value()}});
        save.exec(S("INSERT INTO YJ_YW0000 (YJDJH0, BRID00, SFDJH0, KDYS00, YJLRBZ) VALUES (7890401, :v, 7890106, 7811, 'N')"), {{S("v"), v.v0}});
        // 7890503 takes back 7890502 on another bill, 2500 - 2500 = 0, so of the lines on v3 just
        // the 800 fen one still adds to the sum. The lines on bill 7890110 belong to the cancelled
        // visit; their 100000 fen would stand out at once if a report let them in.
        struct Line {
            qint64 id, bill, item, fen, doctor, dept, reverses;
        } lines[] = {{7890501, 7890106, 7890202, 3000, 7811, 7801, 0},    {7890502, 7890107, 7890202, 2500, 7812, 7802, 0},
                     {7890503, 7890108, 7890202, -2500, 7812, 7802, 7890502}, {7890504, 7890107, 7890203, 800, 7812, 7802, 0},
                     {7890505, 7890109, 7890201, 10000, 7811, 7801, 0},    {7890506, 7890109, 7890201, 5000, 7811, 7801, 0},
                     {7890507, 7890112, 7890201, 4000, 7812, 7802, 0},     {7890508, 7890110, 7890201, 100000, 7811, 7801, 0},
                     {7890509, 7890110, 7890202, 500, 7811, 7801, 0}};
        for (const Line& l : lines)
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, HJJE00, KDKS00, KDYS00, ZXKS00, CXMXID, CZRQ00, CZSJ00) "
                        "VALUES (:d, :id, :xm, :je, :ks, :ys, :ks, :cx, '20261115', '10:00:00')"),
                      {{S("d"), l.bill}, {S("id"), l.id}, {S("xm"), l.item}, {S("je"), Money::fromFen(l.fen)}, {S("ks"), l.dept},
                       {S("ys"), l.doctor}, {S("cx"), l.reverses ? db::Value(l.reverses) : db::Value()}});
        save.commit();
    }

    static void seed(db::Connection& db)
    {
        db::SaveScope save(db);
        db.exec(S("INSERT INTO XT_YYXX00 (YYID00, YYJC00, FLAG00) VALUES ('7801', '北院', '1'), ('7802', '南院', '1')"));
        // Departments 7801 and 7802 both belong to branch '7801' and only 7803 to branch '7802',
        // so equal numbers don't mean a department and its branch.
        db.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00) VALUES (7801, '挂号内科', '7801', '1', '7801'), "
                  "(7802, '挂号外科', '7802', '1', '7801'), (7803, '南院门诊', '7803', '1', '7802')"));
        db.exec(S("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, SFYX00) VALUES (37, '挂号普通', 'Y'), (38, '挂号专家', 'Y')"));
        db.exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (781, '挂号自费'), (782, '挂号公费')"));
        // The payment kind may already be in the database, so it is added only when missing, to
        // avoid a second row 0.
        if (db.queryValue(S("SELECT COUNT(*) FROM BM_BRJFLB WHERE JFLBID = 0")).toInt() == 0)
            db.exec(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC) VALUES (0, '现金')"));
        db.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00) VALUES (7811, '7811', '甲医生', '1', 7801), "
                  "(7812, '7812', '乙医生', '1', 7802), (7813, '7813', '丙医生', '1', 7803)"));
        // GHID00 and BRID00 get the same id, so each registration is a patient of its own. The
        // cancellation date, time and clerk stay NULL unless it is cancelled, and the cancelling
        // clerk is the one who registered it.
        for (const Registration& r : registrations())
            db.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, LBBH00, GHKS00, JZKS00, JZYS00, "
                      "JZYSXM, GHYXM0, SFCZ00, SFNLYD, GHJE00, THBZ00, THRQ00, THSJ00, THYXM0, SFYY00) VALUES (:id, :no, :id, :lb, :rq, :sj, "
                      ":fb, 0, :ks, :ks, :ys, :ysxm, :czy, :cz, :ld, :je, :th, :thrq, :thsj, :thy, 'N')"),
                    {{S("id"), r.id}, {S("no"), QString::number(r.id)}, {S("lb"), r.regClass}, {S("rq"), r.date}, {S("sj"), r.time},
                     {S("fb"), r.feeClass}, {S("ks"), r.dept}, {S("ys"), r.doctor}, {S("ysxm"), doctorName(r.doctor)}, {S("czy"), r.clerk},
                     {S("cz"), r.firstVisit ? S("0") : S("1")}, {S("ld"), r.elderly ? S("1") : S("0")}, {S("je"), Money::fromFen(r.fen)},
                     {S("th"), r.cancelled ? S("0") : S("1")}, {S("thrq"), r.cancelled ? db::Value(r.date) : db::Value()},
                     {S("thsj"), r.cancelled ? db::Value(S("23:00:00")) : db::Value()},
                     {S("thy"), r.cancelled ? db::Value(r.clerk) : db::Value()}});
        save.commit();
    }
};

} // namespace his::reports
