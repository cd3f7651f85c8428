#pragma once

#include "invoice/engine/InvoiceContent.h"
#include "invoice/engine/InvoiceDispatch.h"
#include "invoice/engine/GuangzhouInvoice.h"
#include "invoice/engine/XiamenInvoice.h"

#include "platform/report/Page.h"
#include "platform/report/Template.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace his::invoice {

// The invoice templates the program ships and loads from the workstation folder.
inline constexpr auto ProvincialTemplate = "省财政厅门诊发票.fr3";
inline constexpr auto StatementTemplate = "门诊医疗费用结算单.fr3";
// Writes the shipped templates into the folder where they are missing.
void InstallDefaultTemplates(const QString& folder);

// The invoice print entries of the windows that save a settlement (see InvoiceDispatch); the
// settlement window hands over how its settlement ends.
void PrintOutpatientInvoice(const QString& serial, const QString& settleKind, qint64 settlementNo,
                            const SettlementEnding& ending = {});
// The invoices of a settlement just saved; in the Guangzhou format one call per invoice row.
void PrintSettlementInvoices(const QString& serial, const QString& settleKind, qint64 settlementNo,
                             const SettlementEnding& ending = {});
void PrintSingleInvoice(const QString& serial, const QString& settleKind, qint64 invoiceNo);
void PreviewInvoicesByFormat(const QString& serial, const QString& settleKind, const QString& mode,
                             const QString& invoiceIdText, qint64 settlementNo);
void PrintInvoicesByFormat(const QString& serial, const QString& settleKind, qint64 settlementNo);
// The text invoices of a settlement to the printer port.
void PrintSettlementInvoicesToPort(const QString& serial, const QString& settleKind, qint64 settlementNo);
// The Guangzhou invoice: the split form or the template invoice (PrintGuangzhouInvoice).
void PrintGuangzhouInvoice(const QString& settlementNo, const QString& invoiceId, const QString& patientId,
                           const QString& outputMode, const QString& reprintFlag, const QString& serial);
// A listed Guangzhou invoice printed again (InvoiceDispatch::ReprintGuangzhouInvoice).
void ReprintGuangzhouInvoice(const QString& settlementNo, const QString& invoiceId, const QString& patientId,
                             const QString& outputMode, const QString& serial,
                             const std::function<std::optional<InvoiceDispatch::Reprinted>()>& registerReprint, QWidget* parent);
// A split or merged invoice: previewed or printed at once on the new layout. In the Guangzhou
// format a split's preview shows the receipt record or the template invoice of the settlement
// `number`; a merge's shows its own invoice `number`.
enum class ReissuedFrom { Split, Merge };
void PreviewReissuedInvoice(const QString& serial, const QString& settleKind, qint64 number, QWidget* parent = nullptr,
                            ReissuedFrom from = ReissuedFrom::Split);
void PrintReissuedInvoice(const QString& serial, const QString& settleKind, qint64 invoiceNo, QWidget* parent = nullptr);
// One split invoice of a check-up unit through its database print template (SF_PRINTTJDWPJZDY).
void PrintSplitInvoiceTemplate(const QString& invoiceIdText, QWidget* parent = nullptr);
// The Xiamen invoice certificate of a settlement.
void PrintXiamenInvoiceCertificate(qint64 settlementNo);
// The settlement statement from its template (kind 1 a reprint).
void PrintSettlementStatement(int kind, qint64 settlementNo);
// A template of the workstation folder; nothing when it is missing or unreadable.
std::optional<report::Template> WorkstationTemplate(const QString& name);
// The pages of a template with twelve item slots: items past the twelfth run on to further pages.
report::Document TemplateItemPages(report::Template& t, const std::vector<InvoiceItem>& items,
                                   const std::function<QString(const QString&)>& field, const QString& title);
// A template's pages in the preview, printed from there to the invoice printer.
void ShowTemplateDocument(const report::Document& document, QWidget* parent = nullptr);
// The serial of a settlement's main invoice ("0" when it has none).
QString SettlementInvoiceSerial(qint64 settlementNo);

// The layouts, the full copy, the certificate and the template invoice on the page model; every
// job goes to the invoice printer (gInvoicePrinter), the workstation's default is left alone.
class InvoicePrinter : public InvoiceOutput {
public:
    // `ending`: how the settlement whose invoices these are ends, for its own print.
    explicit InvoicePrinter(QWidget* parent = nullptr, SettlementEnding ending = {})
        : m_parent(parent), m_ending(std::move(ending))
    {
    }

    void previewInvoice(bool newFormat, const QString& serial, const QString& settleKind, qint64 invoiceNo) override;
    void printInvoice(bool newFormat, const QString& serial, const QString& settleKind, qint64 invoiceNo) override;
    void fullCopy(bool newFormat, const QString& serial, const QString& settleKind, qint64 invoiceNo) override;
    void chargeCertificate(const QString& serial, qint64 settlementNo) override;
    void notBuilt(const QString& what) override;
    void xiamenInvoice(bool preview, const QString& mode, qint64 settlementNo) override;
    void xiamenCertificate(qint64 settlementNo) override;
    void guangzhouReceipt(bool direct) override;
    void guangzhouTemplateInvoice(const QString& settlementNo, const QString& invoiceId, const QString& patientId,
                                  const QString& outputMode, int copyCount, const QString& source,
                                  const QString& reprintFlag, const QString& serial) override;
    void portInvoice(const QString& serial, qint64 invoiceId) override;
    void splitWindow(const QString& serial, qint64 settlementNo) override;
    void templateSplitWindow(const QString& settlementNo, const QString& invoiceId, const QString& patientId,
                             const QString& outputMode, const QString& reprintFlag, const QString& serial) override;
    void reissuedInvoice(const QString& serial, const QString& settleKind, qint64 invoiceNo) override;

    // The template invoice: previewed or printed at once.
    void PrintInvoiceFr3(const QString& serial, bool preview, qint64 invoiceNo);

private:
    // The sheet of a standard or alternative form; nothing for the template form (printed here)
    // and for any other form.
    std::optional<InvoiceSheet> standardSheet(bool preview, bool newFormat, const QString& serial,
                                              const QString& settleKind, qint64 invoiceNo);

    QWidget* m_parent;
    SettlementEnding m_ending;
};

} // namespace his::invoice
