/*
 * Lists check-up invoices waiting for printing or already printed, and takes one chosen row
 * through payment and printing or through a reprint. Both actions ask for confirmation, then run a
 * stored procedure inside a save; a non-blank AS_YHMSG0 from it rolls the save back and is
 * returned as the refusal. Only after the commit is done set and the invoice's serial and
 * settlement read back. A cancelled action returns with done false and no message.
 */
#include "CheckupInvoices.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "server/tables/InvoiceUsage.h"
#include "server/tables/PaymentModes.h"
#include "server/tables/Payments.h"

namespace his::accounts {

namespace {

// The invoice's serial and settlement after the save.
void readInvoice(db::Connection& db, CheckupOutcome& out)
{
    // When the view has no row for the invoice, serial stays blank and settlementNo stays 0,
    // although the save is already committed.
    const db::ResultSet r =
        db.query(S("SELECT JZDH00, FPBH00 FROM VW_SF_FP0000 WHERE PJH000 = :pj"), {{S("pj"), out.invoiceId}});
    if (!r.empty()) {
        out.settlementNo = r[0].integer(u"JZDH00");
        out.serial = r[0].str(u"FPBH00").trimmed();
    }
}

} // namespace

db::ResultSet CheckupInvoiceRows(db::Connection& db, CheckupMode mode, const QString& cardNo, const QString& unitName)
{
    // Reprint adds the YHKJE0 of the usage row to the amount: 100 + 50 + 30 shows 180. Its inner
    // join leaves out an invoice without a usage row and repeats one that has several. CZYBH0
    // comes first from the usage row, and it is the id ReprintCheckupInvoice compares with the
    // operator.
    QString sql = mode == CheckupMode::Print
                      ? S("SELECT A.XJFKJE + A.ZZFKJE AS FPJE00, A.BRBLH0, A.GHH000, A.FPBH00, A.BRXM00, A.CZYXM0, A.JZRQ00, "
                          "A.JZSJ00, A.FPDYRQ, A.FPDYSJ, A.BRID00, A.PJH000, A.JZDH00, A.BRZJE0, A.CZYBH0 FROM vw_sf_tjfp00 A "
                          "WHERE A.DYBZ00 = 'N'")
                      : S("SELECT A.XJFKJE + A.ZZFKJE + COALESCE(Q.YHKJE0, 0) AS FPJE00, A.BRBLH0, A.GHH000, A.FPBH00, A.BRXM00, "
                          "COALESCE(Q.CZYXM0, A.CZYXM0) AS CZYXM0, A.JZRQ00, A.JZSJ00, A.FPDYRQ, Q.DYSJ00 AS FPDYSJ, A.BRID00, "
                          "A.PJH000, A.JZDH00, A.BRZJE0, COALESCE(Q.CZY000, A.CZYBH0) AS CZYBH0 FROM VW_SF_FP0000 A "
                          "JOIN SF_PJSYQK Q ON Q.PJH000 = A.PJH000 WHERE A.DYBZ00 = 'Y'");
    db::Params p;
    // The card takes precedence: the unit name is looked at only when no card number is given.
    // Both values are bound as passed in, without trimming.
    if (!cardNo.isEmpty()) {
        sql += S(" AND A.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card)");
        p.push_back({S("card"), cardNo});
    } else if (!unitName.trimmed().isEmpty()) {
        sql += S(" AND A.BRID00 IN (SELECT BRID00 FROM BM_TYDWB0 WHERE DWMC00 = :dw)");
        p.push_back({S("dw"), unitName});
    }
    return db.query(sql + S(" ORDER BY A.JZRQ00, A.JZSJ00, A.JZDH00"), p);
}

CheckupOutcome PrintCheckupInvoice(db::Connection& db, Ask& ask, const db::Row& row, const CheckupPayment& pay,
                                   qint64 operatorId, const QString& operatorName, const QString& siteId)
{
    CheckupOutcome out;
    if (ask.message(S("提示"), S("确定要进行缴费及打印发票吗？"), Icon::Question, Buttons::OkCancel, Answer::Ok) != Answer::Ok)
        return out;
    const qint64 patient = row.integer(u"BRID00");
    // The sum charged is BRZJE0, not the FPJE00 shown in the list; the procedure and the payment
    // dialog receive the same amount.
    const Money amount = row.money(u"BRZJE0");
    const db::ResultSet unit = db.query(S("SELECT JZXE00 FROM BM_TYDWB0 WHERE BRID00 = :lv_brid00"), {{S("lv_brid00"), patient}});
    // A patient with no unit row gets a zero limit, which leads to the payment step below.
    const Money limit = unit.empty() ? Money() : unit[0].money(u"JZXE00");
    // Opened after the question is answered, so a refusal there never starts a save.
    db::SaveScope save(db);
    db::StoredProc p(db, S("SP_SF_TJDWPJDY"));
    p.set(S("AD_BRID00"), patient);
    p.set(S("AD_TJJZDH"), row.integer(u"JZDH00"));
    p.set(S("AD_TJPJH0"), row.integer(u"PJH000"));
    p.set(S("AD_ZFJE00"), amount);
    p.set(S("AD_CZY000"), operatorId);
    p.set(S("AS_CZYXM0"), operatorName);
    p.set(S("AS_JZXE00"), limit);
    p.execProc();
    if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
        save.rollback();
        out.formMessage = p.str(S("AS_YHMSG0"));
        out.formDetail = p.str(S("AS_SYSMSG"));
        return out;
    }
    out.invoiceId = p.integer(S("AD_PJH000"));
    // 100 fen is 1.00. A limit of exactly 1.00 skips the payment and the mode rewrite; a limit of
    // 0 or 500.00 goes through them.
    if (limit != Money::fromFen(100)) {
        std::optional<QString> mode;
        {
            // The payment has its own scope, which ends with this block, before the outer save is
            // rolled back or committed.
            db::SaveScope payment(db);
            mode = pay(payment, p.integer(S("AD_DJH000")), amount);
        }
        // The rollback also undoes what the print procedure did. invoiceId is already filled in by
        // now, so callers must go by done and not by the id.
        if (!mode) {
            save.rollback();
            return out;
        }
        // The site moves the invoice's cash to the mode paid with, in the same save.
        if (siteId.trimmed() == u"970925") {
            const int modeNo = int(db.queryValue(S("SELECT ZFFSBH FROM BM_BRZFFS WHERE ZFFSMC = :mc"), {{S("mc"), *mode}}).toInt());
            const db::Params key{{S("pj"), out.invoiceId}};
            // Modes 2 and 8 both set ZZFKJE to ZFJE00 on the settlement; only mode 2 also goes on
            // to receiptPaidBy. Other modes leave everything as the procedure stored it.
            if (modeNo == 2) {
                tables::InvoiceUsage::moveCash(db, out.invoiceId, tables::InvoiceUsage::CashTo::Transfer);
                db.exec(S("UPDATE SF_JZB000 SET ZZFKJE = ZFJE00 WHERE PJH000 = :pj"), key);
                tables::Payments::receiptPaidBy(db, out.invoiceId, tables::PayMode::Transfer, amount);
            } else if (modeNo == 8) {
                tables::InvoiceUsage::moveCash(db, out.invoiceId, tables::InvoiceUsage::CashTo::BankCard);
                db.exec(S("UPDATE SF_JZB000 SET ZZFKJE = ZFJE00 WHERE PJH000 = :pj"), key);
            }
        }
    }
    save.commit();
    out.done = true;
    readInvoice(db, out);
    return out;
}

