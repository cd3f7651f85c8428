/*
 * Writes two patients with one visit each, the first with two bills that carry settlement 0, the
 * second with one settled bill. Each unsettled bill is paired with the order it charges, an
 * examination or a prescription, whose quantity and price have to multiply out to the bill's
 * amount. The settled one is built in steps: a bill of one line, a second line, a corrected
 * header, then invoice, settlement and payment, tied together by the settlement and invoice
 * numbers drawn beforehand.
 */
#include "ReversalDemoData.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <QDateTime>

namespace his::demo::refunds {

namespace {

// One bill of a line; settled (with its invoice and cash payment) when `settlement` is not 0.
void demoBill(db::Connection& c, qint64 bill, qint64 settlement, qint64 patient, qint64 visit, const QString& visitNo,
              const char* name, const char* line, const char* amount, const QString& date, const char* insuranceDoc)
{
    // One amount serves the line and the header, so a bill from here balances with its single
    // line; a caller that adds a line must raise the header itself.
    const Money total = *Money::parse(S(amount));
    c.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, ZFBL00, CXBZ00, "
             "SFYDJ0, CZRQ00, CZSJ00) VALUES (:djh, :id, 100000, :line, :je, 1, :je, :je, 0, 0, 0, 'Z', '1', :date, '09:10:00')"),
           {{S("djh"), bill}, {S("id"), c.nextValue(S("SQ_SF_FYMX00_MXID00"))}, {S("line"), S(line)}, {S("je"), total}, {S("date"), date}});
    // The settlement number is stored as given, 0 for a bill still open. The invoice, settlement
    // and payment rows are the caller's to write.
    c.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, GFJE00, "
             "YBDJH0, CZY000, CZYXM0, CZRQ00, CZSJ00) VALUES (:djh, :jz, 1, :no, :gh, :brid, :name, 1, :je, :je, 0, 0, :doc, 1001, "
             "'张敏', :date, '09:10:00')"),
           {{S("djh"), bill}, {S("jz"), settlement}, {S("no"), visitNo}, {S("gh"), visit}, {S("brid"), patient}, {S("name"), S(name)},
            {S("je"), total}, {S("doc"), S(insuranceDoc)}, {S("date"), date}});
}

} // namespace

