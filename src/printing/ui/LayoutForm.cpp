/*
 * Prepares a layout form's pages and sends them to a printer or a preview window. printOrPreview
 * picks the way from the print setting; direct output runs through printJob, previews through
 * previewDocument, where the form's own handler chooses between the overprint and the standard
 * window. The installed opener and output are shared by all forms, and an empty one means the
 * built-in route.
 */
#include "printing/ui/LayoutForm.h"

#include "printing/ui/TFormRpPreview.h"

#include "common/ui/HostAndPrinter.h"
#include "platform/report/Preview.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/WindowHost.h"

namespace his::printing {

namespace {
OverprintPreviewOpener& opener()
{
    static OverprintPreviewOpener instance;
    return instance;
}
PrintOutput& output()
{
    static PrintOutput instance;
    return instance;
}
// Lets rows() return a reference even when the form has no row source.
const report::NoRows noRows;
} // namespace

void setOverprintPreviewOpener(OverprintPreviewOpener o) { opener() = std::move(o); }

void setPrintOutput(PrintOutput o) { output() = std::move(o); }

QString jobPrinter(const QString& printerName) { return common::PrinterForJob(printerName); }

report::PrintOutcome printJob(const report::Document& document, report::PrintJob job)
{
    // Resolved before the branch, so an installed output receives the final printer name too.
    job.printerName = jobPrinter(job.printerName);
    const report::PrintOutcome outcome = output() ? output()(document, job) : report::print(document, job);
    // Without a printer the pages went into a file: the cashier is told where, without a stop.
    if (outcome.toPdf())
        widgets::ShowTimedNotice(widgets::mainWindowWidget(), NoPrinterText.arg(outcome.pdfPath), QStringLiteral("1"), NoPrinterNoticeSeconds);
    return outcome;
}

bool previewsFirst(const QString& printSetting) { return printSetting.trimmed() == QLatin1String("N"); }

const report::RowSource& LayoutForm::rows() const { return m_rows ? *m_rows : noRows; }

report::Document LayoutForm::prepare() const { return m_report.build(rows()); }

int LayoutForm::prepareAndCount(const QString& countLabel)
{
    // The pages counted here were built before the label got its text; only a later prepare()
    // shows the number.
    const int count = prepare().pageCount();
    m_report.label(countLabel).setText(QString::number(count));
    return count;
}

report::PrintOutcome LayoutForm::printDirect(const PrintChoice& choice)
{
    report::PrintJob job;
    job.printerName = choice.printerName;
    return printJob(prepare(), job);
}

void LayoutForm::preview(QWidget* parent, const QString& printerName) { previewDocument(prepare(), parent, printerName); }

void LayoutForm::previewDocument(const report::Document& document, QWidget* parent, const QString& printerName)
{
    OverprintDocument overprint;
    // The handler fills the document and decides the route in one call. The overprint route does
    // not use printerName.
    if (QuickRepPreview(overprint)) {
        if (opener())
            opener()(document, overprint, parent);
        else
            openOverprintPreview(document, overprint, parent);
        return;
    }
    report::PrintJob job;
    job.printerName = jobPrinter(printerName);
    report::showPreview(document, job, parent);
}

report::PrintOutcome LayoutForm::printOrPreview(const PrintChoice& choice)
{
    if (!previewsFirst(choice.printSetting))
        return printDirect(choice);
    preview(choice.parent, choice.printerName);
    // A default outcome: it tells the caller nothing about what was done in the preview.
    return {};
}

} // namespace his::printing
