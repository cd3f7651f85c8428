/*
 * Fills a month of demo data for reports on special patient groups, with all inserts going through
 * one db::SaveScope that the last statement commits. The departments and charge items come first,
 * because the later rows name them by number. A loop over four groups then writes a fee class, its
 * link to the group, a patient, a visit and a run of settlements. Each settlement gets a bill, two
 * bill lines and two invoice-item sums, joined by shared numbers from counters that run on across
 * the groups. After the loop come the doctor in charge and two dispensed prescriptions.
 */
#include "PatientGroupDemoData.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <QDate>

namespace his::reports {

void seedPatientGroupDemoData(db::Connection& c)
{
    // The date is the database server's, so the rows fall in the month that the server takes as
    // the current one.
    const QDate today = c.serverNow().date();
    db::SaveScope save(c);
    const QString branch = c.queryValue(S("SELECT MIN(YYID00) FROM XT_YYXX00")).toString();
    // The lowest and highest invoice items are taken so that the examination and the therapy land
    // under different items; if the catalogue holds one item, both land under the same.
    const qint64 firstItem = c.queryValue(S("SELECT MIN(FPXMID) FROM BM_FPXM00")).toInt();
    const qint64 lastItem = c.queryValue(S("SELECT MAX(FPXMID) FROM BM_FPXM00")).toInt();
    const qint64 doctor = c.queryValue(S("SELECT MIN(YGBH00) FROM BM_YGBM00")).toInt();
    save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00, PYSM00) VALUES "
                "(8931, '特殊人群示例内科', '8931', '1', :h, 'TSRQNK'), (8932, '特殊人群示例外科', '8932', '1', :h, 'TSRQWK')"),
              {{S("h"), branch}});
    save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID, SFJE00) VALUES (8931, '特殊人群示例诊查', :a, 20), (8932, '特殊人群示例理疗', :b, 45)"),
              {{S("a"), firstItem}, {S("b"), lastItem}});
    // The position in this table matters: index 1 must stay the retired cadre, because the fund
    // part below tests g == 1 and the doctor in charge is tied to patient 8930002, which is
    // 8930001 + 1.
    const struct {
        int feeClass;
        const char* feeClassName;
        const char* group;
        const char* patient;
    } groups[] = {{8931, "职工家属", "ZG", "示例职工家属"}, {8932, "离休干部", "LX", "示例离休干部"}, {8933, "外事诊疗", "WS", "示例外宾"},
                  {8934, "慈善救助", "CS", "示例慈善病人"}};
    // These counters are raised before use and not reset between groups, so numbers start at
    // 8930001 and stay distinct over all four patients. The line counter moves by two for each
    // bill.
    qint64 bill = 8930000, line = 8930000, settlement = 8930000;
    for (int g = 0; g < 4; ++g) {
        const auto& group = groups[g];
        const qint64 patient = 8930001 + g, visit = 8930001 + g;
        save.exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, XH0000, SFYX00) VALUES (:fb, :mc, :fb, 'Y')"),
                  {{S("fb"), group.feeClass}, {S("mc"), S(group.feeClassName)}});
        save.exec(S("INSERT INTO BM_TSRQFB (TSRQ00, FBBH00) VALUES (:g, :fb)"), {{S("g"), S(group.group)}, {S("fb"), group.feeClass}});
        // The record number pads g + 1 to four digits: g = 0 gives SL810001 and g = 3 gives
        // SL810004.
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00) VALUES (:id, :blh, :xm, '男', :fb)"),
                  {{S("id"), patient}, {S("blh"), S("SL81%1").arg(g + 1, 4, 10, QLatin1Char('0'))}, {S("xm"), S(group.patient)},
                   {S("fb"), group.feeClass}});
        // The visit is dated the first of the month so that none of the patient's settlements
        // comes before it. Even g goes to department 8931 and odd g to 8932, the same choice the
        // bill lines make below.
        save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHSJ00, FBBH00, GHKS00, JZKS00, JZYSXM, THBZ00) "
                    "VALUES (:id, :no, :br, :rq, '08:00:00', :fb, :ks, :ks, '示例医生', '1')"),
                  {{S("id"), visit}, {S("no"), S("TS%1").arg(visit)}, {S("br"), patient},
                   {S("rq"), QDate(today.year(), today.month(), 1).toString(S("yyyyMMdd"))}, {S("fb"), group.feeClass},
                   {S("ks"), g % 2 ? 8932 : 8931}});
        // Running to two days past today and capping the date gives each group exactly one
        // settlement dated today, whatever its starting day. With today the 10th, g = 0 takes days
        // 1, 4, 7 and 10, while g = 1 takes 2, 5, 8 and 11, and the 11 is written as the 10th.
        for (int day = 1 + g % 3; day <= today.day() + 2; day += 3) {
            const QString date = QDate(today.year(), today.month(), std::min(day, today.day())).toString(S("yyyyMMdd"));
            // The therapy price follows the uncapped day: an odd day gives 90 and a total of 110,
            // an even day 45 and a total of 65.
            const Money exam = Money::fromYuan(20), therapy = Money::fromYuan(45 * (1 + day % 2)), total = exam + therapy;
            // The retired cadre's fees are paid from the health-care fund but a fifth.
            const Money fund = g == 1 ? total - total.timesRatio(2000) : Money();
            ++settlement;
            ++bill;
            // ZFJE00 and JJZFE0 together make up HJJE00. For the retired cadre a total of 65
            // splits into 13 and 52; for the other groups the fund is zero and ZFJE00 is the whole
            // total.
            save.exec(S("INSERT INTO SF_JZB000 (JZDH00, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, ZFJE00, JZJE00, GFJE00, JJZFE0, "
                        "CZYXM0, FBBH00) VALUES (:jz, :br, :rq, '10:00:00', :mz, 0, :hj, :zf, 0, 0, :jj, '特殊人群示例员', :fb)"),
                      {{S("jz"), settlement}, {S("br"), patient}, {S("rq"), date}, {S("mz"), visit}, {S("hj"), total},
                       {S("zf"), total - fund}, {S("jj"), fund}, {S("fb"), group.feeClass}});
            // The bill carries the settlement's number and is timed ten minutes before it. Its
            // ZFJE00 is the full total for the cadre too; the fund split stands on the settlement
            // alone.
            save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, GFJE00, "
                        "CZRQ00, CZSJ00, CZYXM0) VALUES (:djh, :jz, 0, :mz, :br, :xm, :fb, :hj, :hj, 0, 0, :rq, '09:50:00', '特殊人群示例员')"),
                      {{S("djh"), bill}, {S("jz"), settlement}, {S("mz"), visit}, {S("br"), patient}, {S("xm"), S(group.patient)},
                       {S("fb"), group.feeClass}, {S("hj"), total}, {S("rq"), date}});
            // The two lines must add up to the bill's HJJE00, so a new item here also has to go
            // into total above.
            for (const auto& [item, name, amount] : {std::tuple{8931, "特殊人群示例诊查", exam}, std::tuple{8932, "特殊人群示例理疗", therapy}})
                save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, JMJE00, "
                            "KDKS00, ZXKS00, CXBZ00, CZRQ00, CZSJ00) VALUES (:djh, :id, :xm, :mc, 1, :hj, :hj, 0, 0, 0, :ks, :ks, 'Z', "
                            ":rq, '09:50:00')"),
                          {{S("djh"), bill}, {S("id"), ++line}, {S("xm"), item}, {S("mc"), S(name)}, {S("hj"), amount},
                           {S("ks"), g % 2 ? 8932 : 8931}, {S("rq"), date}});
            // The item's name is read from the catalogue by the SELECT, so no row is written if
            // the number is not found there.
            save.exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) SELECT :jz, f.FPXMID, f.XMMC00, :je FROM BM_FPXM00 f "
                        "WHERE f.FPXMID = :a"),
                      {{S("jz"), settlement}, {S("je"), exam}, {S("a"), firstItem}});
            save.exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) SELECT :jz, f.FPXMID, f.XMMC00, :je FROM BM_FPXM00 f "
                        "WHERE f.FPXMID = :b"),
                      {{S("jz"), settlement}, {S("je"), therapy}, {S("b"), lastItem}});
        }
    }
    // The row is left out when no doctor number was found, that is when it is zero.
    if (doctor)
        save.exec(S("INSERT INTO SF_LXFZYS (BRID00, YGBH00, QYBZ00) VALUES (8930002, :yg, '1')"), {{S("yg"), doctor}});
    // An in-house preparation dispensed today on two prescriptions.
    save.exec(S("INSERT INTO BM_YD0000 (YPNM00, YPMC00, ZJBZ00) VALUES (9999999981, '示例院内制剂', '1')"));
    const QString todayText = today.toString(S("yyyyMMdd"));
    // The two rounds differ in department and quantity: SLZJ1 belongs to 8931 with 2 units (25.00
    // at 12.5), SLZJ2 to 8932 with 3 units (37.50).
    for (int n = 0; n < 2; ++n) {
        const QString rx = S("SLZJ%1").arg(n + 1);
        save.exec(S("INSERT INTO YF_MZCF00 (CFLSH0, BRID00, YSGZH0, GHKS00, FYRQ00, FYSJ00) VALUES (:cf, 8930001, :ys, :ks, :rq, '11:00:00')"),
                  {{S("cf"), rx}, {S("ys"), doctor}, {S("ks"), n ? 8932 : 8931}, {S("rq"), todayText}});
        save.exec(S("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, LSDJ00, YPZSL0) VALUES (:id, :cf, 9999999981, '示例院内制剂', 12.5, :sl)"),
                  {{S("id"), 8930001 + n}, {S("cf"), rx}, {S("sl"), 2 + n}});
    }
    // New demo rows have to be inserted above this commit to belong to the same save.
    save.commit();
}

} // namespace his::reports
