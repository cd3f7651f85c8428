#include "FPPrintReprint.h"

#include "invoice/engine/EBillService.h"
#include "invoice/engine/SelfServiceOperators.h"
#include "platform/core/Text.h"
#include "platform/db/Dialect.h"
#include "platform/db/StoredProc.h"
#include "server/tables/ReceiptBooks.h"

#include <QSet>

namespace his::receipts {

db::ResultSet SearchInvoices(db::Connection& db, const InvoiceSearch& s)
{
    QString sql = S("SELECT * FROM VW_SF_FP0000 WHERE PJZT00 <> '1' AND BRZJE0 <> 0");
    db::Params params;
    if (!s.cardNo.trimmed().isEmpty()) {
        sql += S(" AND BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1')");
        params.push_back({S("card"), s.cardNo});
    }
    if (s.unprintedOnly)
        sql += S(" AND DYBZ00 = 'N'");
    if (s.selfServiceKind > 0)
        sql += S(" AND PJZT00 = '0'");
    if (!s.invoiceId.trimmed().isEmpty()) {
        sql += S(" AND PJH000 = :pjh");
        params.push_back({S("pjh"), s.invoiceId.trimmed().toLongLong()});
    }
    if (!s.recordNo.trimmed().isEmpty()) {
        sql += S(" AND BRBLH0 = :bl");
        params.push_back({S("bl"), s.recordNo.trimmed()});
    }
    if (!s.registrationNo.trimmed().isEmpty()) {
        sql += S(" AND GHH000 = :gh");
        params.push_back({S("gh"), s.registrationNo.trimmed()});
    }
    if (!s.operatorName.trimmed().isEmpty()) {
        sql += S(" AND CZYXM0 = :czy");
        params.push_back({S("czy"), s.operatorName.trimmed()});
    }
    if (!s.patientName.trimmed().isEmpty()) {
        sql += S(" AND BRXM00 LIKE :xm ESCAPE '\\'");
        params.push_back({S("xm"), db::escapeLike(s.patientName.trimmed()) + S("%")});
    }
    sql += S(" AND FPDYRQ >= :d1 AND FPDYRQ <= :d2 ORDER BY FPDYRQ DESC, PJH000 DESC");
    params.push_back({S("d1"), s.from.toString(S("yyyyMMdd"))});
    params.push_back({S("d2"), s.to.toString(S("yyyyMMdd"))});
    return db.query(sql, params);
}

CurrentReceiptNo LoadCurrentReceiptNo(db::Connection& db, qint64 operatorId, bool automatic)
{
    CurrentReceiptNo out;
    if (!automatic)
        return out;
    out.readOnly = true;
    const auto book = tables::ReceiptBooks::currentBook(db, QString(tables::ReceiptBooks::Invoices), operatorId);
    if (!book)
        return out;
    out.number = book->number.trimmed();
    out.bookSent = book->billState.trimmed();
    if (out.number.isEmpty())
        out.number = S("0");
    return out;
}

std::optional<qint64> InvoiceReprint::registerReprint(const db::Row& row, bool selfService, const QString& serial, QString& taken)
{
    const qint64 old = row.integer(u"PJH000");
    if (selfService && row.str(u"DYBZ00").trimmed() == u"N") {
        // A self-service invoice never printed keeps its row: it takes the operator's number.
        const db::ResultSet valid = m_db.query(
            S("SELECT PJH000 FROM SF_PJSYQK WHERE PJH000 = :pjh AND PJZT00 = '0' AND COALESCE(SFDY00, 'N') = 'N'")
                + m_db.dialect().forUpdate(),
            {{S("pjh"), old}});
        if (valid.empty()) {
            m_ask.tell(S("操作失败"), S("您所要补打的发票已作废,系统不能再进行发票补打!"), Icon::Critical);
            return std::nullopt;
        }
        const auto take = tables::ReceiptBooks::take(m_db, tables::ReceiptBooks::Invoices, m_operator.id,
                                                     S("当前发票已用完,请领用新的发票!"));
        if (!take.taken) {
            m_ask.tell(S("操作失败"), take.refused() ? take.refusal : S("当前操作员没有可用的发票,请先领用发票!"), Icon::Critical);
            return std::nullopt;
        }
        taken = take.taken->number;
        m_db.exec(S("UPDATE SF_PJSYQK SET PJXH00 = :xh, PJLYID = :book, CZY000 = :czy, CZYXM0 = :xm, CZYKS0 = :ks, SFDY00 = 'Y' "
                    "WHERE PJH000 = :pjh"),
                  {{S("xh"), taken}, {S("book"), take.taken->bookId}, {S("czy"), m_operator.id}, {S("xm"), m_operator.name},
                   {S("ks"), m_operator.departmentId}, {S("pjh"), old}});
        return old;
    }
    db::StoredProc p(m_db, S("SP_SF_FPBD00_REG000"));
    p.set(S("AD_PJH000"), old);
    p.set(S("AS_YJJXH0"), serial);
    p.set(S("AD_CZY000"), m_operator.id);
    p.set(S("AS_CZYXM0"), m_operator.name);
    p.set(S("AS_CZBZ00"), S("1"));
    p.execProc();
    if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
        m_ask.tell(S("操作失败"), p.str(S("AS_YHMSG0")) + S("\n") + p.str(S("AS_SYSMSG")), Icon::Critical);
        return std::nullopt;
    }
    taken = p.str(S("AS_PJXH00")).trimmed();
    return p.integer(S("AD_NEWPJH"));
}

