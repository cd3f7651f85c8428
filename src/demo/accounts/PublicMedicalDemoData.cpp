/*
 * Seeds public-medical data from the patient classes downwards: summary forms and certificate
 * prefixes for each class, patients, and their settled invoices with item lines. After that come a
 * contracted unit's patient with two unsettled bills, and two cost rows for a cashier. Rows are
 * linked by fixed ids and class codes repeated in the literals, and totals are either summed here
 * or listed, so an amount that is changed must still agree with its parts.
 */
#include "PublicMedicalDemoData.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <QDate>

namespace his::accounts {

void seedPublicMedicalDemoData(db::Connection& c)
{
    // Later dates count back from this day but stop at the first of the month: on the 2nd, a step
    // of 3 is cut to 1, and on the 1st every step gives today.
    const QDate today = c.serverNow().date();
    // Days of this month only: the invoices are merged by month.
    const auto day = [&today](int back) { return today.addDays(-std::min(back, today.day() - 1)).toString(S("yyyyMMdd")); };
    // The codes GY67 and GZ67 are what the summary forms, the prefixes and the patients below
    // refer to, so they must be spelled alike throughout.
    c.exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, MRZFBL, GYYB00) VALUES "
             "('GY67', 2, '省公医', '0', '0', 0.1, '0'), ('GZ67', 2, '市公医', '0', '0', 0.1, '0')"));
    c.exec(S("INSERT INTO BM_GYFPHZ (HZDLB0, HZDMC0, HZDPY0, HZDWB0, BRLB00, FBBH00, SFYX00) VALUES "
             "(9671, '省公医记帐单', 'SGYJZD', 'IAPY', 'GY67', 2, 'Y'), (9672, '市公医记帐单', 'SGYJZD', 'YAPY', 'GZ67', 2, 'Y')"));
    // A certificate number starts with one of its class's prefixes: 4401001 falls under 4401 of
    // GY67, and 5501004 under 5501 of GZ67.
    c.exec(S("INSERT INTO BM_GYZTWH (BRLB00, ZTBH00, WHR000, SFYX00, FBBH00) VALUES ('GY67', '4401', 1001, 'Y', 2), "
             "('GY67', '4402', 1001, 'Y', 2), ('GZ67', '5501', 1001, 'Y', 2)"));
    const struct {
        qint64 id;
        const char* name;
        const char* sex;
        const char* cls;
        const char* certificate;
    } patients[] = {{967001, "黎文清", "女", "GY67", "4401001"},
                    {967002, "韦国栋", "男", "GY67", "4401002"},
                    {967003, "容素梅", "女", "GY67", "4402003"},
                    {967004, "庞志坚", "男", "GZ67", "5501004"},
                    {967005, "祁晓岚", "女", "GZ67", "5501005"}};
    for (const auto& p : patients)
        c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, BRGFZH, SFYX00) "
                 "VALUES (:id, :bl, :xm, :xb, '19600101', 2, :lb, :gf, 'Y')"),
               {{S("id"), p.id}, {S("bl"), S("BL%1").arg(p.id)}, {S("xm"), S(p.name)}, {S("xb"), S(p.sex)}, {S("lb"), S(p.cls)},
                {S("gf"), S(p.certificate)}});
    // Invoices 967101..: drugs (invoice item 1, self-paid 10%) and examinations (item 3).
    const struct {
        // The patient must be one of those above. back is the number of days before today, and a
        // check of "0" means the invoice has no examination.
        qint64 patient;
        int back;
        const char* drug;
        const char* check;
    } invoices[] = {{967001, 0, "36.50", "120"}, {967002, 0, "18.20", "0"}, {967003, 0, "52", "45"}, {967001, 1, "9.80", "0"},
                    {967004, 0, "66", "80"},     {967005, 0, "12.40", "0"}, {967004, 2, "7.50", "30"}, {967002, 3, "25", "0"}};
    // Raised at the top of each pass, so the eight invoices are numbered 967101 to 967108.
    qint64 id = 967100;
    for (const auto& v : invoices) {
        ++id;
        const Money drug = *Money::parse(S(v.drug)), check = *Money::parse(S(v.check));
        // One number serves as settlement, invoice and visit id, which lets the next inserts refer
        // to this row without a lookup. The total is summed from the parts: 36.50 + 120 = 156.50
        // for the first.
        c.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00, MZID00, JZRQ00, JZSJ00, BRZJE0, HJJE00, FBBH00, CZYXM0) "
                 "VALUES (:id, :id, :br, :id, :rq, '10:00:00', :je, :je, 2, '张敏')"),
               {{S("id"), id}, {S("br"), v.patient}, {S("rq"), day(v.back)}, {S("je"), drug + check}});
        // The printed number takes the last three digits of the id, so 967101 becomes 0967101.
        c.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, DYRQ00, DYSJ00, BRID00, CZYXM0) "
                 "VALUES (:id, :id, :no, '0', '1', 'Y', :rq, '10:00:00', :br, '张敏')"),
               {{S("id"), id}, {S("no"), S("0967%1").arg(id % 1000, 3, 10, QLatin1Char('0'))}, {S("rq"), day(v.back)}, {S("br"), v.patient}});
        c.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (:id, 1, '西药费', :je, 0.1)"),
               {{S("id"), id}, {S("je"), drug}});
        // An examination of zero gets no line, so an invoice has one or two lines and they add up
        // to its total in both cases.
        if (!check.isZero())
            c.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (:id, 3, '检查费', :je, 0)"),
                   {{S("id"), id}, {S("je"), check}});
    }

    // 岚舟船舶公司's public-expense patient 卓立行 with two unsettled bills.
    c.exec(S("INSERT INTO BM_TYDWB0 (DWID00, DWBH00, DWMC00, DWQC00, PY0000, WB0000, DWZL00, SFYX00, JZXE00, JZKYJE) "
             "VALUES (9671, 'TY67', '岚舟船舶公司', '岚舟船舶公司', 'LZCBGS', 'LZCBGS', '企业', 'Y', 0, 0)"));
    // TYDWID and TYDWMC repeat the id and name of the unit just inserted.
    c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, TYDWID, TYDWMC, SFYX00) "
             "VALUES (967009, 'BL967009', '卓立行', '男', '19700505', 2, '0', 9671, '岚舟船舶公司', 'Y')"));
    // The ids and prices have to match the bill lines below. MZFPID puts the two items under the
    // same invoice items, 1 and 3, as the invoices above.
    c.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000) VALUES (967301, '复方甘草片', 6.5, 1, '盒'), "
             "(967302, '胸部CT', 180, 3, '次')"));
    // The amounts are listed, not computed, so they must be kept consistent by hand: 6.50 x 2 =
    // 13, split into 1.30 self-paid and 11.70 on account.
    const struct {
        qint64 bill;
        int back;
        qint64 item;
        const char* name;
        const char* price;
        int quantity;
        const char* total;
        const char* self;
        const char* account;
    } lines[] = {{967201, 0, 967301, "复方甘草片", "6.50", 2, "13", "1.30", "11.70"},
                 {967201, 0, 967302, "胸部CT", "180", 1, "180", "0", "180"},
                 {967202, 0, 967301, "复方甘草片", "6.50", 1, "6.50", "0.65", "5.85"}};
    // Zero matches no bill number, so the first line always writes a bill head.
    qint64 lastBill = 0;
    for (const auto& l : lines) {
        // One head for each bill, written when the number changes: 967201 has two lines but gets a
        // single head. Lines of the same bill must therefore stay next to each other in the table,
        // or its head would be inserted twice.
        if (l.bill != lastBill)
            c.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, BRID00, CZRQ00, CZSJ00, CZYXM0, CZY000) VALUES (:djh, 0, 967009, :rq, '09:30:00', '张敏', 1001)"),
                   {{S("djh"), l.bill}, {S("rq"), day(l.back)}});
        lastBill = l.bill;
        c.exec(S("INSERT INTO SF_FYMX00 (DJH000, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, CZRQ00, CZSJ00) "
                 "VALUES (:djh, :xm, :mc, '次', :dj, :sl, :hj, :zf, :jz, 0, :rq, '09:30:00')"),
               {{S("djh"), l.bill}, {S("xm"), l.item}, {S("mc"), S(l.name)}, {S("dj"), *Money::parse(S(l.price))}, {S("sl"), l.quantity},
                {S("hj"), *Money::parse(S(l.total))}, {S("zf"), *Money::parse(S(l.self))}, {S("jz"), *Money::parse(S(l.account))},
                {S("rq"), day(l.back)}});
    }

    // 张敏's two public-medical cost rows of today, not handed in yet.
    const struct {
        const char* counter;
        const char* name;
        const char* certificate;
        const char* chinese;
        const char* western;
    } costs[] = {{"007", "黎文清", "4401001", "24", "36.50"}, {"012", "庞志坚", "5501004", "0", "66"}};
    for (const auto& k : costs) {
        const Money zy = *Money::parse(S(k.chinese)), xy = *Money::parse(S(k.western));
        // The serial number joins today's date, the cashier's 1001 and the three-digit counter, so
        // counters must differ within a day. A fixed 10 yuan in ZLF000 is part of the total: 24 +
        // 36.50 + 10 = 70.50 for the first row. JKDH00 is 0 as long as no hand-in has taken the
        // row.
        c.exec(S("INSERT INTO SF_GYBB00 (SXH000, BRID00, CZY000, JKDH00, YYBH00, RQ0000, XM0000, YLZH00, ZYF000, XYF000, ZLF000, "
                 "HJJE00, GRZFJE, ZFBL00, CXBZ00) VALUES (:sxh, NULL, 1001, 0, '001', :rq, :xm, :gf, :zy, :xy, 10, :hj, :hj, 0.1, 'Z')"),
               {{S("sxh"), day(0) + S("1001") + S(k.counter)}, {S("rq"), day(0)}, {S("xm"), S(k.name)}, {S("gf"), S(k.certificate)},
                {S("zy"), zy}, {S("xy"), xy}, {S("hj"), zy + xy + Money::fromYuan(10)}});
    }
}

} // namespace his::accounts
