// The refund desk's checks of whole settlements and what follows the refund's commit: the wallet
// part, the documents printed and the evaluation record.
#include "RefundDesk.h"
#include "RefundTail.h"

#include "interfaces/engine/InsuranceClientCards.h"
#include "interfaces/engine/InsuranceRules.h"
#include "invoice/engine/InvoicingSystem.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"

#include <QLoggingCategory>
#include <exception>

namespace his::refunds {

namespace {

Q_LOGGING_CATEGORY(lcRefundTail, "his.refunds.tail")

bool apartMoreThanACent(Money settled, Money approved)
{
    // The sign is dropped because an approved total may come in as a negative sum. With 100.00
    // settled, an approved total of -99.99 leaves a gap of 0.01 and still counts as the whole
    // settlement, while -99.98 leaves 0.02 and counts as partial.
    const Money a = approved < Money() ? -approved : approved;
    const Money gap = settled - a;
    return (gap < Money() ? -gap : gap) > Money::fromFen(1);
}

// Printing errors are swallowed: the documents are printed again from their own windows.
template <class F>
void printQuietly(F&& print)
{
    try {
        print();
    } catch (const std::exception& e) {
        // After the log entry the caller carries on as if the print had worked, so a printer fault
        // does not turn a stored refund into a failed one.
        qCWarning(lcRefundTail) << "printing after a refund:" << e.what();
    }
}

} // namespace

bool RefundDesk::CheckWholeSettlementRules(Money approvedTotal)
{
    const bool installation9 = parameter("SF_GHDLX0", "") == u"9";
    // Either parameter set to "Y" turns this block on. Besides checking, it fills the Settle
    // fields, which otherwise keep the values they had before the call.
    if (parameter("SF_GFBRXJJSSFKXFB", "N") == u"Y" || parameter("SF_GFBRXJJSSFKXGZFBL", "N") == u"Y") {
        const db::ResultSet rows = m_db.query(S("SELECT BRZJE0, FBBH00, YBLB00, YBBRLB, MZID00, YBDJH0 FROM SF_JZB000 WHERE JZDH00 = :jzdh00"),
                                              {{S("jzdh00"), ChosenSettlementNo}});
        Money settled;
        QString insuranceDoc;
        if (!rows.empty()) {
            const db::Row& r = rows.first();
            settled = r.money(u"BRZJE0");
            SettleFeeClass = r.integer(u"FBBH00");
            SettleInsClass = r.str(u"YBLB00").trimmed();
            SettleInsPersonClass = r.str(u"YBBRLB").trimmed();
            SettleRegId = r.integer(u"MZID00");
            insuranceDoc = r.str(u"YBDJH0").trimmed();
        }
        const qint64 changes = m_db.queryValue(S("SELECT COUNT(*) FROM SF_ZFBLXG WHERE JZDH00 = :jzdh00"),
                                               {{S("jzdh00"), ChosenSettlementNo}})
                                   .toInt();
        // A settlement counts as unchanged when SF_ZFBLXG has no row for it and the window's fee
        // class equals the stored one. With one change row and 120.00 settled, approving 80.00 is
        // refused, and approving the full 120.00 passes.
        const bool unchanged = changes == 0 && feeClassNo.trimmed().toLongLong() == SettleFeeClass;
        if (!unchanged && apartMoreThanACent(settled, approvedTotal)) {
            m_ask.tell(S("错误"), S("该病人费用登记时有改变过费别或自付比例，不能部分退费，需要本次结算费用全部退掉!"), Icon::Warning);
            return false;
        }
        // InsuranceRegNo is rewritten here before the second check below reads it. A settlement
        // with no insurance document ends with "0", which switches that check off; otherwise the
        // number stored with the registration is taken.
        if (SettleRegId != 0 && SettleFeeClass == 3 && installation9) {
            InsuranceRegNo = S("0");
            if (!insuranceDoc.isEmpty() && insuranceDoc != u"0")
                InsuranceRegNo = m_db.queryValue(S("SELECT YBGHH0 FROM SF_BRXXB0 WHERE GHID00 = :lvGHID00"),
                                                 {{S("lvGHID00"), SettleRegId}})
                                     .toString()
                                     .trimmed();
        }
    }
    const QString reg = InsuranceRegNo.trimmed();
    if (installation9 && !reg.isEmpty() && reg != u"0" && noInsuranceReversal) {
        // The settled amount is read again because the block above may have been skipped, and its
        // own copy is out of scope here.
        const Money settled = m_db.queryValue(S("SELECT BRZJE0 FROM SF_JZB000 WHERE JZDH00 = :jzdh00"),
                                              {{S("jzdh00"), ChosenSettlementNo}})
                                  .toMoney();
        // The question comes up for a partial refund alone, since the amounts are compared first.
        // No is the preset answer, and it stops the refund before anything is written.
        if (apartMoreThanACent(settled, approvedTotal) &&
            !m_ask.yes(S("确认"), S("属于部分退费，不发送医保冲销请求，数据会出现异常，是否继续退款操作?"), Answer::No))
            return false;
    }
    return true;
}

bool RefundDesk::RefundWalletPart(RefundHooks& hooks)
{
    // No wallet row means nothing to journal: the method succeeds and leaves WalletRefundAmount as
    // it was.
    const std::optional<WalletRefundRow> row = FindWalletRefund(m_db, NewSettlementNo);
    if (!row)
        return true;
    // Set before the journal is tried, so the amount is known even when the journalling fails.
    WalletRefundAmount = row->amount;
    QString error;
    if (RecordEWalletRefund(m_ask, m_db, m_op, PatientId, S("1"), row->paidAt, row->amount, row->documentNo, error))
        return true;
    // An empty error means the card was refused and the cashier has already seen why, so a second
    // form would say nothing new.
    if (!error.isEmpty())
        hooks.showForm(S("操作失败"), S("系统操作失败!"), error);
    // The refund is stored: the cashier learns what is still to do by hand.
    QString left = S("退款已保存(新结算单号:%1)。").arg(NewSettlementNo);
    // A negative difference is cash owed to the patient and a positive one is cash to collect; at
    // zero the cash sentence is left out. With a difference of -12.50 and a wallet row of -30.00,
    // the text asks for 12.50 back in cash and names 30.00 as the wallet refund not recorded.
    if (CashDifference < Money())
        left += S("请退还病人现金:") + (-CashDifference).toString() + S("元;");
    else if (CashDifference > Money())
        left += S("请补收病人现金:") + CashDifference.toString() + S("元;");
    left += S("电子钱包退款") + (-row->amount).toString() + S("元未登记;新结算单的票据未打印。");
    hooks.showForm(S("提示"), S("电子钱包退款不成功，请联系管理员处理！操作失败"), left);
    return false;
}

bool RefundDesk::PrintRefundDocuments(RefundHooks& hooks, const InsuredVisit& visit, bool insuredHere)
{
    // With this parameter on, the statement takes the place of invoices, balance slip and
    // prescription list alike, and the result is true even if printing it failed.
    if (parameter("SF_SFDYJSD_TK", "N") != u"N") {
        printQuietly([&] { hooks.printStatement(NewSettlementNo, parameter("MZJSD0", "N") != u"N"); });
        return true;
    }
    bool printed = false;
    bool invoices = true;
    std::optional<Money> insAccountBalance;
    if (insuredHere) {
        // The card swipe runs inside the quiet wrapper too: if it throws, the balance stays empty
        // and the invoice falls back to the one stored with the settlement.
        printQuietly([&] {
            insAccountBalance = interfaces::ReportedAccountBalance(
                interfaces::RequestRegistrationCardSwipe(m_ask, visit.ruralFlag, PatientId, visit.cardNo, visit.personId));
        });
        // Here the insurance client prints the invoice, so this desk offers the deposit balance
        // slip instead. Answering No ends the tail with false; Yes prints the slip and turns off
        // the invoice loop, which also leaves out the prescription list.
        if (session::chargeParameters.insurance.printInsuranceInvoice != u"1" && !interfaces::InsuranceClientSkipsInvoice(PatientId)) {
            if (!m_ask.yes(S("预交金余额打印"), S("是否要打印该医保病人的预交金余额吗?\n\r若要打印预交金余额,请重新放入发票!")))
                return false;
            printQuietly([&] { hooks.printDepositBalance(invoiceSerial, NewSettlementNo, PatientId); });
            invoices = false;
        }
    }
    if (invoices) {
        invoice::InvoicingSystem kp(m_db, m_ask, m_op);
        const bool toInvoicing = invoice::InvoicingSystemOn();
        // One settlement can have several invoice rows, tied to it through FZPJH0. Null cash or
        // transfer amounts count as zero, so the sum is never null.
        for (const db::Row& r : m_db.query(S("SELECT A.PJH000, A.SFDY00, B.JFLBID, (COALESCE(A.XJJE00, 0) + COALESCE(A.ZZJE00, 0)) AS HJJE00 "
                                             "FROM SF_PJSYQK A JOIN SF_JZB000 B ON B.PJH000 = A.FZPJH0 WHERE B.JZDH00 = :lvJZDH00"),
                                           {{S("lvJZDH00"), NewSettlementNo}})) {
            // Rows that come to zero or less get no invoice.
            if (r.money(u"HJJE00") <= Money())
                continue;
            if (toInvoicing) {
                const QString type = parameter("SF_KP_MZFPDYPLBH", "");
                kp.TransferInvoiceToInvoicingSystem(type, kp.GetInvoicingCurrentNo(type), parameter("SF_KP_FPZRDYMS", "1").toInt(),
                                                    NewSettlementNo, Money(), insAccountBalance);
                // The transfer is given the settlement number and not the row, so one call covers
                // the settlement; going on would send it again for the next row.
                break;
            }
            printQuietly([&] { hooks.printInvoice(invoiceSerial, r.str(u"JFLBID").trimmed(), NewSettlementNo, insAccountBalance); });
            // Set even when the print error was swallowed, so the prescription list is still
            // offered.
            printed = true;
        }
    }
    if (printed && parameter("SF_SFDYQD", "N") == u"Y" && m_ask.yes(S("清单打印"), S("是否要打印门诊病人的处方清单吗?")))
        printQuietly([&] { hooks.printPrescriptionList(QString::number(NewSettlementNo), registrationNo); });
    return true;
}

void RefundDesk::SaveRefundEvaluation(RefundHooks& hooks)
{
    try {
        // A refusal is shown to the cashier, whereas an exception is only logged; neither changes
        // how the refund ended.
        if (const auto refused = RecordRefundEvaluation(m_db, m_op.id, LoadedPatientId))
            hooks.showForm(S("插入评价数据失败"), refused->message, refused->detail);
    } catch (const std::exception& e) {
        qCWarning(lcRefundTail) << "refund evaluation record:" << e.what();
    }
}

} // namespace his::refunds
