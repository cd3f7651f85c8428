/*
 * Seeds four patients with deposit accounts, their visits and seven bills that cover the
 * settlement window's cases: several open bills, older ones, a bill without a visit, a negative
 * balance and an insured patient. The tables are filled in the order patients, registrations,
 * bills, because the bills read the registration number and the patient's name back from the
 * database. Dates are counted back from the server's current day, so the data stays recent
 * whenever it is seeded. Only the system parameter is checked for before it is inserted.
 */
#include "SettlementDemoData.h"

#include "demo/charge/FeeImportDemoData.h"
#include "platform/core/Money.h"
#include "platform/db/Connection.h"

namespace his::settle {

namespace {

// One charge on a bill. The line's amount isn't stored here but worked out as price times quantity
// when the bill is written.
struct DemoLine {
    qint64 item;
    const char* name;
    const char* unit;
    const char* price;
    int quantity;
};

// A bill as it is to be written, without a total: the loop that inserts the lines adds it up. The
// patient must be the one the registration belongs to, as nothing compares the two.
struct DemoBill {
    qint64 bill;
    qint64 patient;
    qint64 registration;   // 0: a bill tied to no visit
    int daysAgo;           // -1: the placeholder date
    std::vector<DemoLine> lines;
};

} // namespace

void seedSettlementDemoData(db::Connection& c)
{
    // Kept as a date and not as text, so that days can be subtracted across month and year ends.
    const QDate today = c.serverNow().date();
    // Self-pay and insured patients may be found by their record number in the settlement window.
    if (c.queryValue(QStringLiteral("SELECT COUNT(*) FROM XT_XTCS00 WHERE NAME00 = 'SF_CKBRABLHJS'")).toInt() == 0)
        c.exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, BZ0000) VALUES ('SF_CKBRABLHJS', '1,3', :note)"),
               {{QStringLiteral("note"), QStringLiteral("按病历号结算的费别")}});
    // Gives the day that lies daysAgo days back as eight digits; 0 is today. A negative number
    // would land in the future, so the bills' -1 must be caught before it gets here.
    auto ymd = [&](int daysAgo) { return today.addDays(-daysAgo).toString(QStringLiteral("yyyyMMdd")); };

    // Cash and arrears are texts for Money to parse. The insurance fields go with the fee class:
    // here class 3 comes with category "1" and an insurance number.
    struct Patient {
        qint64 id;
        const char* name;
        const char* sex;
        const char* birth;
        int feeClass;
        const char* insCategory;
        const char* insId;
        const char* cash;
        const char* arrears;
        int openedDaysAgo;
        bool card;
    };
    // The last one brought no card: the fee window charges her visit to the deposit account.
    const Patient patients[] = {{900101, "陈志强", "男", "19781022", 1, "0", "", "300.00", "0", 30, true},
                                {900102, "黄美玲", "女", "19860415", 1, "0", "", "-50.00", "200.00", 20, true},
                                {900103, "吴国华", "男", "19600309", 3, "1", "440100196003090011", "1000.00", "0", 60, true},
                                {900104, "郑欣", "女", "19950728", 1, "0", "", "200.00", "0", 5, false}};
    for (const Patient& p : patients) {
        // The insurance number is stored twice, as YBID00 and YBKH00. YBBRLB follows from the fee
        // class: 'A' for class 3, '0' otherwise.
        c.exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00, YBBRLB) "
                              "VALUES (:id, :record, :name, :sex, :birth, :fee, :cat, :ins, :ins, :pc)"),
               {{QStringLiteral("id"), p.id},
                {QStringLiteral("record"), QStringLiteral("BL%1").arg(p.id)},
                {QStringLiteral("name"), QString::fromUtf8(p.name)},
                {QStringLiteral("sex"), QString::fromUtf8(p.sex)},
                {QStringLiteral("birth"), QString::fromLatin1(p.birth)},
                {QStringLiteral("fee"), p.feeClass},
                {QStringLiteral("cat"), QString::fromLatin1(p.insCategory)},
                {QStringLiteral("ins"), QString::fromLatin1(p.insId)},
                {QStringLiteral("pc"), p.feeClass == 3 ? QStringLiteral("A") : QStringLiteral("0")}});
        // Only the card row depends on this flag; the account below is created either way. That
        // gives patient 900104 a deposit of 200.00 but no card to find it by.
        if (p.card)
            c.exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000, ICKLB0, KLDH00) "
                                  "VALUES (:card, :card, :patient, '1', 'ICK', 'CK')"),
                   {{QStringLiteral("card"), QStringLiteral("YK%1").arg(p.id)}, {QStringLiteral("patient"), p.id}});
        // The text may carry a minus sign. Patient 900102 starts at -50.00 with an arrears limit
        // of 200.00, which leaves 150.00 to spend, enough for her bill of 43.20.
        const Money cash = *Money::parse(QString::fromLatin1(p.cash));
        c.exec(QStringLiteral("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, YBZHYE, SFDJ00, YBSBK0, KHRQ00) "
                              "VALUES (:id, 1, :cash, :cash, 0, :arrears, 0, '0', '0', :opened)"),
               {{QStringLiteral("id"), p.id},
                {QStringLiteral("cash"), cash},
                {QStringLiteral("arrears"), *Money::parse(QString::fromLatin1(p.arrears))},
                {QStringLiteral("opened"), ymd(p.openedDaysAgo)}});
    }
    // Registrations: two of the deposit patient, one of each other patient.
    const std::tuple<qint64, qint64, int, int> registrations[] = {
        {800101, 900101, 3, 201}, {800102, 900101, 0, 202}, {800103, 900102, 0, 203}, {800104, 900103, 0, 204},
        {800105, 900104, 0, 205}};
    // The patients inserted above are referred to by id. Patient 900101 has two visits, one three
    // days old and one of today, so that his bills can be spread over different registrations.
    for (const auto& [id, patient, daysAgo, dept] : registrations) {
        // Repeats the fee class from the patient table: 3 for the insured patient, 1 for the rest.
        // The bill heads below use the same test, so a new insured patient has to be added in both
        // places.
        const int fee = patient == 900103 ? 3 : 1;
        // The visit number is the visit's own day plus the id's offset from 800000, padded to four
        // digits: visit 800101 gets the day three days ago followed by 0101.
        c.exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, LBBH00, GHKS00, JZKS00, "
                              "GHYXM0, SFYY00, THBZ00) VALUES (:id, :no, :patient, 1, :date, '09:00:00', :fee, 1, :dept, :dept, :clerk, "
                              "'N', '1')"),
               {{QStringLiteral("id"), id},
                {QStringLiteral("no"), ymd(daysAgo) + QStringLiteral("%1").arg(id - 800000, 4, 10, QChar(u'0'))},
                {QStringLiteral("patient"), patient},
                {QStringLiteral("date"), ymd(daysAgo)},
                {QStringLiteral("fee"), fee},
                {QStringLiteral("dept"), dept},
                {QStringLiteral("clerk"), QStringLiteral("收费员")}});
    }

    const DemoLine test = {100300, "血常规", "次", "18.00", 1};
    const DemoLine ecg = {100800, "心电图", "次", "20.00", 1};
    const DemoLine drug = {102400, "阿莫西林胶囊", "盒", "12.60", 2};
    const DemoLine dressing = {101600, "换药", "次", "12.50", 1};
    const DemoLine gauze = {102200, "医用纱布", "包", "1.50", 4};
    // Patient 900101 has four bills, of 38.00, 25.20, 12.50 and 6.00, together 81.70 against a
    // deposit of 300.00. The last of them has neither a visit nor a real date. The insured patient
    // has two bills on one visit, 38.00 and 12.50. Patient 900104 has a visit but no bill.
    const DemoBill bills[] = {{710101, 900101, 800101, 3, {ecg, test}},
                              {710102, 900101, 800101, 1, {drug}},
                              {710103, 900101, 800102, 0, {dressing}},
                              {710104, 900101, 0, -1, {gauze}},
                              {710105, 900102, 800103, 0, {test, drug}},
                              {710106, 900103, 800104, 0, {test, ecg}},
                              {710107, 900103, 800104, 0, {dressing}}};
    for (const DemoBill& b : bills) {
        // The placeholder is chosen before ymd is called, since ymd(-1) would give tomorrow.
        const QString date = b.daysAgo < 0 ? QStringLiteral("19990101") : ymd(b.daysAgo);
        // The number is read back from the registration instead of being built again, so it can't
        // drift from the one stored there. This needs the registrations to be inserted first;
        // visit 0 gets the text "0" without a query.
        const QString regNo = b.registration == 0
            ? QStringLiteral("0")
            : c.queryValue(QStringLiteral("SELECT GHH000 FROM SF_BRXXB0 WHERE GHID00 = :id"), {{QStringLiteral("id"), b.registration}})
                  .toString();
        Money total;
        // Counts the lines within a bill. Bill 710101 gets line ids 7101011 and 7101012, so a bill
        // must stay below ten lines to keep clear of the next bill's ids.
        int mx = 0;
        for (const DemoLine& l : b.lines) {
            // An unparsable price would make this dereference invalid, so the texts in the line
            // constants must be proper amounts.
            const Money price = *Money::parse(QString::fromLatin1(l.price));
            const Money amount = price * l.quantity;
            total += amount;
            // An insured patient's lines go to the account; the others' too (deposit accounts).
            c.exec(QStringLiteral("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, "
                                  "ZFJE00, JZJE00, GFJE00, QZFJE0, ZFBL00, ZXKS00, CZRQ00, CZSJ00) VALUES (:bill, :mx, :item, :name, "
                                  ":unit, :unit, :price, :qty, :amount, :amount, 0, 0, 0, 1, 201, :date, '10:00:00')"),
                   {{QStringLiteral("bill"), b.bill},
                    {QStringLiteral("mx"), b.bill * 10 + ++mx},
                    {QStringLiteral("item"), l.item},
                    {QStringLiteral("name"), QString::fromUtf8(l.name)},
                    {QStringLiteral("unit"), QString::fromUtf8(l.unit)},
                    {QStringLiteral("price"), price},
                    {QStringLiteral("qty"), l.quantity},
                    {QStringLiteral("amount"), amount},
                    {QStringLiteral("date"), date}});
        }
        // The head stores a copy of the patient's name, taken from the patient row so that the two
        // agree.
        const QString name = c.queryValue(QStringLiteral("SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00 = :id"),
                                          {{QStringLiteral("id"), b.patient}})
                                 .toString();
        // Comes after the lines because the total is complete only now. The same value goes into
        // HJJE00 and ZFJE00, just as each line's amount does.
        c.exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, "
                              "JZJE00, GFJE00, CZYXM0, CZY000, CZRQ00, CZSJ00) VALUES (:bill, 0, 1, :reg, :visit, :patient, :name, :fee, "
                              ":total, :total, 0, 0, :clerk, 1001, :date, '10:00:00')"),
               {{QStringLiteral("bill"), b.bill},
                {QStringLiteral("reg"), regNo},
                {QStringLiteral("visit"), b.registration},
                {QStringLiteral("patient"), b.patient},
                {QStringLiteral("name"), name},
                {QStringLiteral("fee"), b.patient == 900103 ? 3 : 1},
                {QStringLiteral("total"), total},
                {QStringLiteral("clerk"), QStringLiteral("收费员")},
                {QStringLiteral("date"), date}});
    }
    // The insured patient's first bill was written under a special disease.
    const QString insuredReg = c.queryValue(QStringLiteral("SELECT GHH000 FROM SF_BRXXB0 WHERE GHID00 = 800104")).toString();
    // Tied by literals to bill 710106: the prescription number contains it, and 38 is its total of
    // 18.00 + 20.00. The patient's other bill, 710107, gets no prescription, so just one of his
    // two bills carries the disease. Changing that bill's lines means changing the amount here
    // too.
    c.exec(QStringLiteral("INSERT INTO YF_MZCF00 (CFLSH0, CFZT00, BRID00, GHID00, GHH000, SRRQ00, CFZJE0, DJH000, TSBZBH) "
                          "VALUES ('SJ710106', '1', 900103, 800104, :reg, :date, 38, 710106, :disease)"),
           {{QStringLiteral("reg"), insuredReg},
            {QStringLiteral("date"), ymd(0)},
            {QStringLiteral("disease"), QString::fromLatin1(charge::DemoSpecialDisease)}});
}

} // namespace his::settle
