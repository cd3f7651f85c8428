/*
 * Creates two departments and two charge items, then writes bills for each day from the first of
 * the current month to today. The nested loops go from day to bill to item, and the quantities
 * depend on the day number, so the figures can be worked out by hand. Each bill and each line is
 * split into a self-paid and an account part that add up to its total. Everything is committed
 * together at the end.
 */
#include "IncomeDemoData.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <QDate>

namespace his::reports {

void seedIncomeDemoData(db::Connection& c)
{
    const QDate today = c.serverNow().date();
    db::SaveScope save(c);
    // Both new departments are placed under the branch with the lowest id.
    const QString branch = c.queryValue(S("SELECT MIN(YYID00) FROM XT_YYXX00")).toString();
    // Taking the lowest and the highest category puts the two items in different ones whenever
    // more than one exists.
    const qint64 firstItem = c.queryValue(S("SELECT MIN(FPXMID) FROM BM_FPXM00")).toInt();
    const qint64 lastItem = c.queryValue(S("SELECT MAX(FPXMID) FROM BM_FPXM00")).toInt();
    save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00, PYSM00) VALUES "
                "(8911, '收入示例内科', '8911', '1', :h, 'SRSLNK'), (8912, '收入示例外科', '8912', '1', :h, 'SRSLWK')"),
              {{S("h"), branch}});
    // The prices 60 and 15 are repeated in the amounts computed below.
    save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID, SFJE00) VALUES (8911, '收入示例B超', :a, 60), (8912, '收入示例换药', :b, 15)"),
              {{S("a"), firstItem}, {S("b"), lastItem}});
    // One cash bill a day, one deposit bill every third day; the ordering department is the
    // other one on even days.
    qint64 bill = 8910000, line = 8910000;
    // The number of bills depends on when this runs: on the 1st there is one, by the 10th there
    // are 10 + 3 = 13.
    for (int day = 1; day <= today.day(); ++day) {
        const QString date = QDate(today.year(), today.month(), day).toString(S("yyyyMMdd"));
        // Runs once on most days and twice when the day divides by 3; the second pass is the
        // deposit bill.
        for (int deposit = 0; deposit <= (day % 3 == 0 ? 1 : 0); ++deposit) {
            ++bill;
            const QString time = deposit ? S("15:20:00") : S("09:30:00");
            // Odd days have two scans and even days one, so bills come to 120 + 30 = 150 or 60 +
            // 30 = 90.
            const int scans = 1 + day % 2, dressings = 2;
            const Money scan = Money::fromYuan(60 * scans), dressing = Money::fromYuan(15 * dressings);
            // The self-paid part: all of it for cash, a fifth for the account.
            const auto selfPaid = [&](const Money& m) { return deposit ? m.timesRatio(2000) : m; };
            // A deposit bill of 150 splits into 30 self-paid and 120 from the account. The account
            // part is found by subtraction, so the two always add up to the total.
            save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, BRFB00, HJJE00, ZFJE00, JZJE00, CZRQ00, CZSJ00, CZYXM0) "
                        "VALUES (:djh, 0, :jf, 1, :hj, :zf, :jz, :rq, :sj, '收入示例员')"),
                      {{S("djh"), bill}, {S("jf"), deposit}, {S("hj"), scan + dressing}, {S("zf"), selfPaid(scan + dressing)},
                       {S("jz"), scan + dressing - selfPaid(scan + dressing)}, {S("rq"), date}, {S("sj"), time}});
            // The performing department is fixed per item, while the ordering one changes with the
            // day, so every bill has one line performed by the other department.
            for (const auto& [item, name, qty, amount, exec] :
                 {std::tuple{8911, "收入示例B超", scans, scan, 8912}, std::tuple{8912, "收入示例换药", dressings, dressing, 8911}}) {
                save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, JMJE00, "
                            "KDKS00, ZXKS00, CXBZ00, CZRQ00, CZSJ00) VALUES (:djh, :id, :xm, :mc, :sl, :hj, :zf, :jz, 0, 0, :kd, :zx, 'Z', "
                            ":rq, :sj)"),
                          {{S("djh"), bill}, {S("id"), ++line}, {S("xm"), item}, {S("mc"), S(name)}, {S("sl"), qty},
                           {S("hj"), amount}, {S("zf"), selfPaid(amount)}, {S("jz"), amount - selfPaid(amount)},
                           {S("kd"), day % 2 == 0 ? 8912 : 8911}, {S("zx"), exec}, {S("rq"), date}, {S("sj"), time}});
            }
        }
    }
    save.commit();
}

} // namespace his::reports
