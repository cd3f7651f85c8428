/*
 * Writes the raw rows for two past months and then runs the stored procedures over them, so that
 * the reward figures come from the fee lines instead of being typed in. The order is fixed by
 * this: departments, doctors and categories first, then fee lines and visits, then the procedures
 * month by month, and last the audit mark on the earlier month. One db::SaveScope is opened before
 * the first insert and committed after the last.
 */
#include "RewardDemoData.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

#include <QDate>
#include <tuple>

namespace his::reports {

void seedRewardDemoData(db::Connection& c)
{
    const QDate today = c.serverNow().date();
    // Going to the first of the month before stepping back avoids clipped month ends. For a date
    // of 15 May this gives 1 February, and open becomes 1 March.
    const QDate audited = QDate(today.year(), today.month(), 1).addMonths(-3);
    const QDate open = audited.addMonths(1);
    db::SaveScope save(c);
    const QString branch = c.queryValue(S("SELECT MIN(YYID00) FROM XT_YYXX00")).toString();
    const qint64 invoiceItem = c.queryValue(S("SELECT MIN(FPXMID) FROM BM_FPXM00")).toInt();
    save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00, PYSM00) VALUES (8901, '奖励示例内科', '8901', '1', :h, 'JLSLNK')"),
              {{S("h"), branch}});
    save.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, YSPQLB, PYSM00) VALUES "
                "(8901, '8901', '奖示甲', '1', 8901, '0', 'JSJ'), (8902, '8902', '奖示乙', '1', 8901, '1', 'JSY')"));
    save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID, SFJE00) VALUES (8901, '奖励示例检查', :fp, 80)"), {{S("fp"), invoiceItem}});
    // Category 0 is tied to the invoice item of the example examination, which links its ratio of
    // 0.05 to the fee lines below; category 60 names no item and carries an amount of 5.
    save.exec(S("INSERT INTO BM_GZJLXM (LB0000, FPXMID, JLBL00, JLJE00) VALUES (0, :fp, 0.05, 0), (60, NULL, 0, 5)"), {{S("fp"), invoiceItem}});
    // Counts on over both months, so the six rounds get the numbers 8900001 to 8900006 and JL1 to
    // JL6.
    int n = 0;
    for (const QDate& month : {audited, open})
        for (const auto& [doctor, day, amount] : {std::tuple{8901, 3, 160}, std::tuple{8901, 10, 80}, std::tuple{8902, 12, 240}}) {
            ++n;
            // Each bill has a single line, so one number serves for both keys. In either month
            // doctor 8901 reaches 160 + 80 = 240 yuan and doctor 8902 the same 240 in one line.
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, ZXKS00, ZXYS00, CZRQ00, CZSJ00) "
                        "VALUES (:djh, :djh, 8901, '奖励示例检查', :je, 8901, :ys, 8901, :ys, :rq, '10:00:00')"),
                      {{S("djh"), 8900000 + n}, {S("je"), Money::fromYuan(amount)}, {S("ys"), doctor},
                       {S("rq"), month.addDays(day - 1).toString(S("yyyyMMdd"))}});
            // The doctor's name is looked up by number, so the doctors must be inserted before
            // this. The date equals that of the fee line: day 3 is the first of the month plus two
            // days.
            save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, GHRQ00, GHSJ00, GHKS00, JZYS00, JZYSXM, THBZ00) "
                        "VALUES (:id, :no, :rq, '14:30:00', 8901, :ys, (SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :ys), '1')"),
                      {{S("id"), 8900000 + n}, {S("no"), S("JL%1").arg(n)}, {S("ys"), doctor},
                       {S("rq"), month.addDays(day - 1).toString(S("yyyyMMdd"))}});
        }
    for (const QDate& month : {audited, open}) {
        const QString m = month.toString(S("yyyyMM"));
        db::StoredProc stat(c, S("SP_SF_CWJJSHTJ_ALL"));
        stat.set(S("AS_KSRQ00"), m + S("01"));
        // As yyyyMMdd text, 31 closes a shorter month too, since 20260228 sorts before 20260231.
        stat.set(S("AS_JSRQ00"), m + S("31"));
        stat.execProc();
        db::StoredProc take(c, S("SP_BM_GZJLTJ_INSERT"));
        take.set(S("as_TJRQ00"), m);
        take.set(S("as_CZY000"), 1);
        // The batch number is an output of the statistic, so that procedure must have run first,
        // and the batch may be deleted only after this takeover has read it.
        take.set(S("as_ID0000"), stat.integer(S("AD_ID0000")));
        take.execProc();
        // The statistic's scratch batch is no demo data.
        save.exec(S("DELETE FROM BM_YYSFTJ WHERE ID0000 = :id"), {{S("id"), stat.integer(S("AD_ID0000"))}});
        db::StoredProc recount(c, S("SP_SF_CWJJSHTJ_MODIFY"));
        recount.set(S("AS_KSRQ00"), m);
        recount.execProc();
    }
    // This has to follow the loop, because the rows of BM_GZJLTJ are not inserted here directly.
    // Only the earlier month matches; its audit date is the first day of the month after it.
    save.exec(S("UPDATE BM_GZJLTJ SET ZT0000 = '1', SHRQ00 = :rq, SHSJ00 = '09:00:00', SHR000 = 1 WHERE TJRQ00 = :m"),
              {{S("rq"), open.toString(S("yyyyMMdd"))}, {S("m"), audited.toString(S("yyyyMM"))}});
    // A particular-fee set over the example examination, and a TCM therapy with its charge item.
    save.exec(S("INSERT INTO XT_TSTJXM (BBMC00, SFXMID, TJDX00) VALUES ('示例检查项目', 8901, '0')"));
    // The key ZYTS01 is repeated in GJBM00 of the charge item below, and that joins the two.
    save.exec(S("INSERT INTO BM_ZYTS (ID00, MC0000) VALUES ('ZYTS01', '示例艾灸疗法')"));
    save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID, SFJE00, GJBM00) VALUES (8903, '示例艾灸', :fp, 30, 'ZYTS01')"),
              {{S("fp"), invoiceItem}});
    save.commit();
}

} // namespace his::reports