std::optional<ReprintDone> InvoiceReprint::reprint(const db::Row& row, const QString& serial, const ReprintSettings& settings)
{
    const qint64 owner = row.integer(u"CZYBH0");
    const QString oldSerial = row.str(u"FPBH00").trimmed();
    const QString printed = row.str(u"DYBZ00").trimmed();
    const bool selfService = invoice::IsSelfServiceOperator(m_db, owner);
    if (row.money(u"BRZJE0") < Money()) {
        m_ask.tell(S("系统提示"), S("发票的总金额为负数,系统自动不打印该发票!"));
        return std::nullopt;
    }
    // The owner is known by number: two operators may share a name.
    if (!selfService && settings.ownerOnly && owner != m_operator.id) {
        m_ask.tell(S("非法操作"), S("发票补打应该由该发票的所有人补打,您的身份不合法!"), Icon::Warning);
        return std::nullopt;
    }
    if (printed == u"Y"
        && !m_ask.yes(S("补打确认"), S(" 在补打发票之前,请确认已收回病人手中的旧发票! 确定要进行发票补打吗?"), Answer::No))
        return std::nullopt;
    invoice::EBillService bill(m_db, m_ask, m_operator);
    const int mode = bill.GetBillServiceMode();
    if (mode == 2) {
        m_ask.tell(S("错误"), S("新财政发票远程连接失败,无法正常打印发票！"), Icon::Critical);
        return std::nullopt;
    }
    if ((mode == 0 || mode == 1) && settings.bookSent != u"1" && serial.trimmed() != u"0") {
        m_ask.tell(S("错误"), S("票据号[") + serial.trimmed() + S("]未下发给开票系统,请在票据领用管理界面把对应的发票下发给开票系统！"),
                   Icon::Critical);
        return std::nullopt;
    }

    const qint64 patient = row.integer(u"BRID00");
    const qint64 settlement = row.integer(u"JZDH00");
    const qint64 oldId = row.integer(u"PJH000");
    ReprintDone done;
    bool voidSent = false;
    {
        db::SaveScope save(m_db);
        const std::optional<qint64> id = registerReprint(row, selfService, serial, done.serial);
        if (!id)
            return std::nullopt;
        done.invoiceId = *id;
        if (mode == 0 || mode == 1) {
            if (settings.voidFiscalBill) {
                if (bill.CallBillService(oldSerial, mode == 0 ? 2 : 12, patient, settlement, oldId, 0) != 0)
                    return std::nullopt;
                voidSent = true;
            }
            const int code = mode == 0 ? 10 : 1;
            if (bill.CallBillService(done.serial, code, patient, settlement, bill.GetSettlementInvoiceId(patient, settlement), 0)
                != 0) {
                save.rollback();
                // The platform has voided the old bill: that is kept on record, the invoice stays as it was.
                if (voidSent)
                    bill.UpdateBillServiceFlags(oldSerial, mode == 0 ? 2 : 12, patient, settlement, oldId, 0);
                m_ask.tell(S("提示"), S("打印发票操作失败，请稍侯再试!"));
                return std::nullopt;
            }
            done.printPaper = code == 1;
        }
        save.commit();
    }
    if (voidSent)
        bill.UpdateBillServiceFlags(oldSerial, mode == 0 ? 2 : 12, patient, settlement, oldId, 0);
    if (mode == 0 || mode == 1)
        bill.UpdateBillServiceFlags(done.serial, done.printPaper ? 1 : 10, patient, settlement, done.invoiceId, 0);
    return done;
}

