/*
 * Writes three visits of today with complete, paid settlements straight into the tables, then runs
 * the reversal and reduction seeders. For each visit the numbers of the settlement, bill and
 * invoice are drawn from sequences first, because the fee lines, bill, invoice, settlement and
 * payment rows refer to one another by them. The hand-in sheet works the same way: its number is
 * drawn before the loop and its own row follows after it. The insured work states are a separate
 * step, which reads classes that must already be there.
 */
#include "RefundDemoData.h"
#include "ReversalDemoData.h"
#include "ReductionDemoData.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <QDateTime>

namespace his::demo::refunds {

namespace {

// The patient value serves as patient id and visit id alike (BRID00 and GHID00), so it must be
// free in both tables.
struct RefundVisit {
    qint64 patient;
    const char* name;
    const char* sex;
    int ordinal;        // the visit's number of the day
    int mode;           // how the settlement was paid: 1 cash, 8 bank card, 19 deposit
    // True puts the sheet's number on the invoice and the payment row; false leaves 0 in both.
    bool handedIn;
};

struct RefundLine {
    const char* name;
    int item;
    const char* amount;
};

} // namespace

void seedRefundDemoData(db::Connection& c)
{
    const QString today = c.serverNow().date().toString(S("yyyyMMdd"));
    // Settled late in the morning, and the handed-in one on an earlier sheet, so a hand-in of the
    // early takings and the confirmation list of today are not touched.
    const qint64 sheet = c.nextValue(S("SQ_BM_JKB000_JKDH00"));
    const QString yesterday = c.serverNow().date().addDays(-1).toString(S("yyyyMMdd"));
    const RefundVisit visits[] = {{930001, "吴现金", "男", 9301, 1, false},
                                  {930002, "郑刷卡", "女", 9302, 8, false},
                                  {930003, "冯预交", "男", 9303, 19, true}};
    // Both lines go on each visit, so a settlement comes to 30.00 + 70.00 = 100.00. The sheet row
    // after the loop holds that 100 as a literal and has to follow a change here.
    const RefundLine lines[] = {{"血常规", 1, "30.00"}, {"心电图", 2, "70.00"}};
    for (const RefundVisit& v : visits) {
        c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBBRLB, YBID00) "
                 "VALUES (:id, :record, :name, :sex, '19850101', 1, '0', '0', '0')"),
               {{S("id"), v.patient}, {S("record"), S("BL%1").arg(v.patient)}, {S("name"), S(v.name)}, {S("sex"), S(v.sex)}});
        // On 20261201 the first visit gets the number 202612019301 and, further down, the invoice
        // serial 099301.
        const QString visitNo = today + QString::number(v.ordinal);
        c.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00) "
                 "VALUES (:id, :no, :patient, 1, :date, '10:30:00', 1)"),
               {{S("id"), v.patient}, {S("no"), visitNo}, {S("patient"), v.patient}, {S("date"), today}});
        const qint64 settlement = c.nextValue(S("SQ_SF_JZB000_JZDH00"));
        const qint64 bill = c.nextValue(S("SQ_SF_BRJFB0_DJH000"));
        const qint64 invoice = c.nextValue(S("SQ_SF_PJSYQK_PJH000"));
        Money total;
        for (const RefundLine& l : lines) {
            const Money amount = *Money::parse(S(l.amount));
            total += amount;
            // One amount fills XMDJ00, HJJE00 and ZFJE00, which agree because XMSL00 is 1.
            c.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, "
                     "ZFBL00, SFYDJ0, CZRQ00, CZSJ00) VALUES (:djh, :id, :item, :name, :je, 1, :je, :je, 0, 0, 1, '1', :date, "
                     "'10:40:00')"),
                   {{S("djh"), bill}, {S("id"), c.nextValue(S("SQ_SF_FYMX00_MXID00"))}, {S("item"), l.item},
                    {S("name"), S(l.name)}, {S("je"), amount}, {S("date"), today}});
        }
        c.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, "
                 "GFJE00, YBDJH0, CZY000, CZYXM0, CZRQ00, CZSJ00) VALUES (:djh, :jz, 0, :no, :ghid, :patient, :name, 1, :hj, :hj, 0, "
                 "0, '0', 1001, :clerk, :date, '10:40:00')"),
               {{S("djh"), bill}, {S("jz"), settlement}, {S("no"), visitNo}, {S("ghid"), v.patient}, {S("patient"), v.patient},
                {S("name"), S(v.name)}, {S("hj"), total}, {S("clerk"), S("张敏")}, {S("date"), today}});
        // The total goes wholly to XJJE00 for mode 1 and wholly to ZZJE00 otherwise: 100 and 0 for
        // the cash visit, 0 and 100 for the other two.
        c.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, XM0000, BRID00, XJJE00, ZZJE00, CZY000, "
                 "CZYXM0, DYRQ00, DYSJ00, JKDID0) VALUES (:pj, :pj, :serial, '0', '1', 'Y', :name, :patient, :cash, :other, 1001, "
                 ":clerk, :date, '10:41:00', :sheet)"),
               {{S("pj"), invoice}, {S("serial"), S("09%1").arg(v.ordinal)}, {S("name"), S(v.name)}, {S("patient"), v.patient},
                {S("cash"), v.mode == 1 ? total : Money()}, {S("other"), v.mode == 1 ? Money() : total},
                {S("clerk"), S("张敏")}, {S("date"), today}, {S("sheet"), v.handedIn ? sheet : 0}});
        c.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, JFLBID, HJJE00, BRZJE0, "
                 "ZFJE00, JZJE00, GFJE00, JZY000, CZYXM0, FBBH00, YBLB00, SFYB00) VALUES (:jz, :pj, 0, :patient, :date, '10:41:00', "
                 ":ghid, '0', 0, :hj, :hj, :hj, 0, 0, 1001, :clerk, 1, '0', 'N')"),
               {{S("jz"), settlement}, {S("pj"), invoice}, {S("patient"), v.patient}, {S("date"), today}, {S("ghid"), v.patient},
                {S("hj"), total}, {S("clerk"), S("张敏")}});
        // A mode other than 1 and 8 is named as a deposit, so a new mode needs its own branch
        // here.
        const char* modeName = v.mode == 1 ? "现金" : v.mode == 8 ? "银行卡" : "预交金";
        // The payment's DJH000 comes from the same sequence as the bill's but is a number of its
        // own, so the two rows meet through JZDH00 and not through DJH000.
        c.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JZDH00, JFCZY0, CZYXM0, "
                 "ZPKHYH, ZPZH00, JKBID0) VALUES (:djh, :patient, :lb, :je, :date, '10:41:00', :mode, :mc, :jz, 1001, :clerk, :bank, "
                 ":card, :sheet)"),
               {{S("djh"), c.nextValue(S("SQ_SF_BRJFB0_DJH000"))}, {S("patient"), v.patient}, {S("lb"), 0},
                {S("je"), total}, {S("date"), today}, {S("mode"), v.mode}, {S("mc"), S(modeName)}, {S("jz"), settlement},
                {S("clerk"), S("张敏")}, {S("bank"), v.mode == 8 ? S("工商银行") : QString()},
                {S("card"), v.mode == 8 ? S("6222020200012345") : QString()}, {S("sheet"), v.handedIn ? sheet : 0}});
    }
    // The hand-in sheet the deposit-paid settlement went on.
    c.exec(S("INSERT INTO BM_JKB000 (JKDH00, PJBH00, CZY000, SFY000, JKRQ00, JKSJ00, CZYXM0, SFYXM0, MZBZ00, JKJE00, XJJE00, "
             "ZZJE00) VALUES (:sheet, '1', '1001', '1001', :date, '17:00:00', :clerk, :clerk, '0', 0, 0, 100)"),
           {{S("sheet"), sheet}, {S("date"), yesterday}, {S("clerk"), S("张敏")}});
    // register.cpp names neither of these two seeders and reaches them through this function.
    seedReversalDemoData(c);
    seedReductionDemoData(c);
}

void seedInsuredWorkStates(db::Connection& c)
{
    c.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_YBGHZTQKMC', '在职', '999')"));
    // DISTINCT keeps one row per pair of YBLB00 and FBBH00, however many rows share it. The
    // state's text must stay the same as the setting's value above.
    c.exec(S("INSERT INTO BM_BRZTQK (YBZXLB, YBBRLB, FBBH00) SELECT DISTINCT YBLB00, '在职', FBBH00 FROM IC_YBBRLB"));
}

} // namespace his::demo::refunds
