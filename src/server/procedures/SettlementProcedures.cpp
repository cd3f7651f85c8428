/*
 * Settles a patient's open bills against an account, books deposits and refunds on that account,
 * and settles a whole period account by account. The period run calls the single settlement
 * through its registered name, so both go through the same checks and bookings. Account rows are
 * locked before receipt book rows; a save that took them the other way round could deadlock with
 * these. Some refusals come after rows have been written, so they rely on the surrounding save
 * being rolled back. The installed bill selector is state shared by the settlements of the
 * process.
 */
#include "InvoiceBook.h"
#include "Procedures.h"
#include "SettlementBills.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Accounts.h"
#include "server/tables/IncomeDays.h"

// The procedures the settlement window writes through: the settlement of the open bills and the
// deposit account's bookings. Both run inside the caller's save and never commit.
namespace his::server {

namespace {

using db::ProcCall;

// The one holder of the installed selector. As a local static it exists from the first use, so an
// early setOpenBillSelector finds it ready. While nothing is installed the empty function tests
// false, which is how settleOpenBills knows to use plainOpenBills. No lock guards it, so
// installation has to be over before settlements run.
OpenBillSelector& selector()
{
    static OpenBillSelector s;
    return s;
}

// The fallback selection. It looks at patient, account type, dates and registration and leaves the
// disease fields of the query out of account.
std::vector<qint64> plainOpenBills(db::Connection& db, const OpenBillQuery& q)
{
    // JZDH00 = 0 marks a bill as open. Both ends of the period are included, and the dates compare
    // correctly as text because "YYYYMMDD" has a fixed width. Bills dated 19990101 are taken
    // whatever the period is.
    QString sql = Utf8("SELECT DJH000 FROM SF_BRFY00 WHERE JZDH00 = 0 AND BRID00 = :brid AND JFLBID = :lb "
                       "AND ((CZRQ00 >= :ks AND CZRQ00 <= :js) OR CZRQ00 = '19990101')");
    // Blank means the same as "0": no restriction. With a number such as "1234" the bills of that
    // registration are taken together with those whose MZH000 is '0'.
    const QString reg = q.registrationNo.trimmed();
    if (!reg.isEmpty() && reg != u"0")
        sql += Utf8(" AND (MZH000 = :ghh OR MZH000 = '0')");
    std::vector<qint64> bills;
    for (const db::Row& r : db.query(sql + Utf8(" ORDER BY DJH000"), Binds({{"brid", q.patientId},
                                                                              {"lb", q.accountType},
                                                                              {"ks", q.fromDate},
                                                                              {"js", q.toDate},
                                                                              {"ghh", reg}})))
        bills.push_back(r.integer(u"DJH000"));
    return bills;
}

// Both the reset in settleOpenBills and the registration walk this list, so a name added here is
// declared and set to 0 together.
const char* const DocumentOutputs[] = {"AD_ZFDJH0", "AD_GRDJH0", "AD_TJDJH0", "AD_SBZHDH", "AD_SBTJDH",
                                       "AD_JJDJH0", "AD_SYDJH0", "AD_SBDJH0", "AD_BJDJH0", "AD_GWYDJH"};

// SP_SF_BRFY00_JS0000: the open bills of the selection join a new settlement, whose cash part
// is taken from the patient's account of that class. The account row is locked first, so two
// desks settling one account take turns and the second finds nothing open.
void settleOpenBills(ProcCall& call)
{
    db::Connection& db = call.db();
    // The outputs are set before the first check, so a refused call also returns with them filled.
    for (const char* o : DocumentOutputs)
        call.out(Utf8(o), 0);
    for (const char* o : {"AD_XJYE00", "AD_ZZYE00", "AD_JZDH00", "AD_HJJE01"})
        call.out(Utf8(o), 0);
    const qint64 patient = call.integer(Utf8("AD_BRID00"));
    const qint64 accountType = call.integer(Utf8("AD_JFLBID"));
    // The account must exist already: a settlement opens none, while a deposit in bookAccount
    // does. The lock has to come before the bills are selected, or two callers could pick the same
    // ones.
    if (!tables::Accounts::lock(db, patient, accountType))
        return call.refuse(Utf8("病人账户不存在,不能结算!"), Utf8("BRID00=%1 JFLBID=%2").arg(patient).arg(accountType));
    const OpenBillQuery q{patient,
                          accountType,
                          call.str(Utf8("AS_KSRQ00")),
                          call.str(Utf8("AS_JSRQ00")),
                          call.str(Utf8("AS_GHH000")),
                          call.str(Utf8("AS_TSBZBH")),
                          int(call.integer(Utf8("AS_BZJSLX")))};
    // An installed selector replaces the plain selection entirely; the two results are never
    // combined.
    const std::vector<qint64> bills = selector() ? selector()(db, q) : plainOpenBills(db, q);
    if (bills.empty())
        return call.refuse(Utf8("该病人没有需要结算的费用!"), Utf8("BRID00=%1 JFLBID=%2").arg(patient).arg(accountType));

    // Drawn only once there are bills to settle, so an empty selection uses up no settlement
    // number.
    const qint64 settlement = db.nextValue(Utf8("SQ_SF_JZB000_JZDH00"));
    const Stamp t = stampNow(db);
    // The row starts without its amounts and with invoice 0. The sums can only be read once the
    // bills carry the settlement number, so the update near the end fills them in.
    db.exec(Utf8("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, YBDJH0, JFLBID, JZY000, CZYXM0, "
                 "FBBH00, YBLB00, SFYB00, SFJSD0, TSBZBH) VALUES (:jz, 0, 0, :brid, :rq, :sj, :ybdjh, :lb, :czy, :czyxm, "
                 ":fb, :yblb, :sfyb, :jsd, :tsbz)"),
            Binds({{"jz", settlement},
                   {"brid", patient},
                   {"rq", t.date},
                   {"sj", t.time},
                   {"ybdjh", call.str(Utf8("AS_YBDJH0"))},
                   {"lb", accountType},
                   {"czy", call.integer(Utf8("AD_JZY000"))},
                   {"czyxm", call.str(Utf8("AS_JZYXM0"))},
                   {"fb", call.integer(Utf8("AD_BRFB00"))},
                   {"yblb", call.str(Utf8("AS_ZPZH00"))},
                   {"sfyb", call.str(Utf8("AS_SFYB00"))},
                   {"jsd", call.str(Utf8("as_SFDYFP"))},
                   {"tsbz", call.str(Utf8("AS_TSBZBH")).trimmed()}}));
    // The condition on JZDH00 = 0 is repeated because a selector's list isn't proof that a bill is
    // still open. A bill settled meanwhile, an unknown number or one listed twice changes no row,
    // and the whole settlement is refused. For a duplicate, the first pass has already set JZDH00,
    // so the second finds nothing.
    for (const qint64 bill : bills)
        if (db.exec(Utf8("UPDATE SF_BRFY00 SET JZDH00 = :jz WHERE DJH000 = :djh AND JZDH00 = 0"),
                    Binds({{"jz", settlement}, {"djh", bill}})) == 0)
            return call.refuse(Utf8("费用单[%1]不存在或已结算!").arg(bill), Utf8("DJH000=%1").arg(bill));
    tables::IncomeDays::forgetSettlement(db, settlement);
    // The amounts come from the detail lines of the bills just joined and not from the totals the
    // caller passes. An aggregate without GROUP BY gives one row even when no line matches, so
    // taking the first row is fine, and COALESCE turns the null sums of that case into 0. If the
    // bills differ in MZID00, the highest is kept.
    const db::Row sums = db.query(Utf8("SELECT COALESCE(SUM(m.HJJE00), 0) AS HJ, COALESCE(SUM(m.ZFJE00), 0) AS ZF, "
                                       "COALESCE(SUM(m.JZJE00), 0) AS JZ, COALESCE(SUM(m.GFJE00), 0) AS GF, "
                                       "MAX(b.MZID00) AS MZID FROM SF_BRFY00 b JOIN SF_FYMX00 m ON m.DJH000 = b.DJH000 "
                                       "WHERE b.JZDH00 = :jz"),
                                  Binds({{"jz", settlement}}))
                             .first();
    // This part is what the account is debited with. Exactly 0 goes through, and only a sum below
    // 0 is refused.
    const Money cash = sums.money(u"ZF");
    // Reductions or corrections may leave the chosen bills below zero: that is never paid out.
    if (cash < Money())
        return call.refuse(Utf8("该病人所选费用的自付金额为负数[%1],不能结算!").arg(cash.toString(2)),
                           Utf8("BRID00=%1 JZDH00=%2").arg(patient).arg(settlement));
    // The bills were charged to the account already: their settlement is booked whatever the balance.
    const tables::Accounts::Row account =
        *tables::Accounts::debit(db, patient, accountType, cash, tables::Accounts::DebitRule::Unchecked);

    bookSettlementItems(db, settlement);
    // The receipt book's row stays locked until the commit: the invoice number is taken last.
    qint64 invoiceId = 0;
    // Blank or "0" asks for no invoice, and PJH000 is then written as 0. The period run depends on
    // this, since it leaves the parameter at its default "0".
    const QString invoiceText = call.str(Utf8("AS_YJJXH0")).trimmed();
    if (!invoiceText.isEmpty() && invoiceText != u"0") {
        // An empty result ends the procedure without a refusal at this point; issueInvoice is
        // given the call and is relied on for the message.
        const auto invoice = issueInvoice(call, settlement, call.integer(Utf8("AD_JZY000")), call.str(Utf8("AS_XM0000")), patient);
        if (!invoice)
            return;
        invoiceId = *invoice;
    }
    // One sum may fill several columns. With HJ 100, ZF 30, JZ 50 and GF 20, HJJE00 and BRZJE0
    // become 100, ZFJE00, XJFKJE and ZHKKJE become 30, JZJE00 becomes 50 and GFJE00 becomes 20.
    // JMJE00 is the exception: it is taken from the caller's parameter and not summed from the
    // lines.
    db.exec(Utf8("UPDATE SF_JZB000 SET PJH000 = :pj, MZID00 = :mzid, HJJE00 = :hj, BRZJE0 = :hj, ZFJE00 = :zf, "
                 "XJFKJE = :zf, ZHKKJE = :zf, JZJE00 = :jzje, GFJE00 = :gf, JMJE00 = :jm, GRZHZF = 0, TCJJZF = 0 "
                 "WHERE JZDH00 = :jz"),
            Binds({{"pj", invoiceId},
                   {"mzid", sums.integer(u"MZID")},
                   {"hj", sums.money(u"HJ")},
                   {"zf", cash},
                   {"jzje", sums.money(u"JZ")},
                   {"gf", sums.money(u"GF")},
                   {"jm", call.money(Utf8("AD_JMJE00"))},
                   {"jz", settlement}}));
    // The balances are those returned by the debit, so the account isn't read a second time.
    call.out(Utf8("AD_XJYE00"), account.cash);
    call.out(Utf8("AD_ZZYE00"), account.transfer);
    call.out(Utf8("AD_JZDH00"), settlement);
    call.out(Utf8("AD_HJJE01"), sums.money(u"HJ"));
}

// The balance a refund of this payment kind comes from.
tables::Accounts::RefundFrom refundSource(const QString& kind)
{
    if (kind == u"现金")
        return tables::Accounts::RefundFrom::Cash;
    if (kind == u"电子钱包" || kind == u"银行卡")
        return tables::Accounts::RefundFrom::CardPayments;
    // Every other kind ends here, "转账" as well as a blank or unknown one.
    return tables::Accounts::RefundFrom::Transfer;
}

// SP_SF_BRZHXX: one booking on the patient's account of the class, with its payment row. A
// transfer ("转账") moves the transfer balance, whichever amount parameter carries it. A refund
// (a negative amount) is checked against the stored account under its row lock.
void bookAccount(ProcCall& call)
{
    db::Connection& db = call.db();
    // Set before the checks, so a refused booking returns document 0 and an empty receipt number.
    call.out(Utf8("AD_PJH000"), 0);
    call.out(Utf8("AS_PJXH00"), QString());
    const qint64 patient = call.integer(Utf8("AD_BRID00"));
    const QString className = call.str(Utf8("AS_JFLBMC")).trimmed();
    // Both the passed name and the stored one are trimmed, so padding on either side doesn't
    // matter. No match gives null, which is refused below.
    const db::Value classId =
        db.queryValue(Utf8("SELECT JFLBID FROM BM_BRJFLB WHERE TRIM(JFLBMC) = :mc"), Binds({{"mc", className}}));
    if (classId.isNull())
        return call.refuse(Utf8("账户类别[%1]不存在!").arg(className), Utf8("JFLBMC=%1").arg(className));
    const QString kind = call.str(Utf8("AS_ZFFSMC")).trimmed();
    const Money cashPart = call.money(Utf8("AD_XJYE00"));
    const Money transferPart = call.money(Utf8("AD_ZZYE00"));
    const bool transfer = kind == u"转账";
    // The sign of the sum decides between refund and deposit, not that of either part: cash -50
    // with transfer 20 is a refund of 30. A sum of 0 takes the deposit path.
    const Money amount = cashPart + transferPart;
    const bool refund = amount < Money();
    const qint64 op = call.integer(Utf8("AD_CZY000"));
    // An approver is read for refunds only. 0 stands for none and passes; a given one must be
    // somebody other than the operator.
    const qint64 approver = refund ? call.integer(Utf8("AD_SHCZY0")) : 0;
    if (approver != 0 && approver == op)
        return call.refuse(Utf8("审核人不能是当前操作员本人!"), Utf8("AD_SHCZY0=%1").arg(approver));
    if (refund) {
        tables::Accounts::Refund r;
        r.from = refundSource(kind);
        // The refund is handed over as a positive amount, so -50 becomes 50 here, while the
        // receipt and the payment row further down keep the negative one.
        r.amount = -amount;
        r.cashIncludesTransfer = systemParameter(db, "SF_ZZSRSFNYXJTC", Utf8("N")) == u"Y";
        r.wholeBalance = call.str(Utf8("as_XHZH00")).trimmed() == u"Y";
        // An empty text means the refund was booked; otherwise the text is the reason and is
        // passed on as the refusal.
        const QString refusal = tables::Accounts::refund(db, patient, classId.toInt(), r);
        if (!refusal.isEmpty())
            return call.refuse(refusal, Utf8("BRID00=%1 JFLBID=%2 JE=%3").arg(patient).arg(classId.toInt()).arg(amount.plainText()));
    } else {
        // The limits are those of a new account; an existing account keeps its own.
        const tables::Accounts::Row stored =
            tables::Accounts::lockOrOpen(db, patient, classId.toInt(),
                                         {call.money(Utf8("AD_YXQFJE")), call.money(Utf8("AD_TYJE00")),
                                          call.money(Utf8("AD_BJJE00")), std::nullopt, QString()});
        // For a "转账" of 100 passed in AD_XJYE00, toCash is 0 and toTransfer is 100. With another
        // kind, each part goes to its own balance.
        const Money toCash = transfer ? Money() : cashPart;
        const Money toTransfer = transfer ? amount : transferPart;
        // Checked against the row that lockOrOpen returned and before the credit, so an amount
        // that doesn't fit is refused while the balance is still unchanged.
        if (!tables::Accounts::creditFits(stored, toCash, toTransfer))
            return call.refuse(Utf8(tables::Accounts::OverflowText),
                               Utf8("BRID00=%1 JFLBID=%2 JE=%3").arg(patient).arg(classId.toInt()).arg(amount.plainText()));
        tables::Accounts::credit(db, patient, classId.toInt(), toCash, toTransfer);
    }
    // The account's row is locked before the book's, as every save takes them.
    const QLatin1String book =
        tables::ReceiptBooks::depositBook(refund, systemParameter(db, "SF_YJJPJ0", Utf8("N")) == u"N");
    // The account has already been changed at this point. Without a receipt number the procedure
    // stops before any payment row is written, so that change must not be committed by itself.
    const auto receipt = receiptAtSave(call, book, op, Utf8("当前预交金收据已用完,请领用新的收据!"));
    if (!receipt)
        return;
    const int kindCode = depositKindCode(kind);
    const qint64 document = db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000"));
    const Stamp t = stampNow(db);
    const qint64 department = depositDepartment(db, call.integer(Utf8("AD_CZYKS0")), op);
    // The receipt is recorded before the payment because the value returned here goes into the
    // payment row.
    const qint64 use =
        recordDepositReceipt(db, {book, *receipt, patient, op, call.str(Utf8("AS_CZYXM0")), amount, kindCode, t, department});
    tables::PaymentRow row =
        depositPayment(document, patient, classId.toInt(), amount, kind, op, call.str(Utf8("AS_CZYXM0")), t, *receipt, use, department);
    // This mark follows the caller's AS_CZBZ00 and not the sign of the amount, so the refund flag
    // computed above doesn't influence it.
    row.refund = call.str(Utf8("AS_CZBZ00")).trimmed() == u"1";
    row.chequeNo = call.str(Utf8("AS_ZPH000"));
    row.bank = call.str(Utf8("AS_ZPKHYH"));
    row.payerUnit = call.str(Utf8("AS_ZPDWMC"));
    // Without an approver the field is left unset instead of being written as 0.
    if (approver > 0)
        row.approver = approver;
    tables::Payments::insert(db, row);
    call.out(Utf8("AD_PJH000"), document);
    call.out(Utf8("AS_PJXH00"), *receipt);
}

// SP_SF_MZMRJZ: the open bills of the period charged to the accounts of patients without
// insurance, settled per patient and account through SP_SF_BRFY00_JS0000 without an invoice, in
// the caller's save; the first refusal refuses the whole.
void settleDay(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString from = call.str(Utf8("AS_KSRQ00")).trimmed(), to = call.str(Utf8("AS_JSRQ00")).trimmed();
    const qint64 op = call.integer(Utf8("AD_CZY000"));
    const bool ownOnly = call.str(Utf8("AS_DGSFY0")).trimmed() == u"Y";
    // DISTINCT gives each patient and account type once, however many bills are open. Date and
    // time are joined and compared as text, so "20240105" with "08:30:00" sorts as
    // "2024010508:30:00"; this needs both in fixed width. Setting :own to 0 switches the operator
    // condition off. The fixed order makes two runs at the same time lock the accounts in the same
    // sequence.
    const db::ResultSet accounts = db.query(
        Utf8("SELECT DISTINCT BRID00, JFLBID FROM SF_BRFY00 WHERE JZDH00 = 0 AND JFLBID <> 0 "
             "AND COALESCE(NULLIF(TRIM(YBDJH0), ''), '0') = '0' AND CZRQ00 || COALESCE(CZSJ00, '') >= :ks "
             "AND CZRQ00 || COALESCE(CZSJ00, '') <= :js AND (:own = 0 OR CZY000 = :czy) ORDER BY BRID00, JFLBID"),
        Binds({{"ks", from + call.str(Utf8("AS_KSSJ00")).trimmed()},
               {"js", to + call.str(Utf8("AS_JSSJ00")).trimmed()},
               {"own", ownOnly ? 1 : 0},
               {"czy", op}}));
    // A new call object per account keeps values and messages of one settlement from reaching the
    // next. What isn't set here stays at its registered default, so AS_GHH000 is "0" for every
    // registration.
    for (const db::Row& a : accounts) {
        db::StoredProc p(db, Utf8("SP_SF_BRFY00_JS0000"));
        p.set(Utf8("AD_BRID00"), a.integer(u"BRID00"));
        p.set(Utf8("AD_JFLBID"), a.integer(u"JFLBID"));
        p.set(Utf8("AS_KSRQ00"), from);
        p.set(Utf8("AS_JSRQ00"), to);
        p.set(Utf8("AD_JZY000"), op);
        p.set(Utf8("AS_JZYXM0"), call.str(Utf8("AS_CZYXM0")));
        p.execProc();
        // A refusal comes back as a message in the output, so it has to be looked for after each
        // call. Accounts settled earlier in the loop are already written by then and depend on the
        // save being undone. With no matching account the loop doesn't run and the procedure ends
        // without a message.
        if (!p.str(Utf8("AS_YHMSG0")).isEmpty())
            return call.refuse(p.str(Utf8("AS_YHMSG0")), p.str(Utf8("AS_SYSMSG")));
    }
}

} // namespace

// Replaces whatever was installed; an empty function brings plainOpenBills back.
void setOpenBillSelector(OpenBillSelector s) { selector() = std::move(s); }

void registerSettlementProcedures(Registry& r)
{
    // The defaults are part of the behaviour: settleDay leaves out most of these inputs and counts
    // on "0" for the registration and the invoice number.
    std::vector<db::ProcParam> settle = {
        inParam("AS_YBDJH0", Utf8("0")), inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_GHH000", Utf8("0")),
        inParam("AS_ICKH00"), inParam("AD_BRID00", 0), inParam("AD_JFLBID", 0), inParam("AS_XM0000"), inParam("AS_XB0000"),
        inParam("AD_BRFB00", 0), inParam("AD_BRZJE0", 0), inParam("AD_JZJE00", 0), inParam("AD_GFJE00", 0),
        inParam("AD_HJJE00", 0), inParam("AD_JMJE00", 0), inParam("AS_ZPZH00"), inParam("AD_GRZHZF", 0),
        inParam("AD_TCJJZF", 0), inParam("AD_ZFJE00", 0), inParam("AD_JZY000", 0), inParam("AS_JZYXM0"),
        inParam("AD_JZYKS0", 0), inParam("AS_JMYY00"), inParam("AS_YJJXH0", Utf8("0")), inParam("AS_CZBZ00", Utf8("0")),
        inParam("AS_SFYB00", Utf8("N")), inParam("AS_TSBZBH"), inParam("AS_BZJSLX", 0), inParam("as_SFDYFP", Utf8("N")),
        outParam("AD_XJYE00"), outParam("AD_ZZYE00"), outParam("AD_JZDH00")};
    for (const char* o : DocumentOutputs)
        settle.push_back(outParam(o));
    settle.push_back(outParam("AS_YHMSG0"));
    settle.push_back(outParam("AS_SYSMSG"));
    settle.push_back(outParam("AD_HJJE01"));
    // settleDay calls this procedure by the same text, so the name must be changed in both places.
    r.procedure({Utf8("SP_SF_BRFY00_JS0000"), std::move(settle), settleOpenBills, db::ProcAccess::Writes});

    std::vector<db::ProcParam> account = {
        inParam("AD_BRID00", 0), inParam("AD_CZY000", 0), inParam("AS_CZYXM0"), inParam("AS_JFLBMC"),
        inParam("AD_XJYE00", 0), inParam("AD_ZZYE00", 0), inParam("AD_BJJE00", 0), inParam("AD_TYJE00", 0),
        inParam("AD_YXQFJE", 0), inParam("AS_ZFFSMC"), inParam("AS_ZPH000"), inParam("AS_ZPKHYH"), inParam("AS_ZPDWMC"),
        inParam("AS_YJJXH0", Utf8("0")), inParam("AS_CZBZ00", Utf8("0")), inParam("as_KTZZBZ", Utf8("0")),
        // "Y": the receipt number is the operator's book's, taken at the save; "Y" in as_XHZH00: the
        // account closes, nothing is held back from the refund.
        inParam("as_ZDQH00", Utf8("N")), inParam("as_XHZH00", Utf8("N")), inParam("AD_SHCZY0", 0),
        // The department the deposit is taken in; 0: the operator's own.
        inParam("AD_CZYKS0", 0),
        outParam("AD_PJH000"), outParam("AS_PJXH00"), outParam("AS_YHMSG0"), outParam("AS_SYSMSG"),
        // The caller's save ends it: a commit asked for here is not taken.
        inParam("as_COMMIT", Utf8("N"))};
    r.procedure({Utf8("SP_SF_BRZHXX"), std::move(account), bookAccount, db::ProcAccess::Writes});
    // A call without a start begins at 20000101 00:00:01, while the end has no such default and
    // must come from the caller.
    r.procedure({Utf8("SP_SF_MZMRJZ"),
                 withMessages({inParam("AS_KSRQ00", Utf8("20000101")), inParam("AS_JSRQ00"), inParam("AS_KSSJ00", Utf8("00:00:01")),
                               inParam("AS_JSSJ00"), inParam("AS_DGSFY0", Utf8("N")), inParam("AD_CZY000", 0), inParam("AS_CZYXM0")}),
                 settleDay, db::ProcAccess::Writes});
}

} // namespace his::server
