/*
 * Seeds four insured patients for the settlement window, each with a card, a deposit account of
 * 500, a visit today and one bill. A single loop writes all of a patient's rows, and a running
 * number ties the visit, the registration number and the bill together. Bill lines are written
 * before the bill's head, because the head carries the total added up from them. The
 * special-disease patient also gets a prescription row pointing at the bill. Apart from the
 * check-up department, rows are inserted without looking for existing ones.
 */
#include "InsuredSettlementDemoData.h"

#include "demo/charge/FeeImportDemoData.h"
#include "platform/core/Text.h"
#include "platform/core/Money.h"
#include "platform/db/Connection.h"

namespace his::settle {

namespace {


// One line of a bill. The price is kept as text and parsed into Money, so the amount is worked out
// from the decimal digits and not from a binary fraction.
struct Line {
    qint64 item;
    const char* name;
    const char* unit;
    const char* price;
    int quantity;
};

} // namespace

void seedInsuredSettlementDemoData(db::Connection& c)
{
    const QString today = c.serverNow().date().toString(S("yyyyMMdd"));
    // The rural cooperative scheme and the staff check-up department.
    c.exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, MRZFBL) VALUES ('2', 3, '新农合', '2', '1', 0.2)"));
    // Category 'A' under '2' is what the rural-cooperative patient's row refers to. The other
    // three patients carry category '1', which this function doesn't insert.
    c.exec(S("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, BRLBMC, BRLBJC, FBMGZ0, SFMLXZ, MZZFSX, MRZFBL) "
             "VALUES ('2', 'A', 3, '新农合', '新农合', '990000000000', 1, 0, 0.2)"));
    // The department is added only when number 260 is absent, so one that is already there keeps
    // its own name and settings.
    if (c.queryValue(S("SELECT COUNT(*) FROM BM_BMBM00 WHERE BMBH00 = 260")).toInt() == 0)
        c.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, BMXZ00, PYSM00, WBSM00) "
                 "VALUES (260, '职工体检', '260', '1', '1', 'ZGTJ', 'BTWS')"));

    struct Patient {
        qint64 id;
        const char* name;
        const char* category;
        const char* insId;
        const char* cardNo;
        int dept;
        const char* insSerial;
    };
    // The order matters: a patient's position gives the visit and bill numbers, and the
    // prescription written further down names the fourth patient's bill in a literal. Put new
    // patients at the end. An insSerial of "0" goes into the visit's YBGHH0 just as a real serial
    // does.
    const Patient patients[] = {{DemoInsuredCardHolder, "李保民", "1", "440100197505050701", "YBK90701", 201, "0"},
                                {DemoRuralCoopPatient, "赵农合", "2", "NH90070200", "NH90070200", 201, "NHGH0702"},
                                {DemoCheckupPatient, "钱体检", "1", "440100198008080703", "YBK90703", 260, "0"},
                                {DemoSpecialDiseasePatient, "孙慢病", "1", "440100196506060704", "YBK90704", 201, "GH900704"}};
    // The first two lines make a bill of 18.00 + 20.00 = 38.00; the drug line alone makes 2 ×
    // 12.60 = 25.20.
    const Line test = {100300, "血常规", "次", "18.00", 1};
    const Line ecg = {100800, "心电图", "次", "20.00", 1};
    const Line drug = {102400, "阿莫西林胶囊", "盒", "12.60", 2};
    qint64 n = 0;
    for (const Patient& p : patients) {
        ++n;
        c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBBRLB, YBID00, YBKH00, BRZTQK) "
                 "VALUES (:id, :record, :name, '男', '19750505', 3, :cat, 'A', :ins, :card, '在职')"),
               {{S("id"), p.id},
                {S("record"), S("BL%1").arg(p.id)},
                {S("name"), S(p.name)},
                {S("cat"), S(p.category)},
                {S("ins"), S(p.insId)},
                {S("card"), S(p.cardNo)}});
        // The same text serves as both card numbers, for example YK900701 for patient 900701.
        c.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000, ICKLB0, KLDH00) VALUES (:card, :card, :id, '1', 'ICK', 'CK')"),
               {{S("card"), S("YK%1").arg(p.id)}, {S("id"), p.id}});
        c.exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, YBZHYE, SFDJ00, YBSBK0, KHRQ00) "
                 "VALUES (:id, 1, 500, 500, 0, 0, 0, '0', '0', :opened)"),
               {{S("id"), p.id}, {S("opened"), today}});
        // The running number is raised before use, so the visits are 800701 to 800704 and share
        // their last digits with the patient ids.
        const qint64 visit = 800700 + n;
        // The number is padded to two digits: the first patient gets the day followed by 0701, the
        // fourth the day followed by 0704.
        const QString regNo = today + S("07%1").arg(n, 2, 10, QChar(u'0'));
        c.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, LBBH00, GHKS00, JZKS00, YBGHH0, "
                 "GHYXM0, SFYY00, THBZ00) VALUES (:id, :no, :patient, 1, :date, '08:30:00', 3, 1, :dept, :dept, :serial, :clerk, "
                 "'N', '1')"),
               {{S("id"), visit},
                {S("no"), regNo},
                {S("patient"), p.id},
                {S("date"), today},
                {S("dept"), p.dept},
                {S("serial"), S(p.insSerial)},
                {S("clerk"), S("收费员")}});
        // Bills run from 710701 to 710704 in the patients' order.
        const qint64 bill = 710700 + n;
        const std::vector<Line> lines = p.id == DemoSpecialDiseasePatient ? std::vector<Line>{drug} : std::vector<Line>{test, ecg};
        Money total;
        int mx = 0;
        for (const Line& l : lines) {
            // The parse result is dereferenced without a check, so every price in the tables above
            // must be a valid amount.
            const Money price = *Money::parse(S(l.price));
            const Money amount = price * l.quantity;
            total += amount;
            // Insured lines: the patient pays a tenth himself.
            c.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, "
                     "GFJE00, QZFJE0, ZFBL00, ZXKS00, CZRQ00, CZSJ00) VALUES (:bill, :mx, :item, :name, :unit, :unit, :price, :qty, "
                     ":amount, :amount, 0, 0, 0, 0.1, 201, :date, '09:00:00')"),
                   {{S("bill"), bill},
                    {S("mx"), bill * 10 + ++mx},
                    {S("item"), l.item},
                    {S("name"), S(l.name)},
                    {S("unit"), S(l.unit)},
                    {S("price"), price},
                    {S("qty"), l.quantity},
                    {S("amount"), amount},
                    {S("date"), today}});
        }
        // Written after the lines, since only then is the total complete. The patient, visit and
        // registration number repeat those of the visit row, which lets the bill be reached from
        // any of them.
        c.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, "
                 "GFJE00, CZYXM0, CZY000, CZRQ00, CZSJ00) VALUES (:bill, 0, 1, :reg, :visit, :patient, :name, 3, :total, :total, 0, "
                 "0, :clerk, 1001, :date, '09:00:00')"),
               {{S("bill"), bill},
                {S("reg"), regNo},
                {S("visit"), visit},
                {S("patient"), p.id},
                {S("name"), S(p.name)},
                {S("total"), total},
                {S("clerk"), S("收费员")},
                {S("date"), today}});
        // The literals belong to the fourth patient: SJ710704 holds bill number 710704, and 25.2
        // is the bill's total from two boxes at 12.60. Change them together with the drug line or
        // the order of the patients.
        if (p.id == DemoSpecialDiseasePatient)
            c.exec(S("INSERT INTO YF_MZCF00 (CFLSH0, CFZT00, BRID00, GHID00, GHH000, SRRQ00, CFZJE0, DJH000, TSBZBH) "
                     "VALUES ('SJ710704', '1', :patient, :visit, :reg, :date, 25.2, :bill, :disease)"),
                   {{S("patient"), p.id},
                    {S("visit"), visit},
                    {S("reg"), regNo},
                    {S("date"), today},
                    {S("bill"), bill},
                    {S("disease"), QString::fromLatin1(charge::DemoSpecialDisease)}});
    }
}

} // namespace his::settle
