#pragma once

#include "platform/report/BandReport.h"
#include "platform/report/Printing.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace his::printing {

// What a layout's preview handler hands to the overprint preview window: the document kind and
// the keys by which that window can print the document again on pre-printed paper.
struct OverprintDocument {
    QString DocKind;
    QString SettleKind;
    QString DocNo;
    QString DocSerial;
    enum class PrintPart { AsWindowHasIt, Ticked, Hidden };   // the "套打(&T)" box
    PrintPart printPart = PrintPart::AsWindowHasIt;
    bool modeless = true;
    // The direct-print routine of the document's kind, run by "套打(&T)".
    std::function<void()> overprint;
};

// Opens the overprint preview for prepared pages: the window TFormRpPreview unless tests install
// a recorder.
using OverprintPreviewOpener = std::function<void(const report::Document&, const OverprintDocument&, QWidget* parent)>;
void setOverprintPreviewOpener(OverprintPreviewOpener opener);   // empty: TFormRpPreview

// What the cashier is told when a direct print went into a PDF file (%1: the file).
inline const QString NoPrinterText = QStringLiteral("没有可用的打印机，已输出到文件：\n%1");
inline constexpr int NoPrinterNoticeSeconds = 10;
// Where direct print jobs of the print routines go; tests install a recorder (empty: the printers).
using PrintOutput = std::function<report::PrintOutcome(const report::Document&, const report::PrintJob&)>;
void setPrintOutput(PrintOutput output);
// Prints a job on the printer it names, else on the one SwitchDefaultPrinter chose, else on the
// workstation's default printer.
report::PrintOutcome printJob(const report::Document& document, report::PrintJob job);
// The printer a job naming `printerName` goes to (empty: the workstation's default).
QString jobPrinter(const QString& printerName);

// How one print call goes out: "N" previews first, any other value (empty included) prints
// directly; a document bound to a printer names it (else the printer SwitchDefaultPrinter chose,
// else the workstation's default printer).
struct PrintChoice {
    QString printSetting;
    QString printerName;
    QWidget* parent = nullptr;
};

// True when the setting asks for a preview ("N", compared trimmed).
bool previewsFirst(const QString& printSetting);

// A layout form: one or more band reports with fixed labels, named data labels and data-bound
// texts, created for one print call, filled, printed or previewed, and dropped. Subclasses build
// their bands in the constructor and fill labels by name before printing.
class LayoutForm {
public:
    virtual ~LayoutForm() = default;

    report::BandReport& report() { return m_report; }
    const report::BandReport& report() const { return m_report; }
    report::TextElement& label(const QString& name) { return m_report.label(name); }

    // The rows the report prints (none: a report of fixed labels).
    void setRows(std::shared_ptr<const report::RowSource> rows) { m_rows = std::move(rows); }
    const report::RowSource& rows() const;

    report::Document prepare() const;
    // Prepares once, writes the page count into the count label and drops the pages.
    int prepareAndCount(const QString& countLabel);

    // Prints directly or previews, by the print setting. Direct output goes to the named printer
    // (a PDF in output/ on a workstation without printers). Throws on failure: the caller reports.
    report::PrintOutcome printOrPreview(const PrintChoice& choice);
    report::PrintOutcome printDirect(const PrintChoice& choice);
    void preview(QWidget* parent = nullptr, const QString& printerName = {});
    // Previews pages this form prepared (several fillings of it one after the other).
    void previewDocument(const report::Document& document, QWidget* parent = nullptr, const QString& printerName = {});

protected:
    // A form with a preview handler fills the overprint document and returns true; the pages then
    // go to the overprint preview instead of the standard one.
    virtual bool QuickRepPreview(OverprintDocument& document) { return false; }

private:
    report::BandReport m_report;
    std::shared_ptr<const report::RowSource> m_rows;
};

} // namespace his::printing
