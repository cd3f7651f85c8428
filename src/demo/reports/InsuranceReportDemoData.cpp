/*
 * Prepares one day of insured settlements for the insurance reports. Insurance types, staff and
 * patients go in first, because the settlement rows copy their insurance type from the patient.
 * One loop then writes each settlement and, unless it is a reversal, a bill, a charge line and a
 * category row under the same number. Separate payments and one inpatient settlement follow, and a
 * single commit ends the work.
 */
#include "InsuranceReportDemoData.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <tuple>
#include <utility>

namespace his::reports {

void seedInsuranceReportDemoData(db::Connection& c)
{
    const QString today = c.serverNow().date().toString(S("yyyyMMdd"));
    db::SaveScope save(c);
    // Fee class 3 may already be present, so it is added only when missing.
    if (c.queryValue(S("SELECT COUNT(*) FROM BM_BRFBB0 WHERE FBBH00 = 3")).toInt() == 0)
        save.exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (3, '医保')"));
    // Types 96 and 98 share the YBZXLB value 96, so the special disease below, also under 96, fits
    // both.
    save.exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, MRZFBL) VALUES ('96', 3, '示例市医保', '96', '0', 0.2), "
                "('97', 3, '示例异地医保', '97', '3', 0.3), ('98', 3, '示例市医保慢病', '96', '0', 0.1)"));
    save.exec(S("INSERT INTO BM_TSBZB0 (BH0000, MC0000, YBZXLB) VALUES ('S96', '示例糖尿病', '96')"));
    save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00) VALUES (7961, '医保示例内科', '7961', '1')"));
    // 7961 is recorded as cashier on the settlements and 7962 as ordering doctor on the charge
    // lines.
    save.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00, YGXZ00, PYSM00) VALUES "
                "(7961, '7961', '医保示例收费员', 7961, '3', 'YBSLSFY'), (7962, '7962', '医保示例医生', 7961, '4', 'YBSLYS')"));
    // An item without a category wouldn't do: the category row written below joins on MZFPID and
    // would be missing.
    const qint64 item = c.queryValue(S("SELECT MIN(SFXMID) FROM BM_YYSFXM WHERE MZFPID IS NOT NULL")).toInt();
    // Patients: city (card A), city chronic (a resident), out-of-town; the rural type is the settle demo's '2'.
    const std::tuple<qint64, const char*, const char*, const char*> patients[] = {
        {7961, "医保示例甲", "96", "A"}, {7962, "医保示例乙", "98", "C"}, {7963, "医保示例丙", "97", ""}, {7964, "医保示例丁", "2", ""}};
    // The record and card numbers come from the id: 7961 gives YB7961 and KYB7961. Type 2 of the
    // last patient isn't inserted here.
    for (const auto& [id, name, type, kind] : patients)
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00, YBLB00, YBKH00, YBBRLB, TYDWMC) "
                    "VALUES (:id, :bl, :xm, 3, :lb, :kh, :kind, '示例单位')"),
                  {{S("id"), id}, {S("bl"), S("YB%1").arg(id)}, {S("xm"), S(name)}, {S("lb"), S(type)}, {S("kh"), S("KYB%1").arg(id)},
                   {S("kind"), S(kind)}});
    // Settlement, patient, reverses, total, self-paid, account, fund, special disease.
    const std::tuple<qint64, qint64, qint64, int, int, int, int, const char*> settlements[] = {
        {7961001, 7961, 0, 180, 30, 50, 100, ""},     {7961002, 7962, 0, 260, 20, 40, 200, "S96"},
        {7961003, 7962, 7961002, -260, -20, -40, -200, ""}, {7961004, 7962, 0, 120, 10, 10, 100, "S96"},
        {7961005, 7963, 0, 90, 90, 0, 0, ""},         {7961006, 7964, 0, 60, 12, 0, 48, ""}};
    // In each row the total equals self-paid plus account plus fund, such as 30 + 50 + 100 = 180.
    // Row 7961003 takes back 7961002 with negative amounts and 7961004 settles again at 120, so
    // patient 7962 ends the day at 260 - 260 + 120 = 120.
    for (const auto& [jz, patient, reverses, total, self, account, fund, disease] : settlements) {
        // YBLB00 and YBBRLB are read from the patient's row, so a settlement for an unknown
        // patient number would insert nothing.
        save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, YBDJH0, JFLBID, HJJE00, BRZJE0, ZFJE00, "
                    "GRZHZF, TCJJZF, JZY000, CZYXM0, FBBH00, YBLB00, YBBRLB, TSBZBH) SELECT :jz, 0, :cx, p.BRID00, :rq, '10:30:00', "
                    "'YBDJ' || :jz, 0, :hj, :hj, :zf, :zh, :tc, 7961, '医保示例收费员', 3, p.YBLB00, p.YBBRLB, :bz "
                    "FROM BM_BRXXB0 p WHERE p.BRID00 = :br"),
                  {{S("jz"), jz}, {S("cx"), reverses}, {S("br"), patient}, {S("rq"), today}, {S("hj"), Money::fromYuan(total)},
                   {S("zf"), Money::fromYuan(self)}, {S("zh"), Money::fromYuan(account)}, {S("tc"), Money::fromYuan(fund)},
                   {S("bz"), S(disease)}});
        // A reversal consists of its settlement row alone; the bill and line of the settlement it
        // reverses stay as they are.
        if (reverses != 0)
            continue;
        // One bill per settlement, so the settlement number serves as bill number and, below, as
        // line id.
        save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, BRID00, BRFB00, HJJE00, CZY000, CZRQ00, CZSJ00) "
                    "VALUES (:jz, :jz, 0, 'YBM' || :jz, :br, 3, :hj, 7961, :rq, '10:30:00')"),
                  {{S("jz"), jz}, {S("br"), patient}, {S("hj"), Money::fromYuan(total)}, {S("rq"), today}});
        // The line has the full amount in ZFJE00 as well; the split between patient, account and
        // fund is kept only on the settlement.
        save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMSL00, HJJE00, ZFJE00, KDKS00, KDYS00, ZXKS00, CZRQ00, CZSJ00) "
                    "VALUES (:jz, :jz, :xm, 1, :hj, :hj, 7961, 7962, 7961, :rq, '10:30:00')"),
                  {{S("jz"), jz}, {S("xm"), item}, {S("hj"), Money::fromYuan(total)}, {S("rq"), today}});
        // Finds the category of the item and its name by the join, and books the whole total under
        // it.
        save.exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) SELECT :jz, i.MZFPID, f.XMMC00, :hj FROM BM_YYSFXM i "
                    "JOIN BM_FPXM00 f ON f.FPXMID = i.MZFPID WHERE i.SFXMID = :xm"),
                  {{S("jz"), jz}, {S("xm"), item}, {S("hj"), Money::fromYuan(total)}});
    }
    // The 50 equals the account part of settlement 7961001.
    save.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC) "
                "VALUES (7961101, 7961, 0, 50, :rq, '10:30:00', 8, '医保账户')"),
              {{S("rq"), today}});
    // Today's payments through two insurance modes ("医保支付情况查询"), the type in the card-number column.
    for (const auto& [mode, name] : {std::pair{3, "医保卡支付"}, {4, "统筹支付"}})
        save.exec(S("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) SELECT :id, :mc WHERE NOT EXISTS (SELECT 1 FROM BM_BRZFFS WHERE ZFFSBH = :id)"),
                  {{S("id"), mode}, {S("mc"), S(name)}});
    // ZPZH00 holds 96 and 98, the insurance types given to patients 7961 and 7962 above; keep them
    // in step.
    save.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, ZPZH00, CZYXM0) VALUES "
                "(7961102, 7961, 0, 30, :rq, '10:40:00', 3, '医保卡支付', '96', '医保示例收费员'), "
                "(7961103, 7962, 0, 40, :rq, '10:50:00', 4, '统筹支付', '98', '医保示例收费员')"),
              {{S("rq"), today}});
    // The total of 1500 is made up of 300 in ZFJE00, 1000 in TCJJZF and 200 in GRZHZF.
    save.exec(S("INSERT INTO ZY_JZB000 (JZDH00, BRID00, JZRQ00, JZSJ00, JZY000, YBLB00, YBDJH0, HJJE00, BRZJE0, ZFJE00, TCJJZF, GRZHZF) "
                "VALUES (7961201, 7961, :rq, '11:00:00', 7961, '96', 'YBZY7961201', 1500, 1500, 300, 1000, 200)"),
              {{S("rq"), today}});
    // These two lines come to 500 and don't account for the whole 1500 of the settlement.
    save.exec(S("INSERT INTO ZY_FYMX00 (MXID00, BRID00, XMMC00, HJJE00) VALUES (7961301, 7961, '家庭病床', 300), (7961302, 7961, '床位费', 200)"));
    // Links both lines to settlement 7961201 by their ids, which must match the rows just
    // inserted.
    save.exec(S("INSERT INTO ZY_JZMXXM (JZDH00, MXID00, BZ0000) VALUES (7961201, 7961301, 1), (7961201, 7961302, 1)"));
    save.commit();
}

} // namespace his::reports
