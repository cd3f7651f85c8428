#pragma once

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::reports {

// Two departments of two branches, four doctors (甲 and 乙 in 一组), two accounting items of
// two levels and December 2026's charges and visits, with one December 2025 and one November
// 2026 visit to compare with:
//   bill 1 (self-paying): 甲医 CT 100 and a drug 50, 丁医 CT 10; bill 2 (insured): 乙医 针灸 30
//   and a drug 20; bill 3: 丙医 针灸 60 at 份外科. Visits: 甲 2, 乙 1 (insured), 丙 3 of which
//   one cancelled, 丁 none; a year earlier 甲 CT 80 with 2 visits; in November 甲 针灸 45, 1 visit.
inline void seedShareMonth(db::Connection& db)
{
    db::SaveScope save(db);
    db.exec(S("INSERT INTO XT_YYXX00 (YYID00, YYJC00) VALUES ('1', '本院'), ('2', '分院')"));
    db.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, BMXZ00, YYID00, PXXH00) VALUES "
              "(8101, '份内科', '8101', '1', '1', '1', 1), (8102, '份外科', '8102', '1', '2', '2', 2)"));
    db.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00) VALUES (8111, 'A1', '甲医', 8101), (8112, 'A2', '乙医', 8101), "
              "(8113, 'A3', '丁医', 8101), (8121, 'B1', '丙医', 8102)"));
    db.exec(S("INSERT INTO ZS_YSZ000 (YSZID0, YSZMC0) VALUES (1, '一组')"));
    db.exec(S("INSERT INTO ZS_YSZMX0 (YSZID0, YGBH00) VALUES (1, 8111), (1, 8112)"));
    db.exec(S("INSERT INTO BM_YYHSXM (BH0000, HXXMMC, XMXLH0) VALUES ('01', '检查', 1), ('0101', 'CT检查', 2), ('02', '治疗', 3), "
              "('0201', '针灸', 4)"));
    db.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00) VALUES (8001, 'CT'), (8002, '针灸')"));
    db.exec(S("INSERT INTO BM_YYHSXMMX (SFXMID, BH0000) VALUES (8001, '0101'), (8002, '0201')"));
    db.exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, PXH000) VALUES ('11', 3, '医保', '11', 1)"));
    db.exec(S("INSERT INTO SF_BRFY00 (DJH000, JFLBID, BRFB00, CZRQ00, CZSJ00) VALUES (8201, 0, 1, '20261210', '09:00:00'), "
              "(8202, 0, 3, '20261211', '09:00:00'), (8203, 0, 1, '20261212', '09:00:00'), (8204, 0, 1, '20251210', '09:00:00'), "
              "(8205, 0, 1, '20261110', '09:00:00')"));
    struct Line {
        qint64 bill, item;
        int amount, kdks, kdys;
        qint64 zxks;
        const char* date;
    } lines[] = {{8201, 8001, 100, 8101, 8111, 8102, "20261210"}, {8201, 9999999991, 50, 8101, 8111, 0, "20261210"},
                 {8201, 8001, 10, 8101, 8113, 8102, "20261210"},  {8202, 8002, 30, 8101, 8112, 8101, "20261211"},
                 {8202, 9999999991, 20, 8101, 8112, 0, "20261211"}, {8203, 8002, 60, 8102, 8121, 8102, "20261212"},
                 {8204, 8001, 80, 8101, 8111, 8102, "20251210"},  {8205, 8002, 45, 8101, 8111, 8101, "20261110"}};
    qint64 id = 8300;
    for (const Line& l : lines)
        db.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, HJJE00, KDKS00, KDYS00, ZXKS00, CZRQ00, CZSJ00) "
                  "VALUES (:djh, :id, :xm, :hj, :kdks, :kdys, :zxks, :rq, '09:00:00')"),
                {{S("djh"), l.bill}, {S("id"), ++id}, {S("xm"), l.item}, {S("hj"), Money::fromYuan(l.amount)}, {S("kdks"), l.kdks},
                 {S("kdys"), l.kdys}, {S("zxks"), l.zxks ? db::Value(l.zxks) : db::Value()}, {S("rq"), S(l.date)}});
    struct Visit {
        int doctor, dept, feeClass;
        const char* date;
        const char* state;   // "1" a valid registration, "0" a cancelled one
    } visits[] = {{8111, 8101, 1, "20261210", "1"}, {8111, 8101, 1, "20261215", "1"}, {8112, 8101, 3, "20261211", "1"},
                  {8121, 8102, 1, "20261212", "1"}, {8121, 8102, 1, "20261213", "1"}, {8121, 8102, 1, "20261214", "0"},
                  {8111, 8101, 1, "20251210", "1"}, {8111, 8101, 1, "20251211", "1"}, {8111, 8101, 1, "20261110", "1"}};
    qint64 visit = 8400;
    for (const Visit& v : visits) {
        ++visit;
        db.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, GHRQ00, GHSJ00, GHKS00, JZYS00, FBBH00, THBZ00) "
                  "VALUES (:id, :no, :rq, '08:30:00', :ks, :ys, :fb, :th)"),
                {{S("id"), visit}, {S("no"), QString::number(visit)}, {S("rq"), S(v.date)}, {S("ks"), v.dept}, {S("ys"), v.doctor},
                 {S("fb"), v.feeClass}, {S("th"), S(v.state)}});
    }
    save.commit();
}

} // namespace his::reports
