/*
 * Takes back charges, both before and after settlement. Before it, a reversal starts as a pending
 * negative prescription or order, which can be deleted again or turned into money by a correction:
 * a new bill that holds the negated fee lines of the old one. A settled charge goes through
 * cancelSettlement instead, which uses the same negateShare and totalBill on each bill and then
 * returns the payments. In either case the original amounts stay and are offset by negative
 * copies, while marks and reference columns keep a whole line from being reversed twice. Two
 * further procedures deal with insurers.
 */
#include "InvoiceBook.h"
#include "Procedures.h"

#include "server/tables/IncomeDays.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Accounts.h"
#include "server/tables/PaymentModes.h"
#include "server/tables/SettlementDays.h"

// Reversals of charged orders and their corrections before settlement, the cancel of a whole
// settlement and the record of an insurer's operation. Each runs inside the caller's save, locks
// the rows it reverses first (a second station waits, then finds them done) and never commits.
namespace his::server {

namespace {

using db::ProcCall;

// Ends the procedure by throwing, so no return is needed after it. This differs from call.refuse,
// used further down, which comes back to its caller and must be followed by a return.
[[noreturn]] void refuseReversal(const QString& message, const char* procedure)
{
    throw db::DbError::refusal(message, Utf8(procedure));
}

QString operatorName(db::Connection& db, qint64 op)
{
    return db.queryValue(Utf8("SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :op"), Binds({{"op", op}})).toString().trimmed();
}

// A line still charged: neither reversed nor a reversal.
const char* const OpenFeeLine = "COALESCE(m.CXBZ00, 'Z') = 'Z'";

// The next order number from the counter row, locked for the save.
qint64 nextReversalSlipNo(db::Connection& db)
{
    // Locking the counter row makes a second caller wait here until the first save ends, so two
    // saves do not draw the same number from it.
    const db::ResultSet rows = db.query(Utf8("SELECT DQDJH0 FROM YJ_DJHJS0 WHERE DJLX00 = 'YJDJH0'") + db.dialect().forUpdate());
    const qint64 used = db.queryValue(Utf8("SELECT COALESCE(MAX(YJDJH0), 0) FROM YJ_YW0000")).toInt();
    // The larger of the counter and the highest order number in use is taken, so a counter that
    // lags behind does not hand out a number twice: counter 100 with highest order 120 gives 121.
    const qint64 next = std::max(rows.empty() ? 0 : rows.first().integer(u"DQDJH0"), used) + 1;
    // Without a counter row yet, the first number drawn creates it.
    if (rows.empty())
        db.exec(Utf8("INSERT INTO YJ_DJHJS0 (DJLX00, DQDJH0) VALUES ('YJDJH0', :no)"), Binds({{"no", next}}));
    else
        db.exec(Utf8("UPDATE YJ_DJHJS0 SET DQDJH0 = :no WHERE DJLX00 = 'YJDJH0'"), Binds({{"no", next}}));
    return next;
}

// Quantity q of Q as a ratio in ten-thousandths.
std::int64_t quantityRatio(Money part, Money whole)
{
    // A whole of zero gives a share of 0 instead of a division by zero.
    if (whole.units() == 0)
        return 0;
    // The division cuts off, so 1 of 3 gives 3333 and 2.9999 of 3 gives 9999. Only the full
    // quantity reaches 10000, and that is the value at which negateShare marks a line as wholly
    // reversed.
    return std::int64_t((__int128(part.units()) * Money::Scale) / whole.units());
}

// SP_YS_CFTY: the reversal prescription of a charged, undispensed prescription: the chosen drug
// lines negated under a new number whose BCCFH0 names the prescription.
void requestPrescriptionReversal(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString no = call.str(Utf8("P_CFLSH0")).trimmed();
    // The header lock makes a second request for the same prescription wait; it then meets the
    // reversal written by the first in the check for an existing one.
    const db::ResultSet rx =
        db.query(Utf8("SELECT * FROM YF_MZCF00 WHERE TRIM(CFLSH0) = :no") + db.dialect().forUpdate(), Binds({{"no", no}}));
    if (rx.empty())
        refuseReversal(Utf8("处方[%1]不存在!").arg(no), "SP_YS_CFTY");
    const db::Row head = rx.first();
    // State 1 is required, and a prescription that itself names another in BCCFH0 cannot be
    // reversed again.
    if (head.str(u"CFZT00").trimmed() != u"1" || !head.str(u"BCCFH0").trimmed().isEmpty())
        refuseReversal(Utf8("该处方不是收过费且未发药状态无法作冲销操作！"), "SP_YS_CFTY");
    // One reversal of whatever state blocks another, even if it took only some of the lines. After
    // undoReversal has deleted it the prescription is free again.
    if (!db.query(Utf8("SELECT 1 FROM YF_MZCF00 WHERE TRIM(BCCFH0) = :no"), Binds({{"no", no}})).empty())
        refuseReversal(Utf8("处方[%1]已经冲销,不能重复冲销!").arg(no), "SP_YS_CFTY");
    std::vector<qint64> ids;
    // The line ids arrive joined by asterisks. Parts that are not numbers are passed over, so
    // 12*x*15 gives 12 and 15; if nothing usable is left the request is refused.
    for (const QString& part : call.str(Utf8("PS_CFID00")).split(u'*', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok)
            ids.push_back(id);
    }
    if (ids.empty())
        refuseReversal(Utf8("请选择退费处方!"), "SP_YS_CFTY");
    // A 9 followed by the sequence value padded to eleven digits: 42 becomes 900000000042. Since
    // it does not start with a zero, it survives the trip through an integer in undoReversal.
    const QString fresh = Utf8("9") + QString::number(db.nextValue(Utf8("SQ_YF_MZCF00_CFLSH0"))).rightJustified(11, u'0');
    const Stamp t = stampNow(db);
    Money total;
    for (const qint64 id : ids) {
        // The prescription number is part of the condition, so an id from another prescription
        // finds no row and ends the request.
        const db::ResultSet line = db.query(Utf8("SELECT LSDJ00, YPZSL0 FROM YF_MZCFMX WHERE CFID00 = :id AND TRIM(CFLSH0) = :no"),
                                            Binds({{"id", id}, {"no", no}}));
        if (line.empty())
            refuseReversal(Utf8("处方明细[%1]不属于处方[%2]!").arg(id).arg(no), "SP_YS_CFTY");
        // The quantity in ten-thousandths serves as the ratio: 2.35 times 3 is 2.35 x 30000 /
        // 10000 = 7.05. Each line is rounded to the cent before it is added, so the header total
        // equals the sum of the rounded lines.
        const Money amount = line.first().money(u"LSDJ00").timesRatio(line.first().money(u"YPZSL0").units()).rounded(2);
        total += amount;
        // Quantity and fixed amounts change sign while price and ratio stay as they are, so price
        // times quantity comes out negative by itself.
        db.exec(Utf8("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, CFDW00, LSDJ00, YPZSL0, ZFBL00, GFJE00, "
                     "QZFJE0, JZJE00, THBZ00, YYSJ00, YYSJDW, CSL000, JLDW00, PCMC00, YPDLBH, ZHL000, SFZBY0, GJDJ00, PFDJ00, "
                     "YBLB00) SELECT :fresh, :cflsh, YPNM00, YPMC00, YPGG00, CFDW00, LSDJ00, -YPZSL0, ZFBL00, -GFJE00, -QZFJE0, "
                     "-JZJE00, THBZ00, YYSJ00, YYSJDW, CSL000, JLDW00, PCMC00, YPDLBH, ZHL000, SFZBY0, GJDJ00, PFDJ00, YBLB00 "
                     "FROM YF_MZCFMX WHERE CFID00 = :id"),
                Binds({{"fresh", db.nextValue(Utf8("SQ_YS_CFMX00_CFID00"))}, {"cflsh", fresh}, {"id", id}}));
    }
    // The header comes after the lines because it needs their total. State 0 and an empty DJH000
    // make it pending, and BCCFH0 takes the number of the original, which is how
    // correctPrescription finds it.
    db.exec(Utf8("INSERT INTO YF_MZCF00 (CFLSH0, SFXJJZ, BCCFH0, CFZT00, BRID00, GHID00, GHH000, BRXM00, XB0000, ZYDJS0, ZYMRCS, "
                 "YPDLBH, YFBMBH, YSGZH0, YSXM00, SRRQ00, CFZJE0, SRSJ00, ZYDJFY, DJH000, THBZ00, TSBZBH, SFCKBH, SFKSLY, CSRQ00, "
                 "CFSRBZ, SSKS00, GHKS00, ZYTS00, CZY000, CFXZ00) SELECT :fresh, '0', CFLSH0, '0', BRID00, GHID00, GHH000, BRXM00, "
                 "XB0000, ZYDJS0, ZYMRCS, YPDLBH, YFBMBH, YSGZH0, YSXM00, :rq, :je, :sj, 0, NULL, '0', TSBZBH, SFCKBH, SFKSLY, "
                 "CSRQ00, CFSRBZ, SSKS00, GHKS00, ZYTS00, :czy, CFXZ00 FROM YF_MZCF00 WHERE TRIM(CFLSH0) = :no"),
            Binds({{"fresh", fresh}, {"rq", t.date}, {"je", -total}, {"sj", t.time}, {"czy", call.integer(Utf8("P_CZYBH0"))},
                   {"no", no}}));
    call.out(Utf8("P_OUT_CFLSH0"), fresh);
}

// SP_YJ_YWCX00: the reversal order of a quantity of a charged order, its priced lines negated in
// proportion; the order counts what is reversed.
void reverseOrderQuantity(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 no = call.integer(Utf8("PYJDJH0"));
    // The lock covers the reading of CXSL00 as well as its update at the end, so two stations
    // cannot both use up the same remaining quantity.
    const db::ResultSet rows =
        db.query(Utf8("SELECT * FROM YJ_YW0000 WHERE YJDJH0 = :no") + db.dialect().forUpdate(), Binds({{"no", no}}));
    if (rows.empty())
        refuseReversal(Utf8("医技单[%1]不存在!").arg(no), "SP_YJ_YWCX00");
    const db::Row o = rows.first();
    // A filled CXDJH0 means this order is itself a reversal.
    if (!o.value(u"CXDJH0").isNull() && o.integer(u"CXDJH0") != 0)
        refuseReversal(Utf8("冲销单[%1]不能再冲销!").arg(no), "SP_YJ_YWCX00");
    if (o.integer(u"SFDJH0") == 0)
        refuseReversal(Utf8("医技单[%1]尚未收费,不能冲销!").arg(no), "SP_YJ_YWCX00");
    const Money quantity = call.money(Utf8("PCXSL00"));
    const Money ordered = o.money(u"SL0000");
    // Earlier reversals count against the order: with 5 ordered and 2 reversed, 3 remain and a
    // request for 4 is refused.
    const Money remaining = ordered - o.money(u"CXSL00");
    if (quantity <= Money())
        refuseReversal(Utf8("冲消数量不正确请重新输入"), "SP_YJ_YWCX00");
    if (quantity > remaining)
        refuseReversal(Utf8("冲销数量(%1)不能大于可冲销数量(%2)!").arg(quantity.plainText(), remaining.plainText()), "SP_YJ_YWCX00");
    // The number is drawn after the checks, so a refused request neither uses one up nor holds the
    // counter row.
    const qint64 fresh = nextReversalSlipNo(db);
    const qint64 op = call.integer(Utf8("PCZY000"));
    const Stamp t = stampNow(db);
    // The copy carries the negative quantity, names the original in CXDJH0 and has 0 in SFDJH0;
    // that 0 is what keeps it pending for correctOrder and undoReversal.
    db.exec(Utf8("INSERT INTO YJ_YW0000 (YJDJH0, YJFZH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, ZLXMJC, BWMCBZ, SFDJH0, CXDJH0, "
                 "XMZT00, ZLDCCF, KDKSBH, YJKSBH, KDYS00, KDYSXM, KDRQ00, KDSJ00, TSBZBH, BRXM00, XB0000, CSRQ00, SL0000, LRXM00, "
                 "BWMC00, BZ0000, ZXKS00, CXSL00) SELECT :fresh, :fresh, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, ZLXMJC, BWMCBZ, 0, "
                 "YJDJH0, '1', ZLDCCF, :ks, YJKSBH, :czy, :czyxm, :rq, :sj, TSBZBH, BRXM00, XB0000, CSRQ00, :sl, :czyxm, BWMC00, "
                 "BZ0000, ZXKS00, 0 FROM YJ_YW0000 WHERE YJDJH0 = :no"),
            Binds({{"fresh", fresh}, {"ks", call.integer(Utf8("PCZYKS0"))}, {"czy", op}, {"czyxm", operatorName(db, op)},
                   {"rq", t.date}, {"sj", t.time}, {"sl", -quantity}, {"no", no}}));
    // The share is taken of the ordered quantity, not of what remains, because the priced lines of
    // the original stand for the full order: 2 of 5 is 4000.
    const std::int64_t ratio = quantityRatio(quantity, ordered);
    for (const db::Row& l : db.query(Utf8("SELECT * FROM YJ_YWJJ00 WHERE YJDJH0 = :no AND COALESCE(CXBZ00, '0') = '0' ORDER BY ID0000"),
                                     Binds({{"no", no}}))) {
        // At a ratio of 4000 a part of 30.00 becomes -12.00. Each part is rounded to the cent by
        // itself; the count SFCS00 below is scaled without that rounding, since it is a quantity.
        const auto part = [&](const char16_t* c) { return -l.money(c).timesRatio(ratio).rounded(2); };
        db.exec(Utf8("INSERT INTO YJ_YWJJ00 (ID0000, YJDJH0, YJFZH0, SFXMID, SFXX00, SFCS00, GDBZ00, FJFYBZ, JJJE00, ZFBL00, ZFJE00, "
                     "JZJE00, GFJE00, JMJE00, QZFJE0, SFSX00, YBBZ00, CXBZ00) SELECT :id, :fresh, :fresh, SFXMID, SFXX00, :cs, "
                     "GDBZ00, FJFYBZ, JJJE00, ZFBL00, :zf, :jz, :gf, :jm, :qzf, SFSX00, YBBZ00, '0' FROM YJ_YWJJ00 WHERE ID0000 = :from"),
                Binds({{"id", db.nextValue(Utf8("SQ_YJ_YWJJ00_ID0000"))}, {"fresh", fresh},
                       {"cs", -l.money(u"SFCS00").timesRatio(ratio)}, {"zf", part(u"ZFJE00")}, {"jz", part(u"JZJE00")},
                       {"gf", part(u"GFJE00")}, {"jm", part(u"JMJE00")}, {"qzf", part(u"QZFJE0")},
                       {"from", l.integer(u"ID0000")}}));
    }
    // Keeps the count that the remaining quantity is worked out from; undoReversal lowers it
    // again.
    db.exec(Utf8("UPDATE YJ_YW0000 SET CXSL00 = COALESCE(CXSL00, 0) + :sl WHERE YJDJH0 = :no"), Binds({{"sl", quantity}, {"no", no}}));
}

// SP_YJ_CXCX00_BFCX00: a reversal row nobody has corrected or refunded yet is taken back.
void undoReversal(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 no = call.integer(Utf8("PYJDJH0"));
    // One number serves both kinds of document. It is tried as text among the reversal
    // prescriptions first, and only if none is found there as an order.
    const QString text = QString::number(no);
    const db::ResultSet rx = db.query(Utf8("SELECT CFZT00, DJH000 FROM YF_MZCF00 WHERE TRIM(CFLSH0) = :no AND BCCFH0 IS NOT NULL") +
                                          db.dialect().forUpdate(),
                                      Binds({{"no", text}}));
    if (!rx.empty()) {
        const QString state = rx.first().str(u"CFZT00").trimmed();
        // Only states 0 and 5 without a bill can be taken back, the same two states that
        // correctPrescription accepts. Once corrected, the reversal carries a bill number and
        // stays.
        if ((state != u"0" && state != u"5") || rx.first().integer(u"DJH000") != 0)
            refuseReversal(Utf8("冲销处方[%1]已处理,不能撤消!").arg(text), "SP_YJ_CXCX00_BFCX00");
        // The original prescription needs no update, as its reversal exists only through these
        // rows. Lines go before the header they belong to.
        db.exec(Utf8("DELETE FROM YF_MZCFMX WHERE TRIM(CFLSH0) = :no"), Binds({{"no", text}}));
        db.exec(Utf8("DELETE FROM YF_MZCF00 WHERE TRIM(CFLSH0) = :no"), Binds({{"no", text}}));
        return;
    }
    const db::ResultSet yj = db.query(Utf8("SELECT CXDJH0, SFDJH0, SL0000 FROM YJ_YW0000 WHERE YJDJH0 = :no AND CXDJH0 IS NOT NULL") +
                                          db.dialect().forUpdate(),
                                      Binds({{"no", no}}));
    if (yj.empty())
        refuseReversal(Utf8("冲销单[%1]不存在!").arg(text), "SP_YJ_CXCX00_BFCX00");
    // A bill number here means correctOrder has already put the reversal on a bill.
    if (yj.first().integer(u"SFDJH0") != 0)
        refuseReversal(Utf8("冲销单[%1]已处理,不能撤消!").arg(text), "SP_YJ_CXCX00_BFCX00");
    const qint64 of = yj.first().integer(u"CXDJH0");
    // The result is not used; the query is there for its lock on the original order, whose count
    // is changed next.
    db.query(Utf8("SELECT YJDJH0 FROM YJ_YW0000 WHERE YJDJH0 = :of") + db.dialect().forUpdate(), Binds({{"of", of}}));
    // The reversal's quantity is negative, so adding it gives the quantity back: a count of 3 plus
    // -2 leaves 1.
    db.exec(Utf8("UPDATE YJ_YW0000 SET CXSL00 = COALESCE(CXSL00, 0) + :sl WHERE YJDJH0 = :of"),
            Binds({{"sl", yj.first().money(u"SL0000")}, {"of", of}}));
    db.exec(Utf8("DELETE FROM YJ_YWJJ00 WHERE YJDJH0 = :no"), Binds({{"no", no}}));
    db.exec(Utf8("DELETE FROM YJ_YW0000 WHERE YJDJH0 = :no"), Binds({{"no", no}}));
}

// The unsettled bill of a correction, made from the bill it corrects.
qint64 correctionBill(ProcCall& call, qint64 fromBill)
{
    // Writes only the header, with zero totals and JZDH00 at 0. The caller adds the lines and then
    // calls totalBill. The header is copied from the old bill by a select, so that bill must
    // exist, which lockUnsettledBill has checked beforehand.
    db::Connection& db = call.db();
    const qint64 bill = db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000"));
    const Stamp t = stampNow(db);
    db.exec(Utf8("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, "
                 "GFJE00, YBDJH0, CXDJH0, CXPJR0, CZYXM0, CZY000, CZYKS0, CZRQ00, CZSJ00) SELECT :djh, 0, JFLBID, MZH000, MZID00, "
                 "BRID00, XM0000, BRFB00, 0, 0, 0, 0, YBDJH0, DJH000, :shr, :czyxm, :czy, :ks, :rq, :sj FROM SF_BRFY00 WHERE DJH000 = :from"),
            Binds({{"djh", bill}, {"shr", call.str(Utf8("AS_SHRXM0"))}, {"czyxm", call.str(Utf8("AS_CZYXM0"))},
                   {"czy", call.integer(Utf8("AD_CZY000"))}, {"ks", call.integer(Utf8("AD_CZYKS0"))}, {"rq", t.date},
                   {"sj", t.time}, {"from", fromBill}}));
    return bill;
}

// The negated copy (CXBZ00 'C') of a share of one line into `intoBill`; the whole line reversed
// marks it 'T'. False when it is no longer open.
bool negateShare(db::Connection& db, qint64 bill, qint64 line, qint64 intoBill, std::int64_t ratio)
{
    // OpenFeeLine refers to the table by the alias m, so a query that uses it has to give
    // SF_FYMX00 that alias.
    const db::ResultSet rows = db.query(Utf8("SELECT * FROM SF_FYMX00 m WHERE DJH000 = :djh AND MXID00 = :id AND ") + Utf8(OpenFeeLine),
                                        Binds({{"djh", bill}, {"id", line}}));
    if (rows.empty())
        return false;
    const db::Row& l = rows.first();
    // At a ratio of 6000 an amount of 50.00 turns into -30.00. The quantity is scaled separately,
    // without rounding to cents.
    const auto part = [&](const char16_t* c) { return -l.money(c).timesRatio(ratio).rounded(2); };
    const Stamp t = stampNow(db);
    // CXMXID keeps the id of the source line, and the mark C keeps the copy from being picked as
    // an open line itself.
    db.exec(Utf8("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, "
                 "GFJE00, QZFJE0, JMJE00, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, CXBZ00, SFYDJ0, CZRQ00, CZSJ00, CXMXID) SELECT :into, "
                 ":mxid, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, :sl, :hj, :zf, :jz, :gf, :qzf, :jm, ZFBL00, KDKS00, KDYS00, ZXKS00, "
                 "ZXYS00, 'C', SFYDJ0, :rq, :sj, MXID00 FROM SF_FYMX00 WHERE DJH000 = :djh AND MXID00 = :id"),
            Binds({{"into", intoBill}, {"mxid", db.nextValue(Utf8("SQ_SF_FYMX00_MXID00"))}, {"sl", -l.money(u"XMSL00").timesRatio(ratio)},
                   {"hj", part(u"HJJE00")}, {"zf", part(u"ZFJE00")}, {"jz", part(u"JZJE00")}, {"gf", part(u"GFJE00")},
                   {"qzf", part(u"QZFJE0")}, {"jm", part(u"JMJE00")}, {"rq", t.date}, {"sj", t.time}, {"djh", bill}, {"id", line}}));
    // The day is that of the reversal, because the negated line is dated today and not on the day
    // of the original charge.
    tables::IncomeDays::forgetDay(db, t.date);
    // A partial share leaves the source line unmarked and therefore still open. Only a ratio of
    // 10000 or more closes it.
    if (ratio >= Money::Scale)
        db.exec(Utf8("UPDATE SF_FYMX00 SET CXBZ00 = 'T' WHERE DJH000 = :djh AND MXID00 = :id"), Binds({{"djh", bill}, {"id", line}}));
    return true;
}

// Recomputes the four totals of a bill from its fee lines, so it has to run after the last line is
// written. A bill without lines gets zeros instead of nulls.
void totalBill(db::Connection& db, qint64 bill)
{
    db.exec(Utf8("UPDATE SF_BRFY00 SET HJJE00 = (SELECT COALESCE(SUM(HJJE00), 0) FROM SF_FYMX00 WHERE DJH000 = :djh), "
                 "ZFJE00 = (SELECT COALESCE(SUM(ZFJE00), 0) FROM SF_FYMX00 WHERE DJH000 = :djh), "
                 "JZJE00 = (SELECT COALESCE(SUM(JZJE00), 0) FROM SF_FYMX00 WHERE DJH000 = :djh), "
                 "GFJE00 = (SELECT COALESCE(SUM(GFJE00), 0) FROM SF_FYMX00 WHERE DJH000 = :djh) WHERE DJH000 = :djh"),
            Binds({{"djh", bill}}));
}

// The bill a correction takes from, locked; a refusal when it is settled or gone.
bool lockUnsettledBill(ProcCall& call, qint64 bill, const QString& what)
{
    db::Connection& db = call.db();
    // The row stays locked after the check, so the bill cannot be given a settlement number while
    // its lines are being reversed.
    const db::ResultSet head =
        db.query(Utf8("SELECT JZDH00 FROM SF_BRFY00 WHERE DJH000 = :djh") + db.dialect().forUpdate(), Binds({{"djh", bill}}));
    // On false the refusal is already set on the call, so the caller just returns.
    if (head.empty()) {
        call.refuse(Utf8("%1没有收费记录,不能更正!").arg(what), Utf8("DJH000=%1").arg(bill));
        return false;
    }
    if (head.first().integer(u"JZDH00") != 0) {
        call.refuse(Utf8("%1已经结算,请到退款处理中退款!").arg(what), Utf8("DJH000=%1").arg(bill));
        return false;
    }
    return true;
}

// Every open line of the bill reversed (in the ratio) into a new unsettled bill; 0 after a refusal.
qint64 correctBill(ProcCall& call, qint64 bill, std::int64_t ratio, const QString& what)
{
    db::Connection& db = call.db();
    if (!lockUnsettledBill(call, bill, what))
        return 0;
    const db::ResultSet lines =
        db.query(Utf8("SELECT MXID00 FROM SF_FYMX00 m WHERE DJH000 = :djh AND ") + Utf8(OpenFeeLine) + Utf8(" ORDER BY MXID00"),
                 Binds({{"djh", bill}}));
    // Tested before correctionBill runs, so a bill with nothing left to correct does not leave an
    // empty correction behind.
    if (lines.empty()) {
        call.refuse(Utf8("%1没有可以更正的费用!").arg(what), Utf8("DJH000=%1").arg(bill));
        return 0;
    }
    const qint64 into = correctionBill(call, bill);
    for (const db::Row& l : lines)
        negateShare(db, bill, l.integer(u"MXID00"), into, ratio);
    // The totals can be summed only now, once the negated lines are in place.
    totalBill(db, into);
    return into;
}

// SP_SF_BRTF00_CFD000: the pending reversal prescription of AS_CFLSH0 corrected on its unsettled bill.
void correctPrescription(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString no = call.str(Utf8("AS_CFLSH0")).trimmed();
    // Besides finding the pending reversal, this locks it, so undoReversal cannot delete it
    // halfway through the correction.
    const db::ResultSet reversal = db.query(Utf8("SELECT CFLSH0 FROM YF_MZCF00 WHERE TRIM(BCCFH0) = :no AND CFZT00 IN ('0', '5')") +
                                                db.dialect().forUpdate(),
                                            Binds({{"no", no}}));
    if (reversal.empty())
        return call.refuse(Utf8("处方[%1]没有待审批的冲销处方!").arg(no), Utf8("BCCFH0=%1").arg(no));
    // The bill is read from the original prescription, because the pending reversal has none of
    // its own yet.
    const qint64 bill = db.queryValue(Utf8("SELECT DJH000 FROM YF_MZCF00 WHERE TRIM(CFLSH0) = :no"), Binds({{"no", no}})).toInt();
    // The full ratio is used, so every open line on that bill is negated whole and marked T.
    const qint64 into = correctBill(call, bill, Money::Scale, Utf8("处方[%1]").arg(no));
    if (into == 0)
        return;
    // State 1 and the new bill number end the pending state: a second run finds nothing to
    // correct, and undoReversal refuses.
    db.exec(Utf8("UPDATE YF_MZCF00 SET CFZT00 = '1', DJH000 = :djh WHERE TRIM(BCCFH0) = :no AND CFZT00 IN ('0', '5')"),
            Binds({{"djh", into}, {"no", no}}));
}

// SP_SF_YJGZ00_YJD000: the pending reversal orders of AD_CXDJH0 corrected on its unsettled bill,
// each in the share of the order it reverses.
void correctOrder(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 no = call.integer(Utf8("AD_CXDJH0"));
    const db::ResultSet order = db.query(Utf8("SELECT SFDJH0, SL0000 FROM YJ_YW0000 WHERE YJDJH0 = :no"), Binds({{"no", no}}));
    // Several partial reversals of one order can be waiting; they are locked and handled together.
    const db::ResultSet reversals = db.query(Utf8("SELECT YJDJH0, SL0000 FROM YJ_YW0000 WHERE CXDJH0 = :no AND COALESCE(SFDJH0, 0) = 0 "
                                                  "ORDER BY YJDJH0") +
                                                 db.dialect().forUpdate(),
                                             Binds({{"no", no}}));
    if (order.empty() || reversals.empty())
        return call.refuse(Utf8("医技单[%1]没有待审批的冲销单!").arg(no), Utf8("CXDJH0=%1").arg(no));
    // Reversal quantities are negative, so subtracting them builds a positive sum: -1 and -2 give
    // 3.
    Money reversed;
    for (const db::Row& r : reversals)
        reversed -= r.money(u"SL0000");
    // With 3 of 5 ordered reversed the ratio is 6000, so a bill line of 50.00 gets a counterpart
    // of -30.00 and stays open for later reversals.
    const qint64 into = correctBill(call, order.first().integer(u"SFDJH0"), quantityRatio(reversed, order.first().money(u"SL0000")),
                                    Utf8("医技单[%1]").arg(no));
    if (into == 0)
        return;
    // The reversals all get the one correction bill. The condition matches that of the query
    // above, and the nonzero bill number takes them out of the pending set.
    db.exec(Utf8("UPDATE YJ_YW0000 SET SFDJH0 = :djh WHERE CXDJH0 = :no AND COALESCE(SFDJH0, 0) = 0"), Binds({{"djh", into}, {"no", no}}));
}

// SP_SF_BRTF00_REG000: one unsettled fee line flagged for correction reversed.
void correctFeeLine(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 line = call.integer(Utf8("AD_FYMXID"));
    const qint64 bill = call.integer(Utf8("AD_DJH000"));
    if (!lockUnsettledBill(call, bill, Utf8("费用明细[%1]").arg(line)))
        return;
    // Refused before anything is written: the run's other items stay in the same save.
    if (db.query(Utf8("SELECT 1 FROM SF_FYMX00 m WHERE DJH000 = :djh AND MXID00 = :id AND ") + Utf8(OpenFeeLine),
                 Binds({{"djh", bill}, {"id", line}}))
            .empty())
        return call.refuse(Utf8("费用明细[%1]已经更正,不能重复更正!").arg(line), Utf8("MXID00=%1").arg(line));
    // The check above found the line open and the bill is locked, so the result of negateShare
    // needs no test. The new bill holds just this one negated line.
    const qint64 into = correctionBill(call, bill);
    negateShare(db, bill, line, into, Money::Scale);
    totalBill(db, into);
}

// Whether a settlement that names another (CXJZDH) reverses it: the negation of a cancel or a
// refund. The re-settlement of what a partial refund left names the refunded settlement too, but
// is a settlement of its own.
bool reversesAnother(db::Connection& db, const db::Row& s)
{
    // The test is left to the shared condition from SettlementDays, applied to this one
    // settlement. cancelSettlement uses it twice: to refuse cancelling a reversal, and to know
    // where the chain of payments ends.
    return !db.query(Utf8("SELECT 1 FROM SF_JZB000 s WHERE s.JZDH00 = :jz AND ") + tables::SettlementDays::reversal(Utf8("s")),
                     Binds({{"jz", s.integer(u"JZDH00")}}))
                .empty();
}

// SP_SF_CANCEL_JS0000: the whole settlement reversed: a negated settlement naming it (CXJZDH), its
// bills negated and opened again unsettled, its payments paid back and its invoice voided.
void cancelSettlement(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 old = call.integer(Utf8("AD_JZDH00"));
    const qint64 op = call.integer(Utf8("AD_CZY000"));
    const QString opName = call.str(Utf8("AS_CZYXM0"));
    // The settlement is locked before the checks, so a second cancel waits and then meets the
    // negation of the first in the search for a settlement that names this one.
    const db::ResultSet heads = db.query(Utf8("SELECT * FROM SF_JZB000 WHERE JZDH00 = :jz") + db.dialect().forUpdate(), Binds({{"jz", old}}));
    if (heads.empty())
        return call.refuse(Utf8("结算单[%1]不存在!").arg(old), Utf8("JZDH00=%1").arg(old));
    const db::Row o = heads.first();
    // A negative total alone is enough to refuse; the second test also catches reversals whose
    // total is not below zero.
    if (o.money(u"HJJE00") < Money() || reversesAnother(db, o))
        return call.refuse(Utf8("结算单[%1]是冲销结算,不能取消!").arg(old), Utf8("JZDH00=%1").arg(old));
    // A settlement that names this one may be a cancel or a refund. Either way its money has
    // already been dealt with, so it cannot be cancelled again.
    if (!db.query(Utf8("SELECT JZDH00 FROM SF_JZB000 WHERE CXJZDH = :jz LIMIT 1"), Binds({{"jz", old}})).empty())
        return call.refuse(Utf8("结算单[%1]已经取消或退款,不能重复取消!").arg(old), Utf8("JZDH00=%1").arg(old));
    const qint64 patient = o.integer(u"BRID00");
    const Stamp t = stampNow(db);
    // Drawn early because the negated bills and the payments paid back refer to it before
    // negateSettlement is called at the end.
    const qint64 negation = db.nextValue(Utf8("SQ_SF_JZB000_JZDH00"));
    // The negated bills are the cancelling cashier's, stamped at the cancellation, as a refund's
    // are: the money he pays back and the income it takes off land on his day, whoever charged.
    const db::ResultSet staff = db.query(Utf8("SELECT BMBH00 FROM BM_YGBM00 WHERE YGBH00 = :op"), Binds({{"op", op}}));
    // If the operator has no staff row the department is left without a value, and COALESCE in the
    // insert then keeps the one from the original bill.
    const db::Value opDepartment = staff.empty() ? db::Value() : db::Value(staff.first().integer(u"BMBH00"));

    for (const db::Row& b : db.query(Utf8("SELECT DJH000 FROM SF_BRFY00 WHERE JZDH00 = :jz ORDER BY DJH000"), Binds({{"jz", old}}))) {
        const qint64 bill = b.integer(u"DJH000");
        // Each bill gets two successors. A bill of 80.00 leads to one of -80.00 under the negation
        // and one of 80.00 that is unsettled, so the patient can be charged again or have it
        // corrected.
        const qint64 back = db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000"));
        const qint64 reopened = db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000"));
        db.exec(Utf8("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, "
                     "JZJE00, GFJE00, YBDJH0, CXDJH0, CZYXM0, CZY000, CZYKS0, CZRQ00, CZSJ00) SELECT :djh, :jz, JFLBID, MZH000, "
                     "MZID00, BRID00, XM0000, BRFB00, 0, 0, 0, 0, '0', DJH000, :czyxm, :czy, COALESCE(:ks, CZYKS0), :rq, :sj "
                     "FROM SF_BRFY00 WHERE DJH000 = :from"),
                Binds({{"djh", back}, {"jz", negation}, {"czyxm", opName}, {"czy", op}, {"ks", opDepartment}, {"rq", t.date},
                       {"sj", t.time}, {"from", bill}}));
        // Unlike the negated bill, the reopened one keeps the cashier, date and time of the
        // original, and JZDH00 is 0.
        db.exec(Utf8("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, "
                     "JZJE00, GFJE00, YBDJH0, CXDJH0, CZYXM0, CZY000, CZYKS0, CZRQ00, CZSJ00) SELECT :djh, 0, JFLBID, MZH000, "
                     "MZID00, BRID00, XM0000, BRFB00, 0, 0, 0, 0, '0', DJH000, CZYXM0, CZY000, CZYKS0, CZRQ00, CZSJ00 "
                     "FROM SF_BRFY00 WHERE DJH000 = :from"),
                Binds({{"djh", reopened}, {"from", bill}}));
        for (const db::Row& l : db.query(Utf8("SELECT MXID00 FROM SF_FYMX00 m WHERE DJH000 = :djh AND ") + Utf8(OpenFeeLine) +
                                             Utf8(" ORDER BY MXID00"),
                                         Binds({{"djh", bill}}))) {
            const qint64 id = l.integer(u"MXID00");
            // The line open again keeps its reduction: the patient is not asked for it twice.
            db.exec(Utf8("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, "
                         "JZJE00, GFJE00, QZFJE0, JMJE00, JMBZ00, JMSHR0, JMSHID, JMYY00, JMRQ00, ZFBL00, KDKS00, KDYS00, ZXKS00, "
                         "ZXYS00, CXBZ00, SFYDJ0, CZRQ00, CZSJ00) SELECT :djh, :mxid, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, "
                         "HJJE00, ZFJE00, JZJE00, GFJE00, QZFJE0, JMJE00, JMBZ00, JMSHR0, JMSHID, JMYY00, JMRQ00, ZFBL00, KDKS00, "
                         "KDYS00, ZXKS00, ZXYS00, CXBZ00, SFYDJ0, CZRQ00, CZSJ00 FROM SF_FYMX00 WHERE DJH000 = :bill AND MXID00 = :id"),
                    Binds({{"djh", reopened}, {"mxid", db.nextValue(Utf8("SQ_SF_FYMX00_MXID00"))}, {"bill", bill}, {"id", id}}));
            // Must follow the copy above. It marks the source line T, and the copy takes CXBZ00
            // from the source, so in the other order the reopened line would no longer count as
            // open.
            negateShare(db, bill, id, back, Money::Scale);
        }
        // The reopened lines carry the dates of their source lines, which the call for today's
        // date in negateShare does not cover. It comes after the loop, when the lines are there.
        tables::IncomeDays::forgetBill(db, reopened);
        totalBill(db, back);
        totalBill(db, reopened);
        // Prescriptions and orders now point at the reopened bill, which is where
        // correctPrescription and correctOrder will look for the fee lines.
        db.exec(Utf8("UPDATE YF_MZCF00 SET DJH000 = :to WHERE DJH000 = :bill"), Binds({{"to", reopened}, {"bill", bill}}));
        db.exec(Utf8("UPDATE YJ_YW0000 SET SFDJH0 = :to WHERE SFDJH0 = :bill"), Binds({{"to", reopened}, {"bill", bill}}));
    }

    // What the patient paid is paid back under the negation; the deposit goes back to his account.
    // A re-settlement was paid by the settlement it came from, less what its refund paid out:
    // the payments along that chain are paid back.
    std::vector<qint64> paidBy{old};
    // If settlement 300 names 200 without reversing it, and 200 names none, both are collected.
    // The walk stops at a settlement that names no other, at one that is a reversal, or where the
    // named row is not found.
    for (db::Row s = o; s.integer(u"CXJZDH") != 0 && !reversesAnother(db, s);) {
        const db::ResultSet prior = db.query(Utf8("SELECT * FROM SF_JZB000 WHERE JZDH00 = :jz"), Binds({{"jz", s.integer(u"CXJZDH")}}));
        if (prior.empty())
            break;
        s = prior.first();
        paidBy.push_back(s.integer(u"JZDH00"));
    }
    // A bill settled on the deposit account took its money from there and from no drawer, as the
    // refund treats it: the self-paid part goes back to the account.
    if (o.integer(u"JFLBID") == tables::Accounts::DepositClass && o.money(u"ZFJE00") > Money()) {
        // The account is locked, or opened if need be, before the credit.
        tables::Accounts::lockOrOpen(db, patient, tables::Accounts::DepositClass, {});
        tables::Accounts::credit(db, patient, tables::Accounts::DepositClass, o.money(u"ZFJE00"), Money());
    }
    std::vector<db::Row> payments;
    for (const qint64 jz : paidBy)
        for (const db::Row& p : db.query(Utf8("SELECT * FROM SF_BRJFB0 WHERE JZDH00 = :jz ORDER BY DJH000"), Binds({{"jz", jz}})))
            payments.push_back(p);
    for (const db::Row& p : payments) {
        const Money amount = p.money(u"JFJE00");
        // A deposit payment can have either sign. Along a chain with 100.00 taken from the deposit
        // and 30.00 given back earlier, the first is credited and the second debited, so the
        // account gains 70.00. The debit can fail, and then the cancel is refused.
        if (p.integer(u"ZFFS00") == tables::PayMode::Deposit && amount != Money()) {
            if (amount > Money())
                tables::Accounts::credit(db, patient, tables::Accounts::DepositClass, amount, Money());
            else if (!tables::Accounts::debit(db, patient, tables::Accounts::DepositClass, -amount,
                                              tables::Accounts::DebitRule::WithinArrears))
                return call.refuse(Utf8("病人预交金余额不足!"), Utf8("BRID00=%1").arg(patient));
        }
        const std::optional<tables::PaymentRow> paid = tables::Payments::read(db, p.integer(u"DJH000"));
        // Starts from the negated payment, then sets the card number from the original and makes
        // the row today's, the cancelling operator's and part of the negation. Without the new
        // settlement number it would not count toward the reversal.
        tables::PaymentRow back = tables::Payments::negation(*paid);
        back.cardNo = paid->cardNo;
        back.date = t.date;
        back.time = t.time;
        back.settlement = negation;
        back.operatorId = op;
        back.operatorName = opName;
        tables::Payments::insert(db, back);
    }

    // Stays 0 if the settlement has no invoice number above zero, and is passed on in that form.
    qint64 voidRow = 0;
    if (o.integer(u"PJH000") > 0) {
        voidRow = tables::InvoiceUsage::voidRecord(db, o.integer(u"PJH000"), old, op, opName, t.date, t.time);
    }
    negateSettlement(db, negation, old, voidRow, t, op, opName);
}

// SP_ZY_YBREPLY_REG000: one operation of the insurer recorded (JSZT00 '1' until a later step uses it).
void recordInsuranceOperation(ProcCall& call)
{
    // Parameters and columns do not pair up by name: AD_JSDJH0 goes to JZDH00, AD_QSDJH0 to
    // DJH000, AD_SBTCJJ to SBTJJE and AD_SBGRZH to SBZHJE.
    db::Connection& db = call.db();
    db.exec(Utf8("INSERT INTO BM_YBJS00 (JSID00, CZLBMC, MZZYBZ, JSZT00, BRID00, YBDJH0, JZDH00, DJH000, ZFJE00, TCJJZF, GRZHZF, "
                 "YBXJZF, SBTJJE, SBZHJE) VALUES (:id, :op, :mzzy, :state, :brid, :doc, :jz, :djh, :zf, :tc, :gr, :xj, :sbtj, :sbzh)"),
            Binds({{"id", db.nextValue(Utf8("SQ_BM_YBJS00_JSID00"))}, {"op", call.str(Utf8("AD_CZLBMC")).trimmed()},
                   {"mzzy", call.str(Utf8("AD_MZZYBZ")).trimmed()}, {"state", call.str(Utf8("AD_CZBZ00")).trimmed()},
                   {"brid", call.integer(Utf8("AD_BRID00"))}, {"doc", call.str(Utf8("AD_YBDJH0")).trimmed()},
                   {"jz", call.integer(Utf8("AD_JSDJH0"))}, {"djh", call.integer(Utf8("AD_QSDJH0"))},
                   {"zf", call.money(Utf8("AD_ZFJE00"))}, {"tc", call.money(Utf8("AD_TCJJZF"))}, {"gr", call.money(Utf8("AD_GRZHZF"))},
                   {"xj", call.money(Utf8("AD_YBXJZF"))}, {"sbtj", call.money(Utf8("AD_SBTCJJ"))},
                   {"sbzh", call.money(Utf8("AD_SBGRZH"))}}));
}

// SP_SF_TKJZ00_YBZF00: an insured refund's payout, once the insurer settled the rest: the change
// in the patient's own share between the old settlement and the new one, from the settlements
// themselves, booked under the refund's payment document.
void bookInsuredRefundPayout(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 old = call.integer(Utf8("AD_JZDH00"));
    const qint64 fresh = call.integer(Utf8("AD_NEWJZH"));
    // One query reads and locks both settlements, so a second payout for the same pair waits here
    // and then finds the payment already booked.
    const db::ResultSet rows = db.query(Utf8("SELECT JZDH00, BRID00, COALESCE(ZFJE00, 0) AS ZFJE00 FROM SF_JZB000 WHERE JZDH00 IN (:old, :fresh)") +
                                            db.dialect().forUpdate(),
                                        Binds({{"old", old}, {"fresh", fresh}}));
    Money before, after;
    qint64 patient = 0;
    int found = 0;
    for (const db::Row& r : rows) {
        (r.integer(u"JZDH00") == old ? before : after) = r.money(u"ZFJE00");
        patient = r.integer(u"BRID00");
        ++found;
    }
    // Both rows have to exist. The same number given twice matches a single row and is refused as
    // well.
    if (found != 2 || old == fresh)
        return call.refuse(Utf8("退款操作失败,原因:没有被冲销的单据号!"), Utf8("JZDH00=%1 NEWJZH=%2").arg(old).arg(fresh));
    // A payment under the new settlement means the payout has been made, which keeps a repeated
    // call from paying twice.
    if (!db.query(Utf8("SELECT 1 FROM SF_BRJFB0 WHERE JZDH00 = :jz"), Binds({{"jz", fresh}})).empty())
        return call.refuse(Utf8("该结算单的退款已经支付!"), Utf8("NEWJZH=%1").arg(fresh));
    // Negative when money goes back: a share that falls from 100.00 to 60.00 gives -40.00. A
    // positive difference is money the patient still owes and is booked as cash in full.
    const Money difference = after - before;
    if (difference.isZero())
        return;
    // What the wallet paid goes back to the wallet first (the card centre pays it the next day),
    // never more than it paid; the rest is cash.
    Money wallet;
    if (difference < Money()) {
        const Money walletPaid = db.queryValue(Utf8("SELECT COALESCE(SUM(JFJE00), 0) FROM SF_BRJFB0 WHERE ZFFS00 = :wallet AND JFJE00 > 0 "
                                                    "AND JZDH00 = :jz"),
                                               Binds({{"jz", old}, {"wallet", tables::PayMode::Wallet}}))
                                     .toMoney();
        // With -40.00 to pay out and 25.00 paid by wallet, the wallet gets -25.00 and cash -15.00.
        // Had the wallet paid 60.00, it would get the whole -40.00 and no cash row would be
        // written.
        wallet = -difference < walletPaid ? difference : -walletPaid;
    }
    const Stamp t = stampNow(db);
    qint64 document = call.integer(Utf8("AD_ZFDJH0"));
    // The document number from the call goes to the first row actually booked and is then set to
    // 0, so two rows do not share it. A zero amount returns early and leaves the number for the
    // next row.
    const auto book = [&](int mode, const QString& name, Money amount) {
        if (amount.isZero())
            return;
        tables::PaymentRow row = cashPayment(document, patient, amount, fresh, call.integer(Utf8("AD_CZY000")),
                                             call.str(Utf8("AS_CZYXM0")), t, call.integer(Utf8("AD_CZYKS0")));
        row.mode = mode;
        row.modeName = name;
        tables::Payments::insert(db, row);
        document = 0;
    };
    book(tables::PayMode::Cash, tables::PayMode::name(tables::PayMode::Cash), difference - wallet);
    book(tables::PayMode::Wallet, tables::PayMode::name(tables::PayMode::Wallet), wallet);
}

// Puts a procedure's own parameters first and adds the operator and approver fields that the
// corrections have in common, so the three of them stay alike.
std::vector<db::ProcParam> correctionParams(std::vector<db::ProcParam> own)
{
    for (const char* p : {"AD_CZY000", "AD_CZYKS0"})
        own.push_back(inParam(p, 0));
    for (const char* p : {"AS_CZYXM0", "AS_SHRXM0", "AS_SHRYY0"})
        own.push_back(inParam(p));
    return withMessages(std::move(own));
}

} // namespace

// The first three procedures end a refusal by throwing and are registered without withMessages.
// The others refuse through the call, and their parameter lists pass through withMessages, the
// corrections by way of correctionParams.
void registerReversalProcedures(Registry& r)
{
    r.procedure({Utf8("SP_YS_CFTY"),
                 {inParam("P_CFLSH0"), inParam("PS_CFID00"), inParam("P_CZYBH0", 0), inParam("P_SFCP", 0), outParam("P_OUT_CFLSH0")},
                 requestPrescriptionReversal,
                 db::ProcAccess::Writes});
    r.procedure({Utf8("SP_YJ_YWCX00"),
                 {inParam("PYJDJH0", 0), inParam("PCZY000", 0), inParam("PCZYKS0", 0), inParam("PSFZJTF", Utf8("N")),
                  inParam("PCXSL00", 0)},
                 reverseOrderQuantity,
                 db::ProcAccess::Writes});
    r.procedure({Utf8("SP_YJ_CXCX00_BFCX00"), {inParam("PYJDJH0", 0), inParam("PCZY000", 0), inParam("PCZYKS0", 0)}, undoReversal,
                 db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_BRTF00_CFD000"), correctionParams({inParam("AS_CFLSH0")}), correctPrescription, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_YJGZ00_YJD000"), correctionParams({inParam("AD_CXDJH0", 0)}), correctOrder, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_BRTF00_REG000"),
                 correctionParams({inParam("AD_FYMXID", 0), inParam("AD_DJH000", 0), inParam("AS_XM0000"), inParam("AS_XB0000")}),
                 correctFeeLine,
                 db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_CANCEL_JS0000"), withMessages({inParam("AD_JZDH00", 0), inParam("AD_CZY000", 0), inParam("AS_CZYXM0")}),
                 cancelSettlement,
                 db::ProcAccess::Writes});
    // The list is built in steps because the six amounts share the default 0. AD_CZBZ00 defaults
    // to 1, which becomes the JSZT00 of the stored operation.
    std::vector<db::ProcParam> reply = {inParam("AD_ID0000", 0), inParam("AD_MZZYBZ", Utf8("0")), inParam("AD_BRID00", 0),
                                        inParam("AD_CZLBMC"),    inParam("AD_QSDJH0", 0),         inParam("AD_JSDJH0", 0),
                                        inParam("AD_YBDJH0"),    inParam("AD_CZY000", 0),         inParam("AD_CZBZ00", Utf8("1"))};
    for (const char* p : {"AD_GRZHZF", "AD_TCJJZF", "AD_ZFJE00", "AD_YBXJZF", "AD_SBGRZH", "AD_SBTCJJ"})
        reply.push_back(inParam(p, 0));
    reply.push_back(inParam("AD_YBXX00"));
    r.procedure({Utf8("SP_SF_TKJZ00_YBZF00"),
                 withMessages({inParam("AD_JZDH00", 0), inParam("AD_NEWJZH", 0), inParam("AD_ZFDJH0", 0), inParam("AD_CZY000", 0),
                               inParam("AS_CZYXM0"), inParam("AD_CZYKS0", 0)}),
                 bookInsuredRefundPayout,
                 db::ProcAccess::Writes});
    r.procedure({Utf8("SP_ZY_YBREPLY_REG000"), withMessages(std::move(reply)), recordInsuranceOperation, db::ProcAccess::Writes});
}

} // namespace his::server
