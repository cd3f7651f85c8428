/*
 * Turns the documents a cashier charges into bill lines, a bill header, a settlement and a payment
 * row, with one procedure body per step. The steps meet through database rows and two numbers the
 * caller carries along: the bill (DJH000) and the settlement (JZDH00). Lines must exist before
 * addBillHeader sums them, and addSettlement must open a settlement before a bill can join it.
 * settleBill then compares the joined bills with the caller's total and completes the settlement
 * row. A zero DJH000 or JZDH00 stands for "not charged" or "not settled", and the checks against
 * charging twice rest on it.
 */
#include "Procedures.h"
#include "InvoiceBook.h"
#include "server/tables/IncomeDays.h"
#include "platform/core/Text.h"

#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/FeeBills.h"
#include "server/tables/FeeLines.h"
#include "server/tables/Orders.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

// The procedures a charge's save calls, in the order it calls them. Each runs inside the caller's
// save and refuses through AS_YHMSG0 / AS_SYSMSG; nothing here commits.
namespace his::server {

namespace {

using db::ParamDir;
using db::ProcCall;


// Short forms that keep the parameter tables at the end readable. An input without a second
// argument gets an empty db::Value as its default.
db::ProcParam in(const char* name, db::Value def = {}) { return inParam(name, std::move(def)); }
db::ProcParam out(const char* name) { return outParam(name); }

// The handlers take one stamp per call and reuse it, so the rows a call writes carry the same date
// and time.
Stamp now(db::Connection& db) { return stampNow(db); }


// SP_SF_BRXXB0_ADD000: a record for a patient charged without one.
void addPatient(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString name = call.str(u"AS_BRXM00"_s).trimmed();
    // Set before the first check, so a refused call leaves 0 here and not an id that has no
    // record.
    call.out(u"AD_BRID00"_s, 0);
    if (name.isEmpty())
        return call.refuse(u"病人姓名不能为空!"_s);
    // Drawn after the name check, so a refusal uses up no number.
    const qint64 id = db.nextValue(u"SQ_BM_BRXXB0_BRID00"_s);
    // The declared default "0" covers an omitted argument; this covers one passed blank. Both end
    // up stored as "0".
    QString record = call.str(u"AS_BRBLH0"_s).trimmed();
    if (record.isEmpty())
        record = u"0"_s;
    // FBBH00 is fixed at 1, whatever the caller passes.
    db.exec(u"INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00) VALUES (:id, :blh, :name, :sex, 1)"_s,
            db::Params({{u"id"_s, id}, {u"blh"_s, record}, {u"name"_s, name}, {u"sex"_s, call.str(u"AS_BRXB00"_s).trimmed()}}));
    call.out(u"AD_BRID00"_s, id);
}

// SP_SF_FYMX00_REG000: one line keyed at the desk, of an item the catalogue has.
void addBillLine(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 bill = call.integer(u"AD_DJH000"_s);
    const qint64 item = call.integer(u"AD_XMBH00"_s);
    // 0 marks a document that is not on a bill, so a line stored under it would belong to no
    // charge.
    if (bill == 0)
        return call.refuse(u"费用单据号不能为零!"_s);
    // The shared routine takes a list, so the keyed line goes in as a list of one. The total and
    // its parts are handed over as the caller gave them; this body does not work them out from
    // price and quantity, unlike the two charging bodies below.
    const auto refusal = addBillLines(db, bill,
                             {{.item = item,
                              .name = call.str(u"AS_XMMC00"_s),
                              .spec = call.str(u"AS_XMGG00"_s),
                              .unit = call.str(u"AS_XMDW00"_s),
                              .unitPrice = call.in(u"AD_XMDJ00"_s).toDouble(),
                              .quantity = call.in(u"AD_XMSL00"_s).toDouble(),
                              .total = call.money(u"AD_HJJE00"_s),
                              .cash = call.money(u"AD_ZFJE00"_s),
                              .account = call.money(u"AD_JZJE00"_s),
                              .other = call.money(u"AD_GFJE00"_s),
                              .wholeSelf = call.money(u"AD_QZFJE0"_s),
                              .ratio = call.in(u"AS_ZFBL00"_s).toDouble(),
                              .orderingDept = call.integer(u"AD_KDKS00"_s),
                              .orderingDoctor = call.integer(u"AD_KDYS00"_s),
                              .execDept = call.integer(u"AD_ZXKS00"_s),
                              .execDoctor = call.integer(u"AD_ZXYS00"_s),
                              .priced = call.str(u"AS_SFYDJ0"_s)}});
    // A set result is a pair: the message for the user first, the technical detail second.
    if (refusal)
        call.refuse(refusal->first, refusal->second);
}

// SP_SF_YJCF00_QZFJE0: the wholly self-paid and account parts the window gave an imported line.
void setLineParts(ProcCall& call)
{
    db::Connection& db = call.db();
    // "1" picks an order line, another value a prescription line. The two live in different tables
    // with their own keys, so the id alone does not say which line is meant. This must run before
    // the document is charged: charging copies the parts into the bill's lines, and a later change
    // here would not reach them.
    const bool order = call.str(u"AS_BZ0000"_s).trimmed() == u"1";
    const qint64 id = call.integer(u"AD_ID0000"_s);
    // An account part of 0 keeps an order line's own and lets a prescription line's follow its ratio.
    const Money account = call.money(u"ad_JZJE00"_s);
    // The statement grows in steps because the account part is set, cleared or left out, and
    // because the key column differs between the tables. The WHERE clause therefore goes on last.
    QString sql = order ? u"UPDATE YJ_YWJJ00 SET QZFJE0 = :je"_s : u"UPDATE YF_MZCFMX SET QZFJE0 = :je"_s;
    db::Params params{{u"je"_s, call.money(u"AD_JE0000"_s)}, {u"id"_s, id}};
    // The parameter is added together with its placeholder, so the bound names match the text in
    // each of the cases.
    if (!account.isZero()) {
        sql += u", JZJE00 = :jz"_s;
        params.push_back({u"jz"_s, account});
    } else if (!order) {
        // NULL is the signal chargePrescription looks for to derive the account part from the
        // ratio. A stored 0 would instead be taken as a fixed account part of nothing. Order lines
        // have no such rule, as chargeOrder reads a NULL there as 0.
        sql += u", JZJE00 = NULL"_s;
    }
    sql += order ? u" WHERE ID0000 = :id"_s : u" WHERE CFID00 = :id"_s;
    // The number of updated rows serves as the existence check, so no separate query is needed.
    if (db.exec(sql, params) == 0)
        call.refuse(order ? u"医技单明细不存在!"_s : u"处方明细不存在!"_s, u"ID0000=%1"_s.arg(id));
}

// SP_SF_YJCF00_XGZFBL: the self-pay ratio the cashier chose for an imported line.
void setLineRatio(ProcCall& call)
{
    db::Connection& db = call.db();
    const bool order = call.str(u"AS_BZ0000"_s).trimmed() == u"1";
    const qint64 id = call.integer(u"AD_ID0000"_s);
    const double ratio = call.in(u"AD_ZFBL00"_s).toDouble();
    // Both ends are allowed: 1 leaves the whole amount to the patient, 0 leaves him nothing. A
    // percentage such as 20 is refused; it has to come as 0.2.
    if (ratio < 0 || ratio > 1)
        return call.refuse(u"自付比例必须在0到1之间!"_s, u"ZFBL00=%1"_s.arg(ratio));
    // On a prescription line the new ratio moves money when the line is charged, provided its
    // JZJE00 is NULL. On an order line it is only carried along to the bill line, since
    // chargeOrder takes the account part from JZJE00.
    const QString sql = order ? u"UPDATE YJ_YWJJ00 SET ZFBL00 = :bl WHERE ID0000 = :id"_s
                              : u"UPDATE YF_MZCFMX SET ZFBL00 = :bl WHERE CFID00 = :id"_s;
    if (db.exec(sql, db::Params({{u"bl"_s, ratio}, {u"id"_s, id}})) == 0)
        call.refuse(order ? u"医技单明细不存在!"_s : u"处方明细不存在!"_s, u"ID0000=%1"_s.arg(id));
}

// SP_SF_YJCF00_XGZFBL_ADD: a settlement charged under another fee class than the patient's is
// recorded with its reason.
void recordClassChange(ProcCall& call)
{
    db::Connection& db = call.db();
    // With the same fee class on both sides there is nothing to record, and the call succeeds
    // without looking at the settlement.
    if (call.integer(u"AD_YFBBH0"_s) == call.integer(u"AD_XFBBH0"_s))
        return;
    // The patient is read from the settlement row and not taken from the caller, so addSettlement
    // must have written that row first.
    const db::Value patient = db.queryValue(u"SELECT BRID00 FROM SF_JZB000 WHERE JZDH00 = :jz"_s,
                                            db::Params({{u"jz"_s, call.integer(u"AD_JZDH00"_s)}}));
    if (patient.isNull())
        return call.refuse(u"结算单不存在!"_s, u"JZDH00=%1"_s.arg(call.integer(u"AD_JZDH00"_s)));
    // AS_BZ0000 holds the reason text here, while in setLineParts, setLineRatio and
    // checkExecutingDept the same name is the "1" flag for an order. The two fee classes are
    // compared above but not stored.
    db.exec(u"INSERT INTO SF_JSFBXG (BRID00, XGRQ00, XGYY00) VALUES (:id, :rq, :yy)"_s,
            db::Params({{u"id"_s, patient}, {u"rq"_s, now(db).date}, {u"yy"_s, call.str(u"AS_BZ0000"_s)}}));
}

// SP_SF_YFCF00: a prescription charged on the bill: its lines become bill lines with the parts
// the window gave them, and the prescription is marked charged. A prescription already charged,
// replaced or not open is refused, so two desks cannot charge it twice.
void chargePrescription(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString rx = call.str(u"AS_CFLSH0"_s).trimmed();
    const qint64 bill = call.integer(u"AD_DJH000"_s);
    // The head row is read with a lock. A second desk charging the same prescription waits here
    // until the first save ends, then sees the bill number written below and is refused. Without
    // the lock both could read DJH000 as 0.
    const db::ResultSet heads =
        db.query(u"SELECT CFLSH0, DJH000, CFZT00, BCCFH0, YFBMBH, YSGZH0 FROM YF_MZCF00 WHERE CFLSH0 = :cf"_s + db.dialect().forUpdate(),
                 db::Params({{u"cf"_s, rx}}));
    if (heads.empty())
        return call.refuse(u"处方[%1]不存在!"_s.arg(rx), u"CFLSH0=%1"_s.arg(rx));
    const db::Row& h = heads.first();
    // Three conditions must hold together: no bill number, no replacing prescription in BCCFH0,
    // and state "0" or "5". The final update sets the state to '1', so a charged prescription
    // fails on the state as well as on its bill number.
    if (h.integer(u"DJH000") != 0 || !h.isNull(u"BCCFH0") || !(h.str(u"CFZT00").trimmed() == u"0" || h.str(u"CFZT00").trimmed() == u"5"))
        return call.refuse(u"处方[%1]已收费或已作废,不能再收费!"_s.arg(rx), u"CFLSH0=%1"_s.arg(rx));
    const Stamp t = now(db);
    // Lines whose THBZ00 is neither NULL nor '0' stay off the bill. Missing parts read as 0 and a
    // missing ratio as 1, meaning fully self-paid. JZJE00 is selected without COALESCE on purpose,
    // because its NULL has a meaning below.
    const db::ResultSet lines = db.query(
        u"SELECT CFID00, YPNM00, YPMC00, YPGG00, CFDW00, LSDJ00, YPZSL0, COALESCE(ZFBL00, 1) AS ZFBL00, "
          "COALESCE(GFJE00, 0) AS GFJE00, COALESCE(QZFJE0, 0) AS QZFJE0, JZJE00 FROM YF_MZCFMX WHERE CFLSH0 = :cf "
          "AND COALESCE(THBZ00, '0') = '0' ORDER BY CFID00"_s,
        db::Params({{u"cf"_s, rx}}));
    for (const db::Row& l : lines) {
        // Each line is rounded to two decimals by itself, so the bill's total is a sum of rounded
        // lines and matches what the lines show.
        const Money amount = Money::fromDouble(l.number(u"LSDJ00") * l.number(u"YPZSL0")).rounded(2);
        const Money other = l.money(u"GFJE00");
        // An account part fixed by the window wins; otherwise it is what remains after the
        // patient's share and the other part. The ratio goes in as ten-thousandths, so 0.2 becomes
        // 2000. For an amount of 50.00, ratio 0.2 and other part 5.00, the patient's share is
        // 10.00 and the account part 50.00 - 10.00 - 5.00 = 35.00.
        Money account;
        if (!l.isNull(u"JZJE00"))
            account = l.money(u"JZJE00");
        else
            account = amount - amount.timesRatio(qRound64(l.number(u"ZFBL00") * 10000)).rounded(2) - other;
        // Cash is the remainder, so the three parts add up to the line's amount to the cent. In
        // the example above it is 50.00 - 35.00 - 5.00 = 10.00, the patient's share again.
        const Money cash = amount - account - other;
        // The prescription's head supplies department and doctor for both the ordering and the
        // executing side. The line is stored with priced "0", whereas a line keyed at the desk
        // defaults to "1".
        tables::FeeLines::insert(db, bill,
                                 {.item = l.value(u"YPNM00"),
                                  .name = l.value(u"YPMC00"),
                                  .spec = l.value(u"YPGG00"),
                                  .unit = l.value(u"CFDW00"),
                                  .unitPrice = l.value(u"LSDJ00"),
                                  .quantity = l.value(u"YPZSL0"),
                                  .total = amount,
                                  .cash = cash,
                                  .account = account,
                                  .other = other,
                                  .wholeSelf = l.money(u"QZFJE0"),
                                  .ratio = l.value(u"ZFBL00"),
                                  .orderingDept = h.value(u"YFBMBH"),
                                  .orderingDoctor = h.value(u"YSGZH0"),
                                  .execDept = h.value(u"YFBMBH"),
                                  .execDoctor = h.value(u"YSGZH0"),
                                  .priced = u"0"_s},
                                 t.date, t.time);
    }
    // Comes after the lines, under the lock taken at the top. From here on the bill number and the
    // state '1' turn away another charge of this prescription.
    db.exec(u"UPDATE YF_MZCF00 SET DJH000 = :djh, CFZT00 = '1', SFCKBH = :ck WHERE CFLSH0 = :cf"_s,
            db::Params({{u"djh"_s, bill}, {u"ck"_s, call.integer(u"AD_SFCKBH"_s)}, {u"cf"_s, rx}}));
}

// SP_SF_YJDJ00: an order charged on the bill with its executing department and doctor. An order
// already charged or reversed is refused.
void chargeOrder(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 slip = call.integer(u"AD_YJDJH0"_s);
    const qint64 bill = call.integer(u"AD_DJH000"_s);
    const auto order = tables::Orders::find(db, slip, true);
    if (!order)
        return call.refuse(u"医技单[%1]不存在!"_s.arg(slip), u"YJDJH0=%1"_s.arg(slip));
    // Besides a bill number already set, both sides of a reversal are turned away: a slip that
    // itself reverses another one, and a slip that another one has reversed.
    if (order->billNo != 0 || order->reverses != 0 || tables::Orders::isReversed(db, slip))
        return call.refuse(u"医技单[%1]已收费或已作废,不能再收费!"_s.arg(slip), u"YJDJH0=%1"_s.arg(slip));
    const Stamp t = now(db);
    // The LEFT JOIN keeps a line whose item is not in BM_YYSFXM; it then reaches the bill with an
    // empty name, specification and unit. An inner join would drop the line and its amount without
    // notice. Cancelled lines, with CXBZ00 other than NULL or '0', are left out.
    const db::ResultSet lines = db.query(
        u"SELECT d.SFXMID, i.XMMC00, i.GG0000, i.DW0000, d.JJJE00, d.SFCS00, COALESCE(d.ZFBL00, 1) AS ZFBL00, "
          "COALESCE(d.ZFJE00, 0) AS ZFJE00, COALESCE(d.JZJE00, 0) AS JZJE00, COALESCE(d.GFJE00, 0) AS GFJE00, "
          "COALESCE(d.QZFJE0, 0) AS QZFJE0 FROM YJ_YWJJ00 d LEFT JOIN BM_YYSFXM i ON i.SFXMID = d.SFXMID "
          "WHERE d.YJDJH0 = :no AND COALESCE(d.CXBZ00, '0') = '0' ORDER BY d.ID0000"_s,
        db::Params({{u"no"_s, slip}}));
    for (const db::Row& l : lines) {
        // Unit amount times count, rounded per line, as for a prescription.
        const Money amount = Money::fromDouble(l.number(u"JJJE00") * l.number(u"SFCS00")).rounded(2);
        // Taken as stored, with no fallback to the ratio. At 12.50 times 3 the line comes to
        // 37.50; with an account part of 30.00 and no other part, the cash is the remaining 7.50.
        const Money account = l.money(u"JZJE00");
        const Money other = l.money(u"GFJE00");
        // Ordering department and doctor come from the order itself, the executing ones from the
        // caller. The latter are the same values the update below writes to the order, so bill and
        // order agree.
        tables::FeeLines::insert(db, bill,
                                 {.item = l.value(u"SFXMID"),
                                  .name = l.value(u"XMMC00"),
                                  .spec = l.value(u"GG0000"),
                                  .unit = l.value(u"DW0000"),
                                  .unitPrice = l.value(u"JJJE00"),
                                  .quantity = l.value(u"SFCS00"),
                                  .total = amount,
                                  .cash = amount - account - other,
                                  .account = account,
                                  .other = other,
                                  .wholeSelf = l.money(u"QZFJE0"),
                                  .ratio = l.value(u"ZFBL00"),
                                  .orderingDept = order->orderingDept,
                                  .orderingDoctor = order->doctor,
                                  .execDept = call.integer(u"AD_ZXKS00"_s),
                                  .execDoctor = call.integer(u"AD_ZXYS00"_s),
                                  .priced = u"0"_s},
                                 t.date, t.time);
    }
    // Written after the lines, so the order points to a bill that already holds them.
    db.exec(u"UPDATE YJ_YW0000 SET SFDJH0 = :djh, ZXKS00 = :ks, ZXYS00 = :ys WHERE YJDJH0 = :no"_s,
            db::Params({{u"djh"_s, bill}, {u"ks"_s, call.integer(u"AD_ZXKS00"_s)}, {u"ys"_s, call.integer(u"AD_ZXYS00"_s)}, {u"no"_s, slip}}));
}

// SP_SF_YJCF00_XGZXKS: at lettered sites a document is executed by the department that charges
// it; only its existence is checked here, the department is the one of the charge's lines.
void checkExecutingDept(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString no = call.str(u"AS_YJCFH0"_s).trimmed();
    const bool order = call.str(u"AS_BZ0000"_s).trimmed() == u"1";
    // An order's number is compared as text, so input that is not a number finds nothing and ends
    // in the ordinary refusal, not in a conversion error. It also means that "0123" does not match
    // order 123.
    const int found = order ? int(db.queryValue(u"SELECT COUNT(*) FROM YJ_YW0000 WHERE CAST(YJDJH0 AS TEXT) = :no"_s,
                                                db::Params({{u"no"_s, no}})).toInt())
                            : int(db.queryValue(u"SELECT COUNT(*) FROM YF_MZCF00 WHERE CFLSH0 = :no"_s, db::Params({{u"no"_s, no}})).toInt());
    if (found == 0)
        call.refuse(order ? u"医技单[%1]不存在!"_s.arg(no) : u"处方[%1]不存在!"_s.arg(no));
}

// SP_YJ_YWZXGD: the order is executed as it is charged (lettered sites).
void executeOrder(ProcCall& call)
{
    db::Connection& db = call.db();
    // The slip arrives as text here, unlike in chargeOrder. Text that is not a number turns into
    // 0.
    const qint64 slip = call.str(u"PYJDJH0"_s).trimmed().toLongLong();
    const db::Value name = db.queryValue(u"SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :op"_s,
                                         db::Params({{u"op"_s, call.integer(u"PZXR000"_s)}}));
    // This procedure is registered without the message parameters, so it cannot refuse in the way
    // the others do. A missing order is reported by throwing instead, and the caller has to be
    // ready for that.
    if (db.exec(u"UPDATE YJ_YW0000 SET ZXRXM0 = :name WHERE YJDJH0 = :no"_s, db::Params({{u"name"_s, name}, {u"no"_s, slip}})) == 0)
        throw db::DbError::refusal(u"医技单[%1]不存在"_s.arg(slip), u"SP_YJ_YWZXGD"_s);
}

// SP_SF_BRFY00_REG000: the bill's header over the lines written under its number. A bill of an
// account class needs the patient's account of that class.
void addBillHeader(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 bill = call.integer(u"AD_DJH000"_s);
    const qint64 patient = call.integer(u"AD_BRID00"_s);
    const QString className = call.str(u"AS_JFLBMC"_s).trimmed();
    // Zeroed first, so that a refusal further down does not leave the caller with amounts of a
    // header that was not written.
    for (const char* o : {"AD_HJJE00", "AD_ZFJE00", "AD_JZJE00", "AD_GFJE00"})
        call.out(S(o), Money());
    // The class arrives by name and is matched with the blanks around it removed on both sides. A
    // name without a match is refused and not treated as class 0.
    const db::Value classId =
        db.queryValue(u"SELECT JFLBID FROM BM_BRJFLB WHERE TRIM(JFLBMC) = :mc"_s, db::Params({{u"mc"_s, className}}));
    if (classId.isNull())
        return call.refuse(u"账户类别[%1]不存在!"_s.arg(className), u"JFLBMC=%1"_s.arg(className));
    const qint64 accountClass = classId.toInt();
    // Class 0 needs no account, so the lookup is skipped for it. For another class at least one
    // row of this patient and class must exist; the account's balance is not looked at here.
    if (accountClass != 0
        && db.queryValue(u"SELECT COUNT(*) FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID = :lb"_s,
                         db::Params({{u"id"_s, patient}, {u"lb"_s, accountClass}})).toInt() == 0)
        return call.refuse(u"病人没有[%1]账户!"_s.arg(className), u"BRID00=%1 JFLBID=%2"_s.arg(patient).arg(accountClass));
    // The header's amounts are summed from the stored lines and not accepted from the caller. An
    // aggregate without GROUP BY gives one row even when no line matches, so reading the first row
    // below is valid for an empty bill too.
    const db::ResultSet sums = db.query(
        u"SELECT COUNT(*) AS N, COALESCE(SUM(HJJE00), 0) AS HJ, COALESCE(SUM(ZFJE00), 0) AS ZF, "
          "COALESCE(SUM(JZJE00), 0) AS JZ, COALESCE(SUM(GFJE00), 0) AS GF FROM SF_FYMX00 WHERE DJH000 = :djh"_s,
        db::Params({{u"djh"_s, bill}}));
    const db::Row& s = sums.first();
    // The count decides, not the sum: a bill whose lines add up to 0.00 is still a bill with
    // lines.
    if (s.integer(u"N") == 0)
        return call.refuse(u"费用明细为空,不能登记!"_s, u"DJH000=%1"_s.arg(bill));
    const Stamp t = now(db);
    // JZDH00 starts at 0, the mark of an unsettled bill. settleBill and settleRegistrationBill
    // accept a bill only in that state.
    db.exec(u"INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, "
              "JZJE00, GFJE00, YBDJH0, CZYXM0, CZY000, CZYKS0, CZRQ00, CZSJ00) VALUES (:djh, 0, :lb, :mzh, :mzid, :brid, "
              ":xm, :fb, :hj, :zf, :jz, :gf, :ybdjh, :czyxm, :czy, :ks, :rq, :sj)"_s,
            db::Params({{u"djh"_s, bill},
               {u"lb"_s, accountClass},
               {u"mzh"_s, call.str(u"AS_MZH000"_s).trimmed()},
               {u"mzid"_s, call.integer(u"AD_MZID00"_s)},
               {u"brid"_s, patient},
               {u"xm"_s, call.str(u"AS_XM0000"_s).trimmed()},
               {u"fb"_s, call.integer(u"AD_BRFB00"_s)},
               {u"hj"_s, s.money(u"HJ")},
               {u"zf"_s, s.money(u"ZF")},
               {u"jz"_s, s.money(u"JZ")},
               {u"gf"_s, s.money(u"GF")},
               {u"ybdjh"_s, call.str(u"AS_YBDJH0"_s)},
               {u"czyxm"_s, call.str(u"AS_CZYXM0"_s)},
               {u"czy"_s, call.integer(u"AD_CZY000"_s)},
               {u"ks"_s, call.integer(u"AD_CZYKS0"_s)},
               {u"rq"_s, t.date},
               {u"sj"_s, t.time}}));
    // The caller gets back the same sums the header holds, and needs them for the total that
    // settleBill compares to the cent.
    call.out(u"AD_HJJE00"_s, s.money(u"HJ"));
    call.out(u"AD_ZFJE00"_s, s.money(u"ZF"));
    call.out(u"AD_JZJE00"_s, s.money(u"JZ"));
    call.out(u"AD_GFJE00"_s, s.money(u"GF"));
}

// SP_SF_JFJZB0_REG000: the settlement of a cash bill and its payment document (the cash the
// patient pays, under which the payment rows are booked).
void addSettlement(ProcCall& call)
{
    db::Connection& db = call.db();
    // These eleven numbers start at 0. Only the payment document and the settlement are filled in
    // at the end; the other nine stay 0.
    for (const char* o : {"AD_DJH000", "AD_TJDJH0", "AD_GZDJH0", "AD_SBZHDH", "AD_SBTJDH", "AD_JJDJH0", "AD_SYDJH0",
                          "AD_SBDJH0", "AD_BJDJH0", "AD_GWYDJH", "AD_JZDH00"})
        call.out(S(o), 0);
    const qint64 patient = call.integer(u"AD_BRID00"_s);
    const QString className = call.str(u"AS_JFLBMC"_s).trimmed();
    const db::Value classId =
        db.queryValue(u"SELECT JFLBID FROM BM_BRJFLB WHERE TRIM(JFLBMC) = :mc"_s, db::Params({{u"mc"_s, className}}));
    if (classId.isNull())
        return call.refuse(u"账户类别[%1]不存在!"_s.arg(className), u"JFLBMC=%1"_s.arg(className));
    // The settlement and its payment document are numbered from separate sequences, so the two
    // numbers are unrelated and must not be swapped.
    const qint64 settlement = db.nextValue(u"SQ_SF_JZB000_JZDH00"_s);
    const qint64 payment = db.nextValue(u"SQ_SF_BRJFB0_DJH000"_s);
    const Stamp t = now(db);
    const Money cash = call.money(u"AD_ZFJE00"_s);
    // A first version of the row, with invoice number 0 and no total yet. settleBill later
    // overwrites the amounts and YBLB00 and adds the total and the invoice, so the figures stored
    // here are provisional.
    db.exec(u"INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, YBDJH0, JFLBID, ZFJE00, JZJE00, "
              "TCJJZF, GRZHZF, JZY000, CZYXM0, YBLB00, SFYB00) VALUES (:jz, 0, 0, :brid, :rq, :sj, '0', :lb, :zf, :jzje, "
              ":tc, :gr, :czy, :czyxm, :yblb, :sfyb)"_s,
            db::Params({{u"jz"_s, settlement},
               {u"brid"_s, patient},
               {u"rq"_s, t.date},
               {u"sj"_s, t.time},
               {u"lb"_s, classId},
               {u"zf"_s, cash},
               {u"jzje"_s, call.money(u"AD_JZJE00"_s)},
               {u"tc"_s, call.money(u"AD_TCJJZF"_s)},
               {u"gr"_s, call.money(u"AD_GRZHZF"_s)},
               {u"czy"_s, call.integer(u"AD_JFCZY0"_s)},
               {u"czyxm"_s, call.str(u"AS_CZYXM0"_s)},
               {u"yblb"_s, call.str(u"AS_ZPZH00"_s)},
               {u"sfyb"_s, call.str(u"AS_SFYB00"_s)}}));
    // The payment document the payment-modes dialog books its rows under: the cash, by mode only.
    tables::PaymentRow paid;
    // One row carries the whole cash part. It holds the settlement's number and the same stamp,
    // which ties it to the row just written.
    paid.document = payment;
    paid.patientId = patient;
    paid.amount = cash;
    paid.mode = tables::PayMode::Cash;
    paid.modeName = QString();
    paid.settlement = settlement;
    paid.operatorId = call.integer(u"AD_JFCZY0"_s);
    paid.operatorName = call.str(u"AS_CZYXM0"_s);
    paid.date = t.date;
    paid.time = t.time;
    tables::Payments::insert(db, paid);
    // AD_DJH000 returns the payment document here, not a bill as in the other procedures. Passing
    // it on as a bill number would point to the wrong record.
    call.out(u"AD_DJH000"_s, payment);
    call.out(u"AD_JZDH00"_s, settlement);
}

// SP_SF_BRGHXX_ADD000: the visit's registration bill joins the settlement.
void settleRegistrationBill(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 bill = call.integer(u"AD_DJH000"_s);
    // The lock and the test for 0 work together: two settlements started at once cannot both take
    // this bill, because the second reads the row after the first has finished.
    const db::ResultSet rows =
        db.query(u"SELECT JZDH00 FROM SF_BRFY00 WHERE DJH000 = :djh"_s + db.dialect().forUpdate(), db::Params({{u"djh"_s, bill}}));
    if (rows.empty())
        return call.refuse(u"挂号费用单[%1]不存在!"_s.arg(bill), u"DJH000=%1"_s.arg(bill));
    if (rows.first().integer(u"JZDH00") != 0)
        return call.refuse(u"挂号费用单[%1]已结算!"_s.arg(bill), u"DJH000=%1"_s.arg(bill));
    // The bill also moves to class 0, the one addBillHeader lets through without an account. This
    // has to happen before settleBill runs for the same settlement, since the total checked there
    // includes this bill.
    db.exec(u"UPDATE SF_BRFY00 SET JZDH00 = :jz, JFLBID = 0 WHERE DJH000 = :djh"_s,
            db::Params({{u"jz"_s, call.integer(u"AD_JZDH00"_s)}, {u"djh"_s, bill}}));
    // Follows directly on the change of the bill's settlement, as in settleBill. Code that sets
    // JZDH00 in another place should keep the pair together.
    tables::IncomeDays::forgetBill(db, bill);
}

// SP_SF_JZMX00_REG000: the bill joins the settlement, whose amounts must be those of its bills;
// the invoice items are summed and, unless no invoice is printed ("0"), the invoice number is
// taken from the operator's book.
void settleBill(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 settlement = call.integer(u"AD_JZDH00"_s);
    const qint64 bill = call.integer(u"AD_DJH000"_s);
    // Locks the settlement, so that joining bills, summing them and completing the row run for one
    // caller at a time.
    const db::ResultSet heads =
        db.query(u"SELECT JZDH00 FROM SF_JZB000 WHERE JZDH00 = :jz"_s + db.dialect().forUpdate(), db::Params({{u"jz"_s, settlement}}));
    if (heads.empty())
        return call.refuse(u"结算单[%1]不存在!"_s.arg(settlement), u"JZDH00=%1"_s.arg(settlement));
    // The test for 0 sits inside the update itself, so a bill that is missing or already settled
    // changes no row and is refused, without a separate read.
    if (db.exec(u"UPDATE SF_BRFY00 SET JZDH00 = :jz WHERE DJH000 = :djh AND JZDH00 = 0"_s,
                db::Params({{u"jz"_s, settlement}, {u"djh"_s, bill}})) == 0)
        return call.refuse(u"费用单[%1]不存在或已结算!"_s.arg(bill), u"DJH000=%1"_s.arg(bill));
    tables::IncomeDays::forgetBill(db, bill);
    // Sums the bills joined so far, this one included. With a registration bill of 5.00 joined
    // earlier and this bill at 45.00, the caller's total must be 50.00; a total of 45.00 would be
    // refused. There is no tolerance. The bill has already been linked by then, and this body does
    // not undo that on a refusal, so the caller must not commit after one.
    const Money booked = db.queryValue(u"SELECT COALESCE(SUM(HJJE00), 0) FROM SF_BRFY00 WHERE JZDH00 = :jz"_s,
                                       db::Params({{u"jz"_s, settlement}})).toMoney();
    const Money total = call.money(u"AD_HJJE00"_s);
    if (booked != total)
        return call.refuse(u"结算金额与费用明细不符!"_s,
                           u"HJJE00=%1 SF_BRFY00=%2"_s.arg(total.toString(), booked.toString()));

    // Runs after the comparison and receives just the settlement number, so the bills have to be
    // linked by this point.
    bookSettlementItems(db, settlement);
    // The book's row stays locked until the commit: its number is taken last.
    qint64 invoiceId = 0;
    // Blank or "0" leaves the invoice number at 0, the value addSettlement put in the row.
    const QString invoiceText = call.str(u"AS_YJJXH0"_s).trimmed();
    if (!invoiceText.isEmpty() && invoiceText != u"0") {
        const auto invoice = issueInvoice(call, settlement, call.integer(u"AD_JFCZY0"_s), call.str(u"AS_BRXM00"_s),
                                          call.integer(u"AD_BRID00"_s));
        // Without an invoice the call ends here, before the settlement is completed.
        if (!invoice)
            return;
        invoiceId = *invoice;
    }
    // Replaces the provisional figures with the final ones. The result needs no row count check,
    // as the row was found and locked at the top.
    db.exec(u"UPDATE SF_JZB000 SET PJH000 = :pj, MZID00 = :mzid, HJJE00 = :hj, BRZJE0 = :zje, ZFJE00 = :zf, "
              "XJFKJE = :xj, JZJE00 = :jzje, GFJE00 = :gf, GRZHZF = :gr, TCJJZF = :tc, FBBH00 = :fb, YBLB00 = :yblb, "
              "YBBRLB = :ybbrlb, SFJSD0 = :jsd WHERE JZDH00 = :jz"_s,
            db::Params({{u"pj"_s, invoiceId},
               {u"mzid"_s, call.integer(u"AD_MZID00"_s)},
               {u"hj"_s, total},
               {u"zje"_s, call.money(u"AD_BRZJE0"_s)},
               {u"zf"_s, call.money(u"AD_ZFJE00"_s)},
               {u"xj"_s, call.money(u"AD_XJFKJE"_s)},
               {u"jzje"_s, call.money(u"AD_JZJE00"_s)},
               {u"gf"_s, call.money(u"AD_GFJE00"_s)},
               {u"gr"_s, call.money(u"AD_GRZHZF"_s)},
               {u"tc"_s, call.money(u"AD_TCJJZF"_s)},
               {u"fb"_s, call.integer(u"AD_FBBH00"_s)},
               {u"yblb"_s, call.str(u"AS_YBLB00"_s)},
               {u"ybbrlb"_s, call.str(u"AS_YBBRLB"_s)},
               {u"jsd"_s, call.str(u"as_SFJSD0"_s)},
               {u"jz"_s, settlement}}));
}

// SP_SF_GYBRFYBB_RZ0000: a public-medical patient's settlement enters the cost list. A new serial
// (AS_SFYJK0 "1") shown as the day's prefix and three digits is taken here, under the serials'
// lock, so two desks never write one serial. A refund's entry also names the settlement of what
// remains (ad_JZDHNEW, -1 when the patient's total did not change).
void publicMedicalCost(ProcCall& call)
{
    // With the flag set, the caller's last three characters are dropped and drawn anew: "P012"
    // keeps the prefix "P" and gets fresh digits. A serial of three characters or fewer has no
    // prefix left and is stored as it came, as is one sent without the flag.
    QString serial = call.str(u"AS_SXH000"_s).trimmed();
    constexpr int SerialDigits = 3;
    if (call.str(u"AS_SFYJK0"_s).trimmed() == u"1" && serial.size() > SerialDigits)
        serial = tables::ReceiptBooks::takeSerial(call.db(), u"SF_GYBB00"_s, u"SXH000"_s, serial.chopped(SerialDigits),
                                                  SerialDigits);
    // JZDHNEW therefore has three kinds of value: 0 by default for an ordinary settlement, -1, or
    // the number of the new settlement after a refund.
    call.db().exec(u"INSERT INTO SF_GYBB00 (SXH000, BRID00, CZY000, JKDH00, JZDH00, JZDHNEW) VALUES (:sxh, :brid, :czy, 0, "
                     ":jz, :jznew)"_s,
                   db::Params({{u"sxh"_s, serial},
                      {u"brid"_s, call.integer(u"AD_BRID00"_s)},
                      {u"czy"_s, call.integer(u"AD_CZY000"_s)},
                      {u"jz"_s, call.integer(u"AD_JZDH00"_s)},
                      {u"jznew"_s, call.integer(u"ad_JZDHNEW"_s)}}));
}

// Registers a body with write access and, unless told otherwise, adds the message parameters that
// a refusal is reported through. The body is a plain function pointer and so cannot carry captured
// state from one call to the next.
void registerWrite(Registry& r, const char* name, std::vector<db::ProcParam> params, void (*body)(ProcCall&),
                   bool messages = true)
{
    r.procedure({S(name), messages ? withMessages(std::move(params)) : std::move(params), body, db::ProcAccess::Writes});
}

} // namespace

// SP_SF_TSBZWMLTS: the drugs of a prescription that the special disease's insurance does not pay
// for, by name; nothing when the disease lists no drugs.
void prescriptionSpecialDiseaseDrugs(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString disease = call.str(u"PTSBZBH"_s).trimmed();
    // Empty means there is nothing to object to; it stays that way on each path that finds no drug
    // to name.
    call.out(u"PYPMCS0"_s, QString());
    // A disease without a drug list sets no limit. Without this early return the NOT EXISTS below
    // would hold for every line, and the whole prescription would be reported.
    if (db.queryValue(u"SELECT COUNT(*) FROM BM_TSBZYP WHERE TRIM(TSBZBH) = :bz"_s, db::Params({{u"bz"_s, disease}})).toInt() == 0)
        return;
    // Drugs are matched by their code YPNM00 and reported by name, in line order. A drug that
    // stands on two lines is named twice.
    const db::ResultSet rows = db.query(
        u"SELECT d.YPMC00 FROM YF_MZCFMX d WHERE d.CFLSH0 = :cf AND NOT EXISTS (SELECT 1 FROM BM_TSBZYP t "
          "WHERE TRIM(t.TSBZBH) = :bz AND t.YPNM00 = d.YPNM00) ORDER BY d.CFID00"_s,
        db::Params({{u"cf"_s, call.str(u"as_CFLSH0"_s).trimmed()}, {u"bz"_s, disease}}));
    QStringList names;
    for (const db::Row& r : rows)
        names << r.str(u"YPMC00").trimmed();
    // The finding is returned as text and not as a refusal, so the call itself succeeds and the
    // caller decides what to do with it. The three values go into one arg() call, so a "%1" inside
    // a drug name is not replaced in turn.
    if (!names.isEmpty())
        call.out(u"PYPMCS0"_s, u"处方[%1]中的药品%2不在特殊病种[%3]的用药范围内"_s
                                   .arg(call.str(u"as_CFLSH0"_s).trimmed(), names.join(u"、"_s), disease));
}

// The names and defaults here are what callers depend on. The bodies look their parameters up by
// the same spelling, lower-case prefixes such as ad_JZJE00 and as_SFJSD0 included, so a rename has
// to be made in both places.
void registerChargeSaveProcedures(Registry& r)
{
    registerWrite(r, "SP_SF_BRXXB0_ADD000",
                  {in("AD_CZY000", 0), in("AS_BRXM00"), in("AS_BRXB00"), in("AS_BRBLH0", u"0"_s), out("AD_BRID00")},
                  addPatient);
    // The ratio is declared as text with default "1" and converted in addBillLine; a line sent
    // without it counts as fully self-paid.
    registerWrite(r, "SP_SF_FYMX00_REG000",
                  {in("AD_DJH000", 0), in("AD_XMBH00", 0), in("AS_XMMC00"), in("AS_XMGG00"), in("AS_XMDW00"),
                   in("AD_XMDJ00", 0), in("AD_XMSL00", 0), in("AD_HJJE00", 0), in("AD_ZFJE00", 0), in("AD_JZJE00", 0),
                   in("AD_GFJE00", 0), in("AD_QZFJE0", 0), in("AD_KDKS00", 0), in("AD_KDYS00", 0), in("AD_ZXKS00", 0),
                   in("AD_ZXYS00", 0), in("AS_SFYDJ0", u"1"_s), in("AS_ZFBL00", u"1"_s)},
                  addBillLine);
    registerWrite(r, "SP_SF_YJCF00_QZFJE0",
                  {in("ad_BRID00", 0), in("AD_ID0000", 0), in("AD_JE0000", 0), in("ad_JZJE00", 0), in("AS_BZ0000", u"0"_s)},
                  setLineParts);
    // The default of 1 means that a call without a ratio sets the line to fully self-paid; it does
    // not leave the old ratio in place.
    registerWrite(r, "SP_SF_YJCF00_XGZFBL",
                  {in("AD_ID0000", 0), in("AS_YJCFH0"), in("AD_SFXMID", 0), in("AD_DJH000", 0), in("AD_ZFBL00", 1),
                   in("AS_BZ0000", u"0"_s), in("AD_CZY000", 0), in("AS_CZYXM0"), in("as_XGYY00"), in("ad_OLDYB0", 0)},
                  setLineRatio);
    registerWrite(r, "SP_SF_YJCF00_XGZFBL_ADD",
                  {in("AD_DJH000", 0), in("AD_JZDH00", 0), in("AD_YFBBH0", 0), in("AD_XFBBH0", 0), in("AS_BZ0000"),
                   in("AD_CZY000", 0), in("AS_CZYXM0")},
                  recordClassChange);
    registerWrite(r, "SP_SF_YFCF00",
                  {in("AS_CFLSH0"), in("AD_DJH000", 0), in("AD_SFCKBH", 0), in("AS_SFQZF0", u"N"_s)}, chargePrescription);
    registerWrite(r, "SP_SF_YJDJ00", {in("AD_YJDJH0", 0), in("AD_DJH000", 0), in("AD_ZXKS00", 0), in("AD_ZXYS00", 0)},
                  chargeOrder);
    registerWrite(r, "SP_SF_YJCF00_XGZXKS",
                  {in("AS_YJCFH0"), in("AS_BZ0000", u"0"_s), in("AD_DLKSBH", 0), in("AD_CZY000", 0)}, checkExecutingDept);
    // The closing false leaves out the message parameters, which is why executeOrder throws where
    // the others refuse.
    registerWrite(r, "SP_YJ_YWZXGD",
                  {in("PYJDJH0"), in("PZXJLID", 0), in("PZXR000", 0), in("PZXKS00", 0), in("PZXSL00", 0),
                   in("PXTZDZX", u"Y"_s), in("PCOMMIT", u"N"_s)},
                  executeOrder, false);
    registerWrite(r, "SP_SF_BRFY00_REG000",
                  {in("AS_YBDJH0", u"0"_s), in("AS_MZH000", u"0"_s), in("AD_MZID00", 0), in("AS_JFLBMC"),
                   in("AD_BRID00", 0), in("AS_XM0000"), in("AD_BRFB00", 0), in("AD_CZY000", 0), in("AS_CZYXM0"),
                   in("AD_CZYKS0", 0), in("AD_DJH000", 0), out("AD_HJJE00"), out("AD_ZFJE00"), out("AD_JZJE00"),
                   out("AD_GFJE00")},
                  addBillHeader);
    registerWrite(r, "SP_SF_JFJZB0_REG000",
                  {in("AD_BRID00", 0), in("AS_JFLBMC"), in("AD_TCJJZF", 0), in("AD_GRZHZF", 0), in("AD_ZFJE00", 0),
                   in("AD_JZJE00", 0), in("AS_ZPZH00"), in("AD_JFCZY0", 0), in("AS_CZYXM0"), in("AS_SFYB00", u"N"_s),
                   in("AS_SFJF00", u"Y"_s), out("AD_DJH000"), out("AD_TJDJH0"), out("AD_GZDJH0"), out("AD_SBZHDH"),
                   out("AD_SBTJDH"), out("AD_JJDJH0"), out("AD_SYDJH0"), out("AD_SBDJH0"), out("AD_BJDJH0"),
                   out("AD_GWYDJH"), out("AD_JZDH00")},
                  addSettlement);
    registerWrite(r, "SP_SF_BRGHXX_ADD000",
                  {in("AD_DJH000", 0), in("AD_JZDH00", 0), in("AD_CZY000", 0), in("AS_CZYXM0"), in("AD_CZYKS0", 0)},
                  settleRegistrationBill);
    registerWrite(r, "SP_SF_JZMX00_REG000",
                  {in("AD_BRID00", 0), in("AS_BRXM00"), in("AS_BRXB00"), in("AD_MZID00", 0), in("AD_JFDJH0", 0),
                   in("AD_DJH000", 0), in("AD_JZDH00", 0), in("AS_YJJXH0", u"0"_s), in("AD_JFCZY0", 0), in("AS_CZYXM0"),
                   in("AD_BRZJE0", 0), in("AD_HJJE00", 0), in("AD_JZJE00", 0), in("AD_GFJE00", 0), in("AD_JMJE00", 0),
                   in("AD_GRZHZF", 0), in("AD_TCJJZF", 0), in("AD_ZFJE00", 0), in("AD_XJFKJE", 0), in("AD_ZZFKJE", 0),
                   in("AS_JMYY00"), in("AD_FBBH00", 0), in("AS_YBLB00"), in("AS_YBBRLB"), in("as_SFJSD0", u"N"_s)},
                  settleBill);
    registerWrite(r, "SP_SF_GYBRFYBB_RZ0000",
                  {in("AD_BRID00", 0), in("AS_XM0000"), in("AD_JZDH00", 0), in("AD_CZY000", 0), in("AS_CZYXM0"),
                   in("AS_SXH000"), in("AS_JKDH00", u"0"_s), in("AS_GYZH00"), in("AS_SFYJK0"), in("ad_JZDHNEW", 0)},
                  publicMedicalCost);
}

} // namespace his::server
