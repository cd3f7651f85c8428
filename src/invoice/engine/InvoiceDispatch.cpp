/*
 * Chooses, from the session's charge parameters, where an invoice goes: the standard layouts, the
 * Xiamen or Guangzhou forms, a split window or the charge certificate. PrintOutpatientInvoice
 * settles the special cases, then hands over to PreviewInvoicesByFormat or PrintInvoicesByFormat,
 * which branch on invoiceTypeFlag and, for the standard layouts, go through the settlement's
 * invoice numbers. Output goes through the InvoiceOutput interface and questions go to the Ask. In
 * format "2" the row being printed travels in gCurrentInvoiceNo rather than as an argument, so it
 * has to be set before the call.
 */
#include "InvoiceDispatch.h"

#include "GuangzhouInvoice.h"
#include "InvoiceValues.h"

#include "interfaces/engine/VoiceShow.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"

#include <vector>

namespace his::invoice {

namespace {

const char* const SplitQuestion = "   您是否要拆分发票！";

} // namespace

bool UseNewInvoiceFormat()
{
    const QString own = session::chargeParameters.operatorPrinting.useNewInvoiceFormat;
    // With paramNewfpgs set, an empty or blank operator setting counts as the new layout, and a
    // value such as "N" keeps the old one. Without it the new layout needs an explicit "Y".
    if (session::chargeParameters.invoicePaper.paramNewfpgs)
        return own.trimmed() == u"Y" || own.trimmed().isEmpty();
    return own == u"Y";
}

void InvoiceDispatch::PrintOutpatientInvoice(const QString& serial, const QString& settleKind, qint64 settlementNo)
{
    using namespace session;
    interfaces::SendVoiceShow(S("2"), S(" "));
    const QString format = chargeParameters.invoicePaper.invoiceTypeFlag;
    // Tested before fyjsfpdylx, so with the new regional invoice in format "2" neither "M" nor "N"
    // there has any effect.
    if (chargeParameters.invoicePaper.useNewRegionalInvoice == u"Y" && format == u"2") {
        PreviewInvoicesByFormat(serial, settleKind, {}, {}, settlementNo);
        return;
    }
    // "M" puts a certificate in place of the invoices and "N" ends the call with no output. Both
    // are settled before printInvoiceDirect is looked at.
    if (chargeParameters.invoice.fyjsfpdylx == u"M") {
        if (format == u"1")
            m_out.xiamenCertificate(settlementNo);
        else
            m_out.chargeCertificate(serial, settlementNo);
        return;
    }
    if (chargeParameters.invoice.fyjsfpdylx == u"N")
        return;
    if (chargeParameters.operatorPrinting.printInvoiceDirect == u"N") {
        PreviewInvoicesByFormat(serial, settleKind, {}, {}, settlementNo);
        return;
    }
    if (format == u"2") {
        // Each row of a settlement with several goes to the split window without the question.
        if (gSettlementInvoiceCount > 1 ||
            m_ask.message(S("提示框"), S(SplitQuestion), Icon::Question, Buttons::YesNo, Answer::No) == Answer::Yes) {
            PreviewInvoicesByFormat(serial, settleKind, {}, {}, settlementNo);
            return;
        }
        // The receipt output gets no invoice number and prints the shared record as it stands, so
        // the current row must be loaded before PrintInvoicesByFormat runs.
        GuangzhouInvoiceData(m_db).LoadGuangzhouInvoiceData(gCurrentInvoiceNo, settlementNo);
    }
    // Only an exact "N" goes on to print; any other value, an empty one included, ends in the
    // message box.
    if (chargeParameters.invoicePaper.printReceiptToPort == u"N")
        PrintInvoicesByFormat(serial, settleKind, settlementNo);
    else
        m_ask.message({}, S("本系统不支持瑞口打印！"), Icon::None);
}

void InvoiceDispatch::PrintSettlementInvoices(const QString& serial, const QString& settleKind, qint64 settlementNo)
{
    // One call is enough outside format "2": the standard layouts list the settlement's invoices
    // themselves and the Xiamen form works by settlement number. Looping here too would print
    // standard invoices repeatedly.
    if (session::chargeParameters.invoicePaper.invoiceTypeFlag != u"2") {
        PrintOutpatientInvoice(serial, settleKind, settlementNo);
        return;
    }
    const db::ResultSet rows = m_db.query(
        S("SELECT PJH000 FROM VW_SF_FP0000 WHERE JZDH00 = :jz GROUP BY PJH000 ORDER BY PJH000"), {{S("jz"), settlementNo}});
    // The rows of a settlement may be split.
    gInvoiceFormMode = S("1");
    // Both globals must be set before the call: a count above 1 skips the split question, and
    // gCurrentInvoiceNo says which row to take. With invoices 501 and 502 the count is 2 and
    // PrintOutpatientInvoice runs twice, first for 501; with no rows it does not run.
    gSettlementInvoiceCount = rows.size();
    for (const db::Row& r : rows) {
        gCurrentInvoiceNo = r.integer(u"PJH000");
        PrintOutpatientInvoice(serial, settleKind, settlementNo);
    }
}

void InvoiceDispatch::PrintSingleInvoice(const QString& serial, const QString& settleKind, qint64 invoiceNo)
{
    interfaces::SendVoiceShow(S("2"), S(" "));
    const bool newFormat = UseNewInvoiceFormat();
    if (session::chargeParameters.operatorPrinting.printInvoiceDirect == u"N")
        m_out.previewInvoice(newFormat, serial, settleKind, invoiceNo);
    else
        m_out.printInvoice(newFormat, serial, settleKind, invoiceNo);
    // Requested after a preview as well as after a print, with the same newFormat, so that the
    // copy matches the invoice it goes with.
    m_out.fullCopy(newFormat, serial, settleKind, invoiceNo);
}

std::vector<qint64> InvoiceDispatch::invoiceIds(const QString& mode, const QString& invoiceIdText, qint64 settlementNo)
{
    // Mode "2" looks up the typed number and ignores the settlement; any other mode, the empty one
    // included, takes the settlement's invoices. GROUP BY lists a number once even if the view
    // holds several rows for it.
    const db::ResultSet rows = mode == u"2"
        ? m_db.query(S("SELECT PJH000 FROM VW_SF_FP0000 WHERE PJH000 = :pjh GROUP BY PJH000 ORDER BY PJH000"),
                     {{S("pjh"), invoiceIdText.trimmed().toLongLong()}})
        : m_db.query(S("SELECT PJH000 FROM VW_SF_FP0000 WHERE JZDH00 = :jz GROUP BY PJH000 ORDER BY PJH000"),
                     {{S("jz"), settlementNo}});
    // The boxes only inform and no answer is read. One invoice passes without a box, and an empty
    // list makes the callers' loops do nothing.
    if (rows.size() > 1)
        m_ask.message(S("提示"), S("本次有") + QString::number(rows.size()) + S("张发票！"), Icon::Question);
    if (rows.empty()) {
        m_ask.message(S("提示"), S("没有发票可打印！"), Icon::Question);
        return {};
    }
    std::vector<qint64> ids;
    for (const db::Row& r : rows)
        ids.push_back(r.integer(u"PJH000"));
    return ids;
}

void InvoiceDispatch::PreviewInvoicesByFormat(const QString& serial, const QString& settleKind, const QString& mode,
                                              const QString& invoiceIdText, qint64 settlementNo)
{
    const QString format = session::chargeParameters.invoicePaper.invoiceTypeFlag;
    if (format == u"1") {
        m_out.xiamenInvoice(true, mode, settlementNo);
        return;
    }
    if (format == u"2") {
        if (session::chargeParameters.invoicePaper.useNewRegionalInvoice != u"Y") {
            m_out.splitWindow(serial, settlementNo);
            return;
        }
        const db::ResultSet rows = m_db.query(S("SELECT BRID00, PJH000 FROM SF_JZB000 WHERE JZDH00 = :jz"),
                                              {{S("jz"), settlementNo}});
        // gInv() is shared state, so the choice made here is also stored there. With
        // gCurrentInvoiceNo at 502, invoice 502 is taken even if the query lists 501 first; with 0
        // the first listed row is used. The patient comes from the first row in both cases.
        GuangzhouNewInvoice& inv = gInv();
        // The row a caller is printing, so a settlement of several rows prints each once.
        inv.invoiceNo = gCurrentInvoiceNo ? QString::number(gCurrentInvoiceNo)
                                          : rows.empty() ? QString() : rows.first().str(u"PJH000");
        inv.patientId = rows.empty() ? QString() : rows.first().str(u"BRID00");
        PrintGuangzhouInvoice(QString::number(settlementNo), inv.invoiceNo, inv.patientId, session::chargeParameters.operatorPrinting.printInvoiceDirect,
                              S("N"), serial);
        return;
    }
    const bool newFormat = UseNewInvoiceFormat();
    for (qint64 id : invoiceIds(mode, invoiceIdText, settlementNo)) {
        m_out.previewInvoice(newFormat, serial, settleKind, id);
        m_out.fullCopy(newFormat, serial, settleKind, id);
    }
}

void InvoiceDispatch::PrintInvoicesByFormat(const QString& serial, const QString& settleKind, qint64 settlementNo)
{
    const QString format = session::chargeParameters.invoicePaper.invoiceTypeFlag;
    if (format == u"1") {
        m_out.xiamenInvoice(false, {}, settlementNo);
        return;
    }
    if (format == u"2") {
        // The record was filled by the caller (the print entry or the split window).
        m_out.guangzhouReceipt(true);
        return;
    }
    const bool newFormat = UseNewInvoiceFormat();
    for (qint64 id : invoiceIds({}, {}, settlementNo)) {
        // Shown once per invoice, just before its print, which leaves time to change the paper.
        m_ask.message(S("提示"), S("请准备好发票，开始打印！"), Icon::Question);
        m_out.printInvoice(newFormat, serial, settleKind, id);
        m_out.fullCopy(newFormat, serial, settleKind, id);
    }
}

void InvoiceDispatch::PrintGuangzhouInvoice(const QString& settlementNo, const QString& invoiceId,
                                            const QString& patientId, const QString& outputMode,
                                            const QString& reprintFlag, const QString& serial)
{
    // The question is asked only when outputMode is "Y"; any other mode opens the split window
    // unasked. Answering No leads to the direct print below.
    if (outputMode != u"Y" ||
        m_ask.message(S("提示框"), S(SplitQuestion), Icon::Question, Buttons::YesNo, Answer::No) == Answer::Yes) {
        m_out.templateSplitWindow(settlementNo, invoiceId, patientId, outputMode, reprintFlag, serial);
        return;
    }
    m_out.guangzhouTemplateInvoice(settlementNo, invoiceId, patientId, S("Y"), 1, S("N"), reprintFlag, serial);
}

void InvoiceDispatch::ReprintGuangzhouInvoice(const QString& settlementNo, const QString& invoiceId, const QString& patientId,
                                              const QString& outputMode, const QString& serial,
                                              const std::function<std::optional<Reprinted>()>& registerReprint)
{
    // Asked before anything is registered: the split takes the numbers of its own invoices.
    if (outputMode != u"Y" ||
        m_ask.message(S("提示框"), S(SplitQuestion), Icon::Question, Buttons::YesNo, Answer::No) == Answer::Yes) {
        m_out.templateSplitWindow(settlementNo, invoiceId, patientId, outputMode, S("Y"), serial);
        return;
    }
    // From here on the number and serial come from the registration and not from the arguments. An
    // empty result ends the reprint with nothing printed.
    const std::optional<Reprinted> reprinted = registerReprint();
    if (!reprinted)
        return;
    m_out.guangzhouTemplateInvoice(settlementNo, reprinted->invoiceId, patientId, S("Y"), 1, S("N"), S("Y"), reprinted->serial);
}

// The meaning of number depends on the branch: format "1" passes it on as a settlement number,
// while the port, reissued and standard prints take it as an invoice number. The Guangzhou receipt
// uses neither it nor the serial.
void InvoiceDispatch::PrintFromPreview(const QString& serial, const QString& settleKind, qint64 number)
{
    // Here any value but "N" sends the invoice to the port, whatever the format, whereas
    // PrintOutpatientInvoice answers the same setting with a message.
    if (session::chargeParameters.invoicePaper.printReceiptToPort != u"N") {
        m_out.portInvoice(serial, number);
        return;
    }
    const QString format = session::chargeParameters.invoicePaper.invoiceTypeFlag;
    if (format == u"1") {
        PrintInvoicesByFormat(serial, settleKind, number);
        return;
    }
    if (format == u"2") {
        m_out.guangzhouReceipt(false);
        return;
    }
    if (gReissuedInvoicePreview == u"Y") {
        m_out.reissuedInvoice(serial, settleKind, number);
        return;
    }
    m_out.printInvoice(UseNewInvoiceFormat(), serial, settleKind, number);
}

} // namespace his::invoice
