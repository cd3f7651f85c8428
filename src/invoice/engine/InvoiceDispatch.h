#pragma once

#include "platform/core/Ask.h"

#include <QString>

#include <functional>
#include <optional>

namespace his::db {
class Connection;
}

namespace his::invoice {

// Where the print entry sends each invoice: the layouts, the full copy, the certificate, and the
// formats this program does not print yet.
class InvoiceOutput {
public:
    virtual ~InvoiceOutput() = default;
    virtual void previewInvoice(bool newFormat, const QString& serial, const QString& settleKind, qint64 invoiceNo) = 0;
    virtual void printInvoice(bool newFormat, const QString& serial, const QString& settleKind, qint64 invoiceNo) = 0;
    virtual void fullCopy(bool newFormat, const QString& serial, const QString& settleKind, qint64 invoiceNo) = 0;
    virtual void chargeCertificate(const QString& serial, qint64 settlementNo) = 0;
    virtual void notBuilt(const QString& what) = 0;
    // The Xiamen receipt of a settlement, previewed (with the caller's mode) or printed.
    virtual void xiamenInvoice(bool preview, const QString& mode, qint64 settlementNo) = 0;
    virtual void xiamenCertificate(qint64 settlementNo) = 0;
    // The Guangzhou receipt record as it stands, through the receipt library; `direct` is the
    // direct-print path.
    virtual void guangzhouReceipt(bool direct) = 0;
    // PrintGuangzhouInvoiceFr3: the new Guangzhou invoice from its template.
    virtual void guangzhouTemplateInvoice(const QString& settlementNo, const QString& invoiceId,
                                          const QString& patientId, const QString& outputMode, int copyCount,
                                          const QString& source, const QString& reprintFlag,
                                          const QString& serial) = 0;
    // The one invoice a preview showed, as text to the printer port.
    virtual void portInvoice(const QString& serial, qint64 invoiceId) = 0;
    // The receipt-form split window of the invoice row being printed (gCurrentInvoiceNo).
    virtual void splitWindow(const QString& serial, qint64 settlementNo) = 0;
    // The template-form split window of the new Guangzhou invoice.
    virtual void templateSplitWindow(const QString& settlementNo, const QString& invoiceId, const QString& patientId,
                                     const QString& outputMode, const QString& reprintFlag, const QString& serial) = 0;
    // PrintReissuedInvoice: a split or merged invoice printed at once on the new layout.
    virtual void reissuedInvoice(const QString& serial, const QString& settleKind, qint64 invoiceNo) = 0;
};

// True when the new standard layout is chosen (SF_NEWFPGS and the workstation's NEWFPGS).
bool UseNewInvoiceFormat();

// The four invoice print entries and their decision order.
class InvoiceDispatch {
public:
    InvoiceDispatch(db::Connection& db, Ask& ask, InvoiceOutput& output) : m_db(db), m_ask(ask), m_out(output) {}

    // All invoices of a settlement, or its certificate.
    void PrintOutpatientInvoice(const QString& serial, const QString& settleKind, qint64 settlementNo);
    // As PrintOutpatientInvoice; in the Guangzhou format once per invoice row of the settlement,
    // with the row and the row count set for each call.
    void PrintSettlementInvoices(const QString& serial, const QString& settleKind, qint64 settlementNo);
    // One invoice in the standard layouts, whatever the format parameter says.
    void PrintSingleInvoice(const QString& serial, const QString& settleKind, qint64 invoiceNo);
    // Mode "2": only the invoice of invoiceIdText; empty: every invoice of the settlement.
    void PreviewInvoicesByFormat(const QString& serial, const QString& settleKind, const QString& mode,
                                 const QString& invoiceIdText, qint64 settlementNo);
    void PrintInvoicesByFormat(const QString& serial, const QString& settleKind, qint64 settlementNo);
    // The Guangzhou invoice after a settlement: the split form, or the question and the print.
    void PrintGuangzhouInvoice(const QString& settlementNo, const QString& invoiceId, const QString& patientId,
                               const QString& outputMode, const QString& reprintFlag, const QString& serial);
    // A Guangzhou invoice printed again: the split form (asked first when printing directly)
    // takes the listed invoice and registers its own new invoices; otherwise `registerReprint`
    // registers the reprint (false after a refusal, told) giving the invoice and the number to
    // print, and that one is printed. One number per paper either way.
    struct Reprinted {
        QString invoiceId, serial;
    };
    void ReprintGuangzhouInvoice(const QString& settlementNo, const QString& invoiceId, const QString& patientId,
                                 const QString& outputMode, const QString& serial,
                                 const std::function<std::optional<Reprinted>()>& registerReprint);
    // The print button of the preview with "套打(&T)" ticked: the port, the Xiamen print, the
    // Guangzhou receipt, the reissued invoice or the standard print, in that order.
    void PrintFromPreview(const QString& serial, const QString& settleKind, qint64 number);

private:
    // The settlement's invoice ids (or the one of idText), after the count and no-invoice boxes.
    std::vector<qint64> invoiceIds(const QString& mode, const QString& invoiceIdText, qint64 settlementNo);

    db::Connection& m_db;
    Ask& m_ask;
    InvoiceOutput& m_out;
};

} // namespace his::invoice
