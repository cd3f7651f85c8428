/*
 * Builds one day of charges for the finance audit lists, with three patients and six bills. One
 * helper writes a bill with its lines, and another copies an existing bill with the signs turned
 * round. The seeding function combines them with settlement, receipt and reduction rows whose
 * amounts are typed by hand and must agree with the bills. The item and department numbers 8911
 * and 8912 are the ones seedIncomeDemoData inserts.
 */
#include "FeeAuditDemoData.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <QDate>

namespace his::reports {

namespace {

// The patients take consecutive numbers from FirstPatient: 8940001, 8940002 and 8940003.
constexpr qint64 Unit = 8941, FirstPatient = 8940001;

// A bill of the patient with one line per item (B超 60.00 each, 换药 15.00 each); `settlement` 0
// leaves it open.
void auditBill(db::Connection& c, qint64 bill, qint64 patient, const QString& name, qint64 settlement, const QString& date,
               const QString& time, int scans, int dressings)
{
    // Two scans and one dressing give 120 + 15 = 135, the figure the first settlement row repeats.
    const Money scan = Money::fromYuan(60 * scans), dressing = Money::fromYuan(15 * dressings);
    // The total is bound to both HJJE00 and ZFJE00, so the patient pays the whole bill. The bill
    // number also serves as MZID00.
    c.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, GFJE00, "
             "CZYXM0, CZRQ00, CZSJ00) VALUES (:djh, :jz, 0, :no, :djh, :br, :xm, 1, :hj, :hj, 0, 0, '张敏', :rq, :sj)"),
           {{S("djh"), bill}, {S("jz"), settlement}, {S("no"), S("JH%1").arg(bill)}, {S("br"), patient}, {S("xm"), name},
            {S("hj"), scan + dressing}, {S("rq"), date}, {S("sj"), time}});
    // Every bill has its own block of ten line ids: bill 8940001 gets 89400011 and 89400012. The
    // negating bill relies on this spacing.
    qint64 line = bill * 10;
    for (const auto& [item, itemName, qty, amount, price] :
         {std::tuple{8911, "收入示例B超", scans, scan, 60}, std::tuple{8912, "收入示例换药", dressings, dressing, 15}}) {
        // An item with no quantity gets no line and uses up no id, so a bill with dressings alone
        // starts at its first line id.
        if (qty == 0)
            continue;
        // CXBZ00 starts as Z. When the bill is negated, these lines change to T and their copies
        // carry C.
        c.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, JMJE00, "
                 "JMBZ00, KDKS00, ZXKS00, CXBZ00, CZRQ00, CZSJ00) VALUES (:djh, :id, :xm, :mc, '次', :dj, :sl, :hj, :hj, 0, 0, 0, '0', "
                 "8911, 8912, 'Z', :rq, :sj)"),
               {{S("djh"), bill}, {S("id"), ++line}, {S("xm"), item}, {S("mc"), S(itemName)}, {S("dj"), price}, {S("sl"), qty},
                {S("hj"), amount}, {S("rq"), date}, {S("sj"), time}});
    }
}

// The bill `bill` negating every line of `original` (a refund when the original was settled, a
// correction otherwise); the original's lines are marked returned.
void negatingBill(db::Connection& c, qint64 bill, qint64 original, const QString& date, const QString& time)
{
    // Copies the header from the stored original, which must therefore exist already. CXDJH0 keeps
    // the original's number, and JZDH00 is 0 whether or not the original was settled.
    c.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, GFJE00, "
             "CXDJH0, CXPJR0, CZYXM0, CZRQ00, CZSJ00) SELECT :djh, 0, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, -HJJE00, -ZFJE00, "
             "-JZJE00, -GFJE00, DJH000, '赵财务', '张敏', :rq, :sj FROM SF_BRFY00 WHERE DJH000 = :from"),
           {{S("djh"), bill}, {S("rq"), date}, {S("sj"), time}, {S("from"), original}});
    // The shift moves line ids into the new bill's block: for 8940004 negating 8940003 it is 10,
    // so 89400031 becomes 89400041. CXMXID points back to the original line.
    c.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, JMJE00, "
             "JMBZ00, JMYY00, KDKS00, ZXKS00, CXBZ00, CXMXID, CZRQ00, CZSJ00) SELECT :djh, MXID00 + :shift, XMBH00, "
             "XMMC00, XMDW00, XMDJ00, -XMSL00, -HJJE00, -ZFJE00, -JZJE00, -GFJE00, 0, '0', :why, KDKS00, ZXKS00, 'C', MXID00, :rq, :sj "
             "FROM SF_FYMX00 WHERE DJH000 = :from"),
           {{S("djh"), bill}, {S("from"), original}, {S("shift"), (bill - original) * 10}, {S("why"), S("病人要求退费")}, {S("rq"), date}, {S("sj"), time}});
    // Applies to the whole original bill; there is no way here to return only some of its lines.
    c.exec(S("UPDATE SF_FYMX00 SET CXBZ00 = 'T' WHERE DJH000 = :from"), {{S("from"), original}});
}

} // namespace

