/*
 * Procedure bodies that read named arguments from a ProcCall, check them against the card, patient
 * and fee class tables, and answer with out-values, row changes or a refusal. The writing ones
 * first demand an open save scope, then validate, then change rows, so a refusal returns before
 * the card or patient row is touched. The card procedures share the state column of IC_YHXX00:
 * stocking creates a row in "0", cancelling removes it only from "0", and taking back a void card
 * moves "3" to "4". The registration function at the end ties each body to its procedure name,
 * parameter list and access kind and must run before calls by name can reach them.
 */
#include "CardJournal.h"
#include "InvoiceBook.h"
#include "Procedures.h"
#include "server/tables/Patients.h"

#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Accounts.h"

#include <stdexcept>

// Cards into and out of stock, a patient's insurance card and data, the insurance card blacklist
// and the fee class change. Each writes in the caller's save and never commits.
namespace his::server {

namespace {

using db::ProcCall;

// Throws instead of refusing, because a missing save scope is a mistake in the calling code and
// not something a user can correct. Each writing procedure here calls it before its first query,
// so the exception leaves no partial change.
void needSave(ProcCall& call, const char* name)
{
    if (!call.db().inSave())
        throw std::logic_error(std::string("procedure ") + name + " writes and ran outside a save scope");
}

// SF_SF_GETFZXMC: the sub-centre of the reply's area code; empty when the area is not listed.
void subCentreName(ProcCall& call)
{
    // The area code is trimmed first, so a blank one skips the query and takes the same path as an
    // area that is not listed.
    const QString area = call.str(Utf8("AS_XZQH00")).trimmed();
    const db::Value v = area.isEmpty() ? db::Value()
                                       : call.db().queryValue(Utf8("SELECT FZXMC0 FROM BM_DQFZX0 WHERE XZQH00 = :a"),
                                                              {{Utf8("a"), area}});
    call.out(Utf8("FZXMC0"), v.toString().trimmed());
}

// SP_IC_YBHMD0_COMMIT: a card reported in any state but normal is kept on the list (its row
// renewed); a normal one leaves it.
void upkeepBlacklist(ProcCall& call)
{
    needSave(call, "SP_IC_YBHMD0_COMMIT");
    db::Connection& db = call.db();
    const QString card = call.str(Utf8("V_YBKH00")).trimmed();
    // Without a card number there is no row to match, so the call ends quietly with no refusal.
    if (card.isEmpty())
        return;
    const QString state = call.str(Utf8("V_ZT0000")).trimmed();
    const QString centre = call.str(Utf8("V_YBZXLB")).trimmed();
    // The old row goes whatever the new state is. That one delete serves both cases: it takes a
    // normal card off the list, and it keeps a renewed card from having two rows for the same
    // centre. The match is on card and centre together, so the same card number listed under
    // another centre stays.
    db.exec(Utf8("DELETE FROM IC_YBHMD0 WHERE YBKH00 = :k AND COALESCE(YBZXLB, '') = :c"),
            {{Utf8("k"), card}, {Utf8("c"), centre}});
    // An empty state counts as normal. With "正常" the work ends here and the card is off the list;
    // with "挂失" it goes on and is inserted again with the new state.
    if (state.isEmpty() || state == u"正常" || state == u"有效")
        return;
    // Date and time come from one stamp, so CZRQ00 and CZSJ00 describe the same moment.
    const Stamp t = stampNow(db);
    db.exec(Utf8("INSERT INTO IC_YBHMD0 (YBZXLB, YBKH00, YBID00, XM0000, ZT0000, CZRQ00, CZSJ00) "
                 "VALUES (:c, :k, :id, :xm, :zt, :rq, :sj)"),
            {{Utf8("c"), centre},
             {Utf8("k"), card},
             {Utf8("id"), call.str(Utf8("V_YBID00")).trimmed()},
             {Utf8("xm"), call.str(Utf8("V_XM0000")).trimmed()},
             {Utf8("zt"), state},
             {Utf8("rq"), t.date},
             {Utf8("sj"), t.time}});
}

// SP_SF_YBXX00_REG000: the insurance card's holder data onto the patient record; the class of
// the reported centre when the patient's fee class has one of that name.
void storeInsuranceData(ProcCall& call)
{
    needSave(call, "SP_SF_YBXX00_REG000");
    db::Connection& db = call.db();
    const qint64 patient = call.integer(Utf8("AD_BRID00"));
    // An UPDATE that matches no row succeeds silently, so the patient's existence has to be
    // checked beforehand for the caller to hear of it.
    if (db.queryValue(Utf8("SELECT COUNT(*) FROM BM_BRXXB0 WHERE BRID00 = :b"), {{Utf8("b"), patient}}).toInt() == 0)
        return call.refuse(Utf8("病人信息不存在!"), Utf8("BRID00=%1").arg(patient));
    // MIN makes the subquery yield exactly one value: the lowest code if several classes share the
    // name, or NULL if none does, in which case COALESCE keeps the class already stored. The class
    // is looked up within the patient's present fee class, so the same name under another fee
    // class is not picked. Card number, person id and state are overwritten with what the call
    // carries.
    db.exec(Utf8("UPDATE BM_BRXXB0 SET YBKH00 = :kh, YBID00 = :id, BRXM00 = COALESCE(:xm, BRXM00), "
                 "BRXB00 = COALESCE(:xb, BRXB00), BRZTQK = :zt, "
                 "YBLB00 = COALESCE((SELECT MIN(l.YBLB00) FROM IC_YBBRLB l WHERE l.FBBH00 = BM_BRXXB0.FBBH00 "
                 "AND l.YBMC00 = :mc), YBLB00) WHERE BRID00 = :b"),
            {{Utf8("kh"), call.str(Utf8("AS_YBKH00")).trimmed()},
             {Utf8("id"), call.str(Utf8("AS_YBID00")).trimmed()},
             {Utf8("xm"), call.str(Utf8("AS_BRXM00")).trimmed()},
             {Utf8("xb"), call.str(Utf8("AS_BRXB00")).trimmed()},
             {Utf8("zt"), call.str(Utf8("AS_GZZTMC")).trimmed()},
             {Utf8("mc"), call.str(Utf8("AS_FZXMC0")).trimmed()},
             {Utf8("b"), patient}});
    // The reported balance is set on the account of the deposit class, and only once the patient
    // is known to exist.
    tables::Accounts::setInsuranceBalance(db, patient, call.money(Utf8("AD_GRZHYE")), tables::Accounts::DepositClass);
}

// SP_SF_ICKRK0_REG000: a card into stock in state "0": "0" a blank magnetic card, "8" an insurance
// card, "9" another hospital's card, "B" a city health card; a card number or inner number already
// registered is refused.
void stockCard(ProcCall& call)
{
    needSave(call, "SP_SF_ICKRK0_REG000");
    db::Connection& db = call.db();
    const QString card = call.str(Utf8("P_ICKH00")).trimmed();
    QString inner = call.str(Utf8("P_ICKNBH")).trimmed();
    // The fallback comes before the duplicate check so that the number actually stored is the one
    // checked. Card "1001" without an inner number is tested and saved with inner number "1001",
    // and is refused if another card already has that inner number.
    if (inner.isEmpty())
        inner = card;
    if (card.isEmpty())
        return call.refuse(Utf8("卡号不能为空!"));
    // Either match is enough to refuse: a new card number with a known inner number fails just as
    // a repeated card number does.
    const int found = db.queryValue(Utf8("SELECT COUNT(*) FROM IC_YHXX00 WHERE ICKH00 = :k OR ICKNBH = :n"),
                                    {{Utf8("k"), card}, {Utf8("n"), inner}})
                          .toInt();
    if (found > 0)
        return call.refuse(Utf8("该卡号：") + card + Utf8("在数据库中已经存在，请确认"), Utf8("ICKH00=%1").arg(card));
    const QString operation = call.str(Utf8("P_YWCZ00")).trimmed();
    // An insurance or other hospital's card serving as the visit card is of class "2", the hospital's own "0".
    const QString cardClass = operation == u"8" || operation == u"9" ? Utf8("2") : Utf8("0");
    QString kind = call.str(Utf8("P_KLDH00")).trimmed();
    // Only a blank card gets a default kind. MIN over the two codes prefers 'CK' to 'JMCK' when
    // both are in use, and rows with SYBZ00 '0' are passed over. A specific kind given by the
    // caller is kept.
    if (operation == u"0" && (kind.isEmpty() || kind == u"ALL"))
        kind = db.queryValue(Utf8("SELECT MIN(KLDH00) FROM IC_KLDM00 WHERE KLDH00 IN ('CK','JMCK') AND SYBZ00 <> '0'"))
                   .toString();
    // A fee item of 0 means none and is stored as NULL; any other number is stored as text, so 57
    // becomes "57".
    const qint64 feeItem = call.integer(Utf8("P_SFDM00"));
    db.exec(Utf8("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, ZT0000, ICKMM0, SFDM00, KLDH00, ICKLB0) "
                 "VALUES (:k, :n, :m, '0', :mm, :sf, :kl, :lb)"),
            {{Utf8("k"), card},
             {Utf8("n"), inner},
             {Utf8("m"), call.str(Utf8("P_KMH000")).trimmed()},
             {Utf8("mm"), call.str(Utf8("P_ICKMM0")).trimmed()},
             {Utf8("sf"), feeItem == 0 ? db::Value() : db::Value(QString::number(feeItem))},
             {Utf8("kl"), kind},
             {Utf8("lb"), cardClass}});
}

// SP_SF_ICKRK0_CANCEL: a stock card never given to a patient leaves the stock.
void cancelStockCard(ProcCall& call)
{
    needSave(call, "SP_SF_ICKRK0_CANCEL");
    db::Connection& db = call.db();
    const QString card = call.str(Utf8("P_ICKH00")).trimmed();
    const db::ResultSet rows =
        db.query(Utf8("SELECT ZT0000, BRID00 FROM IC_YHXX00 WHERE ICKH00 = :k"), {{Utf8("k"), card}});
    if (rows.empty())
        return call.refuse(Utf8("系统查找不到卡号为:") + card + Utf8("对应的卡的信息！"));
    // Both conditions must hold for removal: state "0" and no patient id. A card still in "0" but
    // already tied to a patient is refused too.
    if (rows.first().str(u"ZT0000").trimmed() != u"0" || rows.first().integer(u"BRID00") > 0)
        return call.refuse(Utf8("卡号为:") + card + Utf8("也被使用，系统不允许进行取消入库登记！"));
    // The state is tested again in the DELETE itself, so a card that has left state "0" since the
    // query above is not removed.
    db.exec(Utf8("DELETE FROM IC_YHXX00 WHERE ICKH00 = :k AND ZT0000 = '0'"), {{Utf8("k"), card}});
}

// SP_SF_SXKHS0_HSREG0: a void card taken back: its deposit goes to the holder's deposit
// account's cash balance and the card is marked returned (state "4").
void recoverVoidCard(ProcCall& call)
{
    needSave(call, "SP_SF_SXKHS0_HSREG0");
    db::Connection& db = call.db();
    const QString card = call.str(Utf8("AS_ICKH00")).trimmed();
    const db::ResultSet rows = db.query(Utf8("SELECT ZT0000, BRID00, ICKJE0 FROM IC_YHXX00 WHERE ICKH00 = :k"), {{Utf8("k"), card}});
    // An unknown card and a card in any state but "3" get the same refusal. Since a successful run
    // leaves the card in "4", a second call for it stops here and cannot credit the deposit twice.
    if (rows.empty() || rows.first().str(u"ZT0000").trimmed() != u"3")
        return call.refuse(Utf8("该卡不是失效卡,非法操作!"), Utf8("ICKH00=%1").arg(card));
    const qint64 patient = rows.first().integer(u"BRID00");
    const Money deposit = rows.first().money(u"ICKJE0");
    // The credit comes before the card row is changed, so when the holder has no deposit account
    // the card stays void with its deposit intact. For a deposit of 20.00 the cash part rises by
    // 20.00, the transfer part by nothing, and the update below then sets ICKJE0 to 0.
    if (deposit > Money() && patient > 0) {
        if (!tables::Accounts::credit(db, patient, tables::Accounts::DepositClass, deposit, Money()))
            return call.refuse(Utf8("该病人没有预交金账户,不能回收押金!"), Utf8("BRID00=%1").arg(patient));
    }
    db.exec(Utf8("UPDATE IC_YHXX00 SET ZT0000 = '4', ICKJE0 = 0 WHERE ICKH00 = :k"), {{Utf8("k"), card}});
    journalCard(db, card, Utf8("D"), Money(), call.integer(Utf8("AD_CZY000")), patient);
}

// SP_SF_BRFB00_EDIT00: the patient's fee class by its name, with the insurance class (by its
// name within that fee class), card number, person id and state.
void changeFeeClass(ProcCall& call)
{
    needSave(call, "SP_SF_BRFB00_EDIT00");
    db::Connection& db = call.db();
    const qint64 patient = call.integer(Utf8("AD_BRID00"));
    const QString feeName = call.str(Utf8("AS_FBMC00")).trimmed();
    // The name has to match exactly after trimming; no match gives a null value, which is refused
    // before the patient is looked at.
    const db::Value feeClass = db.queryValue(Utf8("SELECT FBBH00 FROM BM_BRFBB0 WHERE FBMC00 = :mc"), {{Utf8("mc"), feeName}});
    if (feeClass.isNull())
        return call.refuse(Utf8("费别名称不存在!"), Utf8("FBMC00=%1").arg(feeName));
    if (db.queryValue(Utf8("SELECT COUNT(*) FROM BM_BRXXB0 WHERE BRID00 = :b"), {{Utf8("b"), patient}}).toInt() == 0)
        return call.refuse(Utf8("病人信息不存在!"), Utf8("BRID00=%1").arg(patient));
    const QString className = call.str(Utf8("AS_YBLB00")).trimmed();
    // The same argument is compared with both name and code, so callers may send either. If
    // several classes match, the lowest PXH000 wins, and rows without one come last.
    const db::ResultSet classes =
        db.query(Utf8("SELECT YBLB00 FROM IC_YBBRLB WHERE FBBH00 = :fb AND (YBMC00 = :mc OR YBLB00 = :mc) "
                      "ORDER BY PXH000 NULLS LAST LIMIT 1"),
                 {{Utf8("fb"), feeClass}, {Utf8("mc"), className}});
    // A class that is not found under this fee class is no error: the fee class's first class by
    // the same order is used instead. The refusal below is therefore reached only when the fee
    // class has no classes at all.
    const db::ResultSet first = classes.empty() ? db.query(Utf8("SELECT YBLB00 FROM IC_YBBRLB WHERE FBBH00 = :fb "
                                                                "ORDER BY PXH000 NULLS LAST LIMIT 1"),
                                                           {{Utf8("fb"), feeClass}})
                                                : classes;
    if (first.empty())
        return call.refuse(Utf8("该费别没有对应的投保类别!"), Utf8("FBMC00=%1").arg(feeName));
    // The old fee class must be read before the UPDATE below, otherwise the change log would show
    // the new class on both sides.
    const qint64 oldFeeClass =
        db.queryValue(Utf8("SELECT FBBH00 FROM BM_BRXXB0 WHERE BRID00 = :b"), {{Utf8("b"), patient}}).toInt();
    tables::Patients::logFeeClassChange(db, patient, oldFeeClass, feeClass.toInt(), call.integer(Utf8("AD_CZY000")),
                                        call.str(Utf8("AS_CZYXM0")).trimmed());
    // Fee class and insurance class change in one statement, so the patient never holds a class
    // belonging to the former fee class.
    db.exec(Utf8("UPDATE BM_BRXXB0 SET FBBH00 = :fb, YBLB00 = :lb, YBKH00 = :kh, YBID00 = :id, BRZTQK = :zt "
                 "WHERE BRID00 = :b"),
            {{Utf8("fb"), feeClass},
             {Utf8("lb"), first.first().str(u"YBLB00")},
             {Utf8("kh"), call.str(Utf8("AS_YBKH00")).trimmed()},
             {Utf8("id"), call.str(Utf8("AS_YBID00")).trimmed()},
             {Utf8("zt"), call.str(Utf8("AS_BRZTQK")).trimmed()},
             {Utf8("b"), patient}});
}

} // namespace

// Parameter names here must agree with the strings the bodies read. The procedures that can refuse
// have their lists wrapped in withMessages; the two without it contain no refusal.
void registerInsuranceCardProcedures(Registry& r)
{
    // The one procedure here that only reads, hence Reads access and no save scope check in its
    // body.
    r.procedure({Utf8("SF_SF_GETFZXMC"),
                 {inParam("AS_XZQH00"), inParam("AS_DQMC00"), inParam("AS_FZXMC0"), inParam("AS_GZZTMC"), outParam("FZXMC0")},
                 subCentreName, db::ProcAccess::Reads});
    r.procedure({Utf8("SP_IC_YBHMD0_COMMIT"),
                 {inParam("V_YBZXLB"), inParam("V_YBKH00"), inParam("V_YBID00"), inParam("V_XM0000"), inParam("V_ZT0000")},
                 upkeepBlacklist, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_YBXX00_REG000"),
                 withMessages({inParam("AD_BRID00", 0), inParam("AS_YBKH00"), inParam("AS_YBID00"), inParam("AS_BRXM00"),
                               inParam("AS_BRXB00"), inParam("AS_BRCSRQ"), inParam("AS_DWMC00"), inParam("AS_ICZTMC"),
                               inParam("AS_GZZTMC"), inParam("AS_FZXMC0"), inParam("AD_GRZHYE", 0), inParam("AD_CZY000", 0)}),
                 storeInsuranceData, db::ProcAccess::Writes});
    // The defaults steer the body: a call without operation and kind arrives as "0" and "ALL",
    // which is a blank card whose kind is looked up.
    r.procedure({Utf8("SP_SF_ICKRK0_REG000"),
                 withMessages({inParam("P_ICKNBH"), inParam("P_ICKH00"), inParam("P_YWCZ00", Utf8("0")), inParam("P_ICKMM0"),
                               inParam("P_KLDH00", Utf8("ALL")), inParam("P_KMH000"), inParam("P_SFDM00", 0),
                               inParam("P_YGBH00", 0)}),
                 stockCard, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_ICKRK0_CANCEL"), withMessages({inParam("P_ICKH00"), inParam("P_YGBH00", 0)}), cancelStockCard,
                 db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_SXKHS0_HSREG0"),
                 withMessages({inParam("AS_ICKH00"), inParam("AD_CZY000", 0), inParam("AS_CZYXM0"), inParam("AD_CZYKS0", 0)}),
                 recoverVoidCard, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_BRFB00_EDIT00"),
                 withMessages({inParam("AD_BRID00", 0), inParam("AS_FBMC00"), inParam("AS_YBKH00"), inParam("AS_YBID00"),
                               inParam("AS_YBLB00"), inParam("AS_BRZTQK"), inParam("AS_TSBZ00", Utf8("2")),
                               inParam("AD_CZY000", 0), inParam("AS_CZYXM0"), inParam("as_XZQH00")}),
                 changeFeeClass, db::ProcAccess::Writes});
}

} // namespace his::server
