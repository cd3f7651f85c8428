#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/InvoiceUsage.h"

// SP_SF_FPHBDY: one invoice of a patient folded into the merged invoice AD_NEWPJH, inside the
// caller's save. The first call registers the merged invoice on the next number of the operator's
// invoice book; every call voids its invoice (kept, pointing to the merged one) and moves its
// items and amounts over, and its hand-in sheet while the merged invoice is on none. Only valid invoices of settlements of the merged invoice's patient merge.
namespace his::server {

namespace {

using db::ProcCall;

void mergeInvoice(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 merged = call.integer(Utf8("AD_NEWPJH"));
    const qint64 old = call.integer(Utf8("AD_PJH000"));
    const qint64 op = call.integer(Utf8("AD_CZY000"));
    const QString opName = call.str(Utf8("AS_CZYXM0"));
    const QString where = Utf8("AD_NEWPJH=%1 PJH000=%2 CZY000=%3").arg(merged).arg(old).arg(op);
    const db::ResultSet source = db.query(
        Utf8("SELECT q.PJH000, q.FZPJH0, q.JKDID0, q.BRID00, q.XM0000, q.XJJE00, q.ZZJE00, q.PJZT00, "
             "(SELECT COUNT(*) FROM SF_JZB000 j WHERE j.PJH000 = q.FZPJH0) AS JZS000 FROM SF_PJSYQK q WHERE q.PJH000 = :pjh")
            + db.dialect().forUpdate(),
        Binds({{"pjh", old}}));
    if (source.empty() || source[0].str(u"PJZT00").trimmed() != u"0" || source[0].integer(u"JZS000") == 0)
        return call.refuse(Utf8("该发票已作废或已合并,不能再合并!"), where);
    const db::Row& s = source[0];
    const db::ResultSet mine =
        db.query(Utf8("SELECT BRID00 FROM SF_PJSYQK WHERE PJH000 = :id") + db.dialect().forUpdate(), Binds({{"id", merged}}));
    if (mine.empty()) {
        const auto invoice = takeFromBook(call, tables::ReceiptBooks::Invoices, op, Utf8("当前操作员没有可用的发票,请先领用发票!"),
                                          Utf8("当前发票已用完,请领用新的发票!"));
        if (!invoice)
            return;
        // Printed from the preview the merge opens; listed (and printed again) under the first
        // invoice's settlement, on the hand-in sheet that invoice is or will be on.
        const Stamp t = stampNow(db);
        tables::InvoiceUsage::Paper paper;
        paper.id = merged;
        paper.mainId = s.integer(u"FZPJH0");
        paper.number = invoice->number;
        paper.type = Utf8("1");
        paper.printed = Utf8("Y");
        paper.reprint = Utf8("H");
        paper.date = t.date;
        paper.time = t.time;
        paper.name = s.str(u"XM0000");
        paper.patientId = s.integer(u"BRID00");
        paper.bookId = invoice->bookId;
        paper.operatorId = op;
        paper.operatorName = opName;
        paper.cash = Money();
        paper.transfer = Money();
        paper.sheet = s.integer(u"JKDID0");
        tables::InvoiceUsage::insert(db, paper);
    } else if (mine[0].integer(u"BRID00") != s.integer(u"BRID00")) {
        // By the patient, not the name: namesakes never share an invoice.
        return call.refuse(Utf8("被合并的发票应该是同一个人的发票,请重新选择发票进行合并!"), where);
    }
    const Stamp t = stampNow(db);
    tables::InvoiceUsage::absorb(db, merged, old, t.date, t.time, opName);
}

} // namespace

void registerInvoiceMergeProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_FPHBDY"),
                 withMessages({inParam("AD_NEWPJH", 0), inParam("AS_PJXH00"), inParam("AD_PJH000", 0), inParam("AD_CZY000", 0),
                               inParam("AS_CZYXM0")}),
                 mergeInvoice, db::ProcAccess::Writes});
}

} // namespace his::server
