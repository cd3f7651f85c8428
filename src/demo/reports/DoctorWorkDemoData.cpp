/*
 * Adds doctors' work to visits that already exist in the id range 8920001 to 8929999. Reference
 * rows come first: appointment classes, doctor titles, required shares and a fee item with its
 * rate. Up to eight past visits then each get a bill, a prescription and a charge line that share
 * one bill number. All writes go through one save scope, which is committed on both ways out.
 */
#include "DoctorWorkDemoData.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <vector>

namespace his::reports {

void seedDoctorWorkDemoData(db::Connection& c)
{
    db::SaveScope save(c);
    // Holds the new ids in insertion order, because the loop below uses the visit number's
    // remainder by 4 as the index. Visit 8920001 leaves 1 and gets 网上预约; 8920003 leaves 3 and
    // stays without a class.
    std::vector<qint64> classes;
    for (const char* name : {"电话预约", "网上预约", "现场预约"}) {
        classes.push_back(c.nextValue(S("SQ_BM_TYZD00_NBBH00")));
        save.exec(S("INSERT INTO BM_TYZD00 (NBBH00, ZDMC00, MC0000, YXBZ00, BZ0000) VALUES (:id, '医生预约', :mc, '1', '1')"),
                  {{S("id"), classes.back()}, {S("mc"), S(name)}});
    }
    // Every visit but each fourth was booked under one of the classes.
    for (int k = 0; k < 3; ++k)
        save.exec(S("UPDATE SF_BRXXB0 SET YYLBID = :lb WHERE GHID00 BETWEEN 8920001 AND 8929999 AND GHID00 % 4 = :k"),
                  {{S("lb"), classes[size_t(k)]}, {S("k"), k}});

    save.exec(S("INSERT INTO BM_YSLB00 (YSLB00, YSLBMC) VALUES (1, '主任医师'), (2, '副主任医师'), (3, '主治医师')"));
    save.exec(S("UPDATE BM_YGBM00 SET YSFL00 = '0', YSLB00 = 1 WHERE YGBH00 = 8901"));
    // The YSFL00 values 0 and 1 of the two doctors are also the last digits of the two share
    // parameters below.
    save.exec(S("UPDATE BM_YGBM00 SET YSFL00 = '1', YSLB00 = 3 WHERE YGBH00 = 8902"));
    save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, BZ0000) VALUES ('SF_GZLCYBL0', '60', '中医师规定草药处方比率(%)'), "
                "('SF_GZLCYBL1', '30', '中西医师规定草药处方比率(%)')"));
    // Category 12 may already be there, and both the item and the rate below refer to it.
    if (c.queryValue(S("SELECT COUNT(*) FROM BM_FPXM00 WHERE FPXMID = 12")).toInt() == 0)
        save.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000, SYBZ00) VALUES (12, '中医治疗费', '12', '0')"));
    // The price of 20 is typed again in the bill and in its line; change all three together.
    save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID, SFJE00) VALUES (8993101, '中医辨证论治', 12, 20)"));
    // On a line of 20.00 the rate of 0.3 comes to 6.00.
    save.exec(S("INSERT INTO BM_GZJLXM (LB0000, FPXMID, JLBL00, JLJE00) VALUES (50, 12, 0.3, 0)"));

    // The first visits of the month before today (today's lists stay as the other demos leave them):
    // two on the cardiology clinic's table, one on the diabetes one.
    const db::ResultSet visits = c.query(S("SELECT GHID00, GHRQ00, GHKS00 FROM SF_BRXXB0 WHERE GHID00 BETWEEN 8920001 AND 8929999 "
                                           "AND THBZ00 = '1' AND SFYY00 = 'N' AND GHRQ00 < :today ORDER BY GHID00"),
                                         {{S("today"), c.serverNow().date().toString(S("yyyyMMdd"))}});
    // Without past visits there is nothing to attach work to, but the reference rows above still
    // have to be committed.
    if (visits.empty()) {
        save.commit();
        return;
    }
    // Both tables are dated on the day of the earliest visit found.
    save.exec(S("INSERT INTO SF_YSGHHB (GHHBID, GHMZSJ, GHKSBH, GHZKBH, GHLBMC) VALUES (8993101, :d, 8921, 1, '示例普通号'), "
                "(8993102, :d, 8922, 3, '示例普通号')"),
              {{S("d"), visits.first().str(u"GHRQ00")}});
    int n = 0;
    for (const db::Row& v : visits) {
        if (n == 8)
            break;
        // Even n goes to doctor 8901 and odd n to 8902; the bills run from 8993100 to 8993107.
        const qint64 visit = v.integer(u"GHID00"), bill = 8993100 + n, doctor = n % 2 ? 8902 : 8901;
        const QString day = v.str(u"GHRQ00");
        // The visits with n 0 and 1 join table 8993101, and n 2 joins 8993102.
        if (n < 3)
            save.exec(S("UPDATE SF_BRXXB0 SET GHHBID = :hb WHERE GHID00 = :id"), {{S("hb"), n < 2 ? 8993101 : 8993102}, {S("id"), visit}});
        save.exec(S("INSERT INTO SF_BRFY00 (DJH000, MZID00, BRID00, BRFB00, HJJE00, ZFJE00, CZRQ00, CZSJ00) "
                    "VALUES (:d, :v, :v, 1, 20, 20, :rq, '10:00:00')"),
                  {{S("d"), bill}, {S("v"), visit}, {S("rq"), day}});
        // CFSRBZ is 2 for n 2 and 5. YPDLBH is 1 for n 3 and 7, both odd, so only doctor 8902 has
        // prescriptions of that kind: two of his four.
        save.exec(S("INSERT INTO YF_MZCF00 (CFLSH0, GHID00, BRID00, YSGZH0, CFSRBZ, YPDLBH, CFZT00, DJH000, SRRQ00, SRSJ00) "
                    "VALUES (:no, :v, :v, :ys, :desk, :kind, '1', :d, :rq, '09:50:00')"),
                  {{S("no"), S("SLCF%1").arg(n)}, {S("v"), visit}, {S("ys"), doctor}, {S("desk"), n % 3 == 2 ? S("2") : S("0")},
                   {S("kind"), n % 4 == 3 ? S("1") : S("2")}, {S("d"), bill}, {S("rq"), day}});
        // Each bill has a single line, so the bill number can serve as the line id too.
        save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMSL00, XMDJ00, HJJE00, ZFJE00, KDKS00, KDYS00, ZXKS00, "
                    "CZRQ00, CZSJ00) VALUES (:d, :d, 8993101, '中医辨证论治', 1, 20, 20, 20, :ks, :ys, :ks, :rq, '10:00:00')"),
                  {{S("d"), bill}, {S("ks"), v.integer(u"GHKS00")}, {S("ys"), doctor}, {S("rq"), day}});
        ++n;
    }
    save.commit();
}

} // namespace his::reports