CheckupOutcome ReprintCheckupInvoice(db::Connection& db, Ask& ask, const db::Row& row, qint64 operatorId,
                                     const QString& operatorName)
{
    CheckupOutcome out;
    // Checked before the question and before any save. This refusal uses caption and message,
    // while the procedure's refusals use formMessage and formDetail.
    if (row.integer(u"CZYBH0") != operatorId) {
        out.caption = S("警告");
        out.message = S("该发票原打印操作员是") + row.str(u"CZYXM0").trimmed() + S(",只能由该操作员才能进行补打");
        return out;
    }
    if (ask.message(S("提示"), S("确定要进行补打发票吗？"), Icon::Question, Buttons::OkCancel, Answer::Ok) != Answer::Ok)
        return out;
    db::SaveScope save(db);
    db::StoredProc p(db, S("SP_SF_TJDWPJBD"));
    p.set(S("AD_PJH000"), row.integer(u"PJH000"));
    p.set(S("AD_CZY000"), operatorId);
    p.set(S("AS_CZYXM0"), operatorName);
    p.execProc();
    if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
        save.rollback();
        out.formMessage = p.str(S("AS_YHMSG0"));
        out.formDetail = p.str(S("AS_SYSMSG"));
        return out;
    }
    // The reprint returns a new invoice id, so the serial read below belongs to the new invoice
    // and not to the chosen row.
    out.invoiceId = p.integer(S("AD_NEWPJH"));
    save.commit();
    out.done = true;
    readInvoice(db, out);
    return out;
}

} // namespace his::accounts
