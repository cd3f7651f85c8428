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
        bool firstVisit;
        bool elderly;
        int fen;          // the registration fee in fen
        bool cancelled;   // cancelled at 23:00 of its day by the clerk
    };
    static constexpr qint64 DeptInternal = 7801, DeptSurgery = 7802, DeptSouth = 7803;

    static QString deptName(qint64 dept)
    {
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
            const int n = 2 + day % 3;
            for (int k = 0; k < n; ++k) {
                ++id;
                const int i = day * 7 + k;
                const qint64 dept = i % 3 == 0 ? DeptInternal : i % 3 == 1 ? DeptSurgery : DeptSouth;
                const int regClass = i % 4 == 0 ? 38 : 37;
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
            if (c.patient > 0)
                db.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00) VALUES (:id, :bl, :xm, :fb)"),
                        {{S("id"), c.patient}, {S("bl"), S("B%1").arg(c.patient)}, {S("xm"), S("持卡人%1").arg(c.patient)}, {S("fb"), c.feeClass}});
            db.exec(S("INSERT INTO IC_YHXX00 (ICKH00, KMH000, BRID00, YGBH00, KLDH00, ZT0000) VALUES (:kh, :km, :br, :yg, :kl, '1')"),
                    {{S("kh"), c.card}, {S("km"), c.face}, {S("br"), c.patient > 0 ? db::Value(c.patient) : db::Value()},
                     {S("yg"), c.patient > 0 ? db::Value() : db::Value(qint64(7811))}, {S("kl"), c.kind}});
        }
        for (const CardOperation& o : cardOperations()) {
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

    static void seed(db::Connection& db)
    {
        db::SaveScope save(db);
        db.exec(S("INSERT INTO XT_YYXX00 (YYID00, YYJC00, FLAG00) VALUES ('7801', '北院', '1'), ('7802', '南院', '1')"));
        db.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00) VALUES (7801, '挂号内科', '7801', '1', '7801'), "
                  "(7802, '挂号外科', '7802', '1', '7801'), (7803, '南院门诊', '7803', '1', '7802')"));
        db.exec(S("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, SFYX00) VALUES (37, '挂号普通', 'Y'), (38, '挂号专家', 'Y')"));
        db.exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (781, '挂号自费'), (782, '挂号公费')"));
        if (db.queryValue(S("SELECT COUNT(*) FROM BM_BRJFLB WHERE JFLBID = 0")).toInt() == 0)
            db.exec(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC) VALUES (0, '现金')"));
        db.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00) VALUES (7811, '7811', '甲医生', '1', 7801), "
                  "(7812, '7812', '乙医生', '1', 7802), (7813, '7813', '丙医生', '1', 7803)"));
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
