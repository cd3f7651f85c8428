/*
 * Finds settlements by the cashier's filter and cancels a chosen one, at the insurer as well as
 * locally. The choice must be announced through settlementChosen first, because cancel uses the
 * registration number and department it leaves behind. Cancel then works in a fixed order:
 * refusals that change nothing, the insurer's reversal, the stored procedure with its follow-up
 * writes in one save, and the invoice void, which comes before or after the commit depending on
 * the billing mode.
 */
#include "SettlementCancel.h"

#include "session/LoginValues.h"

#include "invoice/engine/SelfServiceOperators.h"

#include "interfaces/engine/InsuranceRules.h"
#include "invoice/engine/EBillService.h"
#include "invoice/engine/InvoicingSystem.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "server/tables/IncomeDays.h"
#include "session/LoginIni.h"
#include "session/Parameter.h"

namespace his::refunds {

namespace {

// The value is trimmed so that a padded "Y" or "N" still matches the plain comparisons in this
// file.
QString cancelParameter(const char* name, const char* fallback)
{
    return session::parameterValue(QString::fromLatin1(name), QString::fromUtf8(fallback)).trimmed();
}

// Both switches must be "Y"; a parameter that is not set counts as off.
bool invoicingOn() { return cancelParameter("SF_SFQYCZPJKPJK", "N") == u"Y" && cancelParameter("SF_QYKPXT", "N") == u"Y"; }

} // namespace

SettlementCancel::SettlementCancel(db::Connection& db, Ask& ask, session::Operator op) : m_db(db), m_ask(ask), m_op(std::move(op)) {}

db::ResultSet SettlementCancel::FindSettlements()
{
    // The base conditions admit positive settlements in invoice state '0', with both end dates
    // included. Each filled filter field adds a condition together with its bound value, so typed
    // text never becomes part of the SQL.
    QString sql = S("SELECT * FROM VW_SF_FP0000 WHERE BRZJE0 > 0 AND PJZT00 = '0' AND JZRQ00 BETWEEN :d1 AND :d2");
    db::Params p{{S("d1"), filter.fromDate}, {S("d2"), filter.toDate}};
    if (!filter.cardNo.trimmed().isEmpty()) {
        // The card leads to its patient through cards in state '1', so a card in another state
        // finds nothing.
        sql += S(" AND BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1')");
        p.push_back({S("card"), filter.cardNo.trimmed()});
    }
    if (!filter.settlementNo.trimmed().isEmpty()) {
        sql += S(" AND JZDH00 = :jz");
        // Text that is not a number turns into 0 and is searched as settlement 0; it does not drop
        // the condition.
        p.push_back({S("jz"), filter.settlementNo.trimmed().toLongLong()});
    }
    if (!filter.registrationNo.trimmed().isEmpty()) {
        sql += S(" AND TRIM(GHH000) = :ghh");
        p.push_back({S("ghh"), filter.registrationNo.trimmed()});
    }
    if (!filter.operatorText.trimmed().isEmpty()) {
        // Settlements made under the name '系统' are listed for every operator, in line with cancel,
        // which lets any cashier cancel them.
        sql += S(" AND (CZYXM0 = :czy OR CZYXM0 = '系统')");
        p.push_back({S("czy"), filter.operatorText.trimmed()});
    }
    const db::ResultSet rows = m_db.query(sql + S(" ORDER BY JZDH00"), p);
    // A search with results clears the choice to skip the insurer's reversal, so it does not carry
    // over to the next settlement. An empty search leaves it alone.
    if (rows.empty())
        m_ask.tell(S("提示"), S("系统查找不到满足条件的发票记录！"));
    else
        noInsuranceReversal = false;
    return rows;
}

db::ResultSet SettlementCancel::details(qint64 settlementNo) const
{
    return m_db.query(S("SELECT * FROM SF_JZMX00 WHERE JZDH00 = :jz ORDER BY XMBH00"), {{S("jz"), settlementNo}});
}

void SettlementCancel::settlementChosen(const db::Row& settlement)
{
    const db::ResultSet reg = m_db.query(S("SELECT b.BMMC00, a.GHH000 FROM SF_BRXXB0 a JOIN BM_BMBM00 b ON b.BMBH00 = a.GHKS00 "
                                           "WHERE a.GHID00 = :id"),
                                         {{S("id"), settlement.integer(u"MZID00")}});
    // Both values are overwritten even when the registration or its department is not found, so
    // nothing from the previous choice reaches cancel.
    RegistrationDeptName = reg.empty() ? QString() : reg.first().str(u"BMMC00").trimmed();
    RegistrationNo = reg.empty() ? QString() : reg.first().str(u"GHH000").trimmed();
}

CancelResult SettlementCancel::cancel(const db::Row& settlement, CancelDesk& desk)
{
    const qint64 jz = settlement.integer(u"JZDH00");
    const qint64 patient = settlement.integer(u"BRID00");
    // An empty card filter is taken as no card having been read; the settlement's own patient is
    // not looked at here.
    if (filter.cardNo.trimmed().isEmpty() && cancelParameter("SF_MZBRQXJSSFYDK", "N") == u"Y") {
        m_ask.tell(session::appTitle(), S("没有读卡不能取消结算,请先读卡！"));
        return CancelResult::Refused;
    }
    // The settling operator by id, never by the name shown; a self-service terminal's settlement
    // may be cancelled by any cashier.
    if (cancelParameter("SF_SFJSYQXJS", "N") == u"N") {
        const db::ResultSet head = m_db.query(S("SELECT JZY000, CZYXM0 FROM SF_JZB000 WHERE JZDH00 = :jz"), {{S("jz"), jz}});
        // If the settlement row cannot be found, all three tests are false and the cancellation is
        // refused.
        const bool own = !head.empty() && head.first().integer(u"JZY000") == m_op.id;
        const bool system = !head.empty() && head.first().str(u"CZYXM0").trimmed() == S("系统");
        const bool selfService = !head.empty() && invoice::IsSelfServiceOperator(m_db, head.first().integer(u"JZY000"));
        if (!own && !system && !selfService) {
            m_ask.tell(S("非法操作"), S("取消结算应该由该发票的结算人结算,您的身份不合法!!"), Icon::Warning);
            return CancelResult::Refused;
        }
    }
    // An invoice marked as printed is in the patient's hands, so the cashier must confirm having
    // it back; No is the preset answer.
    if (settlement.str(u"DYBZ00").trimmed() == u"Y" &&
        !m_ask.yes(S("操作确认"), S(" 请确认已收回病人手中的旧发票! 确定要进行取消结算吗?"), Answer::No))
        return CancelResult::Refused;
    // A cancelling or refunding settlement points back to the original through CXJZDH. If 612
    // cancelled 500, row 612 carries 500 there, and a second attempt on 500 stops here, before the
    // insurer is contacted.
    if (!m_db.query(S("SELECT 1 FROM SF_JZB000 WHERE CXJZDH = :jz"), {{S("jz"), jz}}).empty()) {
        desk.showForm(S("操作失败"), S("结算单[%1]已经取消或退款,不能重复取消!").arg(jz), QString());
        return CancelResult::Refused;
    }
    // MAX returns one row even without fee lines, and its null becomes "0". That value means no
    // insurance document: the card lookup and the reversal are then both skipped.
    QString doc = m_db.queryValue(S("SELECT MAX(YBDJH0) FROM SF_BRFY00 WHERE JZDH00 = :jz"), {{S("jz"), jz}}).toString().trimmed();
    if (doc.isEmpty())
        doc = S("0");
    // The interface kind is the cancel's own ("sy" for maternity); the workstation's comes back after it.
    struct KindRestore {
        // The old kind is copied when the object is created, so this has to stand above the
        // clear() below. The destructor puts it back on every way out, including the early returns
        // and exceptions.
        QString kept = session::loginIni.insuranceClient.interfaceKind;
        ~KindRestore() { session::loginIni.insuranceClient.interfaceKind = kept; }
    } restoreKind;
    session::loginIni.insuranceClient.interfaceKind.clear();
    // The patient and the disease code of this settlement must both qualify; otherwise the kind
    // stays empty for the whole cancellation.
    if (interfaces::MaternityInsuranceApplies(patient) && interfaces::IsMaternityDisease(settlement.str(u"TSBZBH").trimmed()))
        session::loginIni.insuranceClient.interfaceKind = S("sy");
    InsuredPatient insured;
    if (doc != u"0") {
        const db::ResultSet p = m_db.query(S("SELECT a.YBKH00, a.YBID00, a.YBLB00, b.SFXNH0 FROM BM_BRXXB0 a LEFT JOIN IC_YBBRLB b "
                                             "ON b.FBBH00 = a.FBBH00 AND b.YBLB00 = a.YBLB00 WHERE a.BRID00 = :brid"),
                                           {{S("brid"), patient}});
        insured.cardNo = p.empty() ? QString() : p.first().str(u"YBKH00").trimmed();
        insured.personId = p.empty() ? QString() : p.first().str(u"YBID00").trimmed();
        insured.insClass = p.empty() ? QString() : p.first().str(u"YBLB00").trimmed();
        insured.ruralFlag = p.empty() ? QString() : p.first().str(u"SFXNH0").trimmed();
        // Depends on the department name set by settlementChosen for this same settlement.
        insured.checkup = RegistrationDeptName == S("职工体检");
        // A blank or "0" card number stops the cancellation while nothing has been sent or
        // written.
        if (text::isBlankOrZero(insured.cardNo)) {
            m_ask.tell(S("操作失败"), S("该病人信息不合法,系统查找不到该病人的医保卡号！"), Icon::Warning);
            return CancelResult::Refused;
        }
    }
    invoice::EBillService bills(m_db, m_ask, m_op);
    const int mode = bills.GetBillServiceMode();
    // Mode 2 is refused here, so the later test for a mode of zero or more cannot meet it.
    if (mode == 2) {
        m_ask.tell(S("错误"), S("新财政发票远程连接失败,无法正常打印发票！"), Icon::Critical);
        return CancelResult::Refused;
    }
    // The connection is tried before the insurer is asked, so an unreachable invoicing system
    // stops the cancellation while there is nothing to undo.
    if (mode == -1 && invoicingOn() && invoice::InvoicingSystem(m_db, m_ask, m_op).ConnectInvoicingSystem() == 0) {
        m_ask.tell(S("错误"), S("连接开票软件未成功，请检查系统！"), Icon::Critical);
        return CancelResult::Refused;
    }

    // The insurer reverses before anything is written here; its accepted reversal is recorded at
    // once, so a retry after a local failure sends no second one.
    InsurerReversal reversal(m_db, m_ask, desk, m_op.id);
    reversal.operation = S("门诊取消结算_门诊收费_冲销");
    const bool reverse = !noInsuranceReversal && doc != u"0";
    if (reverse) {
        const ReversalSend sent = reversal.send(patient, doc, insured, interfaces::GetVisitReferralFlag(RegistrationNo, patient),
                                                S("医保接口文件生成失败,医保操作失败!"));
        // The insurer did not reverse, so the local settlement is left untouched.
        if (sent == ReversalSend::Failed)
            return CancelResult::Failed;
    }
    // When the reply brings no document number, the original one is used, so the cancelling
    // settlement is not left without a reference.
    const QString reversalDoc = reversal.reply.docSerialNo.trimmed().isEmpty() ? doc : reversal.reply.docSerialNo.trimmed();
    // Reports a local failure that comes after the insurer's step. The second box appears only if
    // a reversal was due, and tells the cashier to cancel again. It does not roll back by itself:
    // the caller does that first, or the exception has already left the save.
    const auto lost = [&](const QString& message, const QString& detail) {
        desk.showForm(S("操作失败"), message, detail);
        if (reverse)
            m_ask.tell(S("提示"), S("医保中心已冲销该结算,本地取消结算未完成,请重新取消结算(不会再次发送医保冲销)!"), Icon::Warning);
        return CancelResult::Failed;
    };
    qint64 invoiceId = 0;
    QString invoiceNo;
    try {
        db::SaveScope save(m_db);
        db::StoredProc p(m_db, S("SP_SF_CANCEL_JS0000"));
        p.set(S("AD_JZDH00"), jz);
        p.set(S("AD_CZY000"), m_op.id);
        p.set(S("AS_CZYXM0"), m_op.name);
        p.execProc();
        // The procedure reports a refusal as text in AS_YHMSG0 and not as an exception. The
        // rollback comes before the box, so the save is not held open while the cashier reads it.
        if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            save.rollback();
            return lost(p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG")));
        }
        if (reverse) {
            // The procedure has just created the cancelling settlement; it is found through its
            // link to the original and given the insurer's reversal document.
            const qint64 back = m_db.queryValue(S("SELECT JZDH00 FROM SF_JZB000 WHERE CXJZDH = :jz AND BRID00 = :brid"),
                                                {{S("jz"), jz}, {S("brid"), patient}})
                                    .toInt();
            if (back != 0) {
                m_db.exec(S("UPDATE SF_JZB000 SET YBDJH0 = :doc WHERE JZDH00 = :back AND BRID00 = :brid"),
                          {{S("doc"), reversalDoc}, {S("back"), back}, {S("brid"), patient}});
                tables::IncomeDays::forgetSettlement(m_db, back);
            }
            // Placed before the commit, so what it writes on this connection is kept or undone
            // together with the local cancellation.
            reversal.markUsed(patient);
        }
        invoiceId = settlement.integer(u"PJH000");
        invoiceNo = settlement.str(u"FPBH00").trimmed();
        if (mode >= 0 && voidFiscalInvoice) {
            // Mode 0 voids with code 2 and the other modes that get here with code 12. The same
            // code must go to the flag update after the commit.
            const int code = mode == 0 ? 2 : 12;
            // The void is tried while the save is still open: a non-zero answer rolls the local
            // cancellation back, so the settlement does not end up cancelled with its fiscal
            // invoice still valid.
            if (bills.CallBillService(invoiceNo, code, patient, jz, invoiceId, 0) != 0) {
                save.rollback();
                if (reverse)
                    m_ask.tell(S("提示"), S("医保中心已冲销该结算,本地取消结算未完成,请重新取消结算(不会再次发送医保冲销)!"), Icon::Warning);
                return CancelResult::Failed;
            }
            // The flags are updated only after the commit, once the cancellation can no longer be
            // rolled back.
            save.commit();
            bills.UpdateBillServiceFlags(invoiceNo, code, patient, jz, invoiceId, 0);
        } else {
            save.commit();
        }
    } catch (const db::DbError& e) {
        return lost(e.text(), e.statement());
    }
    // This void follows the commit and cannot undo it. A failure is therefore reported in a box,
    // while the result is still Cancelled.
    if (mode == -1 && invoicingOn() &&
        !invoice::InvoicingSystem(m_db, m_ask, m_op).VoidInvoiceInInvoicingSystem(session::parameterValue(S("SF_KP_MZFPDYPLBH")).trimmed(),
                                                                                  invoiceNo, jz)) {
        m_ask.tell(S("提示"), S("开票系统作废票据失败！"));
        return CancelResult::Cancelled;
    }
    m_ask.tell(S("提示"), S("恭喜! 病人结算取消操作成功!"));
    return CancelResult::Cancelled;
}

} // namespace his::refunds
