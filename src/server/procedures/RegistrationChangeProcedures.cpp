/*
 * Two write procedures, registered at the bottom, share the tables of registrations, bills,
 * settlements and payment documents. The edit procedure locks and picks one registration row,
 * takes one time stamp, and hands both to either the cancelling or the changing path. Both paths
 * find their money through the same search for live bills: cancelling negates what it returns,
 * while changing sums it and adds one more bill that the next search will find. The reversal
 * procedure only writes a serial onto a row already marked cancelled, so it has to follow a
 * successful cancellation. Both throw when run outside a save scope.
 */
#include "InvoiceBook.h"
#include "Procedures.h"

#include "server/tables/IncomeDays.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Accounts.h"
#include "server/tables/FeeLines.h"

#include <stdexcept>

// SP_SF_BRGHXX_EDIT00: a registration changed or cancelled in the caller's save. The registration
// row is locked first, so a second cancellation (from another station too) waits and is refused;
// a cancellation negates the registration's bills, settlements and payment rows each in its mode,
// gives an account part back to the account, frees the number and marks the registration; a
// change moves the number to a newly chosen table and bills the difference of the fee.
// SP_SF_BRGHXX_YBEDIT records the insurer's reversal of a cancelled insured registration.
namespace his::server {

namespace {

using db::ProcCall;

// Trimmed so that blanks around a parameter can't defeat the exact comparisons made later, such as
// AS_CZBZ00 against "0" or AS_SFNLYD against "Y".
QString regText(ProcCall& call, const char* name) { return call.str(Utf8(name)).trimmed(); }

// The registration's live bills: its own and the difference bills of its changes, not reversed.
db::ResultSet liveRegistrationBills(db::Connection& db, qint64 regId, qint64 ownBill)
{
    // A negating bill carries the number of the bill it reverses in CXDJH0, and the reversed bill
    // gets the number of its negation, so both drop out of this search. A null CXDJH0 counts as 0,
    // that is, live. Difference bills are reachable only through their SF_GHXGFY link.
    return db.query(Utf8("SELECT DJH000, JZDH00 FROM SF_BRFY00 WHERE COALESCE(CXDJH0, 0) = 0 AND (DJH000 = :own OR DJH000 IN "
                         "(SELECT DJH000 FROM SF_GHXGFY WHERE GHID00 = :ghid)) ORDER BY DJH000"),
                    Binds({{"own", ownBill}, {"ghid", regId}}));
}

// One bill, its lines, its settlement and the settlement's payment rows negated; the account part
// goes back to the account. The negated payment document's number.
qint64 negateRegistrationBill(ProcCall& call, qint64 bill, qint64 settlement, const Stamp& t)
{
    // Negates a bill together with its whole settlement, so it relies on a settlement belonging to
    // one bill: two live bills sharing a settlement would have it reversed twice. The bills of a
    // change meet this, because each draws its own settlement number.
    db::Connection& db = call.db();
    const qint64 op = call.integer(Utf8("AD_GHY000"));
    const QString opName = regText(call, "AS_GHYXM0");
    // Bills and payment documents draw from the same sequence, so a negated bill and its refund
    // document have different numbers. The settlement has its own sequence, and a bill without a
    // settlement gets 0 here.
    const qint64 negBill = db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000"));
    const qint64 negSettlement = settlement > 0 ? db.nextValue(Utf8("SQ_SF_JZB000_JZDH00")) : 0;
    // The new row copies the old one with amounts turned and nulls read as 0, and stores the old
    // number in CXDJH0. The update after it closes the pair: if bill 100 is negated by 101, then
    // 101 holds CXDJH0 = 100 and 100 holds CXDJH0 = 101.
    db.exec(Utf8("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, "
                 "GFJE00, YBDJH0, CXDJH0, CZYXM0, CZY000, CZYKS0, CZRQ00, CZSJ00) SELECT :neg, :negjz, JFLBID, MZH000, MZID00, "
                 "BRID00, XM0000, BRFB00, -COALESCE(HJJE00, 0), -COALESCE(ZFJE00, 0), -COALESCE(JZJE00, 0), -COALESCE(GFJE00, 0), "
                 "YBDJH0, DJH000, :czyxm, :czy, :ks, :rq, :sj FROM SF_BRFY00 WHERE DJH000 = :djh"),
            Binds({{"neg", negBill}, {"negjz", negSettlement}, {"czyxm", opName}, {"czy", op},
                   {"ks", call.integer(Utf8("AD_CZYKS0"))}, {"rq", t.date}, {"sj", t.time}, {"djh", bill}}));
    db.exec(Utf8("UPDATE SF_BRFY00 SET CXDJH0 = :neg WHERE DJH000 = :djh"), Binds({{"neg", negBill}, {"djh", bill}}));
    // Only lines marked 'Z', or not marked at all, are reversed. The original becomes 'T' and its
    // negation is written as 'C', so neither is picked up by this filter again.
    for (const db::Row& l : db.query(Utf8("SELECT MXID00 FROM SF_FYMX00 WHERE DJH000 = :djh AND COALESCE(CXBZ00, 'Z') = 'Z' "
                                          "ORDER BY MXID00"),
                                     Binds({{"djh", bill}}))) {
        // XMSL00 and the amounts change sign but XMDJ00 does not, so price times quantity still
        // matches the amount: 10 × 1 becomes 10 × -1 = -10. CXMXID keeps the number of the line
        // being reversed.
        db.exec(Utf8("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, "
                     "JZJE00, GFJE00, QZFJE0, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, CXBZ00, SFYDJ0, CZRQ00, CZSJ00, CXMXID) "
                     "SELECT :neg, :mxid, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, -XMSL00, -HJJE00, -ZFJE00, -JZJE00, -GFJE00, "
                     "-QZFJE0, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, 'C', SFYDJ0, :rq, :sj, MXID00 FROM SF_FYMX00 "
                     "WHERE DJH000 = :djh AND MXID00 = :id"),
                Binds({{"neg", negBill}, {"mxid", db.nextValue(Utf8("SQ_SF_FYMX00_MXID00"))}, {"rq", t.date}, {"sj", t.time},
                       {"djh", bill}, {"id", l.integer(u"MXID00")}}));
        db.exec(Utf8("UPDATE SF_FYMX00 SET CXBZ00 = 'T' WHERE DJH000 = :djh AND MXID00 = :id"),
                Binds({{"djh", bill}, {"id", l.integer(u"MXID00")}}));
    }
    // Called for the day of the negation, the date the new lines carry, and not for the day of the
    // original bill. It also runs before the early return, so a bill without a settlement is
    // covered too.
    tables::IncomeDays::forgetDay(db, t.date);
    if (settlement <= 0)
        return 0;
    // Read for the patient and the account part, which decide below whether the deposit account is
    // credited.
    const db::ResultSet old = db.query(Utf8("SELECT BRID00, COALESCE(JZJE00, 0) AS JZJE00 FROM SF_JZB000 WHERE JZDH00 = :jz"),
                                       Binds({{"jz", settlement}}));
    // The negated settlement points to the old one through CXJZDH and starts with PJH000 = 0
    // instead of copying the old value.
    db.exec(Utf8("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, JFLBID, HJJE00, BRZJE0, "
                 "ZFJE00, JZJE00, GFJE00, TCJJZF, GRZHZF, XJFKJE, JZY000, CZYXM0, FBBH00, YBLB00, YBBRLB, SFYB00, SFJSD0, JMJE00, "
                 "ZHKKJE) SELECT :neg, 0, JZDH00, BRID00, :rq, :sj, MZID00, YBDJH0, JFLBID, -COALESCE(HJJE00, 0), "
                 "-COALESCE(BRZJE0, 0), -COALESCE(ZFJE00, 0), -COALESCE(JZJE00, 0), -COALESCE(GFJE00, 0), -COALESCE(TCJJZF, 0), "
                 "-COALESCE(GRZHZF, 0), -COALESCE(XJFKJE, 0), :czy, :czyxm, FBBH00, YBLB00, YBBRLB, SFYB00, SFJSD0, "
                 "-COALESCE(JMJE00, 0), -COALESCE(ZHKKJE, 0) FROM SF_JZB000 WHERE JZDH00 = :old"),
            Binds({{"neg", negSettlement}, {"rq", t.date}, {"sj", t.time}, {"czy", op}, {"czyxm", opName}, {"old", settlement}}));
    // Here and in billDifference this call comes after the bill, its lines and the settlement row
    // have been written; keep that order.
    bookSettlementItems(db, negSettlement);
    // What the deposit account paid goes back to it, once, with the negation.
    if (!old.empty() && old.first().money(u"JZJE00") > Money()) {
        const qint64 patient = old.first().integer(u"BRID00");
        tables::Accounts::lockOrOpen(db, patient, tables::Accounts::DepositClass, {});
        tables::Accounts::credit(db, patient, tables::Accounts::DepositClass, old.first().money(u"JZJE00"), Money());
    }
    // Each payment document negated with its rows by mode: cash back as cash, a card's part back
    // to that card. A row that paid nothing (a fee taken from the account) pays nothing back: no refund.
    qint64 firstDoc = 0;
    for (const db::Row& p : db.query(Utf8("SELECT DJH000 FROM SF_BRJFB0 WHERE JZDH00 = :jz AND COALESCE(JFBZ00, '0') = '0' "
                                          "ORDER BY DJH000"),
                                     Binds({{"jz", settlement}}))) {
        const qint64 doc = db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000"));
        // Only the first document's number is returned. It stays 0 when the settlement has no
        // matching payment document, as with a difference taken from the deposit account.
        if (firstDoc == 0)
            firstDoc = doc;
        const std::optional<tables::PaymentRow> paid = tables::Payments::read(db, p.integer(u"DJH000"));
        // The negation supplies the turned row; the fields set after it tie that row to the new
        // document, the negated settlement, and the operator and time of the cancellation instead
        // of those of the original payment.
        tables::PaymentRow back = tables::Payments::negation(*paid);
        back.document = doc;
        back.cardNo = paid->cardNo;
        back.date = t.date;
        back.time = t.time;
        back.settlement = negSettlement;
        back.operatorId = op;
        back.operatorName = opName;
        back.department = call.integer(Utf8("AD_CZYKS0"));
        tables::Payments::insert(db, back);
        // The rows by mode are copied from the old document to the new one with the amounts turned
        // and TKBZ00 set to 1. DYCS00, ZFFSBH and YHKH00 are copied as they are, so each refund
        // row keeps the mode and card of the payment it reverses.
        db.exec(Utf8("INSERT INTO SF_BRZFMX (DJH000, DYCS00, ZFFSBH, ZFFSMC, WBHLMC, WBJE00, ZFJE00, JFLBID, ZHHBMC, ZHHBJE, SSWRJE, "
                     "ZPDWMC, YHKH00, TKBZ00, CZY000, CZYXM0, CZRQ00, CZSJ00) SELECT :doc, DYCS00, ZFFSBH, ZFFSMC, WBHLMC, "
                     "-COALESCE(WBJE00, 0), -ZFJE00, JFLBID, ZHHBMC, -COALESCE(ZHHBJE, 0), -COALESCE(SSWRJE, 0), ZPDWMC, YHKH00, 1, "
                     ":czy, :czyxm, :rq, :sj FROM SF_BRZFMX WHERE DJH000 = :old"),
                Binds({{"doc", doc}, {"czy", op}, {"czyxm", opName}, {"rq", t.date}, {"sj", t.time}, {"old", p.integer(u"DJH000")}}));
    }
    return firstDoc;
}

// The number back to its table, once: the registration's table link is cleared with it.
void freeRegistrationNumber(db::Connection& db, qint64 regId, qint64 tableId)
{
    // The caller reads a null table link as 0, so a registration without a table, or one whose
    // number was already given back, stops here.
    if (tableId <= 0)
        return;
    // The GHYGHS > 0 condition keeps the count from going below zero. Clearing GHHBID in the next
    // statement is what stops a later cancellation from giving the same number back twice.
    db.exec(Utf8("UPDATE SF_YSGHHB SET GHYGHS = GHYGHS - 1 WHERE GHHBID = :id AND GHYGHS > 0"), Binds({{"id", tableId}}));
    db.exec(Utf8("UPDATE SF_BRXXB0 SET GHHBID = NULL WHERE GHID00 = :ghid"), Binds({{"ghid", regId}}));
}

void cancelRegistration(ProcCall& call, const db::Row& reg, const Stamp& t)
{
    db::Connection& db = call.db();
    const qint64 regId = reg.integer(u"GHID00");
    qint64 firstDoc = 0;
    // The own bill and every live difference bill are negated one by one. With a fee of 10 and a
    // later difference of 5, both paid in cash, two refund documents are written, and AD_ZFDJH0
    // reports the first one that isn't 0.
    for (const db::Row& b : liveRegistrationBills(db, regId, reg.integer(u"DJH000"))) {
        const qint64 doc = negateRegistrationBill(call, b.integer(u"DJH000"), b.integer(u"JZDH00"), t);
        if (firstDoc == 0)
            firstDoc = doc;
    }
    freeRegistrationNumber(db, regId, reg.integer(u"GHHBID"));
    // THBZ00 = '0' is the cancelled mark, not the normal state. The edit procedure refuses rows
    // that carry it, and the insurer's reversal requires it.
    db.exec(Utf8("UPDATE SF_BRXXB0 SET THBZ00 = '0', THRQ00 = :rq, THSJ00 = :sj, THY000 = :czy, THYXM0 = :czyxm WHERE GHID00 = :ghid"),
            Binds({{"rq", t.date}, {"sj", t.time}, {"czy", call.integer(Utf8("AD_GHY000"))}, {"czyxm", regText(call, "AS_GHYXM0")},
                   {"ghid", regId}}));
    call.out(Utf8("AD_ZFDJH0"), firstDoc);
}

// The fee difference of a change as a bill of its own, settled in the registration's way: on the
// deposit account for an account registration (checked against the stored balance), else cash.
bool billDifference(ProcCall& call, const db::Row& reg, Money difference, qint64 classNo, const Stamp& t)
{
    // The difference may have either sign but isn't zero, since the caller skips this call when
    // the fee is unchanged. If 10 was paid and the fee is now 15, the difference is 5 and is
    // charged; if the fee is now 6, it is -4 and is given back.
    db::Connection& db = call.db();
    const qint64 regId = reg.integer(u"GHID00");
    const qint64 patient = reg.integer(u"BRID00");
    // The registration's own bill tells how it was paid (1: from the deposit account).
    const bool onAccount =
        db.queryValue(Utf8("SELECT COALESCE(JFLBID, 0) FROM SF_BRFY00 WHERE DJH000 = :djh"), Binds({{"djh", reg.integer(u"DJH000")}}))
            .toInt() == 1;
    if (onAccount) {
        // The debit comes before anything is written for the difference, so a refused debit leaves
        // no bill or settlement behind from this method. False tells the caller to stop as well.
        if (difference > Money()) {
            if (!tables::Accounts::debit(db, patient, tables::Accounts::DepositClass, difference,
                                         tables::Accounts::DebitRule::WithinArrears)) {
                call.refuse(Utf8("病人预交金账户余额不足,不能改号!"), Utf8("BRID00=%1").arg(patient));
                return false;
            }
        } else {
            tables::Accounts::lockOrOpen(db, patient, tables::Accounts::DepositClass, {});
            // The difference is negative here, so its sign is turned to credit a positive amount:
            // -4 becomes a credit of 4.
            tables::Accounts::credit(db, patient, tables::Accounts::DepositClass, -difference, Money());
        }
    }
    const qint64 op = call.integer(Utf8("AD_GHY000"));
    const QString opName = regText(call, "AS_GHYXM0");
    const qint64 bill = db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000"));
    const qint64 settlement = db.nextValue(Utf8("SQ_SF_JZB000_JZDH00"));
    // CXDJH0 is written as 0, which makes the bill live. ZFJE00 holds the full difference whether
    // it was settled by account or in cash, so the sum of paid fees in a later change includes it.
    db.exec(Utf8("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, "
                 "GFJE00, YBDJH0, CXDJH0, CZYXM0, CZY000, CZYKS0, CZRQ00, CZSJ00) VALUES (:djh, :jz, :lb, :ghh, :ghid, :brid, :xm, "
                 ":fb, :je, :je, :jzje, 0, '0', 0, :czyxm, :czy, :ks, :rq, :sj)"),
            Binds({{"djh", bill}, {"jz", settlement}, {"lb", onAccount ? 1 : 0}, {"ghh", reg.str(u"GHH000")}, {"ghid", regId},
                   {"brid", patient}, {"xm", regText(call, "AS_XM0000")}, {"fb", reg.value(u"FBBH00")}, {"je", difference},
                   {"jzje", onAccount ? difference : Money()}, {"czyxm", opName}, {"czy", op},
                   {"ks", call.integer(Utf8("AD_CZYKS0"))}, {"rq", t.date}, {"sj", t.time}}));
    // The first SFYY00 = 'N' item of the new class names the fee line. A class without one still
    // gets a line, with item 0 and a fixed name.
    const db::ResultSet item = db.query(Utf8("SELECT SFXMID, XMMC00 FROM VW_SF_GHF000 WHERE GHLB00 = :lb AND SFYY00 = 'N' ORDER BY GHFID0"),
                                        Binds({{"lb", classNo}}));
    tables::FeeLines::New line = tables::FeeLines::cashFee(item.empty() ? db::Value(0) : item.first().value(u"SFXMID"),
                                                           item.empty() ? db::Value(Utf8("挂号费")) : item.first().value(u"XMMC00"),
                                                           difference);
    line.orderingDept = line.execDept = call.integer(Utf8("AD_GHKS00"));
    line.execDoctor = call.integer(Utf8("AD_JZYS00"));
    tables::FeeLines::insert(db, bill, line, t.date, t.time);
    // The difference goes entirely into JZJE00 and ZHKKJE for an account registration, or entirely
    // into XJFKJE for a cash one, never split between them.
    db.exec(Utf8("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, JFLBID, HJJE00, BRZJE0, "
                 "ZFJE00, JZJE00, ZHKKJE, GFJE00, TCJJZF, GRZHZF, XJFKJE, JZY000, CZYXM0, FBBH00, SFYB00, JMJE00) VALUES (:jz, 0, 0, "
                 ":brid, :rq, :sj, :ghid, '0', :lb, :je, :je, :je, :jzje, :jzje, 0, 0, 0, :xj, :czy, :czyxm, :fb, 'N', 0)"),
            Binds({{"jz", settlement}, {"brid", patient}, {"rq", t.date}, {"sj", t.time}, {"ghid", regId}, {"lb", onAccount ? 1 : 0},
                   {"je", difference}, {"jzje", onAccount ? difference : Money()}, {"xj", onAccount ? Money() : difference},
                   {"czy", op}, {"czyxm", opName}, {"fb", reg.value(u"FBBH00")}}));
    bookSettlementItems(db, settlement);
    const qint64 doc = db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000"));
    // An account settlement gets no payment document, so AD_ZFDJH0 reports 0 for it even though a
    // number was drawn.
    if (!onAccount)
        tables::Payments::insert(db, cashPayment(doc, patient, difference, settlement, op, opName, t, call.integer(Utf8("AD_CZYKS0"))));
    // Without this link the bill would be missed by liveRegistrationBills: a later change would
    // charge the difference again, and a cancellation would not refund it.
    db.exec(Utf8("INSERT INTO SF_GHXGFY (GHID00, DJH000) VALUES (:ghid, :djh)"), Binds({{"ghid", regId}, {"djh", bill}}));
    call.out(Utf8("AD_ZFDJH0"), onAccount ? 0 : doc);
    return true;
}

void changeRegistration(ProcCall& call, const db::Row& reg, const Stamp& t)
{
    db::Connection& db = call.db();
    const qint64 regId = reg.integer(u"GHID00");
    const QString className = regText(call, "AS_GHLBMC");
    // The class arrives by name and is resolved before any change is made, so an unknown name is
    // refused with the number and the bills untouched.
    const db::Value classNo = db.queryValue(Utf8("SELECT LBBH00 FROM BM_GHLBB0 WHERE TRIM(LBMC00) = :mc"), Binds({{"mc", className}}));
    if (classNo.isNull())
        return call.refuse(Utf8("挂号类别[%1]不存在!").arg(className), Utf8("LBMC00=%1").arg(className));
    // A newly chosen table: the old number goes back, the new one is taken under the table's lock.
    const qint64 newTable = call.integer(Utf8("AD_GHHBID"));
    qint64 table = reg.integer(u"GHHBID");
    // A table id of 0, or the one already held, keeps the present number. Otherwise the old link
    // is cleared here, and the update of the registration further down writes the new table in its
    // place.
    if (newTable > 0 && newTable != table) {
        freeRegistrationNumber(db, regId, table);
        if (!takeRegistrationNumber(call, newTable, false))
            return;
        table = newTable;
    }
    // The fee now against what the registration's live settlements hold.
    Money paid;
    // Earlier difference bills count with their sign. An own bill of 10 and a difference of -4
    // give 6 paid, so a new fee of 12 bills another 6, not 2.
    for (const db::Row& b : liveRegistrationBills(db, regId, reg.integer(u"DJH000")))
        paid += db.query(Utf8("SELECT COALESCE(ZFJE00, 0) AS ZF FROM SF_BRFY00 WHERE DJH000 = :djh"), Binds({{"djh", b.integer(u"DJH000")}}))
                    .first()
                    .money(u"ZF");
    const Money total = call.money(Utf8("AD_GHF000"));
    if (total < Money())
        return call.refuse(Utf8("挂号费用不正确!"), Utf8("AD_GHF000=%1").arg(total.plainText()));
    call.out(Utf8("AD_ZFDJH0"), 0);
    if (total != paid && !billDifference(call, reg, total - paid, classNo.toInt(), t))
        return;
    const qint64 doctor = call.integer(Utf8("AD_JZYS00"));
    // GHKS00 and JZKS00 both take AD_GHKS00, so the two departments always move together. A
    // registration without a table gets a null link, not 0.
    db.exec(Utf8("UPDATE SF_BRXXB0 SET GHLB00 = :lb, GHKS00 = :ks, JZKS00 = :ks, JZYS00 = :ys, JZYSXM = :ysxm, HZLB00 = :hzlb, "
                 "SFNLYD = :nlyd, SFCZ00 = :sfcz, GHHBID = :hb WHERE GHID00 = :ghid"),
            Binds({{"lb", classNo}, {"ks", call.integer(Utf8("AD_GHKS00"))}, {"ys", doctor}, {"ysxm", regText(call, "AS_JZYSXM")},
                   {"hzlb", regText(call, "AS_HZLB00")}, {"nlyd", regText(call, "AS_SFNLYD") == u"Y" ? Utf8("1") : Utf8("0")},
                   {"sfcz", regText(call, "AS_SFCZ00")}, {"hb", table > 0 ? db::Value(table) : db::Value()}, {"ghid", regId}}));
    // The patient's own entries as corrected on the change.
    const QString name = regText(call, "AS_XM0000");
    // An empty name leaves the patient's record alone. With a name given, sex and birth date are
    // overwritten too, even when they are empty.
    if (!name.isEmpty())
        db.exec(Utf8("UPDATE BM_BRXXB0 SET BRXM00 = :xm, BRXB00 = :xb, BRCSRQ = :csrq WHERE BRID00 = :brid"),
                Binds({{"xm", name}, {"xb", regText(call, "AS_XB0000")}, {"csrq", regText(call, "AS_CSRQ00")},
                       {"brid", reg.integer(u"BRID00")}}));
}

void editRegistration(ProcCall& call)
{
    db::Connection& db = call.db();
    if (!db.inSave())
        throw std::logic_error("procedure SP_SF_BRGHXX_EDIT00 writes and ran outside a save scope");
    // Set before the checks, so a refused call still reports 0 for all three document numbers.
    for (const char* o : {"AD_ZFDJH0", "AD_TJDJH0", "AD_GRDJH0"})
        call.out(Utf8(o), 0);
    const QString regNo = regText(call, "AS_GHH000");
    // Locked before it is read: a second station's save waits here and then sees the first one's mark.
    const db::ResultSet rows = db.query(Utf8("SELECT GHID00, GHH000, BRID00, DJH000, COALESCE(GHHBID, 0) AS GHHBID, "
                                             "COALESCE(LBBH00, 0) AS LBBH00, FBBH00, COALESCE(THBZ00, '0') AS THBZ00, "
                                             "COALESCE(SFYY00, 'N') AS SFYY00 FROM SF_BRXXB0 WHERE GHH000 = :no ORDER BY GHID00") +
                                            db.dialect().forUpdate(),
                                        Binds({{"no", regNo}}));
    // Points into rows, which must stay alive until the chosen path has finished. The loop doesn't
    // stop at the first match, so of several usable rows the one with the highest GHID00 is taken.
    // A null THBZ00 is read as '0' and counts as cancelled.
    const db::Row* reg = nullptr;
    for (const db::Row& r : rows)
        if (r.str(u"THBZ00").trimmed() != u"0" && r.str(u"SFYY00").trimmed() != u"Y")
            reg = &r;
    if (!reg) {
        if (rows.empty())
            return call.refuse(Utf8("挂号信息不存在!"), Utf8("GHH000=%1").arg(regNo));
        return call.refuse(Utf8("该挂号已经退号,不能再修改或退号!"), Utf8("GHH000=%1").arg(regNo));
    }
    // Taken once and passed down, so every row written by one cancellation or change carries the
    // same date and time.
    const Stamp t = stampNow(db);
    // Only "0" cancels; any other value, including an empty one, is handled as a change.
    if (regText(call, "AS_CZBZ00") == u"0")
        cancelRegistration(call, *reg, t);
    else
        changeRegistration(call, *reg, t);
}

// The insurer's reversal of a cancelled registration recorded against it.
void recordInsuredReversal(ProcCall& call)
{
    db::Connection& db = call.db();
    if (!db.inSave())
        throw std::logic_error("procedure SP_SF_BRGHXX_YBEDIT writes and ran outside a save scope");
    const QString regNo = regText(call, "AS_GHH000");
    const QString serial = regText(call, "AS_YBGHH0");
    // A serial of "0" is treated as no serial, the same as an empty one.
    if (serial.isEmpty() || serial == u"0")
        return call.refuse(Utf8("医保冲销流水号为空!"), Utf8("GHH000=%1").arg(regNo));
    // The cancelled state is tested inside the update itself, so a count of 0 covers both an
    // unknown number and one not cancelled. A repeated call overwrites the serial stored before.
    if (db.exec(Utf8("UPDATE SF_BRXXB0 SET YBCXLS = :ls WHERE GHH000 = :no AND COALESCE(THBZ00, '0') = '0'"),
                Binds({{"ls", serial}, {"no", regNo}})) == 0)
        return call.refuse(Utf8("该挂号未退号,不能记录医保冲销!"), Utf8("GHH000=%1").arg(regNo));
}

// AS_CZBZ00 is declared with "1", the change path, so a cancellation has to be asked for
// explicitly with "0".
std::vector<db::ProcParam> registrationEditParams()
{
    std::vector<db::ProcParam> p;
    for (const char* name : {"AS_SFNLYD", "AS_HZLB00"})
        p.push_back(inParam(name));
    p.push_back(inParam("AS_ICKH00", Utf8("0")));
    for (const char* name : {"AS_GHH000", "AS_YBGHH0", "AS_BRBLH0", "AS_GHLBMC", "AS_SFCZ00", "AS_XM0000", "AS_XB0000", "AS_CSRQ00",
                             "AS_FBMC00"})
        p.push_back(inParam(name));
    appendVisitStaffParams(p);
    for (const char* name : {"AD_GHF000", "AD_GRZHZF", "AD_TCJJZF", "AD_ZFJE00"})
        p.push_back(inParam(name, 0));
    p.push_back(inParam("AS_ZPZH00", Utf8("0")));
    p.push_back(inParam("AS_CZBZ00", Utf8("1")));
    p.push_back(inParam("AS_SFSBLF", Utf8("N")));
    for (const char* name : {"AD_ZFDJH0", "AD_TJDJH0", "AD_GRDJH0"})
        p.push_back(outParam(name));
    return withMessages(std::move(p));
}

std::vector<db::ProcParam> reversalRecordParams()
{
    std::vector<db::ProcParam> p{inParam("AS_GHH000"), inParam("AS_YBGHH0")};
    for (const char* name : {"AD_ZFDJH0", "AD_ZFJE00", "AD_TJDJH0", "AD_TJJE00", "AD_GRDJH0", "AD_GRJE00"})
        p.push_back(inParam(name, 0));
    return withMessages(std::move(p));
}

} // namespace

// Both are registered as writing, which matches the save scope that each handler checks for on
// entry.
void registerRegistrationChangeProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_BRGHXX_EDIT00"), registrationEditParams(), editRegistration, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_BRGHXX_YBEDIT"), reversalRecordParams(), recordInsuredReversal, db::ProcAccess::Writes});
}

} // namespace his::server
