/*
 * Each handler finds its row under a lock, checks it, writes, and fills its outputs at the end.
 * Printing starts from the settlement and either stamps the invoice it already has or has one
 * issued, then adds the payment row. Reprinting starts from the printed invoice, builds a copy of
 * it on a new number and moves the settlement, items and payments over. What ties them together is
 * SF_JZB000.PJH000: it names the invoice now in force, so both keep it current.
 */
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/InvoiceUsage.h"
#include "server/tables/Payments.h"

// The invoices of health-check units: a settled check-up bill's invoice printed with its payment
// document, and an invoice printed again under the next number of the operator's book.
namespace his::server {

namespace {

using db::ProcCall;

// SP_SF_TJDWPJDY: the settlement's invoice (taken from the operator's book when it has none yet)
// marked printed by the operator, and the payment document its payment rows will carry. Refused
// when the settlement is not the unit's or its invoice is printed already.
void printCheckupInvoice(ProcCall& call)
{
    db::Connection& db = call.db();
    // The outputs are zero until the work is done, so a refused call hands back no usable id.
    call.out(Utf8("AD_PJH000"), 0);
    call.out(Utf8("AD_DJH000"), 0);
    const qint64 settlement = call.integer(Utf8("AD_TJJZDH"));
    const qint64 patient = call.integer(Utf8("AD_BRID00"));
    const qint64 op = call.integer(Utf8("AD_CZY000"));
    // The row lock makes two prints of the same settlement take turns, so the second sees the
    // invoice number the first one stored.
    const db::ResultSet rows = db.query(Utf8("SELECT PJH000, BRID00, BRZJE0 FROM SF_JZB000 WHERE JZDH00 = :jz") + db.dialect().forUpdate(),
                                        Binds({{"jz", settlement}}));
    if (rows.empty() || rows[0].integer(u"BRID00") != patient)
        return call.refuse(Utf8("系统找不到该体检单位的结账记录!"), Utf8("JZDH00=%1 BRID00=%2").arg(settlement).arg(patient));
    // Zero or less means the settlement has no invoice yet and one is taken below.
    qint64 invoice = rows[0].integer(u"PJH000");
    if (invoice > 0) {
        const db::ResultSet printed =
            db.query(Utf8("SELECT SFDY00 FROM SF_PJSYQK WHERE PJH000 = :pj AND PJZT00 = '0'"), Binds({{"pj", invoice}}));
        // An invoice that is no longer in state '0' is not found here and is refused with the same
        // message as one already printed.
        if (printed.empty() || printed[0].str(u"SFDY00").trimmed() == u"Y")
            return call.refuse(Utf8("该体检单位发票已打印!"), Utf8("PJH000=%1").arg(invoice));
    } else {
        const QString name =
            db.queryValue(Utf8("SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00 = :brid"), Binds({{"brid", patient}})).toString();
        // When no invoice could be issued, the handler stops before it has changed the settlement.
        const auto issued = issueInvoice(call, settlement, op, name, patient);
        if (!issued)
            return;
        invoice = *issued;
        db.exec(Utf8("UPDATE SF_JZB000 SET PJH000 = :pj WHERE JZDH00 = :jz"), Binds({{"pj", invoice}, {"jz", settlement}}));
    }
    const Stamp t = stampNow(db);
    // One amount serves three places: the invoice's print stamp, the settlement's XJFKJE and the
    // payment row. All three also share one operator, and the stamp and payment share one time.
    const Money amount = call.money(Utf8("AD_ZFJE00"));
    tables::InvoiceUsage::stampFirstPrint(db, invoice, {op, call.str(Utf8("AS_CZYXM0")), t.date, t.time, amount});
    db.exec(Utf8("UPDATE SF_JZB000 SET XJFKJE = :je WHERE JZDH00 = :jz"), Binds({{"je", amount}, {"jz", settlement}}));
    // The receipt id ties the payment to the invoice. If settlement 500 had none and is issued
    // 812, then PJH000, the payment's receipt and AD_PJH000 are all 812.
    tables::PaymentRow paid = cashPayment(0, patient, amount, settlement, op, call.str(Utf8("AS_CZYXM0")), t, std::nullopt);
    paid.refund = false;
    paid.receiptId = invoice;
    const qint64 document = tables::Payments::insert(db, paid);
    call.out(Utf8("AD_PJH000"), invoice);
    call.out(Utf8("AD_DJH000"), document);
}

// SP_SF_TJDWPJBD: a printed invoice printed again under the next number of the operator's book;
// only the operator who printed it may. The old one is voided and points at the new one.
void reprintCheckupInvoice(ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(Utf8("AD_NEWPJH"), 0);
    const qint64 old = call.integer(Utf8("AD_PJH000"));
    const qint64 op = call.integer(Utf8("AD_CZY000"));
    // The settlement is joined through FZPJH0, not through the invoice's own id, so an invoice
    // whose FZPJH0 no settlement points at counts as not found.
    const db::ResultSet rows = db.query(Utf8("SELECT q.*, j.JZDH00 AS TJJZDH, j.JZY000 FROM SF_PJSYQK q JOIN SF_JZB000 j ON j.PJH000 = q.FZPJH0 "
                                             "WHERE q.PJH000 = :pj AND q.PJZT00 = '0' AND q.SFDY00 = 'Y'")
                                            + db.dialect().forUpdate(),
                                        Binds({{"pj", old}}));
    if (rows.empty())
        return call.refuse(Utf8("系统找不到该已打印的发票!"), Utf8("PJH000=%1").arg(old));
    const db::Row& r = rows[0];
    // An invoice without an operator of its own is judged by the JZY000 of its settlement.
    const qint64 printer = r.isNull(u"CZY000") ? r.integer(u"JZY000") : r.integer(u"CZY000");
    if (printer != op)
        return call.refuse(Utf8("只能由原打印操作员才能进行补打!"), Utf8("CZY000=%1 AD_CZY000=%2").arg(printer).arg(op));
    // The number is taken only after the checks above, so a refused reprint uses up no paper.
    const auto number = takeFromBook(call, tables::ReceiptBooks::Invoices, op, Utf8("当前操作员没有可用的发票,请先领用发票!"),
                                     Utf8("当前发票已用完,请领用新的发票!"));
    if (!number)
        return;
    const Stamp t = stampNow(db);
    tables::InvoiceUsage::Paper paper;
    // The lookup above needs FZPJH0 to match the settlement's PJH000, which is set to the new id
    // below. A later reprint of this paper can be found only if it is its own main invoice.
    paper.mainIsItself = true;
    paper.number = number->number;
    paper.type = r.str(u"PLBH00");
    paper.printed = Utf8("Y");
    paper.reprint = Utf8("Y");
    paper.date = t.date;
    paper.time = t.time;
    paper.name = r.str(u"XM0000");
    paper.patientId = r.integer(u"BRID00");
    paper.bookId = number->bookId;
    paper.operatorId = op;
    paper.operatorName = call.str(Utf8("AS_CZYXM0"));
    // The amounts are carried over in the same split as on the old paper; a reprint collects no
    // money and adds no payment row.
    paper.cash = r.money(u"XJJE00");
    paper.transfer = r.money(u"ZZJE00");
    paper.card = r.money(u"YHKJE0");
    // The insert comes first because the item copy, the link from the old invoice, the settlement
    // and the payments all need the new id. With 812 reprinted as 813, the settlement and the
    // payments end up at 813.
    const qint64 id = tables::InvoiceUsage::insert(db, paper);
    tables::InvoiceUsage::copyItems(db, id, old);
    tables::InvoiceUsage::supersede(db, old, id);
    db.exec(Utf8("UPDATE SF_JZB000 SET PJH000 = :id WHERE JZDH00 = :jz"), Binds({{"id", id}, {"jz", r.integer(u"TJJZDH")}}));
    tables::Payments::repointReceipt(db, old, id);
    call.out(Utf8("AD_NEWPJH"), id);
}

} // namespace

// The handlers read their parameters by these names, so a renamed one must be changed in both
// places.
void registerCheckupInvoiceProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_TJDWPJDY"),
                 withMessages({inParam("AD_BRID00", 0), inParam("AD_TJJZDH", 0), inParam("AD_TJPJH0", 0), inParam("AD_ZFJE00", 0),
                               inParam("AD_CZY000", 0), inParam("AS_CZYXM0"), inParam("AS_JZXE00", 0), outParam("AD_PJH000"),
                               outParam("AD_DJH000")}),
                 printCheckupInvoice, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_TJDWPJBD"),
                 withMessages({inParam("AD_PJH000", 0), inParam("AD_CZY000", 0), inParam("AS_CZYXM0"), outParam("AD_NEWPJH")}),
                 reprintCheckupInvoice, db::ProcAccess::Writes});
}

} // namespace his::server
