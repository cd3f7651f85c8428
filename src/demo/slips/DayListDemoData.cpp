/*
 * Seeds three patients with their registrations, items, invoices, settlements, bills and bill
 * details, enough to search and print day lists. The rows are joined by fixed ids in the 9648xx
 * range, and dates count back from the server's day. The amounts are entered at three levels that
 * have to agree: detail lines add up to their bill, and bills add up to their settlement. Nothing
 * is calculated here, so a changed price must be carried through all three by hand.
 */
#include "DayListDemoData.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::slips {

void seedDayListDemoData(db::Connection& c)
{
    const QDate today = c.serverNow().date();
    // Counts backwards: day(2) is the day before yesterday and day(0) is today.
    const auto day = [&today](int back) { return today.addDays(-back).toString(S("yyyyMMdd")); };
    c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00) VALUES "
             "(964801, 'BL964801', '林若溪', '女', '19850612', 2), (964802, 'BL964802', '高远', '男', '19620303', 3), "
             "(964803, 'BL964803', '沈青', '女', '20010910', 1)"));
    c.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, JZYSXM) VALUES "
             "(964801, '964801000001', 964801, :d2, '韩医生'), (964802, '964802000001', 964802, :d0, NULL), "
             "(964803, '964803000001', 964803, :d0, NULL)"),
           {{S("d2"), day(2)}, {S("d0"), day(0)}});
    c.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (964801, '西药费', '91'), (964802, '治疗费', '92')"));
    // The last column points at the invoice items above: the drug goes to 964801, the dressing and
    // the injection both to 964802.
    c.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (964801, '阿莫西林胶囊', 964801), "
             "(964802, '清创换药', 964802), (964803, '肌肉注射', 964802)"));
    c.exec(S("INSERT INTO BM_YYHSXM (BH0000, HXXMMC, XMXLH0) VALUES ('HY01', '换药室', 1), ('ZS01', '注射室', 1)"));
    // The dressing belongs to room HY01 and the injection to ZS01; the drug has no room.
    c.exec(S("INSERT INTO BM_YYHSXMMX (SFXMID, BH0000) VALUES (964802, 'HY01'), (964803, 'ZS01')"));
    c.exec(S("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, BRLBMC) VALUES ('964', '9641', 2, '市直职工'), ('965', '9651', 2, '省直职工')"));
    // The drug has a ratio in both patient classes, 0.2 and 0.1, while the dressing has one in
    // class 9651 alone. The drug's detail line below carries the 0.2 of class 9641.
    c.exec(S("INSERT INTO BM_YBSFDY (SFXMID, FBBH00, YBZXLB, YBBRLB, SFYP00, ZFBL00) VALUES "
             "(964801, 2, '964', '9641', '0', 0.2), (964801, 2, '965', '9651', '0', 0.1), (964802, 2, '965', '9651', '0', 0.5)"));
    // The first total, 67.35, is the sum of that patient's three bills: 30 + 24.70 + 12.65. The
    // fee class repeats the one in the patient row.
    c.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00, MZID00, JZRQ00, BRZJE0, HJJE00, FBBH00, CZYXM0) VALUES "
             "(964801, 964801, 964801, 964801, :d0, 67.35, 67.35, 2, '张敏'), "
             "(964802, 964802, 964802, 964802, :d0, 8, 8, 3, '张敏'), (964803, 964803, 964803, 964803, :d0, 45, 45, 1, '张敏')"),
           {{S("d0"), day(0)}});
    c.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, DYRQ00, DYSJ00, XM0000) VALUES "
             "(964801, 964801, '96480', '0', '1', :d0, '10:00:00', '林若溪'), (964802, 964802, '96481', '0', '1', :d0, '10:10:00', '高远'), "
             "(964803, 964803, '96482', '1', '1', :d0, '10:20:00', '沈青')"),
           {{S("d0"), day(0)}});
    // back is the number of days before today; the amounts are text because they are read by
    // Money::parse.
    struct Bill {
        qint64 doc, settlement, patient;
        int back;
        const char *amount, *selfPay, *time;
    };
    const Bill bills[] = {{964801, 964801, 964801, 2, "30", "0", "08:10:00"},
                          {964802, 964801, 964801, 1, "24.70", "4.94", "09:20:00"},
                          {964803, 964801, 964801, 0, "12.65", "0", "09:40:00"},
                          {964804, 964802, 964802, 0, "8", "0", "10:05:00"},
                          {964805, 964803, 964803, 0, "45", "0", "10:15:00"}};
    // The result of Money::parse is dereferenced directly, so the amount literals have to parse.
    // One :br value fills both the visit and the patient column, as the two share their number in
    // this data.
    for (const Bill& b : bills)
        c.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, MZID00, BRID00, MZH000, HJJE00, ZFJE00, CZYXM0, CZRQ00, CZSJ00) "
                 "VALUES (:djh, :jz, :br, :br, :mzh, :je, :zf, '张敏', :rq, :sj)"),
               {{S("djh"), b.doc}, {S("jz"), b.settlement}, {S("br"), b.patient}, {S("mzh"), S("MZ%1").arg(b.patient)},
                {S("je"), *Money::parse(QString::fromLatin1(b.amount))}, {S("zf"), *Money::parse(QString::fromLatin1(b.selfPay))},
                {S("rq"), day(b.back)}, {S("sj"), S(b.time)}});
    // Price times quantity gives the line amount, 12.35 * 2 = 24.70, and 0.2 of that is the 4.94
    // self-paid on bill 964802. Bill 964803 has two lines, 5 + 7.65 = 12.65.
    c.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFBL00) VALUES "
             "(964801, 96480101, 964802, '清创换药', '中', '次', 30, 1, 30, 0), "
             "(964802, 96480201, 964801, '阿莫西林胶囊', '0.25g*24', '盒', 12.35, 2, 24.70, 0.2), "
             "(964803, 96480301, 964803, '肌肉注射', NULL, '次', 5, 1, 5, 0), "
             "(964803, 96480302, 964802, '清创换药', '小', '次', 7.65, 1, 7.65, 0), "
             "(964804, 96480401, 964803, '肌肉注射', NULL, '次', 8, 1, 8, 0), "
             "(964805, 96480501, 964802, '清创换药', '大', '次', 45, 1, 45, 0)"));
}

} // namespace his::slips