// The helpers write through the same connection while the save scope is open, and the commit comes
// after the last of them.
void seedFeeAuditDemoData(db::Connection& c)
{
    const QString today = c.serverNow().date().toString(S("yyyyMMdd"));
    db::SaveScope save(c);
    save.exec(S("INSERT INTO BM_TYDWB0 (DWID00, DWBH00, DWMC00, DWQC00, PY0000, WB0000, DWZL00, DWBXBH, SFYX00, JZXE00, JZKYJE) VALUES "
                "(:id, 'TY41', '稽核示例单位', '稽核示例单位', 'JHSLDW', 'JHSLDW', '事业', 'TY41', 'Y', 0, 0)"),
              {{S("id"), Unit}});
    const char* const names[] = {"稽核示例甲", "稽核示例乙", "稽核示例丙"};
    // The third patient gets null for both unit fields and so belongs to no unit.
    for (int i = 0; i < 3; ++i)
        // The first two are the unit's members.
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00, TYDWID, TYDWMC, SFYX00) "
                    "VALUES (:id, :blh, :xm, :xb, 1, :dw, :dwmc, 'Y')"),
                  {{S("id"), FirstPatient + i}, {S("blh"), S("JH%1").arg(FirstPatient + i)}, {S("xm"), S(names[i])},
                   {S("xb"), i % 2 ? S("女") : S("男")}, {S("dw"), i < 2 ? db::Value(Unit) : db::Value()},
                   {S("dwmc"), i < 2 ? db::Value(S("稽核示例单位")) : db::Value()}});
    // The members' charges; the first is settled on receipt 8940001 (in use).
    auditBill(c, 8940001, FirstPatient, S(names[0]), 8940001, today, S("09:10:00"), 2, 1);
    // Left open with settlement 0; its total is 60 + 45 = 105.
    auditBill(c, 8940002, FirstPatient + 1, S(names[1]), 0, today, S("09:40:00"), 1, 3);
    // The amounts are literals and must equal bill 8940001: 2 x 60 + 15 = 135. The bill already
    // carries this settlement number.
    save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, ZFJE00, JZJE00, "
                "GFJE00, XJFKJE, CZYXM0, FBBH00) VALUES (8940001, 8940001, 0, :br, :rq, '09:15:00', 8940001, 0, 135, 135, 135, 0, 0, 135, "
                "'张敏', 1)"),
              {{S("br"), FirstPatient}, {S("rq"), today}});
    // The receipt is tied to the settlement through PJH000 8940001, so the two literals have to
    // stay the same.
    save.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, XM0000, BRID00) VALUES (8940001, 8940001, 'JH0001', '0', :xm, :br)"),
              {{S("xm"), S(names[0])}, {S("br"), FirstPatient}});
    // A reduction on the first member's B超 and a staff discount on the second's 换药.
    save.exec(S("UPDATE SF_FYMX00 SET JMBZ00 = '1', JMJE00 = 20, JMSHR0 = '赵财务', JMYY00 = '困难减免', JMRQ00 = :rq "
                "WHERE DJH000 = 8940001 AND XMBH00 = 8911"),
              {{S("rq"), today}});
    // The discount of 4.5 is a tenth of the line's 45.00. As with the reduction above, only the JM
    // columns change; the line's own amounts and the bill total stay.
    save.exec(S("UPDATE SF_FYMX00 SET JMBZ00 = '2', JMJE00 = 4.5, JMSHR0 = '赵财务', JMYY00 = '职工优惠', JMRQ00 = :rq "
                "WHERE DJH000 = 8940002 AND XMBH00 = 8912"),
              {{S("rq"), today}});
    // The third patient's settled bill refunded in the afternoon, and an open bill corrected.
    auditBill(c, 8940003, FirstPatient + 2, S(names[2]), 8940003, today, S("10:20:00"), 1, 0);
    // Repeats the bill's 60.00 from its single scan.
    save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, ZFJE00, JZJE00, "
                "GFJE00, XJFKJE, CZYXM0, FBBH00) VALUES (8940003, 8940003, 0, :br, :rq, '10:25:00', 8940003, 0, 60, 60, 60, 0, 0, 60, "
                "'张敏', 1)"),
              {{S("br"), FirstPatient + 2}, {S("rq"), today}});
    // Must follow the bill it reads; it yields a total of -60 with one line.
    negatingBill(c, 8940004, 8940003, today, S("14:30:00"));
    // No scans and two dressings: one line of 30.00, which the next call negates five minutes
    // later on the clock.
    auditBill(c, 8940005, FirstPatient + 2, S(names[2]), 0, today, S("11:00:00"), 0, 2);
    negatingBill(c, 8940006, 8940005, today, S("11:05:00"));
    save.commit();
}

} // namespace his::reports
