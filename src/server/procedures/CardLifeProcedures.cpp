#include "CardJournal.h"
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Patients.h"
#include "server/tables/Accounts.h"
#include "server/tables/FeeLines.h"
#include "server/tables/ReceiptBooks.h"

#include <optional>
#include <stdexcept>

// The card desk after the issue: lost, void, return and restore, change and reissue, the card
// password, staff cards, the record-book fee and the blank cards handed to the cashiers. Each
// runs in the caller's save, locks the rows it changes and never commits.
namespace his::server {

void journalCard(db::Connection& db, const QString& cardNo, const QString& code, Money amount, qint64 operatorId,
                 qint64 patientId)
{
    const Stamp t = stampNow(db);
    db.exec(Utf8("INSERT INTO IC_YWLS00 (YWID00, ICKH00, YWCZ00, FSJE00, YGBH00, BRID00, CZRQ00, CZSJ00) "
                 "VALUES (:id, :kh, :cz, :je, :ygbh, :brid, :rq, :sj)"),
            Binds({{"id", db.nextValue(Utf8("SQ_IC_YWLS00_YWID00"))},
                   {"kh", cardNo},
                   {"cz", code},
                   {"je", amount},
                   {"ygbh", operatorId},
                   {"brid", patientId > 0 ? db::Value(patientId) : db::Value()},
                   {"rq", t.date},
                   {"sj", t.time}}));
}

namespace {

using db::ProcCall;

void cardLifeNeedSave(ProcCall& call, const char* name)
{
    if (!call.db().inSave())
        throw std::logic_error(std::string("procedure ") + name + " writes and ran outside a save scope");
}

struct LockedCard {
    QString state;
    qint64 patientId = 0;
    Money price;
};

// The card's row, locked until the save ends.
std::optional<LockedCard> lockCard(db::Connection& db, const QString& cardNo)
{
    const db::ResultSet rows = db.query(
        Utf8("SELECT ZT0000, BRID00, ICKJE0 FROM IC_YHXX00 WHERE ICKH00 = :kh") + db.dialect().forUpdate(),
        Binds({{"kh", cardNo}}));
    if (rows.empty())
        return std::nullopt;
    return LockedCard{rows.first().str(u"ZT0000").trimmed(), rows.first().integer(u"BRID00"), rows.first().money(u"ICKJE0")};
}

// A fee taken from the patient's deposit account now: a bill of the item settled on the account
// and the account debited under its lock within its balance and allowed arrears. The settlement's
// number, or nothing (nothing written) when the account cannot pay it.
std::optional<qint64> feeFromAccount(ProcCall& call, qint64 patient, qint64 item, const QString& itemName, Money price)
{
    db::Connection& db = call.db();
    if (!tables::Accounts::debit(db, patient, tables::Accounts::DepositClass, price,
                                 tables::Accounts::DebitRule::WithinArrears))
        return std::nullopt;
    const Stamp t = stampNow(db);
    const qint64 op = call.integer(Utf8("AD_CZY000"));
    const QString opName = call.str(Utf8("AS_CZYXM0"));
    const db::Row p = db.query(Utf8("SELECT BRXM00, FBBH00 FROM BM_BRXXB0 WHERE BRID00 = :b"), Binds({{"b", patient}})).first();
    const qint64 settlement = db.nextValue(Utf8("SQ_SF_JZB000_JZDH00"));
    const qint64 bill = db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000"));
    tables::FeeLines::New line = tables::FeeLines::cashFee(item, itemName, price);
    line.cash = 0;
    line.account = price;
    line.priced = Utf8("0");
    tables::FeeLines::insert(db, bill, line, t.date, t.time);
    db.exec(Utf8("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, "
                 "JZJE00, GFJE00, CZYXM0, CZY000, CZYKS0, CZRQ00, CZSJ00) VALUES (:djh, :jz, 1, '0', 0, :brid, :xm, :fb, "
                 ":hj, :hj, 0, 0, :czyxm, :czy, 0, :rq, :sj)"),
            Binds({{"djh", bill},
                   {"jz", settlement},
                   {"brid", patient},
                   {"xm", p.str(u"BRXM00")},
                   {"fb", p.integer(u"FBBH00")},
                   {"hj", price},
                   {"czyxm", opName},
                   {"czy", op},
                   {"rq", t.date},
                   {"sj", t.time}}));
    db.exec(Utf8("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, "
                 "ZFJE00, JZJE00, GFJE00, XJFKJE, JZY000, CZYXM0, FBBH00, SFYB00) VALUES (:jz, 0, 0, :brid, :rq, :sj, 0, 1, "
                 ":hj, :hj, :hj, 0, 0, 0, :czy, :czyxm, :fb, 'N')"),
            Binds({{"jz", settlement},
                   {"brid", patient},
                   {"rq", t.date},
                   {"sj", t.time},
                   {"hj", price},
                   {"czy", op},
                   {"czyxm", opName},
                   {"fb", p.integer(u"FBBH00")}}));
    return settlement;
}

// The item a system parameter names, with its name; nothing when unset or not in the catalogue.
std::optional<std::pair<qint64, QString>> itemOfParameter(db::Connection& db, const char* parameter)
{
    bool ok = false;
    const qint64 id = systemParameter(db, parameter, QString()).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    const db::ResultSet rows = db.query(Utf8("SELECT XMMC00, SFJE00 FROM BM_YYSFXM WHERE SFXMID = :id"), Binds({{"id", id}}));
    if (rows.empty())
        return std::nullopt;
    return std::pair{id, rows.first().str(u"XMMC00").trimmed()};
}

// SP_SF_ICK000_REG000: "3" reports a valid card lost, "4" voids a valid or lost card, "5" takes a
// valid card back, "6" restores a lost card; the state is checked on the locked row. Any other
// code changes no card and is refused.
void cardOperation(ProcCall& call)
{
    cardLifeNeedSave(call, "SP_SF_ICK000_REG000");
    db::Connection& db = call.db();
    const QString card = call.str(Utf8("AS_ICKH00")).trimmed();
    const QString code = call.str(Utf8("AS_CZBZ00")).trimmed();
    struct Rule {
        const char16_t* code;
        QStringList from;
        const char* to;
        const char* refusal;
    };
    static const Rule rules[] = {
        {u"3", {Utf8("1")}, "2", "该卡不是有效卡,不能挂失!"},
        {u"4", {Utf8("1"), Utf8("2")}, "3", "该卡不是有效卡或挂失卡,不能作废!"},
        {u"5", {Utf8("1")}, "4", "该卡不是有效卡,不能退卡!"},
        {u"6", {Utf8("2")}, "1", "该卡不是挂失卡,不能恢复!"},
    };
    const Rule* rule = nullptr;
    for (const Rule& r : rules)
        if (code == QStringView(r.code))
            rule = &r;
    if (!rule)
        return call.refuse(Utf8("该操作不改变就诊卡的状态!"), Utf8("AS_CZBZ00=%1").arg(code));
    const auto locked = lockCard(db, card);
    if (!locked)
        return call.refuse(Utf8("系统查找不到该就诊卡!"), Utf8("ICKH00=%1").arg(card));
    if (!rule->from.contains(locked->state) || locked->patientId <= 0)
        return call.refuse(Utf8(rule->refusal), Utf8("ICKH00=%1 ZT0000=%2").arg(card, locked->state));
    if (code == u"6") {
        // A patient given another card meanwhile keeps that one: his lost card stays lost.
        tables::Patients::lock(db, locked->patientId);
        const int valid = db.queryValue(Utf8("SELECT COUNT(*) FROM IC_YHXX00 WHERE BRID00 = :b AND ZT0000 = '1'"),
                                        Binds({{"b", locked->patientId}}))
                              .toInt();
        if (valid > 0)
            return call.refuse(Utf8("该病人已有有效的就诊卡,不能恢复!"), Utf8("ICKH00=%1").arg(card));
    }
    db.exec(Utf8("UPDATE IC_YHXX00 SET ZT0000 = :zt WHERE ICKH00 = :kh"), Binds({{"zt", Utf8(rule->to)}, {"kh", card}}));
    journalCard(db, card, code, Money(), call.integer(Utf8("AD_CZY000")), locked->patientId);
}

// SP_SF_ICK000_CHANGE: "1" changes the patient's valid or lost card for a blank card of the stock
// (the old one void), "2" gives a blank card to a patient holding no valid or lost card. With
// AS_SFSQKF "Y" the new card's price is taken from the deposit account at once. Every row is
// checked locked, so a repeat or a second desk finds the change done and is refused.
void changeCard(ProcCall& call)
{
    cardLifeNeedSave(call, "SP_SF_ICK000_CHANGE");
    call.out(Utf8("AD_JZDH00"), 0);
    db::Connection& db = call.db();
    const QString card = call.str(Utf8("AS_ICKH00")).trimmed();
    const QString oldCard = call.str(Utf8("AS_OLDKH0")).trimmed();
    const qint64 patient = call.integer(Utf8("AD_BRID00"));
    // A reissue names no old card; a "2" naming one (the insurance card replacing the visit card)
    // changes that card like "1".
    const bool reissue = call.str(Utf8("AS_CARDBZ")).trimmed() == u"2" && oldCard.isEmpty();
    const qint64 op = call.integer(Utf8("AD_CZY000"));
    // The patient's lock first: two desks giving him a card take turns, and the second sees the
    // card the first gave.
    if (!tables::Patients::lock(db, patient))
        return call.refuse(Utf8("病人信息不存在!"), Utf8("BRID00=%1").arg(patient));
    if (!reissue) {
        const auto old = oldCard.isEmpty() ? std::nullopt : lockCard(db, oldCard);
        if (!old || old->patientId != patient || (old->state != u"1" && old->state != u"2"))
            return call.refuse(Utf8("原卡不是该病人的有效卡或挂失卡,不能换卡!"), Utf8("ICKH00=%1").arg(oldCard));
    } else {
        const int held = db.queryValue(Utf8("SELECT COUNT(*) FROM IC_YHXX00 WHERE BRID00 = :b AND ZT0000 IN ('1','2')"),
                                       Binds({{"b", patient}}))
                             .toInt();
        if (held > 0)
            return call.refuse(Utf8("该病人已有有效的就诊卡,不能补卡!"), Utf8("BRID00=%1").arg(patient));
    }
    const auto fresh = lockCard(db, card);
    if (!fresh)
        return call.refuse(Utf8("新卡没有入库,不能换卡!"), Utf8("ICKH00=%1").arg(card));
    if (fresh->state != u"0" || fresh->patientId > 0)
        return call.refuse(Utf8("该卡不是空白卡,不能换卡!"), Utf8("ICKH00=%1").arg(card));

    Money fee;
    if (call.str(Utf8("AS_SFSQKF")).trimmed() == u"Y" && fresh->price > Money()) {
        const auto item = itemOfParameter(db, "IC_SFDM");
        const auto settlement = feeFromAccount(call, patient, item ? item->first : 0,
                                               item ? item->second : Utf8("诊疗卡押金"), fresh->price);
        if (!settlement)
            return call.refuse(Utf8("病人预交金账户余额不足,不能收取卡费!"),
                               Utf8("BRID00=%1 ICKJE0=%2").arg(patient).arg(fresh->price.plainText()));
        call.out(Utf8("AD_JZDH00"), *settlement);
        fee = fresh->price;
    }
    if (!reissue) {
        db.exec(Utf8("UPDATE IC_YHXX00 SET ZT0000 = '3' WHERE ICKH00 = :k"), Binds({{"k", oldCard}}));
        journalCard(db, oldCard, Utf8("C"), Money(), op, patient);
    }
    const Stamp t = stampNow(db);
    db.exec(Utf8("UPDATE IC_YHXX00 SET ZT0000 = '1', BRID00 = :b, FKRQ00 = :rq, FKCZY0 = :czy, ICKWMM = COALESCE(ICKWMM, 'Y') "
                 "WHERE ICKH00 = :k"),
            Binds({{"k", card}, {"b", patient}, {"rq", t.date}, {"czy", op}}));
    journalCard(db, card, Utf8("1"), fee, op, patient);
}

// SP_SF_ICKKL0_EDIT00: the valid card's password as its one-way form (empty: no password). The
// card must still be the patient's valid card and hold the stored form the desk verified.
void editCardPassword(ProcCall& call)
{
    cardLifeNeedSave(call, "SP_SF_ICKKL0_EDIT00");
    db::Connection& db = call.db();
    const QString card = call.str(Utf8("AS_ICKH00")).trimmed();
    const db::ResultSet rows = db.query(
        Utf8("SELECT ZT0000, BRID00, ICKMMH, ICKMM0 FROM IC_YHXX00 WHERE ICKH00 = :kh") + db.dialect().forUpdate(),
        Binds({{"kh", card}}));
    if (rows.empty() || rows.first().str(u"ZT0000").trimmed() != u"1")
        return call.refuse(Utf8("该卡不是有效的就诊卡!"), Utf8("ICKH00=%1").arg(card));
    const db::Row& r = rows.first();
    const qint64 patient = call.integer(Utf8("AD_BRID00"));
    if (patient > 0 && r.integer(u"BRID00") != patient)
        return call.refuse(Utf8("该卡已不是所查询病人的就诊卡,请重新查询!"), Utf8("ICKH00=%1").arg(card));
    const db::Value seen = call.in(Utf8("AS_YMM000"));
    if (!seen.isNull()) {
        const QString stored = r.str(u"ICKMMH").isEmpty() ? r.str(u"ICKMM0") : r.str(u"ICKMMH");
        if (stored != seen.toString())
            return call.refuse(Utf8("就诊卡口令已被修改,请重新查询!"), Utf8("ICKH00=%1").arg(card));
    }
    const QString hash = call.str(Utf8("AS_ICKMM0")).trimmed();
    db.exec(Utf8("UPDATE IC_YHXX00 SET ICKMMH = :h, ICKWMM = :none, ICKMM0 = NULL WHERE ICKH00 = :kh"),
            Binds({{"h", hash}, {"none", hash.isEmpty() ? Utf8("Y") : Utf8("N")}, {"kh", card}}));
}

// SP_SF_YGICKH_REG000: a blank card of the stock bound to an employee's patient record, with the
// record's details, the deposit account and the opening deposit (cash or transfer).
void staffCard(ProcCall& call)
{
    cardLifeNeedSave(call, "SP_SF_YGICKH_REG000");
    db::Connection& db = call.db();
    call.out(Utf8("AD_PJH000"), 0);
    const qint64 staff = call.integer(Utf8("AD_YGBH00"));
    const qint64 patient = call.integer(Utf8("AD_BRID00"));
    const QString card = call.str(Utf8("AS_ICKH00")).trimmed();
    const qint64 op = call.integer(Utf8("AD_CZY000"));
    const db::Value linked = db.queryValue(Utf8("SELECT BRID00 FROM BM_YGBM00 WHERE YGBH00 = :y"), Binds({{"y", staff}}));
    if (patient <= 0 || linked.isNull() || linked.toInt() != patient)
        return call.refuse(Utf8("系统查找不到该员工对应的病人信息!"), Utf8("YGBH00=%1 BRID00=%2").arg(staff).arg(patient));
    if (db.queryValue(Utf8("SELECT COUNT(*) FROM IC_YHXX00 WHERE BRID00 = :b AND ZT0000 = '1'"), Binds({{"b", patient}})).toInt() > 0)
        return call.refuse(Utf8("该员工已拥有对应的就诊卡!"), Utf8("BRID00=%1").arg(patient));
    const auto locked = card.isEmpty() ? std::nullopt : lockCard(db, card);
    if (!locked || locked->state != u"0" || locked->patientId > 0)
        return call.refuse(Utf8("该卡为非法卡或不是空白卡！"), Utf8("ICKH00=%1").arg(card));
    const QString className = call.str(Utf8("AS_JFLBMC")).trimmed();
    const db::Value accountClass =
        db.queryValue(Utf8("SELECT JFLBID FROM BM_BRJFLB WHERE TRIM(JFLBMC) = :mc"), Binds({{"mc", className}}));
    if (accountClass.isNull())
        return call.refuse(Utf8("账户类别[%1]不存在!").arg(className), Utf8("JFLBMC=%1").arg(className));
    const QString feeName = call.str(Utf8("AS_FBMC00")).trimmed();
    const db::Value feeClass = db.queryValue(Utf8("SELECT FBBH00 FROM BM_BRFBB0 WHERE TRIM(FBMC00) = :mc"), Binds({{"mc", feeName}}));
    if (feeClass.isNull())
        return call.refuse(Utf8("费别[%1]不存在!").arg(feeName), Utf8("FBMC00=%1").arg(feeName));
    const QString kind = call.str(Utf8("AS_ZFFSMC")).trimmed();
    const bool transfer = kind == u"转帐" || kind == u"转账";
    const Money deposit = transfer ? call.money(Utf8("AD_ZZYE00")) : call.money(Utf8("AD_XJYE00"));
    if (deposit < Money())
        return call.refuse(Utf8("预交金额不能小于零!"), Utf8("deposit=%1").arg(deposit.plainText()));

    const qint64 oldFeeClass = db.queryValue(Utf8("SELECT FBBH00 FROM BM_BRXXB0 WHERE BRID00 = :b"), Binds({{"b", patient}})).toInt();
    tables::Patients::logFeeClassChange(db, patient, oldFeeClass, feeClass.toInt(), op, call.str(Utf8("AS_CZYXM0")).trimmed());
    db.exec(Utf8("UPDATE BM_BRXXB0 SET BRXM00 = :xm, BRXB00 = :xb, FBBH00 = :fb, MRN000 = :mrn, BRXX00 = :xx, BRCSRQ = :csrq, "
                 "BRHYZK = :hyzk, BRZY00 = :zy, BRMZ00 = :mz, BRGJ00 = :gj, BRZJLX = :zjlx, BRZJBH = :zjbh, BRDYFW = :dyfw, "
                 "BRDH00 = :dh, BRJTDZ = :jtdz, BRYB00 = :yb, BRZTQK = :ztqk, BRJKQK = :jkqk, YGBH00 = :ygbh WHERE BRID00 = :b"),
            Binds({{"xm", call.str(Utf8("AS_BRXM00")).trimmed()}, {"xb", call.str(Utf8("AS_BRXB00"))},
                   {"fb", feeClass}, {"mrn", call.str(Utf8("AS_MRN000"))}, {"xx", call.str(Utf8("AS_BRXX00"))},
                   {"csrq", call.str(Utf8("AS_BRCSRQ"))}, {"hyzk", call.str(Utf8("AS_BRHYZK"))},
                   {"zy", call.str(Utf8("AS_BRZY00"))}, {"mz", call.str(Utf8("AS_BRMZ00"))},
                   {"gj", call.str(Utf8("AS_BRGJ00"))}, {"zjlx", call.str(Utf8("AS_BRZJLX"))},
                   {"zjbh", call.str(Utf8("AS_BRZJBH"))}, {"dyfw", call.str(Utf8("AS_BRDYFW"))},
                   {"dh", call.str(Utf8("AS_BRDH00"))}, {"jtdz", call.str(Utf8("AS_BRJTDZ"))},
                   {"yb", call.str(Utf8("AS_BRYB00"))}, {"ztqk", call.str(Utf8("AS_BRZTQK"))},
                   {"jkqk", call.str(Utf8("AS_BRJKQK"))}, {"ygbh", staff}, {"b", patient}}));
    const Stamp t = stampNow(db);
    const QString password = call.str(Utf8("AS_KL0000")).trimmed();
    db.exec(Utf8("UPDATE IC_YHXX00 SET BRID00 = :b, YGBH00 = :y, ZT0000 = '1', ICKMMH = :h, ICKWMM = :none, ICKMM0 = NULL, "
                 "FKRQ00 = :rq, FKCZY0 = :czy WHERE ICKH00 = :kh"),
            Binds({{"b", patient}, {"y", staff}, {"h", password}, {"none", password.isEmpty() ? Utf8("Y") : Utf8("N")},
                   {"rq", t.date}, {"czy", op}, {"kh", card}}));
    tables::Accounts::lockOrOpen(db, patient, accountClass.toInt(),
                                 {call.money(Utf8("AD_YXQFJE")), Money(), call.money(Utf8("AD_BJJE00")),
                                  call.money(Utf8("AD_TYJE00")), t.date});
    journalCard(db, card, Utf8("1"), Money(), op, patient);
    if (deposit <= Money())
        return;
    const auto receipt = receiptAtSave(call, tables::ReceiptBooks::DepositReceipts, op, Utf8("当前预交金收据已用完,请领用新的收据!"));
    if (!receipt)
        return;
    tables::Accounts::credit(db, patient, accountClass.toInt(), transfer ? Money() : deposit, transfer ? deposit : Money());
    const qint64 document = db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000"));
    const qint64 department = depositDepartment(db, call.integer(Utf8("AD_CZYKSH")), op);
    const QString kindName = transfer ? Utf8("转账") : Utf8("现金");
    const qint64 use = recordDepositReceipt(db, {tables::ReceiptBooks::DepositReceipts, *receipt, patient, op,
                                                 call.str(Utf8("AS_CZYXM0")), deposit, depositKindCode(kindName), t, department});
    tables::Payments::insert(db, depositPayment(document, patient, accountClass.toInt(), deposit, kindName, op,
                                                call.str(Utf8("AS_CZYXM0")), t, *receipt, use, department));
    call.out(Utf8("AD_PJH000"), document);
}

// SP_SF_BRGBF0_BUSHOU: the record-book fee (item of SF_BLGBFSFXMBH) taken from the deposit account
// at once, within its balance and allowed arrears.
void recordBookFee(ProcCall& call)
{
    cardLifeNeedSave(call, "SP_SF_BRGBF0_BUSHOU");
    db::Connection& db = call.db();
    const qint64 patient = call.integer(Utf8("AD_BRID00"));
    const QString recordNo = call.str(Utf8("AS_BRBLH0")).trimmed();
    if (db.queryValue(Utf8("SELECT COUNT(*) FROM BM_BRXXB0 WHERE BRID00 = :b AND TRIM(BRBLH0) = :blh"),
                      Binds({{"b", patient}, {"blh", recordNo}}))
            .toInt()
        == 0)
        return call.refuse(Utf8("病历号与病人不符,请重新输入!"), Utf8("BRID00=%1 BRBLH0=%2").arg(patient).arg(recordNo));
    const auto item = itemOfParameter(db, "SF_BLGBFSFXMBH");
    const Money price = item ? db.queryValue(Utf8("SELECT SFJE00 FROM BM_YYSFXM WHERE SFXMID = :id"),
                                             Binds({{"id", item->first}}))
                                   .toMoney()
                             : Money();
    if (!item || price <= Money())
        return call.refuse(Utf8("系统未设置病历本费收费项目!"), Utf8("SF_BLGBFSFXMBH"));
    if (!feeFromAccount(call, patient, item->first, item->second, price))
        return call.refuse(Utf8("操作失败,该病人的预交金账户余额不够,请先补交足够的预交金后再进行本操作!"),
                           Utf8("BRID00=%1 SFJE00=%2").arg(patient).arg(price.plainText()));
}

// SP_SF_ICLYQK_EDIT00: a batch of blank cards handed to a cashier ("1") or corrected ("2"); a range
// overlapping another batch is refused.
void issueBatch(ProcCall& call)
{
    cardLifeNeedSave(call, "SP_SF_ICLYQK_EDIT00");
    db::Connection& db = call.db();
    const QString first = call.str(Utf8("AD_ICQSH0")).trimmed();
    const QString last = call.str(Utf8("AD_ICZZH0")).trimmed();
    const qint64 count = call.integer(Utf8("AD_ICLYSL"));
    const qint64 user = call.integer(Utf8("AD_ICSYR0"));
    const qint64 record = call.integer(Utf8("AD_ICSYID"));
    const bool change = call.str(Utf8("AS_CZBZ00")).trimmed() == u"2";
    if (first.isEmpty() || last.isEmpty() || count <= 0)
        return call.refuse(Utf8("起始号、终止号和数量不能为空!"));
    if (first.size() != last.size() || tables::ReceiptBooks::compareNumbers(first, last) > 0)
        return call.refuse(Utf8("终止号不能小于起始号!"), Utf8("%1-%2").arg(first, last));
    if (db.queryValue(Utf8("SELECT COUNT(*) FROM BM_YGBM00 WHERE YGBH00 = :y"), Binds({{"y", user}})).toInt() == 0)
        return call.refuse(Utf8("请重新输入收费员!"), Utf8("ICSYR0=%1").arg(user));
    // Every batch is locked while this one is checked against them, so two keepers cannot hand
    // out the same cards at once.
    const db::ResultSet others = db.query(
        Utf8("SELECT ICLYID, ICQSH0, ICZZH0 FROM BM_ICLYQK WHERE ICLYID <> :id") + db.dialect().forUpdate(),
        Binds({{"id", change ? record : qint64(0)}}));
    for (const db::Row& o : others) {
        const QString a = o.str(u"ICQSH0").trimmed();
        const QString b = o.str(u"ICZZH0").trimmed();
        if (a.size() != first.size())
            continue;
        if (tables::ReceiptBooks::compareNumbers(first, b) <= 0 && tables::ReceiptBooks::compareNumbers(a, last) <= 0)
            return call.refuse(Utf8("该号段与已领用的号段(%1-%2)重叠,请重新输入!").arg(a, b), Utf8("ICLYID=%1").arg(o.integer(u"ICLYID")));
    }
    if (change) {
        if (db.exec(Utf8("UPDATE BM_ICLYQK SET ICQSH0 = :a, ICZZH0 = :b, ICKLYS = :n, ICSYR0 = :u WHERE ICLYID = :id"),
                    Binds({{"a", first}, {"b", last}, {"n", count}, {"u", user}, {"id", record}}))
            == 0)
            return call.refuse(Utf8("系统查找不到该领用记录!"), Utf8("ICLYID=%1").arg(record));
        return;
    }
    const Stamp t = stampNow(db);
    db.exec(Utf8("INSERT INTO BM_ICLYQK (ICLYID, ICQSH0, ICZZH0, ICKLYS, ICFFRQ, ICSYR0, CZY000) "
                 "VALUES (:id, :a, :b, :n, :rq, :u, :czy)"),
            Binds({{"id", db.nextValue(Utf8("SQ_BM_ICLYQK_ICLYID"))}, {"a", first}, {"b", last}, {"n", count},
                   {"rq", t.date}, {"u", user}, {"czy", call.integer(Utf8("AD_CZY000"))}}));
}

// SP_IC_ICYE00: each cashier's blank cards per day up to the end of the period, worked out again
// from the hand-outs and the journal: received (BQLICK) the cards handed to him that day, given out
// (BQFS00) his "1" rows, taken back (BQTC00) his "5", "C" and "D" rows; the day's balance is
//   BQYE00 = SQYE00 + BQLICK - BQFS00 + BQTC00,
// SQYE00 being the balance of his last day before (0 when none). Every day from his first movement
// is worked out, so a period's opening balance never depends on which periods were asked before.
// Only days with a movement get a row.
void cardBalances(ProcCall& call)
{
    cardLifeNeedSave(call, "SP_IC_ICYE00");
    db::Connection& db = call.db();
    const QString to = call.str(Utf8("AD_JSRQ00")).trimmed();
    db.exec(Utf8("DELETE FROM IC_ICYE00 WHERE CZRQ00 <= :b"), Binds({{"b", to}}));
    const db::ResultSet moves = db.query(
        Utf8("SELECT YGBH00, CZRQ00, SUM(LK) AS LK, SUM(FS) AS FS, SUM(TC) AS TC FROM ("
             " SELECT ICSYR0 AS YGBH00, ICFFRQ AS CZRQ00, ICKLYS AS LK, 0 AS FS, 0 AS TC FROM BM_ICLYQK WHERE ICFFRQ <= :b"
             " UNION ALL SELECT YGBH00, CZRQ00, 0, CASE WHEN YWCZ00 = '1' THEN 1 ELSE 0 END,"
             "  CASE WHEN YWCZ00 IN ('5','C','D') THEN 1 ELSE 0 END FROM IC_YWLS00 WHERE CZRQ00 <= :b"
             "  AND YWCZ00 IN ('1','5','C','D')) m GROUP BY YGBH00, CZRQ00 ORDER BY YGBH00, CZRQ00"),
        Binds({{"b", to}}));
    qint64 current = -1;
    qint64 balance = 0;
    for (const db::Row& m : moves) {
        const qint64 user = m.integer(u"YGBH00");
        if (user != current) {
            current = user;
            balance = 0;
        }
        const qint64 received = m.integer(u"LK"), given = m.integer(u"FS"), back = m.integer(u"TC");
        const qint64 after = balance + received - given + back;
        db.exec(Utf8("INSERT INTO IC_ICYE00 (YGBH00, CZRQ00, SQYE00, BQFS00, BQTC00, BQLICK, BQYE00) "
                     "VALUES (:y, :rq, :sq, :fs, :tc, :lk, :ye)"),
                Binds({{"y", user}, {"rq", m.str(u"CZRQ00")}, {"sq", balance}, {"fs", given}, {"tc", back},
                       {"lk", received}, {"ye", after}}));
        balance = after;
    }
}

} // namespace

void registerCardLifeProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_ICK000_REG000"),
                 withMessages({inParam("AS_ICKH00"), inParam("AD_CZY000", 0), inParam("AS_CZBZ00", Utf8("0"))}),
                 cardOperation, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_ICK000_CHANGE"),
                 withMessages({inParam("AS_ICKH00"), inParam("AD_BRID00", 0), inParam("AS_OLDKH0"), inParam("AD_CZY000", 0),
                               inParam("AS_CZYXM0"), inParam("AD_CZYKS0", 0), inParam("AS_CARDBZ", Utf8("1")),
                               inParam("AS_CZBZ00", Utf8("1")), inParam("AS_SFSQKF", Utf8("N")), inParam("AS_YBZHYE", 0),
                               outParam("AD_JZDH00")}),
                 changeCard, db::ProcAccess::Writes});
    // AS_YMM000: the stored form the desk verified; AD_BRID00: the holder it showed.
    r.procedure({Utf8("SP_SF_ICKKL0_EDIT00"),
                 withMessages({inParam("AS_ICKH00"), inParam("AS_ICKMM0"), inParam("AS_YMM000"), inParam("AD_BRID00", 0)}),
                 editCardPassword, db::ProcAccess::Writes});
    std::vector<db::ProcParam> staff;
    for (const char* name :
         {"AS_ICKH00", "AS_BRXM00", "AS_BRXB00", "AS_BRBLH0", "AS_FBMC00", "AS_MRN000", "AS_BRXX00", "AS_BRCSRQ",
          "AS_BRHYZK", "AS_BRZY00", "AS_BRMZ00", "AS_BRGJ00", "AS_BRZJLX", "AS_BRZJBH", "AS_BRDYFW", "AS_BRDH00",
          "AS_BRJTDZ", "AS_BRYB00", "AS_BRZTQK", "AS_BRJKQK", "AS_KL0000", "AS_ZPH000", "AS_ZPKHYH", "AS_ZPDWMC",
          "AS_CZYXM0"})
        staff.push_back(inParam(name));
    for (const char* name : {"AD_YGBH00", "AD_BRID00", "AD_XJYE00", "AD_ZZYE00", "AD_BJJE00", "AD_TYJE00", "AD_YXQFJE",
                             "AD_CZY000", "AD_CZYKSH"})
        staff.push_back(inParam(name, 0));
    staff.push_back(inParam("AS_JFLBMC", Utf8("门诊预交金")));
    staff.push_back(inParam("AS_ZFFSMC", Utf8("现金")));
    staff.push_back(inParam("AS_YJJXH0", Utf8("0")));
    staff.push_back(inParam("as_ZDQH00", Utf8("N")));
    staff.push_back(outParam("AD_PJH000"));
    r.procedure({Utf8("SP_SF_YGICKH_REG000"), withMessages(std::move(staff)), staffCard, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_BRGBF0_BUSHOU"),
                 withMessages({inParam("AD_BRID00", 0), inParam("AS_BRBLH0"), inParam("AD_CZY000", 0), inParam("AS_CZYXM0"),
                               inParam("AD_CZYKSH", 0)}),
                 recordBookFee, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_ICLYQK_EDIT00"),
                 withMessages({inParam("AD_ICSYID", 0), inParam("AD_ICSYR0", 0), inParam("AD_ICQSH0"), inParam("AD_ICZZH0"),
                               inParam("AD_CZY000", 0), inParam("AD_ICLYSL", 0), inParam("AS_CZBZ00", Utf8("1"))}),
                 issueBatch, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_IC_ICYE00"), {inParam("AD_KSRQ00"), inParam("AD_JSRQ00")}, cardBalances, db::ProcAccess::Writes});
}

} // namespace his::server
