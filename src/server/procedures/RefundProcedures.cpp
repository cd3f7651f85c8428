#include "InvoiceBook.h"
#include "Procedures.h"
#include "RefundPayout.h"

#include "server/tables/IncomeDays.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Accounts.h"
#include "server/tables/InvoiceUsage.h"
#include "server/tables/PaymentModes.h"

// The refund of settled fees: each approved item is reversed into one new bill (the refund's
// document NEWDJH), then the settlement it belonged to is negated and what remains is settled
// anew with its payment and invoice rows. All run inside the caller's save and never commit; a
// refusal leaves the caller to roll the whole save back.
namespace his::server {

namespace {

using db::ProcCall;
namespace PayMode = tables::PayMode;

const char* const RefundDocumentOutputs[] = {"AD_NEWJZH", "AD_ZFDJH0", "AD_GRDJH0", "AD_TJDJH0", "AD_JJDJH0",
                                             "AD_SYDJH0", "AD_SBZHDH", "AD_SBTJDH", "AD_SBDJH0", "AD_BJDJH0",
                                             "AD_GWYDJH"};

// A line that is still charged: neither reversed nor a reversal itself.
QString openLine(const char* alias) { return Utf8("COALESCE(%1.CXBZ00, 'Z') = 'Z'").arg(Utf8(alias)); }

QString alreadyRefunded() { return Utf8("您所选择的退款的项目含有已被退款的,请重新选择项目进行退款!!"); }
QString otherSettlement() { return Utf8("退款只能是同一次结算的费用,不同次结算将不进行退款!"); }

// Who makes the refund: its bills are his, as its payment rows are, so his income and his
// hand-in agree whoever charged the fees.
struct RefundingCashier {
    qint64 id = 0, department = 0;
    QString name;
    static RefundingCashier of(ProcCall& call)
    {
        return {call.integer(Utf8("AD_CZY000")), call.integer(Utf8("AD_CZYKS0")), call.str(Utf8("AS_CZYXM0"))};
    }
};

// The refund's bill, made on its first reversed line from that line's bill.
void ensureRefundBill(ProcCall& call, qint64 refundBill, qint64 fromBill)
{
    db::Connection& db = call.db();
    if (!db.query(Utf8("SELECT DJH000 FROM SF_BRFY00 WHERE DJH000 = :djh"), Binds({{"djh", refundBill}})).empty())
        return;
    const Stamp t = stampNow(db);
    const RefundingCashier who = RefundingCashier::of(call);
    db.exec(Utf8("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, "
                 "JZJE00, GFJE00, YBDJH0, CXDJH0, CXPJR0, CZYXM0, CZY000, CZYKS0, CZRQ00, CZSJ00) SELECT :djh, 0, JFLBID, "
                 "MZH000, MZID00, BRID00, XM0000, BRFB00, 0, 0, 0, 0, YBDJH0, DJH000, :shr, :czyxm, :czy, :ks, :rq, :sj "
                 "FROM SF_BRFY00 WHERE DJH000 = :from"),
            Binds({{"djh", refundBill}, {"shr", call.str(Utf8("AS_SHRXM0"))}, {"czyxm", who.name}, {"czy", who.id},
                   {"ks", who.department}, {"rq", t.date}, {"sj", t.time}, {"from", fromBill}}));
}

// The negated copy of one line under `intoBill`; the line itself is marked `mark` ("T" refunded,
// "F" re-settled). False when another save reversed it first.
bool negateLine(db::Connection& db, qint64 bill, qint64 lineId, qint64 intoBill, const char* mark)
{
    // A line is keyed by its bill and id: ids are unique only within what one sequence gave.
    if (db.exec(Utf8("UPDATE SF_FYMX00 SET CXBZ00 = :mark WHERE DJH000 = :djh AND MXID00 = :id AND ") + openLine("SF_FYMX00"),
                Binds({{"mark", Utf8(mark)}, {"djh", bill}, {"id", lineId}})) == 0)
        return false;
    const Stamp t = stampNow(db);
    // The line's reduction goes back with it: the negation holds every part of the line.
    db.exec(Utf8("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, "
                 "JZJE00, GFJE00, QZFJE0, JMJE00, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, CXBZ00, SFYDJ0, CZRQ00, CZSJ00, CXMXID) "
                 "SELECT :djh, :mxid, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, -XMSL00, -HJJE00, -ZFJE00, -JZJE00, -GFJE00, "
                 "-QZFJE0, -JMJE00, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, 'C', SFYDJ0, :rq, :sj, MXID00 FROM SF_FYMX00 WHERE DJH000 = :bill "
                 "AND MXID00 = :id"),
            Binds({{"djh", intoBill}, {"mxid", db.nextValue(Utf8("SQ_SF_FYMX00_MXID00"))}, {"rq", t.date}, {"sj", t.time},
                   {"bill", bill}, {"id", lineId}}));
    tables::IncomeDays::forgetDay(db, t.date);
    return true;
}

void sumBill(db::Connection& db, qint64 bill)
{
    const db::Row s = db.query(Utf8("SELECT COALESCE(SUM(HJJE00), 0) AS HJ, COALESCE(SUM(ZFJE00), 0) AS ZF, "
                                    "COALESCE(SUM(JZJE00), 0) AS JZ, COALESCE(SUM(GFJE00), 0) AS GF FROM SF_FYMX00 "
                                    "WHERE DJH000 = :djh"),
                               Binds({{"djh", bill}}))
                          .first();
    db.exec(Utf8("UPDATE SF_BRFY00 SET HJJE00 = :hj, ZFJE00 = :zf, JZJE00 = :jz, GFJE00 = :gf WHERE DJH000 = :djh"),
            Binds({{"hj", s.money(u"HJ")}, {"zf", s.money(u"ZF")}, {"jz", s.money(u"JZ")}, {"gf", s.money(u"GF")},
                   {"djh", bill}}));
}

// Every still-charged line of the bill reversed into the refund's bill. False (a refusal on the
// call) when the bill is of another settlement or nothing of it is left to reverse.
bool reverseBill(ProcCall& call, qint64 bill, qint64 settlement, const QString& what)
{
    db::Connection& db = call.db();
    const db::ResultSet head =
        db.query(Utf8("SELECT JZDH00 FROM SF_BRFY00 WHERE DJH000 = :djh") + db.dialect().forUpdate(), Binds({{"djh", bill}}));
    if (head.empty() || head.first().integer(u"JZDH00") == 0) {
        call.refuse(Utf8("%1没有收费记录,不能退款!").arg(what), Utf8("DJH000=%1").arg(bill));
        return false;
    }
    if (settlement > 0 && head.first().integer(u"JZDH00") != settlement) {
        call.refuse(otherSettlement(), Utf8("DJH000=%1 JZDH00=%2").arg(bill).arg(settlement));
        return false;
    }
    const qint64 refundBill = call.integer(Utf8("AD_NEWDJH"));
    int reversed = 0;
    for (const db::Row& l : db.query(Utf8("SELECT MXID00 FROM SF_FYMX00 m WHERE DJH000 = :djh AND ") + openLine("m") +
                                         Utf8(" ORDER BY MXID00"),
                                     Binds({{"djh", bill}}))) {
        ensureRefundBill(call, refundBill, bill);
        reversed += negateLine(db, bill, l.integer(u"MXID00"), refundBill, "T") ? 1 : 0;
    }
    if (reversed == 0) {
        call.refuse(alreadyRefunded(), Utf8("DJH000=%1").arg(bill));
        return false;
    }
    return true;
}

// SP_SF_TKJZ00_CFREG0: a charged prescription (AS_BCCFH0) reversed whole; its pending reversal
// prescriptions are done.
void reversePrescription(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString no = call.str(Utf8("AS_BCCFH0")).trimmed();
    const db::ResultSet rx = db.query(Utf8("SELECT DJH000 FROM YF_MZCF00 WHERE TRIM(CFLSH0) = :no AND BRID00 = :brid"),
                                      Binds({{"no", no}, {"brid", call.integer(Utf8("ad_BRID00"))}}));
    if (rx.empty())
        return call.refuse(Utf8("处方[%1]不存在!").arg(no), Utf8("CFLSH0=%1").arg(no));
    if (!reverseBill(call, rx.first().integer(u"DJH000"), call.integer(Utf8("AD_OLDJZD")), Utf8("处方[%1]").arg(no)))
        return;
    db.exec(Utf8("UPDATE YF_MZCF00 SET DJH000 = :newdjh, CFZT00 = '1' WHERE TRIM(BCCFH0) = :no AND CFZT00 IN ('0', '5')"),
            Binds({{"newdjh", call.integer(Utf8("AD_NEWDJH"))}, {"no", no}}));
}

// SP_SF_TKJZ00_YJREG0: a charged medical-technology order (AD_CXDJH0) reversed whole; its pending
// reversal orders are done.
void reverseOrder(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 no = call.integer(Utf8("AD_CXDJH0"));
    const db::ResultSet order = db.query(Utf8("SELECT SFDJH0 FROM YJ_YW0000 WHERE YJDJH0 = :no AND BRID00 = :brid"),
                                         Binds({{"no", no}, {"brid", call.integer(Utf8("ad_BRID00"))}}));
    if (order.empty())
        return call.refuse(Utf8("医技单[%1]不存在!").arg(no), Utf8("YJDJH0=%1").arg(no));
    if (!reverseBill(call, order.first().integer(u"SFDJH0"), call.integer(Utf8("AD_OLDJZD")), Utf8("医技单[%1]").arg(no)))
        return;
    db.exec(Utf8("UPDATE YJ_YW0000 SET SFDJH0 = :newdjh WHERE CXDJH0 = :no AND COALESCE(SFDJH0, 0) = 0"),
            Binds({{"newdjh", call.integer(Utf8("AD_NEWDJH"))}, {"no", no}}));
}

// SP_SF_TKJZ00_REG000_ADD000: one fee line (AD_MXID00) reversed.
void reverseFeeLine(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 line = call.integer(Utf8("AD_MXID00"));
    const qint64 ofBill = call.integer(Utf8("AD_DJH000"));
    const qint64 settlement = call.integer(Utf8("AD_OLDJZD"));
    // The line of the settlement being refunded when it is named; else the charged line of the id.
    const db::ResultSet rows =
        db.query(Utf8("SELECT m.DJH000, b.JZDH00 FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 WHERE m.MXID00 = :id "
                      "AND (:djh = 0 OR m.DJH000 = :djh) ORDER BY CASE WHEN b.JZDH00 = :jz THEN 0 WHEN b.JZDH00 <> 0 THEN 1 ELSE 2 END"),
                 Binds({{"id", line}, {"djh", ofBill}, {"jz", settlement}}));
    if (rows.empty() || rows.first().integer(u"JZDH00") == 0)
        return call.refuse(Utf8("费用明细[%1]没有收费记录,不能退款!").arg(line), Utf8("MXID00=%1").arg(line));
    if (settlement > 0 && rows.first().integer(u"JZDH00") != settlement)
        return call.refuse(otherSettlement(), Utf8("MXID00=%1 JZDH00=%2").arg(line).arg(settlement));
    const qint64 bill = rows.first().integer(u"DJH000");
    const qint64 refundBill = call.integer(Utf8("AD_NEWDJH"));
    ensureRefundBill(call, refundBill, bill);
    if (!negateLine(db, bill, line, refundBill, "T"))
        return call.refuse(alreadyRefunded(), Utf8("MXID00=%1").arg(line));
}

Money sumOf(db::Connection& db, const char* sql, qint64 key)
{
    return db.queryValue(Utf8(sql), Binds({{"k", key}})).toMoney();
}

// SP_SF_TKJZ00_REG000: the settlement AD_JZDH00 negated, its lines not refunded settled anew as
// AD_NEWJZH (from the lines themselves, never from the caller's figures), the old invoice voided
// by a negated usage row, the new invoice taken, and the difference booked as the new
// settlement's payment rows.
void reverseSettlement(ProcCall& call)
{
    db::Connection& db = call.db();
    for (const char* o : RefundDocumentOutputs)
        call.out(Utf8(o), 0);
    const qint64 old = call.integer(Utf8("AD_JZDH00"));
    const qint64 refundBill = call.integer(Utf8("AD_NEWDJH"));
    const qint64 op = call.integer(Utf8("AD_CZY000"));
    const db::ResultSet heads =
        db.query(Utf8("SELECT * FROM SF_JZB000 WHERE JZDH00 = :jz") + db.dialect().forUpdate(), Binds({{"jz", old}}));
    if (heads.empty())
        return call.refuse(Utf8("退款操作失败,原因:没有被冲销的单据号!"), Utf8("JZDH00=%1").arg(old));
    const db::Row o = heads.first();
    if (!db.query(Utf8("SELECT JZDH00 FROM SF_JZB000 WHERE CXJZDH = :jz LIMIT 1"), Binds({{"jz", old}})).empty())
        return call.refuse(Utf8("该结算单已经退款,不能重复退款!"), Utf8("JZDH00=%1").arg(old));
    // An insured settlement's rest is settled with the insurer after this: its payout follows the
    // insurer's new share (SP_SF_TKJZ00_YBZF00), not the bills' self-paid part.
    const bool insured = call.str(Utf8("AS_SFYB00")).trimmed() == u"Y" ||
                         (o.str(u"YBDJH0").trimmed() != u"0" && !o.str(u"YBDJH0").trimmed().isEmpty());
    const db::ResultSet refund =
        db.query(Utf8("SELECT JZDH00 FROM SF_BRFY00 WHERE DJH000 = :djh"), Binds({{"djh", refundBill}}));
    if (refund.empty() || refund.first().integer(u"JZDH00") != 0)
        return call.refuse(Utf8("没有需要退款的项目!"), Utf8("NEWDJH=%1").arg(refundBill));
    // Every reversed line must be one of the settlement's.
    if (db.queryValue(Utf8("SELECT COUNT(*) FROM SF_FYMX00 r WHERE r.DJH000 = :djh AND NOT EXISTS (SELECT 1 FROM SF_FYMX00 m "
                           "JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 WHERE m.MXID00 = r.CXMXID AND b.JZDH00 = :jz AND m.CXBZ00 = 'T')"),
                      Binds({{"djh", refundBill}, {"jz", old}}))
            .toInt() != 0)
        return call.refuse(otherSettlement(), Utf8("NEWDJH=%1 JZDH00=%2").arg(refundBill).arg(old));
    const qint64 patient = o.integer(u"BRID00");
    const Stamp t = stampNow(db);

    // What remains of each bill of the old settlement is carried to a new bill of the new one, with
    // the prescriptions and orders it was charged for; the rest of the old lines is negated too.
    // The carried bill and lines are stamped at the refund, as their negations are: the income of a
    // period already handed in stays what it was, and the refund's period takes only the refund.
    const qint64 fresh = db.nextValue(Utf8("SQ_SF_JZB000_JZDH00"));
    const std::vector<qint64> bills = [&] {
        std::vector<qint64> v;
        for (const db::Row& b : db.query(Utf8("SELECT DJH000 FROM SF_BRFY00 WHERE JZDH00 = :jz ORDER BY DJH000"),
                                         Binds({{"jz", old}})))
            v.push_back(b.integer(u"DJH000"));
        return v;
    }();
    for (const qint64 bill : bills) {
        const db::ResultSet rest = db.query(Utf8("SELECT MXID00 FROM SF_FYMX00 m WHERE DJH000 = :djh AND ") + openLine("m") +
                                                Utf8(" ORDER BY MXID00"),
                                            Binds({{"djh", bill}}));
        if (rest.empty())
            continue;
        const qint64 carried = db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000"));
        const RefundingCashier who = RefundingCashier::of(call);
        db.exec(Utf8("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, "
                     "JZJE00, GFJE00, YBDJH0, CZYXM0, CZY000, CZYKS0, CZRQ00, CZSJ00) SELECT :djh, :jz, JFLBID, MZH000, MZID00, "
                     "BRID00, XM0000, BRFB00, 0, 0, 0, 0, YBDJH0, :czyxm, :czy, :ks, :rq, :sj FROM SF_BRFY00 "
                     "WHERE DJH000 = :from"),
                Binds({{"djh", carried}, {"jz", fresh}, {"czyxm", who.name}, {"czy", who.id}, {"ks", who.department},
                       {"rq", t.date}, {"sj", t.time}, {"from", bill}}));
        for (const db::Row& l : rest) {
            const qint64 id = l.integer(u"MXID00");
            db.exec(Utf8("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, "
                         "ZFJE00, JZJE00, GFJE00, QZFJE0, JMJE00, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, SFYDJ0, CZRQ00, CZSJ00) "
                         "SELECT :djh, :mxid, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, "
                         "QZFJE0, JMJE00, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, SFYDJ0, :rq, :sj FROM SF_FYMX00 "
                         "WHERE DJH000 = :bill AND MXID00 = :id"),
                    Binds({{"djh", carried}, {"mxid", db.nextValue(Utf8("SQ_SF_FYMX00_MXID00"))}, {"rq", t.date}, {"sj", t.time},
                           {"bill", bill}, {"id", id}}));
            if (!negateLine(db, bill, id, refundBill, "F"))
                return call.refuse(alreadyRefunded(), Utf8("MXID00=%1").arg(id));
        }
        tables::IncomeDays::forgetBill(db, carried);
        sumBill(db, carried);
        db.exec(Utf8("UPDATE YF_MZCF00 SET DJH000 = :carried WHERE DJH000 = :bill"), Binds({{"carried", carried}, {"bill", bill}}));
        db.exec(Utf8("UPDATE YJ_YW0000 SET SFDJH0 = :carried WHERE SFDJH0 = :bill"), Binds({{"carried", carried}, {"bill", bill}}));
    }

    // The old settlement negated: its negation holds the refund's bill.
    const qint64 negation = db.nextValue(Utf8("SQ_SF_JZB000_JZDH00"));
    qint64 voidRow = 0;
    if (o.integer(u"PJH000") > 0) {
        // The old invoice stays as it was handed in; its void is a negated usage row that the
        // next hand-in takes.
        voidRow = tables::InvoiceUsage::voidRecord(db, o.integer(u"PJH000"), old, op, call.str(Utf8("AS_CZYXM0")), t.date, t.time);
    }
    negateSettlement(db, negation, old, voidRow, t, op, call.str(Utf8("AS_CZYXM0")));
    sumBill(db, refundBill);
    db.exec(Utf8("UPDATE SF_BRFY00 SET JZDH00 = :neg WHERE DJH000 = :djh"), Binds({{"neg", negation}, {"djh", refundBill}}));

    // The new settlement of the rest.
    const Money total = sumOf(db, "SELECT COALESCE(SUM(HJJE00), 0) FROM SF_BRFY00 WHERE JZDH00 = :k", fresh);
    const Money selfPaid = sumOf(db, "SELECT COALESCE(SUM(ZFJE00), 0) FROM SF_BRFY00 WHERE JZDH00 = :k", fresh);
    db.exec(Utf8("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, JFLBID, HJJE00, BRZJE0, "
                 "ZFJE00, JZJE00, GFJE00, TCJJZF, GRZHZF, XJFKJE, JZY000, CZYXM0, FBBH00, YBLB00, YBBRLB, SFYB00, SFJSD0, JMJE00, "
                 "ZHKKJE) SELECT :jz, 0, JZDH00, BRID00, :rq, :sj, MZID00, YBDJH0, JFLBID, :hj, :hj, :zf, "
                 "(SELECT COALESCE(SUM(JZJE00), 0) FROM SF_BRFY00 WHERE JZDH00 = :jz), "
                 "(SELECT COALESCE(SUM(GFJE00), 0) FROM SF_BRFY00 WHERE JZDH00 = :jz), 0, 0, :zf, :czy, :czyxm, FBBH00, YBLB00, "
                 "YBBRLB, SFYB00, :jsd, (SELECT COALESCE(SUM(m.JMJE00), 0) FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 "
                 "WHERE b.JZDH00 = :jz), 0 FROM SF_JZB000 WHERE JZDH00 = :old"),
            Binds({{"jz", fresh}, {"rq", t.date}, {"sj", t.time}, {"hj", total}, {"zf", selfPaid}, {"czy", op},
                   {"czyxm", call.str(Utf8("AS_CZYXM0"))}, {"jsd", call.str(Utf8("as_SFDYFP"))}, {"old", old}}));
    bookSettlementItems(db, fresh);
    if (insured) {
        db.exec(Utf8("UPDATE SF_JZB000 SET YBDJH0 = '0', SFYB00 = 'Y' WHERE JZDH00 = :jz"), Binds({{"jz", fresh}}));
        call.out(Utf8("AD_NEWJZH"), fresh);
        call.out(Utf8("AD_ZFDJH0"), db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000")));
        return;
    }

    // The difference: exactly the self-paid part of what was refunded.
    const Money difference = selfPaid - o.money(u"ZFJE00");
    std::vector<PayoutRow> payout;
    if (o.integer(u"JFLBID") == tables::Accounts::DepositClass) {
        // A bill settled on the deposit account took its money from there and from no drawer:
        // what is refunded goes back to the account, with no payment row.
        if (difference < Money()) {
            tables::Accounts::lockOrOpen(db, patient, tables::Accounts::DepositClass, {});
            tables::Accounts::credit(db, patient, tables::Accounts::DepositClass, -difference, Money());
        } else if (difference > Money() && !tables::Accounts::debit(db, patient, tables::Accounts::DepositClass, difference,
                                                                    tables::Accounts::DebitRule::WithinArrears)) {
            return call.refuse(Utf8("病人预交金余额不足!"), Utf8("BRID00=%1").arg(patient));
        }
    } else if (systemParameter(db, "SF_TKAZFFS", Utf8("N")) == u"Y") {
        std::vector<CardPayment> cards;
        for (const db::Row& c : db.query(Utf8("SELECT JFJE00, ZPKHYH, ZPZH00 FROM SF_BRJFB0 WHERE ZFFS00 = :card AND JFJE00 > 0 "
                                              "AND JZDH00 = :jz ORDER BY DJH000"),
                                         Binds({{"jz", old}, {"card", PayMode::BankCard}})))
            cards.push_back({c.money(u"JFJE00"), c.str(u"ZPKHYH"), c.str(u"ZPZH00")});
        Money depositUsed, depositBalance;
        if (systemParameter(db, "SF_XJJZSFSYYJJ", Utf8("N")) == u"Y") {
            // The deposit paid along the chain of settlements this one reverses.
            for (qint64 s = old; s > 0;) {
                depositUsed += sumOf(db, "SELECT COALESCE(SUM(JFJE00), 0) FROM SF_BRJFB0 WHERE ZFFS00 = 19 AND JZDH00 = :k", s);
                const db::Value prior = db.queryValue(Utf8("SELECT CXJZDH FROM SF_JZB000 WHERE JZDH00 = :k"), Binds({{"k", s}}));
                s = prior.isNull() ? 0 : prior.toInt();
            }
            if (const auto account = tables::Accounts::lock(db, patient, tables::Accounts::DepositClass);
                account && account->frozen.trimmed() == u"0")
                depositBalance = account->total;
        }
        payout = planRefundPayout(difference, cards, depositUsed, depositBalance);
    } else if (difference != Money()) {
        payout.push_back({PayMode::Cash, PayMode::name(PayMode::Cash), Utf8("人民币"), difference, {}});
    }
    qint64 document = 0;
    for (const PayoutRow& p : payout) {
        const qint64 djh = db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000"));
        if (document == 0)
            document = djh;
        if (p.mode == PayMode::Deposit) {
            // The deposit account moves here, once, with the refund.
            if (p.amount < Money())
                tables::Accounts::lockOrOpen(db, patient, tables::Accounts::DepositClass, {});
            if (p.amount < Money())
                tables::Accounts::credit(db, patient, tables::Accounts::DepositClass, -p.amount, Money());
            else if (!tables::Accounts::debit(db, patient, tables::Accounts::DepositClass, p.amount,
                                              tables::Accounts::DebitRule::WithinArrears))
                return call.refuse(Utf8("病人预交金余额不足!"), Utf8("BRID00=%1").arg(patient));
        }
        tables::PaymentRow row =
            cashPayment(djh, patient, p.amount, fresh, op, call.str(Utf8("AS_CZYXM0")), t, call.integer(Utf8("AD_CZYKS0")));
        row.accountClass = p.mode == PayMode::Deposit ? 1 : 0;
        row.mode = p.mode;
        row.modeName = p.name;
        row.bank = p.mode == PayMode::BankCard ? p.category : QString();
        row.cardNo = p.cardNo;
        tables::Payments::insert(db, row);
    }

    // The new invoice, taken last: the book's row stays locked until the commit.
    const QString invoiceText = call.str(Utf8("AS_YJJXH0")).trimmed();
    if (total != Money() && !invoiceText.isEmpty() && invoiceText != u"0") {
        const auto invoice = issueInvoice(call, fresh, op, call.str(Utf8("AS_XM0000")), patient);
        if (!invoice)
            return;
        tables::InvoiceUsage::stampCashInvoice(db, *invoice, {op, call.str(Utf8("AS_CZYXM0")), t.date, t.time, selfPaid});
        db.exec(Utf8("UPDATE SF_JZB000 SET PJH000 = :pj WHERE JZDH00 = :jz"), Binds({{"pj", *invoice}, {"jz", fresh}}));
    }
    call.out(Utf8("AD_NEWJZH"), fresh);
    call.out(Utf8("AD_ZFDJH0"), document);
}

std::vector<db::ProcParam> reversalParams(std::vector<db::ProcParam> own)
{
    for (const char* p : {"AD_NEWDJH", "AD_CZY000", "AD_CZYKS0", "AD_SFCKBH", "AD_OLDJZD"})
        own.push_back(inParam(p, 0));
    for (const char* p : {"AS_XM0000", "AS_XB0000", "AS_CZYXM0", "AS_SHRXM0", "AS_SHRYY0"})
        own.push_back(inParam(p));
    return withMessages(std::move(own));
}

} // namespace

void registerRefundProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_TKJZ00_CFREG0"), reversalParams({inParam("ad_BRID00", 0), inParam("AS_BCCFH0")}),
                 reversePrescription, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_TKJZ00_YJREG0"), reversalParams({inParam("ad_BRID00", 0), inParam("AD_CXDJH0", 0)}),
                 reverseOrder, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_TKJZ00_REG000_ADD000"), reversalParams({inParam("AD_MXID00", 0), inParam("AD_DJH000", 0)}),
                 reverseFeeLine,
                 db::ProcAccess::Writes});
    std::vector<db::ProcParam> settle = {inParam("AS_XM0000"), inParam("AS_XB0000"), inParam("AD_JZDH00", 0),
                                         inParam("AD_NEWDJH", 0), inParam("AD_CZY000", 0), inParam("AS_CZYXM0"),
                                         inParam("AD_CZYKS0", 0), inParam("AS_YJJXH0", Utf8("0")), inParam("AS_SFYB00", Utf8("N")),
                                         inParam("AS_ZPZH00"), inParam("AD_FBBH00", -1), inParam("AS_YBLB00", Utf8("0")),
                                         inParam("AS_YBBRLB", Utf8("0")), inParam("as_SFDYFP", Utf8("Y")),
                                         inParam("AS_SHRXM0"), inParam("AS_SHRYY0"), inParam("AD_OLDJZD", 0)};
    for (const char* o : RefundDocumentOutputs)
        settle.push_back(outParam(o));
    r.procedure({Utf8("SP_SF_TKJZ00_REG000"), withMessages(std::move(settle)), reverseSettlement, db::ProcAccess::Writes});
}

} // namespace his::server
