#include "HandInSheets.h"
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Accounts.h"
#include "server/tables/InvoiceUsage.h"
#include "server/tables/Payments.h"

// The deposit receipts' own procedures, both run inside the caller's save and never commit.
// SP_SF_BRYJJ0_ZUOFEI: a deposit payment and its receipt cancelled by the cashier who took it. The
// payment row becomes a void record and a counter row (its serial marked by a leading "-") takes its
// amount out again, so the payment rows still add up to the account; the receipt is marked voided
// and taken back.
// SP_SF_FPBD00_REG000: a receipt printed again on a new number of the operator's book; the old
// receipt is voided and points to the new one, which the payments of the old one now carry.
namespace his::server {

namespace {

using db::ProcCall;

void voidDeposit(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 document = call.integer(Utf8("AD_DJH000"));
    const qint64 op = call.integer(Utf8("AD_CZY000"));
    const QString opName = call.str(Utf8("AS_CZYXM0"));
    const QString where = Utf8("DJH000=%1 CZY000=%2").arg(document).arg(op);
    const auto paymentRow = [&] {
        return db.query(Utf8("SELECT * FROM SF_BRJFB0 WHERE DJH000 = :djh"), Binds({{"djh", document}}));
    };
    const db::ResultSet first = paymentRow();
    if (first.empty() || first[0].integer(u"JFLBID") != tables::Accounts::DepositClass
        || !QList<qint64>{1, 2, 8}.contains(first[0].integer(u"ZFFS00")))
        return call.refuse(Utf8("该记录不是可以作废的门诊预交金记录!"), where);
    if (first[0].integer(u"JFCZY0") != op || op == 0)
        return call.refuse(Utf8("非法操作,你的身份不合法!预交金作废要求是原操作员,请立刻退出本系统!"), where);
    const qint64 patient = first[0].integer(u"BRID00");
    // Under the account's lock the payment is read again: a second void waits here and finds it voided.
    if (!tables::Accounts::lock(db, patient, tables::Accounts::DepositClass))
        return call.refuse(Utf8("病人账户不存在,不能作废!"), where);
    const db::Row payment = paymentRow().first();
    const QString flag = payment.str(u"JFBZ00").trimmed();
    if (flag == u"2" || flag == u"3")
        return call.refuse(Utf8("该预交金记录已作废,不能重复作废!"), where);
    if (payment.integer(u"JKBID0") != 0)
        return call.refuse(Utf8("该预交金已缴款,不能作废!"), where);
    // A void calls no terminal: money the terminal took goes back only through its own refund.
    if (db.queryValue(Utf8("SELECT COUNT(*) FROM SF_POSLSZ WHERE DJH000 = :djh AND JYLX00 = '00' AND ZT0000 = '1'"),
                      Binds({{"djh", document}}))
            .toInt()
        > 0)
        return call.refuse(Utf8("该预交金是POS刷卡交款,作废不能退回银行卡,请在退预交金中用刷卡退款(F2)退款!"), where);
    const qint64 receipt = payment.integer(u"PJH000");
    const db::ResultSet valid = db.query(Utf8("SELECT PJH000 FROM SF_PJSYQK WHERE PJH000 = :pjh AND PJZT00 = '0'"),
                                         Binds({{"pjh", receipt}}));
    if (receipt == 0 || valid.empty())
        return call.refuse(Utf8("该预交金票据不是有效票据,不能作废!"), where);

    const Money amount = payment.money(u"JFJE00");
    const bool cash = payment.integer(u"ZFFS00") == 1;
    if (amount > Money()) {
        // The money paid in must still be on the account to be taken out again.
        tables::Accounts::Refund back;
        back.from = cash ? tables::Accounts::RefundFrom::Cash : tables::Accounts::RefundFrom::Transfer;
        back.amount = amount;
        back.wholeBalance = true;
        const QString refusal = tables::Accounts::refund(db, patient, tables::Accounts::DepositClass, back);
        if (!refusal.isEmpty())
            return call.refuse(Utf8("病人预交金余额不足,不能作废该预交金!"), where + u' ' + refusal);
    } else {
        tables::Accounts::credit(db, patient, tables::Accounts::DepositClass, cash ? -amount : Money(), cash ? Money() : -amount);
    }
    const QString voidFlag = flag == u"1" ? Utf8("3") : Utf8("2");
    const Stamp t = stampNow(db);
    tables::Payments::setFlag(db, document, voidFlag);
    // The void record: the payment negated on its receipt, whose number it marks with a minus.
    const std::optional<tables::PaymentRow> paid = tables::Payments::read(db, document);
    tables::PaymentRow back = tables::Payments::negation(*paid);
    back.date = t.date;
    back.time = t.time;
    back.operatorId = op;
    back.operatorName = opName;
    back.flag = voidFlag;
    if (paid->receiptNo && !paid->receiptNo->isEmpty())
        back.receiptNo = u'-' + *paid->receiptNo;
    back.receiptId = paid->receiptId;
    back.chequeNo = paid->chequeNo;
    back.payerUnit = paid->payerUnit;
    tables::Payments::insert(db, back);
    tables::InvoiceUsage::takeBack(db, receipt, t.date, t.time, opName);
}

// Kind "5": a registration slip printed again on the next number of the operator's slip book; the
// old slip's receipt is voided and points to the new one, which the registration's settlement now
// carries.
void reprintRegistrationSlip(ProcCall& call, qint64 old, qint64 op, const QString& where)
{
    db::Connection& db = call.db();
    const db::ResultSet valid =
        db.query(Utf8("SELECT PJH000 FROM SF_PJSYQK WHERE PJH000 = :pjh AND PJZT00 = '0'") + db.dialect().forUpdate(),
                 Binds({{"pjh", old}}));
    if (valid.empty())
        return call.refuse(Utf8("您所要补打的挂号单票据已作废,系统不能再进行票据补打!"), where);
    const auto slip = takeFromBook(call, tables::ReceiptBooks::RegistrationSlips, op, Utf8("当前操作员没有可用的挂号单,请先领用!"),
                                   Utf8("当前挂号单已用完,请领用新的挂号单!"));
    if (!slip)
        return;
    const Stamp t = stampNow(db);
    tables::InvoiceUsage::Replacement r;
    r.oldId = old;
    r.number = slip->number;
    r.bookId = slip->bookId;
    r.type = QString(tables::ReceiptBooks::RegistrationSlips);
    r.mainIsItself = true;
    r.operatorId = op;
    r.operatorName = call.str(Utf8("AS_CZYXM0"));
    r.date = t.date;
    r.time = t.time;
    const qint64 id = tables::InvoiceUsage::replace(db, r);
    db.exec(Utf8("UPDATE SF_JZB000 SET PJH000 = :id WHERE PJH000 = :old"), Binds({{"id", id}, {"old", old}}));
    call.out(Utf8("AD_NEWPJH"), id);
    call.out(Utf8("AS_PJXH00"), slip->number);
}

// Kind "1": an outpatient invoice printed again on the next number of the operator's invoice book.
// The old row is voided and kept, pointing to the new one, which carries its items; when the old
// one was the settlement's main invoice the new one takes that place.
void reprintOutpatientInvoice(ProcCall& call, qint64 old, qint64 op, const QString& where)
{
    db::Connection& db = call.db();
    const db::ResultSet valid =
        db.query(Utf8("SELECT PJH000, FZPJH0 FROM SF_PJSYQK WHERE PJH000 = :pjh AND PJZT00 = '0'") + db.dialect().forUpdate(),
                 Binds({{"pjh", old}}));
    if (valid.empty())
        return call.refuse(Utf8("您所要补打的发票已作废,系统不能再进行发票补打!"), where);
    const auto invoice = takeFromBook(call, tables::ReceiptBooks::Invoices, op, Utf8("当前操作员没有可用的发票,请先领用发票!"),
                                      Utf8("当前发票已用完,请领用新的发票!"));
    if (!invoice)
        return;
    const qint64 main = valid[0].integer(u"FZPJH0");
    const bool wasMain = main == old || main == 0;
    const Stamp t = stampNow(db);
    tables::InvoiceUsage::Replacement r;
    r.oldId = old;
    r.number = invoice->number;
    r.bookId = invoice->bookId;
    r.mainIsItself = wasMain;
    r.mainId = main;
    r.withItems = true;
    r.operatorId = op;
    r.operatorName = call.str(Utf8("AS_CZYXM0"));
    r.date = t.date;
    r.time = t.time;
    const qint64 id = tables::InvoiceUsage::replace(db, r);
    if (wasMain) {
        tables::InvoiceUsage::refile(db, old, id);
        db.exec(Utf8("UPDATE SF_JZB000 SET PJH000 = :id WHERE PJH000 = :old"), Binds({{"id", id}, {"old", old}}));
    }
    call.out(Utf8("AD_NEWPJH"), id);
    call.out(Utf8("AS_PJXH00"), invoice->number);
}

void reprintReceipt(ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(Utf8("AD_NEWPJH"), 0);
    call.out(Utf8("AS_PJXH00"), QString());
    const qint64 old = call.integer(Utf8("AD_PJH000"));
    const qint64 op = call.integer(Utf8("AD_CZY000"));
    const QString kind = call.str(Utf8("AS_CZBZ00")).trimmed();
    const QString where = Utf8("PJH000=%1 CZY000=%2 CZBZ00=%3").arg(old).arg(op).arg(kind);
    if (kind == u"5")
        return reprintRegistrationSlip(call, old, op, where);
    if (kind == u"1")
        return reprintOutpatientInvoice(call, old, op, where);
    if (kind == u"3")
        return reprintHandInSheet(call, old, op, where);
    if (kind != u"2" && kind != u"4")
        return call.refuse(Utf8("票据类别[%1]不能在此补打!").arg(kind), where);
    const auto retired = [&] {
        return !db.query(Utf8("SELECT PJH000 FROM SF_PJSYQK WHERE PJH000 = :pjh AND PJZT00 <> '0'"), Binds({{"pjh", old}})).empty();
    };
    if (retired())
        return call.refuse(Utf8("您所要补打的预交金票据已作废,系统不能再进行票据补打!"), where);
    const db::ResultSet payments =
        db.query(Utf8("SELECT BRID00, JFCZY0 FROM SF_BRJFB0 WHERE PJH000 = :pjh"), Binds({{"pjh", old}}));
    if (payments.empty())
        return call.refuse(Utf8("您所要补打的记录不是病人的预交金记录,不能打印!"), where);
    if (payments[0].integer(u"JFCZY0") != op || op == 0)
        return call.refuse(Utf8("补打预交金票据需要原操作员进行补打,你的身份不合法!"), where);
    // The account's row first, then the receipt's and the book's, as every save takes them.
    tables::Accounts::lock(db, payments[0].integer(u"BRID00"), tables::Accounts::DepositClass);
    if (retired() || db.query(Utf8("SELECT PJH000 FROM SF_PJSYQK WHERE PJH000 = :pjh"), Binds({{"pjh", old}})).empty())
        return call.refuse(Utf8("您所要补打的预交金票据已作废,系统不能再进行票据补打!"), where);
    const bool refund = kind == u"4";
    const QLatin1String book =
        tables::ReceiptBooks::depositBook(refund, systemParameter(db, "SF_YJJPJ0", Utf8("N")) == u"N");
    const auto serial = receiptAtSave(call, book, op, Utf8("当前预交金收据已用完,请领用新的收据!"));
    if (!serial)
        return;
    const Stamp t = stampNow(db);
    // A payment already handed in stays as it was marked; the new paper goes on the sheet its money
    // is on, beside the old one it replaces, which is taken back as a voided receipt.
    tables::InvoiceUsage::Replacement r;
    r.oldId = old;
    r.number = *serial;
    r.type = QString(book);
    r.operatorId = op;
    r.operatorName = call.str(Utf8("AS_CZYXM0"));
    r.date = t.date;
    r.time = t.time;
    const qint64 id = tables::InvoiceUsage::replace(db, r);
    tables::Payments::moveToReceipt(db, old, id, *serial);
    call.out(Utf8("AD_NEWPJH"), id);
    call.out(Utf8("AS_PJXH00"), *serial);
}

} // namespace

void registerDepositReceiptProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_FPBD00_REG000"),
                 withMessages({inParam("AD_PJH000", 0), inParam("AS_YJJXH0"), inParam("AD_CZY000", 0), inParam("AS_CZYXM0"),
                               inParam("AS_CZBZ00"),
                               // "Y": the new number is the book's, taken at the save; else the one typed.
                               inParam("as_ZDQH00", Utf8("N")), outParam("AD_NEWPJH"), outParam("AS_PJXH00")}),
                 reprintReceipt, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_BRYJJ0_ZUOFEI"),
                 withMessages({inParam("AD_DJH000", 0), inParam("AD_CZY000", 0), inParam("AS_CZYXM0")}),
                 voidDeposit, db::ProcAccess::Writes});
}

} // namespace his::server
