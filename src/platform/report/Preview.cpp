/*
 * Shows a document on screen and hands it on to a printer, a PDF or a spreadsheet. The widget
 * keeps the document, page number and zoom; a change to one of them paints the current page afresh
 * into an image for the label, then emits a signal, from which the dialog updates its status line.
 * The dialog prints and exports the widget's document, not a copy of its own. Previews can also be
 * held back: a global pointer names the innermost active hold, and showPreview asks it before it
 * opens a dialog.
 */
#include "Preview.h"

#include "DocumentSheet.h"
#include "PagePainter.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace his::report {

namespace {
constexpr double MmPerInch = 25.4;
constexpr int ViewportSlack = 24;   // frame and scroll bar, so a fitted page shows whole
} // namespace

PreviewWidget::PreviewWidget(QWidget* parent) : QWidget(parent)
{
    m_canvas = new QLabel;
    m_canvas->setObjectName(QStringLiteral("previewCanvas"));
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("previewScroll"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_canvas);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
}

// Starts at page 1, or 0 without pages, and keeps the zoom. The signal goes out even if the page
// number stays the same, because the page count may have changed.
void PreviewWidget::setDocument(Document document)
{
    m_document = std::move(document);
    m_page = m_document.pages.empty() ? 0 : 1;
    refresh();
    Q_EMIT pageChanged(m_page);
}

void PreviewWidget::setPage(int page)
{
    // std::clamp needs a lower bound no greater than the upper one, so an empty document gets 0
    // without it. With 3 pages, 4 becomes 3 and 0 becomes 1, which is how nextPage and
    // previousPage stop at the ends.
    const int clamped = pageCount() == 0 ? 0 : std::clamp(page, 1, pageCount());
    if (clamped == m_page)
        return;
    m_page = clamped;
    refresh();
    Q_EMIT pageChanged(m_page);
}

void PreviewWidget::setZoom(int percent)
{
    const int clamped = std::clamp(percent, MinZoom, MaxZoom);
    if (clamped == m_zoom)
        return;
    m_zoom = clamped;
    refresh();
    Q_EMIT zoomChanged(m_zoom);
}

void PreviewWidget::zoomToPageWidth()
{
    if (m_page == 0)
        return;
    const double pageWidth = m_document.pages[size_t(m_page - 1)].paper.sizeMm().width() * screenDotsPerMm();
    // At 96 dpi a 210 mm page is about 794 pixels wide at 100 percent. A scroll area of 824 pixels
    // leaves 800, which gives 100.8 and is cut to 100; rounding up could make the page wider than
    // the space.
    setZoom(int(100.0 * (m_scroll->width() - ViewportSlack) / pageWidth));
}

void PreviewWidget::zoomToWholePage()
{
    if (m_page == 0)
        return;
    const QSizeF page = m_document.pages[size_t(m_page - 1)].paper.sizeMm() * screenDotsPerMm();
    const double byWidth = (m_scroll->width() - ViewportSlack) / page.width();
    const double byHeight = (m_scroll->height() - ViewportSlack) / page.height();
    // The smaller ratio lets both sides fit. setZoom still applies its limits, so a page that
    // would need less than MinZoom stays larger than the view.
    setZoom(int(100.0 * std::min(byWidth, byHeight)));
}

void PreviewWidget::zoomToPageHeight()
{
    if (m_page == 0)
        return;
    const double pageHeight = m_document.pages[size_t(m_page - 1)].paper.sizeMm().height() * screenDotsPerMm();
    setZoom(int(100.0 * (m_scroll->height() - ViewportSlack) / pageHeight));
}

double PreviewWidget::screenDotsPerMm() const
{
    return logicalDpiX() / MmPerInch;
}

