/*
 * Registers a patient in one pass and makes that pass available as a stored procedure with
 * declared parameters and defaults. Input is checked first and the card's row locked, then the
 * patient, card, account, fees, settlement and deposit are written in that order, each step using
 * ids made by the earlier ones. The helpers turn configured fee items into a bill, which is
 * settled on the spot only for account class 0. A refusal over an invoice or receipt number comes
 * after rows were written, and nothing here undoes them, so that is left to the caller's save.
 */
#include "CardJournal.h"
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Accounts.h"
#include "server/tables/FeeLines.h"
#include "server/tables/PaymentModes.h"
#include "server/tables/Payments.h"
#include "server/tables/ReceiptBooks.h"

#include <optional>

// The card desk's procedures: a new patient with his card, account and opening deposit, and a
// card put into the card stock. Both run inside the caller's save and never commit.
namespace his::server {

namespace {

using db::ProcCall;

// One line of the card-issue bill: the item of a parameter at the given price (its own price
// when none is given).
struct FeeLine {
    // Key of the item in BM_YYSFXM (SFXMID), with the name and price read from the same row.
    qint64 item = 0;
    QString name;
    Money price;
};

// Two lookups: the parameter's text in XT_XTCS00 is parsed as an item id, then the id is looked up
// in BM_YYSFXM. Nothing comes back when either step fails, and the caller then leaves that fee off
// the bill without refusing the registration.
std::optional<FeeLine> feeItemOfParameter(db::Connection& db, const char* parameter)
{
    bool ok = false;
    const qint64 id = db.queryValue(Utf8("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = :name LIMIT 1"), Binds({{"name", Utf8(parameter)}}))
                          .toString()
                          .trimmed()
                          .toLongLong(&ok);
    // A blank or non-numeric parameter counts as not configured. Without this check the parse
    // would give 0 and the query would look for item 0.
    if (!ok)
        return std::nullopt;
    const db::ResultSet rows = db.query(Utf8("SELECT XMMC00, SFJE00 FROM BM_YYSFXM WHERE SFXMID = :id"), Binds({{"id", id}}));
    if (rows.empty())
        return std::nullopt;
    return FeeLine{id, rows.first().str(u"XMMC00").trimmed(), rows.first().money(u"SFJE00")};
}

// The card and record-book fees as one open bill of the new account; settled later like any bill.
// Gives the bill's number (0 when there is nothing to bill) and its total.
std::pair<qint64, Money> billIssueFees(ProcCall& call, qint64 patient, qint64 accountClass, qint64 feeClass,
                                       const std::vector<FeeLine>& lines)
{
    // Writes one fee line per item under a shared bill number, then the bill's header with their
    // sum. With no lines it returns before drawing a number, so an issue without fees leaves no
    // empty bill.
    db::Connection& db = call.db();
    if (lines.empty())
        return {0, Money()};
    // One stamp for the lines and the header, so they cannot fall on different dates around
    // midnight.
    const Stamp t = stampNow(db);
    const qint64 bill = db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000"));
    Money total;
    for (const FeeLine& l : lines) {
        // The header's total is summed from the very prices written to the lines: a card at 5.00
        // and a record book at 2.00 give 7.00 in both HJJE00 and ZFJE00.
        total += l.price;
        tables::FeeLines::New line = tables::FeeLines::cashFee(l.item, l.name, l.price);
        line.priced = Utf8("0");
        tables::FeeLines::insert(db, bill, line, t.date, t.time);
    }
    // JZDH00 is 0 here, which leaves the bill unsettled; registerPatient puts the settlement's
    // number there when it settles the bill at once.
    db.exec(Utf8("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, "
                 "JZJE00, GFJE00, CZYXM0, CZY000, CZYKS0, CZRQ00, CZSJ00) VALUES (:djh, 0, :lb, '0', 0, :brid, :xm, :fb, "
                 ":hj, :hj, 0, 0, :czyxm, :czy, :ks, :rq, :sj)"),
            Binds({{"djh", bill},
                   {"lb", accountClass},
                   {"brid", patient},
                   {"xm", call.str(Utf8("AS_BRXM00")).trimmed()},
                   {"fb", feeClass},
                   {"hj", total},
                   {"czyxm", call.str(Utf8("AS_CZYXM0"))},
                   {"czy", call.integer(Utf8("AD_CZY000"))},
                   {"ks", call.integer(Utf8("AD_CZYKSH"))},
                   {"rq", t.date},
                   {"sj", t.time}}));
    return {bill, total};
}

// SP_SF_BRXX00_REG000: the patient, his card (a blank card of the stock, or none with "0"), the
// account of the class with its limits, the card and record-book fees and the opening deposit.
// AD_BRID00 gives the new patient's id, so a patient without a card is found all the same.
// PCOMMIT is accepted for the callers that pass it; the caller's save commits.
void registerPatient(ProcCall& call)
{
    // Each check up to the card's state comes before the first INSERT, so a refusal there has
    // changed no row. Keep new input checks above that point.
    db::Connection& db = call.db();
    // The outputs are set before any check, so a refused call returns zeros and an empty receipt
    // number. The patient's id and the deposit document are filled in only at the very end.
    for (const char* o : {"AD_JZDH00", "AD_PJH000", "AD_BRID00"})
        call.out(Utf8(o), 0);
    call.out(Utf8("AS_PJXH00"), QString());
    const QString recordNo = call.str(Utf8("AS_BRBLH0")).trimmed();
    if (recordNo.isEmpty())
        return call.refuse(Utf8("病历号不能为空!"), Utf8("BRBLH0"));
    // Both sides are trimmed, so a stored number padded with blanks still counts as a duplicate.
    if (db.queryValue(Utf8("SELECT COUNT(*) FROM BM_BRXXB0 WHERE TRIM(BRBLH0) = :blh"), Binds({{"blh", recordNo}})).toInt() > 0)
        return call.refuse(Utf8("病人病历号已经存在,请重新输入!"), Utf8("BRBLH0=%1").arg(recordNo));
    const QString feeClassName = call.str(Utf8("AS_FBMC00")).trimmed();
    // The caller passes the class by name; the id found is what the patient, bill and settlement
    // store. A null value means no row has that name.
    const db::Value feeClass =
        db.queryValue(Utf8("SELECT FBBH00 FROM BM_BRFBB0 WHERE TRIM(FBMC00) = :mc"), Binds({{"mc", feeClassName}}));
    if (feeClass.isNull())
        return call.refuse(Utf8("费别[%1]不存在!").arg(feeClassName), Utf8("FBMC00=%1").arg(feeClassName));
    const QString className = call.str(Utf8("AS_JFLBMC")).trimmed();
    const db::Value accountClass =
        db.queryValue(Utf8("SELECT JFLBID FROM BM_BRJFLB WHERE TRIM(JFLBMC) = :mc"), Binds({{"mc", className}}));
    if (accountClass.isNull())
        return call.refuse(Utf8("账户类别[%1]不存在!").arg(className), Utf8("JFLBMC=%1").arg(className));

    // Both an empty number and "0", the parameter's default, mean that no card is given out.
    const QString cardNo = call.str(Utf8("AS_ICKH00")).trimmed();
    const bool withCard = !cardNo.isEmpty() && cardNo != u"0";
    Money cardPrice;
    if (withCard) {
        // The row is locked as it is read, so another desk cannot take the same blank card between
        // this check and the UPDATE further down.
        const db::ResultSet card = db.query(
            Utf8("SELECT ZT0000, BRID00, ICKJE0 FROM IC_YHXX00 WHERE ICKH00 = :kh") + db.dialect().forUpdate(),
            Binds({{"kh", cardNo}}));
        // A card can be given out only if it is in the stock, in state "0" and without a holder.
        // State "0" alone is not enough when BRID00 is already filled.
        if (card.empty() || card.first().str(u"ZT0000").trimmed() != u"0" || !card.first().isNull(u"BRID00"))
            return call.refuse(Utf8("该卡为非法卡或不是空白卡！"), Utf8("ICKH00=%1").arg(cardNo));
        cardPrice = card.first().money(u"ICKJE0");
    }

    const Stamp t = stampNow(db);
    // The id is drawn before the insert because the card, account, bill and payment rows all refer
    // to it.
    const qint64 patient = db.nextValue(Utf8("SQ_BM_BRXXB0_BRID00"));
    const qint64 staff = call.integer(Utf8("AD_YGBH00"));
    const QString insuredId = call.str(Utf8("AS_YBID00")).trimmed();
    const db::Value unitId = call.in(Utf8("AD_TYDWID"));
    // Stays null unless a staff number of 1 or more is given, so the default of -1 is stored as
    // NULL and not as a number.
    db::Value staffValue;
    if (staff >= 1)
        staffValue = staff;
    db.exec(Utf8("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, MRN000, BRXM00, BRXB00, BRXX00, BRCSRQ, BRHYZK, BRZY00, BRMZ00, BRGJ00, "
                 "BRZJLX, BRZJBH, FBBH00, YBLB00, YBID00, YBKH00, BRGFZH, BRDYFW, BRDH00, BRSZSF, BRSZS0, BRSZZ0, BRJTDZ, "
                 "BRYB00, TYDWID, TYDWMC, BRLXGX, BRLXXM, BRLXDZ, BRLXDH, BRZTQK, BRJKQK, BRLX00, YGBH00, SFYD00, SFYXJB, "
                 "TSSXMC, JG0000, YBTSBZ, JKRQ00, JKCZY0, ZYZT00) VALUES (:brid, :blh, :mrn, :xm, :xb, :xx, :csrq, :hyzk, "
                 ":zy, :mz, :gj, :zjlx, :zjbh, :fb, :yblb, :ybid, :ybkh, :gfzh, :dyfw, :dh, :sf, :s0, :z0, :jtdz, :yb, "
                 ":dwid, :dwmc, :lxgx, :lxxm, :lxdz, :lxdh, :ztqk, :jkqk, :lx, :ygbh, :yd, :yxjb, :tssx, :jg, :tsbz, "
                 ":rq, :czy, '0')"),
            Binds({{"brid", patient},
                   {"blh", recordNo},
                   {"mrn", call.str(Utf8("AS_MRN000")).trimmed()},
                   {"xm", call.str(Utf8("AS_BRXM00")).trimmed()},
                   {"xb", call.str(Utf8("AS_BRXB00")).trimmed()},
                   {"xx", call.str(Utf8("AS_BRXX00"))},
                   {"csrq", call.str(Utf8("AS_BRCSRQ"))},
                   {"hyzk", call.str(Utf8("AS_BRHYZK"))},
                   {"zy", call.str(Utf8("AS_BRZY00"))},
                   {"mz", call.str(Utf8("AS_BRMZ00"))},
                   {"gj", call.str(Utf8("AS_BRGJ00"))},
                   {"zjlx", call.str(Utf8("AS_BRZJLX"))},
                   {"zjbh", call.str(Utf8("AS_BRZJBH")).trimmed()},
                   {"fb", feeClass},
                   {"yblb", call.str(Utf8("AS_YBLB00")).trimmed()},
                   {"ybid", insuredId},
                   {"ybkh", call.str(Utf8("AS_YBKH00")).trimmed()},
                   {"gfzh", call.str(Utf8("AS_GFZH00"))},
                   {"dyfw", call.str(Utf8("AS_BRDYFW"))},
                   {"dh", call.str(Utf8("AS_BRDH00"))},
                   {"sf", call.str(Utf8("AS_BRSZSF")).trimmed()},
                   {"s0", call.str(Utf8("AS_BRSZS0")).trimmed()},
                   {"z0", call.str(Utf8("AS_BRSZZ0")).trimmed()},
                   {"jtdz", call.str(Utf8("AS_BRJTDZ")).trimmed()},
                   {"yb", call.str(Utf8("AS_BRYB00"))},
                   {"dwid", unitId},
                   {"dwmc", call.str(Utf8("AS_TYDWMC"))},
                   {"lxgx", call.str(Utf8("AS_BRLXGX"))},
                   {"lxxm", call.str(Utf8("AS_BRLXXM"))},
                   {"lxdz", call.str(Utf8("AS_BRLXDZ"))},
                   {"lxdh", call.str(Utf8("AS_BRLXDH"))},
                   {"ztqk", call.str(Utf8("AS_BRZTQK"))},
                   {"jkqk", call.str(Utf8("AS_BRJKQK"))},
                   {"lx", call.str(Utf8("AS_BRLX00"))},
                   {"ygbh", staffValue},
                   {"yd", call.str(Utf8("AD_SFYD00"))},
                   {"yxjb", call.str(Utf8("AS_SFYXJB"))},
                   {"tssx", call.str(Utf8("AS_TSSXMC")).trimmed()},
                   {"jg", call.str(Utf8("AS_JG0000")).trimmed()},
                   {"tsbz", call.str(Utf8("as_YBTSBZ"))},
                   {"rq", t.date},
                   {"czy", call.integer(Utf8("AD_CZY000"))}}));

    if (withCard) {
        // AS_KL0000 carries the salted one-way form; an empty one marks a card without password.
        const QString password = call.str(Utf8("AS_KL0000")).trimmed();
        // The WHERE needs only the card number, as the state was checked under the lock still
        // held. ICKMM0 is cleared because editCardPassword falls back to it when ICKMMH is empty,
        // so an old value would still count as the card's password.
        db.exec(Utf8("UPDATE IC_YHXX00 SET BRID00 = :brid, ZT0000 = '1', ICKMMH = :hash, ICKWMM = :none, ICKMM0 = NULL, "
                     "FKRQ00 = :rq, FKCZY0 = :czy WHERE ICKH00 = :kh"),
                Binds({{"brid", patient},
                       {"hash", password},
                       {"none", password.isEmpty() ? Utf8("Y") : Utf8("N")},
                       {"rq", t.date},
                       {"czy", call.integer(Utf8("AD_CZY000"))},
                       {"kh", cardNo}}));
        // Done separately so that a card for someone who is not staff keeps its YGBH00 column
        // untouched.
        if (staff >= 1)
            db.exec(Utf8("UPDATE IC_YHXX00 SET YGBH00 = :ygbh WHERE ICKH00 = :kh"), Binds({{"ygbh", staff}, {"kh", cardNo}}));
        const bool feeWaived = call.str(Utf8("as_MSKF00")).trimmed() == u"Y";
        // A waived fee is journaled with amount zero but the row is still written: cardBalances
        // counts the "1" rows to work out how many blank cards the cashier has left.
        journalCard(db, cardNo, Utf8("1"), feeWaived ? Money() : cardPrice, call.integer(Utf8("AD_CZY000")), patient);
    }

    const Money cash = call.money(Utf8("AD_XJYE00"));
    const Money other = call.money(Utf8("AD_ZZYE00"));
    const QString kind = call.str(Utf8("AS_ZFFSMC")).trimmed();
    // The payment kind decides which side of the account gets the whole deposit; the two amounts
    // are added first. With 30 in AD_XJYE00 and 20 in AD_ZZYE00, "转账" books 50 as transfer and
    // nothing as cash, and any other kind does the reverse.
    const bool transfer = kind == u"转账";
    const Money deposit = cash + other;
    // The account is opened even when the deposit is zero, so the patient has one from the start.
    tables::Accounts::open(db, patient, accountClass.toInt(), transfer ? Money() : deposit, transfer ? deposit : Money(),
                           {call.money(Utf8("AD_YXQFJE")), Money(), call.money(Utf8("AD_BJJE00")),
                            call.money(Utf8("AD_TYJE00")), t.date});

    std::vector<FeeLine> fees;
    if (withCard && cardPrice > Money() && call.str(Utf8("as_MSKF00")).trimmed() != u"Y") {
        if (auto item = feeItemOfParameter(db, "IC_SFDM")) {
            // The stock row's price replaces the catalogue's, since cards can differ in price; the
            // item gives only its id and name.
            item->price = cardPrice;
            fees.push_back(*item);
        }
    }
    // The record-book fee does not depend on the card: it is charged at the catalogue price to a
    // patient without a card too, and left out when that price is zero.
    if (call.str(Utf8("AS_SFSBLF")).trimmed() == u"Y")
        if (auto item = feeItemOfParameter(db, "SF_BLGBFSFXMBH"); item && item->price > Money())
            fees.push_back(*item);
    const auto [bill, billTotal] = billIssueFees(call, patient, accountClass.toInt(), feeClass.toInt(), fees);
    // For the other account classes the bill stays open with JZDH00 0. AD_JZDH00 then stays 0 as
    // well, which tells the caller that nothing was settled.
    if (bill != 0 && accountClass.toInt() == 0) {
        // The cash-settlement class has no balance to carry the fees: they are settled at once and
        // the amount to collect is the settlement's (the invoice for it is printed afterwards).
        const qint64 settlement = db.nextValue(Utf8("SQ_SF_JZB000_JZDH00"));
        // The whole total goes to XJFKJE, the cash column, and BRZJE0 is 0; feeFromAccount fills
        // these two the other way round when the account pays. PJH000 starts at 0 and gets its
        // number below if an invoice is issued.
        db.exec(Utf8("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, "
                     "ZFJE00, JZJE00, GFJE00, XJFKJE, JZY000, CZYXM0, FBBH00, SFYB00) VALUES (:jz, 0, 0, :brid, :rq, :sj, 0, 0, "
                     ":hj, 0, :hj, 0, 0, :hj, :czy, :czyxm, :fb, 'N')"),
                Binds({{"jz", settlement},
                       {"brid", patient},
                       {"rq", t.date},
                       {"sj", t.time},
                       {"hj", billTotal},
                       {"czy", call.integer(Utf8("AD_CZY000"))},
                       {"czyxm", call.str(Utf8("AS_CZYXM0"))},
                       {"fb", feeClass}}));
        db.exec(Utf8("UPDATE SF_BRFY00 SET JZDH00 = :jz WHERE DJH000 = :djh"), Binds({{"jz", settlement}, {"djh", bill}}));
        // The cashier takes the fees in cash: the money has its payment row, and its invoice
        // when the desk's operator holds a book of them.
        const qint64 op = call.integer(Utf8("AD_CZY000"));
        tables::PaymentRow paid = cashPayment(0, patient, billTotal, settlement, op, call.str(Utf8("AS_CZYXM0")), t,
                                              depositDepartment(db, call.integer(Utf8("AD_CZYKSH")), op));
        paid.refund = false;
        tables::Payments::insert(db, paid);
        bookSettlementItems(db, settlement);
        // An operator without a current invoice book is not refused: the settlement stands and its
        // PJH000 remains 0.
        if (tables::ReceiptBooks::currentBook(db, QString(tables::ReceiptBooks::Invoices), op)) {
            const auto invoice = issueInvoice(call, settlement, op, call.str(Utf8("AS_BRXM00")).trimmed(), patient);
            // No invoice number ends the registration here, before the deposit is recorded and
            // before AD_BRID00 is set.
            if (!invoice)
                return;
            db.exec(Utf8("UPDATE SF_JZB000 SET PJH000 = :pj WHERE JZDH00 = :jz"), Binds({{"pj", *invoice}, {"jz", settlement}}));
        }
        call.out(Utf8("AD_JZDH00"), settlement);
    }

    // Remains 0 when there is no deposit, so AD_PJH000 tells the caller whether a deposit document
    // exists.
    qint64 document = 0;
    if (deposit > Money()) {
        const qint64 op = call.integer(Utf8("AD_CZY000"));
        // The account's row first, then the book's, as every save takes them.
        const auto receipt = receiptAtSave(call, tables::ReceiptBooks::DepositReceipts, op,
                                           Utf8("当前预交金收据已用完,请领用新的收据!"));
        if (!receipt)
            return;
        // Deposit documents and fee bills draw from the same sequence, so their numbers never
        // coincide.
        document = db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000"));
        const qint64 department = depositDepartment(db, call.integer(Utf8("AD_CZYKSH")), op);
        // Must come before the payment row, which stores the number returned here along with the
        // receipt's.
        const qint64 use = recordDepositReceipt(db, {tables::ReceiptBooks::DepositReceipts, *receipt, patient, op,
                                                     call.str(Utf8("AS_CZYXM0")), deposit, depositKindCode(kind), t, department});
        tables::Payments::insert(db, depositPayment(document, patient, accountClass.toInt(), deposit, kind, op, call.str(Utf8("AS_CZYXM0")),
                                                    t, *receipt, use, department));
        call.out(Utf8("AS_PJXH00"), *receipt);
    }
    call.out(Utf8("AD_PJH000"), document);
    call.out(Utf8("AD_BRID00"), patient);
}

} // namespace

void registerCardIssueProcedures(Registry& r)
{
    // Parameters are grouped by their default, one loop per default. registerPatient relies on
    // several of these, so changing one changes what a caller gets by leaving the parameter out.
    std::vector<db::ProcParam> issue;
    for (const char* name :
         {"AS_MRN000", "AS_BRBLH0", "AS_BRXM00", "AS_BRXB00", "AS_BRXX00", "AS_BRCSRQ", "AS_BRHYZK", "AS_BRZY00", "AS_BRMZ00",
          "AS_BRGJ00", "AS_BRZJBH", "AS_FBMC00", "AS_BRDYFW", "AS_BRDH00", "AS_BRSZSF", "AS_BRSZS0", "AS_BRSZZ0",
          "AS_BRJTDZ", "AS_BRYB00", "AS_TYDWMC", "AS_BRLXGX", "AS_BRLXXM", "AS_BRLXDZ", "AS_BRLXDH", "AS_BRZTQK",
          "AS_BRJKQK", "AS_KL0000", "AS_ZPH000", "AS_ZPKHYH", "AS_ZPDWMC", "AS_CZYXM0", "AS_SFYXJB", "AS_BJJBIE",
          "as_XZQH00", "as_GRSFEN", "as_GRSFMC", "as_SFBLWT", "as_CARD16", "as_JG0000"})
        issue.push_back(inParam(name));
    // For AS_ICKH00 this default means a registration without a card.
    for (const char* name : {"AS_ICKH00", "AS_GFZH00", "AS_YJJXH0", "AS_YBKH00", "AS_YBID00", "AS_YBLB00"})
        issue.push_back(inParam(name, Utf8("0")));
    // Amounts default to 0, so a caller who passes neither AD_XJYE00 nor AD_ZZYE00 gets an account
    // without a deposit, and no receipt is used up.
    for (const char* name : {"AD_XJYE00", "AD_ZZYE00", "AD_BJJE00", "AD_TYJE00", "AD_YXQFJE", "AD_CZY000", "AD_CZYKSH"})
        issue.push_back(inParam(name, 0));
    issue.push_back(inParam("AD_TYDWID"));
    // Below 1, so neither the patient nor the card is tied to an employee.
    issue.push_back(inParam("AD_YGBH00", -1));
    issue.push_back(inParam("AS_BRZJLX", Utf8("身份证")));
    issue.push_back(inParam("AS_BRLX00", Utf8("初诊")));
    // This is looked up by name like a passed value, so BM_BRJFLB must hold a class so named or
    // calls relying on the default are refused.
    issue.push_back(inParam("AS_JFLBMC", Utf8("门诊预交金")));
    issue.push_back(inParam("AS_ZFFSMC", Utf8("现金")));
    issue.push_back(inParam("AD_SFYD00", Utf8("0")));
    issue.push_back(inParam("AS_TSSXMC", Utf8("普通")));
    // as_ZDQH00 "Y": the receipt number is taken from the operator's book at the save.
    for (const char* name : {"AS_SFYB00", "AS_SFSBLF", "PCOMMIT", "as_YBTSBZ", "as_MSKF00", "as_ZDQH00"})
        issue.push_back(inParam(name, Utf8("N")));
    for (const char* name : {"AD_JZDH00", "AD_PJH000", "AD_BRID00", "AS_PJXH00"})
        issue.push_back(outParam(name));
    r.procedure({Utf8("SP_SF_BRXX00_REG000"), withMessages(std::move(issue)), registerPatient, db::ProcAccess::Writes});

}

} // namespace his::server