QString MergeCandidateText(const db::Row& row)
{
    return QString::number(row.integer(u"PJH000")) + u'_' + row.str(u"BRXM00").trimmed() + u'_' + row.str(u"FPDYRQ").trimmed()
        + S("_合计金额:") + row.money(u"BRZJE0").toString(2) + S("元");
}

qint64 MergeCandidateId(const QString& text) { return text.section(u'_', 0, 0).trimmed().toLongLong(); }

bool OnePatientListed(const db::ResultSet& rows)
{
    for (const db::Row& r : rows)
        if (r.str(u"BRXM00").trimmed() != rows.first().str(u"BRXM00").trimmed())
            return false;
    return true;
}

std::optional<MergeDone> MergeInvoices(db::Connection& db, Ask& ask, const session::Operator& op, const std::vector<qint64>& ids,
                                       const QString& serial)
{
    if (ids.empty()) {
        ask.tell(S("系统提示"), S("非法操作,请先选择要合并打印的发票!"), Icon::Warning);
        return std::nullopt;
    }
    if (ids.size() == 1) {
        ask.tell(S("系统提示"), S("非法操作,合并打印的发票的数量至少要在两张发票以上!"), Icon::Warning);
        return std::nullopt;
    }
    MergeDone done;
    db::SaveScope save(db);
    done.invoiceId = db.nextValue(S("SQ_SF_PJSYQK_PJH000"));
    QSet<qint64> settlements;
    for (qint64 id : ids) {
        db::StoredProc p(db, S("SP_SF_FPHBDY"));
        p.set(S("AD_NEWPJH"), done.invoiceId);
        p.set(S("AS_PJXH00"), serial.trimmed().isEmpty() ? S("0") : serial.trimmed());
        p.set(S("AD_PJH000"), id);
        p.set(S("AD_CZY000"), op.id);
        p.set(S("AS_CZYXM0"), op.name);
        p.execProc();
        if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            ask.tell(S("操作失败"), p.str(S("AS_YHMSG0")) + S("\n") + p.str(S("AS_SYSMSG")), Icon::Critical);
            return std::nullopt;
        }
        // Each settlement counts once, however many of its invoices merge.
        const db::ResultSet j = db.query(S("SELECT j.* FROM SF_JZB000 j JOIN SF_PJSYQK q ON j.PJH000 = q.FZPJH0 WHERE q.PJH000 = :id"),
                                         {{S("id"), id}});
        if (j.empty() || settlements.contains(j.first().integer(u"JZDH00")))
            continue;
        settlements.insert(j.first().integer(u"JZDH00"));
        const db::Row& r = j.first();
        invoice::MergedInvoiceTotals& t = done.totals;
        t.patientTotal += r.money(u"BRZJE0");
        t.selfPay += r.money(u"ZFJE00");
        t.personalAccount += r.money(u"GRZHZF");
        t.poolFund += r.money(u"TCJJZF");
        t.socialPersonalAccount += r.money(u"SBGRZH");
        t.socialPoolFund += r.money(u"SBTCJJ");
        t.publicMedical += r.money(u"GFJE00");
        t.billed += r.money(u"JZJE00");
        t.sbzfe0 += r.money(u"SBZFE0");
        t.bjzfe0 += r.money(u"BJZFE0");
    }
    done.serial = db.queryValue(S("SELECT PJXH00 FROM SF_PJSYQK WHERE PJH000 = :id"), {{S("id"), done.invoiceId}}).toString().trimmed();
    save.commit();
    return done;
}

} // namespace his::receipts