QImage PreviewWidget::pageImage() const
{
    if (m_page == 0)
        return {};
    const Page& page = m_document.pages[size_t(m_page - 1)];
    const double dotsPerMm = screenDotsPerMm() * m_zoom / 100.0;
    // At least one pixel each way, since an image of size 0 is null and cannot be painted on.
    const QSize size = (page.paper.sizeMm() * dotsPerMm).toSize().expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_RGB32);
    // The image's resolution carries the zoom, so fonts in points scale with the page.
    const int dotsPerMeter = int(dotsPerMm * 1000 + 0.5);
    // paintPage takes its scale from this resolution too, so it must be set before painting;
    // otherwise positions would ignore the zoom.
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage has uninitialised pixels, and paintPage draws only the items, not the paper.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page);
    return image;
}

void PreviewWidget::refresh()
{
    const QImage image = pageImage();
    m_canvas->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    // The scroll area does not resize its widget here, so the label must take the new pixmap's
    // size itself.
    m_canvas->adjustSize();
}

PreviewDialog::PreviewDialog(Document document, PrintJob job, QWidget* parent)
    : QDialog(parent), m_job(std::move(job))
{
    setObjectName(QStringLiteral("PreviewDialog"));
    // The title is read here, before the document is moved into the view further down.
    setWindowTitle(document.title.isEmpty() ? QStringLiteral("打印预览") : document.title);
    setWindowState(Qt::WindowMaximized);
    m_view = new PreviewWidget;

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default, so Enter could otherwise press one of them.
        b->setAutoDefault(false);
        return b;
    };
    m_previous = button("btnPrevious", QStringLiteral("上一页"));
    m_next = button("btnNext", QStringLiteral("下一页"));
    auto* zoomIn = button("btnZoomIn", QStringLiteral("放大"));
    auto* zoomOut = button("btnZoomOut", QStringLiteral("缩小"));
    auto* actual = button("btnActualSize", QStringLiteral("正常"));
    auto* pageWidth = button("btnPageWidth", QStringLiteral("页宽"));
    auto* wholePage = button("btnWholePage", QStringLiteral("整页"));
    auto* print = button("btnPrint", QStringLiteral("打印(&P)"));
    m_export = button("btnExport", QStringLiteral("导出(&E)"));
    m_export->hide();
    auto* close = button("btnClose", QStringLiteral("退出(&X)"));
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("lblPage"));

    auto* tools = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(m_previous), static_cast<QWidget*>(m_next), static_cast<QWidget*>(zoomIn),
                       static_cast<QWidget*>(zoomOut), static_cast<QWidget*>(actual),
                       static_cast<QWidget*>(pageWidth), static_cast<QWidget*>(wholePage),
                       static_cast<QWidget*>(print), static_cast<QWidget*>(m_export), static_cast<QWidget*>(close)})
        tools->addWidget(w);
    tools->addStretch();
    tools->addWidget(m_status);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_view, 1);

    connect(m_previous, &QPushButton::clicked, m_view, &PreviewWidget::previousPage);
    connect(m_next, &QPushButton::clicked, m_view, &PreviewWidget::nextPage);
    // setZoom limits the step: from 390 percent, 25 more gives 400, and the next step down gives
    // 375.
    connect(zoomIn, &QPushButton::clicked, m_view, [this] { m_view->setZoom(m_view->zoom() + 25); });
    connect(zoomOut, &QPushButton::clicked, m_view, [this] { m_view->setZoom(m_view->zoom() - 25); });
    connect(actual, &QPushButton::clicked, m_view, [this] { m_view->setZoom(100); });
    connect(pageWidth, &QPushButton::clicked, m_view, &PreviewWidget::zoomToPageWidth);
    connect(wholePage, &QPushButton::clicked, m_view, &PreviewWidget::zoomToWholePage);
    connect(print, &QPushButton::clicked, this, &PreviewDialog::printDocument);
    connect(m_export, &QPushButton::clicked, this, &PreviewDialog::exportSheet);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_view, &PreviewWidget::pageChanged, this, &PreviewDialog::updateStatus);

    m_view->setDocument(std::move(document));
    updateStatus();
}

