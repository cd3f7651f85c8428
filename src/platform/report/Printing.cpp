/*
 * Sends a document's pages to a printer or a PDF. Both ways end in render, which sets the paper
 * for each page and calls paintPage. print chooses the way: without an installed printer it
 * creates a new file in the output folder, otherwise it sets up a QPrinter from the job and passes
 * it to printTo. Failures it detects are thrown as ReportError.
 */
#include "Printing.h"

#include "PagePainter.h"
#include "ReportError.h"
#include "platform/core/Clock.h"
#include "platform/core/Workstation.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace his::report {

namespace {

constexpr int PdfDpi = 1200;

// Paints pages first..last (0-based) on a paged device, each on its own paper.
void render(QPagedPaintDevice& device, const Document& document, const std::optional<Paper>& paper, int first,
            int last, const QString& target)
{
    auto layoutOf = [&](int i) { return (paper ? *paper : document.pages[size_t(i)].paper).pageLayout(); };
    if (document.pages.empty() || first > last)
        return;
    // The first page starts with begin() and later ones with newPage(), and a layout applies to
    // the page started after it, so each layout is set before that call.
    device.setPageLayout(layoutOf(first));
    QPainter painter;
    if (!painter.begin(&device))
        throw ReportError(QStringLiteral("无法输出到%1").arg(target));
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            device.setPageLayout(layoutOf(i));
            device.newPage();
        }
        paintPage(painter, document.pages[size_t(i)]);
    }
    if (!painter.end())
        throw ReportError(QStringLiteral("无法输出到%1").arg(target));
}

QString safeFileName(const QString& name)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\s]+"));
    QString base = name.trimmed();
    // A run of such characters becomes one underscore: "A/B: C" gives "A_B_C".
    base.replace(unsafe, QStringLiteral("_"));
    return base.isEmpty() ? QStringLiteral("print") : base;
}

// A new file in output/, named after the document and the time; never overwrites an earlier one.
std::unique_ptr<QFile> newOutputFile(const QString& documentName)
{
    const QString dir = workstation::filePath(QStringLiteral("output"));
    if (!QDir().mkpath(dir))
        throw ReportError(QStringLiteral("无法创建输出目录 %1").arg(dir));
    const QString stem = safeFileName(documentName) + u'-' + clock().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The first try is stem.pdf, the next stem-2.pdf, then stem-3.pdf.
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? stem + QStringLiteral(".pdf") : QStringLiteral("%1-%2.pdf").arg(stem).arg(n);
        auto file = std::make_unique<QFile>(QDir(dir).filePath(name));
        // NewOnly makes open() fail if the file exists, so the test and the creation are one step
        // and two processes cannot take the same name.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file;
        // An existing file means the name is taken and the next number is tried. Otherwise the
        // cause lies elsewhere, such as a folder without write access, and would recur for each
        // number.
        if (!file->exists())
            throw ReportError(QStringLiteral("无法写入 %1：%2").arg(file->fileName(), file->errorString()));
    }
    throw ReportError(QStringLiteral("输出目录 %1 中同名文件过多").arg(dir));
}

} // namespace

bool hasPrinters()
{
    return !QPrinterInfo::availablePrinters().isEmpty();
}

void writePdf(const Document& document, QIODevice& device, const std::optional<Paper>& paper)
{
    QPdfWriter writer(&device);
    writer.setResolution(PdfDpi);
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("his-outpatient"));
    render(writer, document, paper, 0, document.pageCount() - 1, QStringLiteral(" PDF"));
}

void writePdf(const Document& document, const QString& path, const std::optional<Paper>& paper)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ReportError(QStringLiteral("无法写入 %1：%2").arg(path, file.errorString()));
    writePdf(document, file, paper);
    // Buffered bytes may fail only when they reach the disk; flushing here still allows an error
    // to be thrown, which closing in the destructor would not.
    if (!file.flush())
        throw ReportError(QStringLiteral("无法写入 %1：%2").arg(path, file.errorString()));
}

void printTo(QPrinter& printer, const Document& document, const std::optional<Paper>& paper)
{
    // Puts the origin at the paper's corner instead of the printable area's, as the page positions
    // require.
    printer.setFullPage(true);
    printer.setDocName(document.title);
    int first = 0;
    int last = document.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // Printer pages count from 1, indexes from 0. For 5 pages, a range of 2 to 9 gives 1 to 4;
        // a range starting at 7 gives 6 to 4, and render prints nothing.
        first = std::max(first, printer.fromPage() - 1);
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() - 1 : last);
    }
    render(printer, document, paper, first, last, QStringLiteral("打印机 ") + printer.printerName());
}

PrintOutcome print(const Document& document, const PrintJob& job)
{
    if (!hasPrinters()) {
        auto file = newOutputFile(document.title);
        writePdf(document, *file, job.paper);
        return {{}, file->fileName()};
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!job.printerName.isEmpty()) {
        if (QPrinterInfo::printerInfo(job.printerName).isNull())
            throw ReportError(QStringLiteral("找不到打印机：%1").arg(job.printerName));
        printer.setPrinterName(job.printerName);
    }
    printer.setCopyCount(std::max(1, job.copies));
    printTo(printer, document, job.paper);
    return {printer.printerName(), {}};
}

} // namespace his::report