void seedReversalDemoData(db::Connection& c)
{
    const QString today = c.serverNow().date().toString(S("yyyyMMdd"));
    // The lowest numbered department with FLAG00 '1' fills the department columns below, so the
    // departments must be seeded before this runs.
    const qint64 dept = c.queryValue(S("SELECT MIN(BMBH00) FROM BM_BMBM00 WHERE FLAG00 = '1'")).toInt();
    struct Patient {
        qint64 id;
        const char* name;
        // The value 3 marks the insured patient: it decides whether the card number and the
        // insurer's registration number are filled or left at '0'.
        int feeClass;
        const char* category;
        const char* insuranceNo;
        // Joined to today's date as the visit number; the literals 9311 and 9312 further down
        // repeat it and must match.
        int ordinal;
    };
    const Patient patients[] = {{930101, "钱冲销", 1, "0", "0", 9311}, {930102, "孙医保", 3, "1", "DEMO0102", 9312}};
    for (const Patient& p : patients) {
        c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBBRLB, YBID00, YBKH00) VALUES "
                 "(:id, :record, :name, '男', '19790101', :fb, :lb, 'A', :ybid, :ybkh)"),
               {{S("id"), p.id}, {S("record"), S("BL%1").arg(p.id)}, {S("name"), S(p.name)}, {S("fb"), p.feeClass},
                {S("lb"), S(p.category)}, {S("ybid"), S(p.insuranceNo)},
                {S("ybkh"), p.feeClass == 3 ? S("440100009312") : S("0")}});
        // Here :id fills both GHID00 and BRID00, so the bills and orders below use the same number
        // for patient and visit.
        c.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, GHKS00, LBBH00, SFYY00, YBGHH0) "
                 "VALUES (:id, :no, :id, 1, :date, '08:30:00', :fb, :ks, 1, 'N', :ybgh)"),
               {{S("id"), p.id}, {S("no"), today + QString::number(p.ordinal)}, {S("date"), today}, {S("fb"), p.feeClass},
                {S("ks"), dept}, {S("ybgh"), p.feeClass == 3 ? S("GHDEMO12") : S("0")}});
    }
    const QString visitNo = today + S("9311");
    // An examination of two units and a prescription, charged and not settled.
    const qint64 order = 930111, bill = c.nextValue(S("SQ_SF_BRJFB0_DJH000"));
    // The 80.00 has to match the examination's fee row below, SFCS00 2 times JJJE00 40. Settlement
    // 0 leaves the bill unsettled.
    demoBill(c, bill, 0, 930101, 930101, visitNo, "钱冲销", "CT检查", "80.00", today, "0");
    c.exec(S("INSERT INTO YJ_YW0000 (YJDJH0, YJFZH0, BRID00, ZYGHID, ZYHGHH, ZLXMJC, SFDJH0, XMZT00, KDKSBH, YJKSBH, KDYSXM, KDRQ00, "
             "KDSJ00, SL0000, CXSL00) VALUES (:no, :no, 930101, 930101, :reg, 'CT检查', :djh, '1', :ks, :ks, '钱医生', :date, '08:40:00', "
             "2, 0)"),
           {{S("no"), order}, {S("reg"), visitNo}, {S("djh"), bill}, {S("ks"), dept}, {S("date"), today}});
    c.exec(S("INSERT INTO YJ_YWJJ00 (ID0000, YJDJH0, YJFZH0, SFXMID, SFCS00, JJJE00, ZFJE00, JZJE00, GFJE00, JMJE00, QZFJE0, CXBZ00) "
             "VALUES (:id, :no, :no, 1, 2, 40, 80, 0, 0, 0, 0, '0')"),
           {{S("id"), c.nextValue(S("SQ_YJ_YWJJ00_ID0000"))}, {S("no"), order}});
    const qint64 rxBill = c.nextValue(S("SQ_SF_BRJFB0_DJH000"));
    demoBill(c, rxBill, 0, 930101, 930101, visitNo, "钱冲销", "阿莫西林胶囊", "24.00", today, "0");
    c.exec(S("INSERT INTO YF_MZCF00 (CFLSH0, CFZT00, BRID00, GHID00, GHH000, BRXM00, XB0000, SRRQ00, SRSJ00, CFZJE0, DJH000, SSKS00, "
             "GHKS00, CZY000, SFKSLY, YSXM00, YPDLBH, YFBMBH) VALUES ('930112', '1', 930101, 930101, :reg, '钱冲销', '男', :date, "
             "'08:45:00', 24, :djh, :ks, :ks, 1001, 'N', '钱医生', '1', :ks)"),
           {{S("reg"), visitNo}, {S("date"), today}, {S("djh"), rxBill}, {S("ks"), dept}});
    // Price 12 times quantity 2 gives the 24 of the prescription and of its bill. CFLSH0 '930112'
    // ties this row to the prescription.
    c.exec(S("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPMC00, YPGG00, LSDJ00, YPZSL0, SFZBY0, CFDW00, YBLB00) VALUES "
             "(:id, '930112', '阿莫西林胶囊', '0.25g*24', 12, 2, 'N', '盒', '4')"),
           {{S("id"), c.nextValue(S("SQ_YS_CFMX00_CFID00"))}});

    // The insured patient's settlement: 100.00, of which the fund paid 50.00 and the account 20.00.
    const qint64 jz = c.nextValue(S("SQ_SF_JZB000_JZDH00")), insuredBill = c.nextValue(S("SQ_SF_BRJFB0_DJH000"));
    const qint64 invoice = c.nextValue(S("SQ_SF_PJSYQK_PJH000"));
    const QString insuredVisit = today + S("9312");
    // Starts the bill at 70.00, which the next two statements bring to 100. 'DJDEMO12' appears
    // again on the settlement row and has to be the same there.
    demoBill(c, insuredBill, jz, 930102, 930102, insuredVisit, "孙医保", "检查费", "70.00", today, "DJDEMO12");
    c.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, ZFBL00, CXBZ00, "
             "SFYDJ0, CZRQ00, CZSJ00) VALUES (:djh, :id, 100100, '化验费', 30, 1, 30, 30, 0, 0, 0, 'Z', '1', :date, '09:10:00')"),
           {{S("djh"), insuredBill}, {S("id"), c.nextValue(S("SQ_SF_FYMX00_MXID00"))}, {S("date"), today}});
    // Has to run after demoBill, which wrote the header with 70 and JFLBID 1: 70 + 30 gives 100,
    // and JFLBID 0 matches the settlement and payment rows.
    c.exec(S("UPDATE SF_BRFY00 SET HJJE00 = 100, ZFJE00 = 100, JFLBID = 0 WHERE DJH000 = :djh"), {{S("djh"), insuredBill}});
    c.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, XM0000, BRID00, XJJE00, ZZJE00, CZY000, CZYXM0, "
             "DYRQ00, DYSJ00) VALUES (:pj, :pj, '099312', '0', '1', 'N', '孙医保', 930102, 30, 0, 1001, '张敏', :date, '09:20:00')"),
           {{S("pj"), invoice}, {S("date"), today}});
    // ZFJE00 30, TCJJZF 50 and GRZHZF 20 add up to HJJE00 100; the invoice's cash and the payment
    // row carry the same 30.
    c.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, JFLBID, HJJE00, BRZJE0, ZFJE00, "
             "JZJE00, GFJE00, TCJJZF, GRZHZF, JZY000, CZYXM0, FBBH00, YBLB00, SFYB00) VALUES (:jz, :pj, 0, 930102, :date, '09:20:00', "
             "930102, 'DJDEMO12', 0, 100, 100, 30, 0, 0, 50, 20, 1001, '张敏', 3, '1', 'Y')"),
           {{S("jz"), jz}, {S("pj"), invoice}, {S("date"), today}});
    c.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JZDH00, JFCZY0, CZYXM0) VALUES "
             "(:djh, 930102, 0, 30, :date, '09:20:00', 1, '现金', :jz, 1001, '张敏')"),
           {{S("djh"), c.nextValue(S("SQ_SF_BRJFB0_DJH000"))}, {S("date"), today}, {S("jz"), jz}});
}

} // namespace his::demo::refunds