void PreviewDialog::updateStatus()
{
    const int page = m_view->currentPage();
    const int count = m_view->pageCount();
    m_status->setText(QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(count));
    // An empty document shows 0 of 0 and disables both buttons, as 0 > 1 and 0 < 0 are both false.
    m_previous->setEnabled(page > 1);
    m_next->setEnabled(page < count);
}

void PreviewDialog::offerSheetExport()
{
    m_export->show();
}

void PreviewDialog::exportSheet()
{
    ui::guard(this, [this] {
        QFileDialog dialog(this, QStringLiteral("导出"));
        dialog.setObjectName(QStringLiteral("ExportDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({QStringLiteral("Excel 工作簿 (*.xlsx)")});
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        if (ui::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        // The path is the operator's choice and goes to the writer only, never to a command.
        const QString path = dialog.selectedFiles().first();
        writeXlsx(documentSheet(m_view->document()), path);
        ui::message(this, QStringLiteral("提示"), QStringLiteral("已导出到文件：\n%1").arg(path), ui::Icon::Information);
    });
}

void PreviewDialog::printDocument()
{
    ui::guard(this, [this] {
        const Document& document = m_view->document();
        if (!hasPrinters()) {
            const PrintOutcome outcome = print(document, m_job);
            ui::message(this, QStringLiteral("提示"),
                        QStringLiteral("没有可用的打印机，已输出到文件：\n%1").arg(outcome.pdfPath),
                        ui::Icon::Information);
            Q_EMIT printed(outcome);
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        if (!m_job.printerName.isEmpty())
            printer.setPrinterName(m_job.printerName);
        printer.setCopyCount(std::max(1, m_job.copies));
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        // The upper bound is at least 1, so an empty document still gives a valid range. The pages
        // chosen in the dialog are stored in the printer, where printTo reads them.
        dialog.setMinMax(1, std::max(1, m_view->pageCount()));
        if (ui::runModal(dialog) != QDialog::Accepted)
            return;
        printTo(printer, document, m_job.paper);
        // The name is read back from the printer because the dialog may have changed the job's
        // choice. A cancelled dialog returns earlier and emits nothing.
        Q_EMIT printed({printer.printerName(), {}});
    });
}

namespace {
HeldPreviews* g_heldPreviews = nullptr;
} // namespace

// Holds form a stack: each remembers the one it replaces and puts it back when it ends, so they
// must end in reverse order of creation, as local objects do.
HeldPreviews::HeldPreviews() : m_outer(g_heldPreviews) { g_heldPreviews = this; }

HeldPreviews::~HeldPreviews()
{
    // After show() this hold is no longer on the stack, and restoring m_outer again could displace
    // a newer one.
    if (m_active)
        g_heldPreviews = m_outer;
}

void HeldPreviews::show()
{
    // Released before the openings run, because each of them asks holdPreview again and would be
    // kept here once more. If an outer hold is active, they pass to that one instead of opening.
    if (m_active) {
        g_heldPreviews = m_outer;
        m_active = false;
    }
    // Moved out first, so a nested call of show() finds nothing to open twice and count() is
    // already 0.
    auto opens = std::move(m_opens);
    m_opens.clear();
    for (auto& open : opens)
        open();
}

bool holdPreview(std::function<void()> open)
{
    if (!g_heldPreviews)
        return false;
    g_heldPreviews->m_opens.push_back(std::move(open));
    return true;
}

int showPreview(const Document& document, const PrintJob& job, QWidget* parent)
{
    // The kept opening copies the document and job and passes no parent, since it may run after
    // the caller's objects are gone. The caller gets Rejected at once, before the preview has been
    // seen.
    if (holdPreview([document, job] { showPreview(document, job, nullptr); }))
        return QDialog::Rejected;
    PreviewDialog dialog(document, job, parent);
    return ui::runModal(dialog);
}

} // namespace his::report
