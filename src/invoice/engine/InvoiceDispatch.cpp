#include "InvoiceDispatch.h"

#include "interfaces/engine/VoiceShow.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"

#include <vector>

namespace his::invoice {

namespace {


const char* const GuangzhouInvoice = "广州格式发票打印";
const char* const XiamenInvoice = "厦门格式发票打印";
const char* const SplitWindow = "发票拆分";

} // namespace

bool UseNewInvoiceFormat()
{
    const QString own = session::gUseNewInvoiceFormat;
    if (session::gParamNewfpgs)
        return own.trimmed() == u"Y" || own.trimmed().isEmpty();
    return own == u"Y";
}

void InvoiceDispatch::PrintOutpatientInvoice(const QString& serial, const QString& settleKind, qint64 settlementNo)
{
    using namespace session;
    interfaces::SendVoiceShow(S("2"), S(" "));
    const QString format = gInvoiceTypeFlag;
    if (gUseNewRegionalInvoice == u"Y" && format == u"2") {
        PreviewInvoicesByFormat(serial, settleKind, {}, {}, settlementNo);
        return;
    }
    if (gParamFyjsfpdylx == u"M") {
        if (format == u"1")
            m_out.notBuilt(S(XiamenInvoice));
        else
            m_out.chargeCertificate(serial, settlementNo);
        return;
    }
    if (gParamFyjsfpdylx == u"N")
        return;
    if (gPrintInvoiceDirect == u"N") {
        PreviewInvoicesByFormat(serial, settleKind, {}, {}, settlementNo);
        return;
    }
    if (format == u"2") {
        // The split question and the Guangzhou record belong to the split window.
        m_out.notBuilt(S(SplitWindow));
        return;
    }
    if (gPrintReceiptToPort == u"N")
        PrintInvoicesByFormat(serial, settleKind, settlementNo);
    else
        m_ask.message({}, S("本系统不支持瑞口打印！"), Icon::None);
}

void InvoiceDispatch::PrintSingleInvoice(const QString& serial, const QString& settleKind, qint64 invoiceNo)
{
    interfaces::SendVoiceShow(S("2"), S(" "));
    const bool newFormat = UseNewInvoiceFormat();
    if (session::gPrintInvoiceDirect == u"N")
        m_out.previewInvoice(newFormat, serial, settleKind, invoiceNo);
    else
        m_out.printInvoice(newFormat, serial, settleKind, invoiceNo);
    m_out.fullCopy(newFormat, serial, settleKind, invoiceNo);
}

std::vector<qint64> InvoiceDispatch::invoiceIds(const QString& mode, const QString& invoiceIdText, qint64 settlementNo)
{
    const db::ResultSet rows = mode == u"2"
        ? m_db.query(S("SELECT PJH000 FROM VW_SF_FP0000 WHERE PJH000 = :pjh GROUP BY PJH000 ORDER BY PJH000"),
                     {{S("pjh"), invoiceIdText.trimmed().toLongLong()}})
        : m_db.query(S("SELECT PJH000 FROM VW_SF_FP0000 WHERE JZDH00 = :jz GROUP BY PJH000 ORDER BY PJH000"),
                     {{S("jz"), settlementNo}});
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
    const QString format = session::gInvoiceTypeFlag;
    if (format == u"1") {
        m_out.notBuilt(S(XiamenInvoice));
        return;
    }
    if (format == u"2") {
        m_out.notBuilt(session::gUseNewRegionalInvoice == u"Y" ? S(GuangzhouInvoice) : S(SplitWindow));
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
    const QString format = session::gInvoiceTypeFlag;
    if (format == u"1") {
        m_out.notBuilt(S(XiamenInvoice));
        return;
    }
    if (format == u"2") {
        m_out.notBuilt(S(GuangzhouInvoice));
        return;
    }
    const bool newFormat = UseNewInvoiceFormat();
    for (qint64 id : invoiceIds({}, {}, settlementNo)) {
        m_ask.message(S("提示"), S("请准备好发票，开始打印！"), Icon::Question);
        m_out.printInvoice(newFormat, serial, settleKind, id);
        m_out.fullCopy(newFormat, serial, settleKind, id);
    }
}

} // namespace his::invoice
