/*
 * Loads a print template, draws it into pages and lets the operator browse, print and export them.
 * The order is fixed: LoadTemplate, SetPaperSize, BeginDoc, RenderRecord for each record, EndDoc,
 * ShowPage. EndDoc hands the renderer's document to the preview widget, and from then on paging,
 * thumbnails and printing read the pages from that widget, while the export takes the renderer's
 * sheet. The page box, the thumbnail list and the zoom list follow the widget's signals, so a page
 * or zoom change made elsewhere shows up in them too.
 */
#include "templates/ui/TFrm_Tpl_Preview.h"

#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Preview.h"
#include "platform/report/SheetExport.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/LayoutForm.h"
#include "session/LoginValues.h"
#include "templates/engine/TemplateRules.h"
#include "templates/ui/TFrm_Tpl_ParamValue.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace his::templates {

namespace {

// The order matters: zoomListChosen and the zoom actions address the first three entries by index.
// The entries after them must be a whole number followed by one percent sign, since the number is
// parsed from the text.
const char* const ZoomEntries[] = {"整页", "适合宽度", "适合高度", "200%", "150%", "100%", "75%",
                                   "50%",  "40%",      "30%",      "25%",  "20%",  "15%",  "10%"};

} // namespace

// The renderer is built from the template and the font metrics, so both must stay declared before
// it in the class. The constructor loads nothing; the window is empty until a template has been
// loaded and drawn.
TFrm_Tpl_Preview::TFrm_Tpl_Preview(QWidget* parent)
    : QDialog(parent), m_metrics(std::make_unique<PageFontMetrics>()),
      m_template(std::make_unique<TPrintTemplate>(hisDb())),
      m_renderer(std::make_unique<TemplateRenderer>(*m_template, *m_metrics))
{
    setObjectName(S("Frm_Tpl_Preview"));
    setWindowTitle(S("打印预览"));
    setWindowState(Qt::WindowMaximized);
    // Set before LoadTemplate can run, so that the template has a parameter window to call.
    m_template->askParameters = &AskTemplateParameters;
    m_renderer->exportEnabled = true;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menu = new QMenuBar(this);
    layout->setMenuBar(menu);
    // Adding the action to the dialog itself as well keeps its shortcut tied to the window,
    // whether or not a menu or toolbar shows it.
    auto act = [this](const char* name, const char* text) {
        auto* a = new QAction(S(text), this);
        a->setObjectName(S(name));
        addAction(a);
        return a;
    };
    actPrintCurrent = act("actPrintCurrent", "打印当前页");
    actPrintAll = act("actPrintAll", "打印所有");
    actPrintAll->setShortcut(QKeySequence(Qt::Key_P));
    actPrintRange = act("actPrintRange", "打印指定页");
    actPrintRange->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    actPrinter = act("actPrinter", "打印机");
    actClose = act("actClose", "关  闭");
    actFirst = act("actFirst", "第一笔");
    actPrior = act("actPrior", "上一笔");
    actNext = act("actNext", "下一笔");
    actLast = act("actLast", "末一笔");
    actZoom100 = act("actZoom100", "缩放至100%");
    actZoomWidth = act("actZoomWidth", "缩放至页宽");
    actZoomPage = act("actZoomPage", "整页");
    actRefresh = act("actRefresh", "重新查询统计");
    actExport = act("actExport", "结果导出");
    for (QAction* a : {actPrintAll, actPrintRange})
        a->setShortcutContext(Qt::WindowShortcut);

    QMenu* file = menu->addMenu(S("文件(&F)"));
    file->addActions({actPrintCurrent, actPrintAll, actPrintRange});
    file->addSeparator();
    file->addAction(actPrinter);
    file->addSeparator();
    file->addAction(actClose);
    menu->addMenu(S("移动(&G)"))->addActions({actFirst, actPrior, actNext, actLast});
    menu->addMenu(S("缩放(&Z)"))->addActions({actZoom100, actZoomWidth, actZoomPage});

    auto* tools = new QToolBar(this);
    tools->setObjectName(S("ToolBar"));
    tools->addAction(actRefresh);
    tools->addAction(actExport);
    tools->addAction(actPrinter);
    tools->addAction(actPrintAll);
    tools->addAction(actZoom100);
    tools->addAction(actZoomWidth);
    tools->addAction(actZoomPage);
    cmbZoom = new QComboBox(this);
    cmbZoom->setObjectName(S("cmbZoom"));
    for (const char* z : ZoomEntries)
        cmbZoom->addItem(S(z));
    tools->addWidget(cmbZoom);
    tools->addAction(actFirst);
    tools->addAction(actPrior);
    edtPage = new QLineEdit(S("1"), this);
    edtPage->setObjectName(S("edtPage"));
    edtPage->setFixedWidth(48);
    edtPage->installEventFilter(this);
    tools->addWidget(edtPage);
    tools->addAction(actNext);
    tools->addAction(actLast);
    tools->addAction(actClose);
    layout->addWidget(tools);

    auto* split = new QSplitter(this);
    lstThumbs = new QListWidget(split);
    lstThumbs->setObjectName(S("lstThumbs"));
    lstThumbs->setViewMode(QListView::IconMode);
    lstThumbs->setIconSize(QSize(90, 120));
    lstThumbs->setFixedWidth(113);
    m_preview = new report::PreviewWidget(split);
    m_preview->setObjectName(S("Preview"));
    split->addWidget(lstThumbs);
    split->addWidget(m_preview);
    // Index 1 is the preview, which takes the spare width; the thumbnail list keeps its fixed 113
    // pixels.
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    cmbZoom->setCurrentText(S("100%"));
    // The activated signal comes from the operator's picks and not from setCurrentIndex. The zoom
    // list can therefore follow the preview without starting a new zoom, and the zoom actions
    // below have to call zoomListChosen themselves.
    connect(cmbZoom, &QComboBox::activated, this, [this](int i) { ui::guard(this, [&] { zoomListChosen(i); }); });
    // Shows the new percentage in the list if it has an entry for it. At 63% there is none: the
    // list is then cleared if it stood on a percentage, but a fit entry (index 0 to 2) stays,
    // because the fit itself can produce such odd values.
    connect(m_preview, &report::PreviewWidget::zoomChanged, this, [this](int percent) {
        const int at = cmbZoom->findText(QString::number(percent) + u'%');
        if (at >= 0 || cmbZoom->currentIndex() > 2)
            cmbZoom->setCurrentIndex(at);
    });
    // This handler and the next one call each other when the page or the row changes. The circle
    // ends because setting the row that is already current emits no currentRowChanged.
    connect(m_preview, &report::PreviewWidget::pageChanged, this, [this] {
        showPageBox();
        lstThumbs->setCurrentRow(currentPage() - 1);
    });
    connect(lstThumbs, &QListWidget::currentRowChanged, this, [this](int r) {
        if (r >= 0)
            m_preview->setPage(r + 1);
    });
    connect(actFirst, &QAction::triggered, this, [this] { ShowPage(1); });
    connect(actPrior, &QAction::triggered, this, [this] { ShowPage(currentPage() - 1); });
    connect(actNext, &QAction::triggered, this, [this] { ShowPage(currentPage() + 1); });
    connect(actLast, &QAction::triggered, this, [this] { ShowPage(document().pageCount()); });
    connect(actZoom100, &QAction::triggered, this, [this] {
        cmbZoom->setCurrentText(S("100%"));
        zoomListChosen(cmbZoom->currentIndex());
    });
    connect(actZoomWidth, &QAction::triggered, this, [this] {
        cmbZoom->setCurrentIndex(1);
        zoomListChosen(1);
    });
    connect(actZoomPage, &QAction::triggered, this, [this] {
        cmbZoom->setCurrentIndex(0);
        zoomListChosen(0);
    });
    connect(actClose, &QAction::triggered, this, &QDialog::reject);
    connect(actPrintAll, &QAction::triggered, this, [this] { ui::guard(this, [&] { printAll(); }); });
    connect(actPrintCurrent, &QAction::triggered, this, [this] { ui::guard(this, [&] { printCurrent(); }); });
    connect(actPrintRange, &QAction::triggered, this, [this] { ui::guard(this, [&] { printChosenPages(); }); });
    connect(actExport, &QAction::triggered, this, [this] { exportSheet(); });
    // Refreshing means closing this window and opening the template again, which asks for its
    // parameters anew. Number and owner are read before the close, and errors are reported on the
    // owner because this window is already hidden.
    connect(actRefresh, &QAction::triggered, this, [this] {
        const int number = m_template->templateNo;
        QWidget* owner = parentWidget();
        reject();
        ui::guard(owner, [&] { ShowPrintTemplate(number, owner); });
    });
    connect(actPrinter, &QAction::triggered, this, [this] {
        QPrinter printer;
        QPrintDialog setup(&printer, this);
        setup.setObjectName(S("PrinterSetupDialog"));
        ui::runModal(setup);
    });
    updateActions();
}

TFrm_Tpl_Preview::~TFrm_Tpl_Preview() = default;

// The return value says whether the call was recognised, not whether the template opened: a failed
// or cancelled load still returns true and is marked by the "declined" property. Text that is no
// number becomes template 0.
bool TFrm_Tpl_Preview::applySetup(const widgets::SetupCall& call)
{
    if (call.name != QLatin1String("SetTag"))
        return false;
    const int number = call.argument.toInt();
    setProperty("tag", number);
    if (!LoadTemplate(session::gSystemCode, number)) {
        setProperty("declined", true);
        return true;
    }
    setExportShown(m_template->menuShow == 1);
    RenderAll();
    return true;
}

bool TFrm_Tpl_Preview::LoadTemplate(const QString& systemCode, int templateNo)
{
    return m_template->Load(systemCode, templateNo);
}

// Must be followed by EndDoc, also on failure: the title and the two actions disabled here are put
// right there.
void TFrm_Tpl_Preview::BeginDoc()
{
    setWindowTitle(S("打印预览 - 创建打印页..."));
    m_renderer->BeginDoc();
    actPrintCurrent->setEnabled(false);
    actPrinter->setEnabled(false);
}

void TFrm_Tpl_Preview::EndDoc()
{
    m_renderer->EndDoc();
    // The preview must have the document first, because the three refresh calls below read the
    // page count and current page from it.
    m_preview->setDocument(m_renderer->document());
    setWindowTitle(S("打印预览"));
    refreshThumbs();
    showPageBox();
    updateActions();
}

// Page numbers start at 1. Going back from page 1 asks for 0, as does going to the last page of an
// empty document, and both become 1. The page box then shows the page the preview really took.
void TFrm_Tpl_Preview::ShowPage(int page)
{
    m_preview->setPage(std::max(1, page));
    showPageBox();
}

// Draws a single record from position 0, 0. Printing over several records goes through the
// separate steps instead.
void TFrm_Tpl_Preview::RenderAll()
{
    SetPaperSize(GetPaperWidth(), GetPaperHeight());
    BeginDoc();
    try {
        int column = 0, row = 0;
        RenderRecord(column, row, false);
    } catch (...) {
        // Without this the window would keep its "creating pages" title and disabled actions.
        // Pages drawn before the failure are shown, and the error goes on to the caller.
        EndDoc();
        throw;
    }
    EndDoc();
    ShowPage(1);
}

const report::Document& TFrm_Tpl_Preview::document() const { return m_preview->document(); }

int TFrm_Tpl_Preview::currentPage() const { return m_preview->currentPage(); }

void TFrm_Tpl_Preview::setExportShown(bool shown) { actExport->setVisible(shown); }

// Run after each change of the document or of m_printing, since the enabled state is computed from
// them and not tracked.
void TFrm_Tpl_Preview::updateActions()
{
    const bool pages = document().pageCount() > 0;
    actPrintCurrent->setEnabled(pages && report::hasPrinters() && !m_printing);
    actPrinter->setEnabled(!m_printing);
}

void TFrm_Tpl_Preview::showPageBox() { edtPage->setText(QString::number(std::max(1, currentPage()))); }

void TFrm_Tpl_Preview::refreshThumbs()
{
    // Clearing and refilling changes the current row, and without the block each change would turn
    // the preview to another page.
    const QSignalBlocker block(lstThumbs);
    lstThumbs->clear();
    for (int i = 0; i < document().pageCount(); ++i) {
        const report::Page& page = document().pages[size_t(i)];
        const QSizeF size = page.paper.sizeMm();
        // Scales the page to a width of 90 pixels, the icon width. Paper of 210 by 297 mm gives 90
        // / 210 = 0.43 dots per mm and an image of 90 by 127. The lower bounds of 1 here and on
        // the image size keep paper without a size from dividing by zero or giving a null image.
        const double dotsPerMm = 90.0 / std::max(1.0, size.width());
        QImage image((size * dotsPerMm).toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        image.setDotsPerMeterX(int(dotsPerMm * 1000));
        image.setDotsPerMeterY(int(dotsPerMm * 1000));
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is converted to a pixmap.
            QPainter painter(&image);
            report::paintPage(painter, page);
        }
        lstThumbs->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(image)), QString::number(i + 1)));
    }
    lstThumbs->setCurrentRow(currentPage() - 1);
}

// Entries 0 to 2 are the fit modes; the rest are read from their text, so "150%" loses its last
// character and becomes 150. An index of -1 changes no zoom.
void TFrm_Tpl_Preview::zoomListChosen(int index)
{
    if (index == 0)
        m_preview->zoomToWholePage();
    else if (index == 1)
        m_preview->zoomToPageWidth();
    else if (index == 2)
        m_preview->zoomToPageHeight();
    else if (index > 2)
        m_preview->setZoom(cmbZoom->itemText(index).chopped(1).toInt());
    m_preview->setFocus();
}

bool TFrm_Tpl_Preview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtPage && (event->type() == QEvent::FocusOut
                               || (event->type() == QEvent::KeyPress
                                   && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return
                                       || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter)))) {
        // Leaving the page box and pressing Enter in it both apply the typed page, bounded by the
        // page count through typedPage. Enter is consumed here so that the dialog does not act on
        // it as well; the focus event has to go on, because the line edit needs it itself.
        ShowPage(typedPage(edtPage->text(), document().pageCount()));
        if (event->type() == QEvent::KeyPress)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Both numbers are inclusive and start at 1. They go through pageRange as text, the same check a
// typed range gets, and an empty result prints nothing. A request made while another print is
// running is dropped.
void TFrm_Tpl_Preview::printPages(int first, int last)
{
    if (m_printing)
        return;
    const report::Document& doc = document();
    const PageRange r = pageRange(QStringLiteral("%1-%2").arg(first).arg(last), doc.pageCount());
    if (r.empty())
        return;
    report::Document part;
    part.title = doc.title;
    // Page 1 is at index 0, so 2 to 3 copies the entries at 1 and 2.
    for (int p = r.first; p <= r.last; ++p)
        part.pages.push_back(doc.pages[size_t(p - 1)]);
    m_printing = true;
    setWindowTitle(S("打印预览 - 创建打印页..."));
    updateActions();
    try {
        printing::printJob(part, report::PrintJob{});
    } catch (...) {
        // The flag must be cleared before updateActions, which reads it. The same three steps
        // follow a successful print, so the window is usable again either way.
        m_printing = false;
        setWindowTitle(S("打印预览"));
        updateActions();
        throw;
    }
    m_printing = false;
    setWindowTitle(S("打印预览"));
    updateActions();
}

void TFrm_Tpl_Preview::printAll() { printPages(1, document().pageCount()); }

void TFrm_Tpl_Preview::printCurrent()
{
    // The current page is 0 when there is nothing to show.
    if (currentPage() > 0)
        printPages(currentPage(), currentPage());
}

void TFrm_Tpl_Preview::printChosenPages()
{
    // Checked before the dialog opens, so the operator does not fill in a range that printPages
    // would then drop.
    if (m_printing)
        return;
    QDialog d(this);
    d.setObjectName(S("PageRangeDialog"));
    d.setWindowTitle(S("指定打印页码范围"));
    auto* layout = new QVBoxLayout(&d);
    auto* group = new QGroupBox(S("页码范围"), &d);
    auto* g = new QVBoxLayout(group);
    auto* all = new QRadioButton(S("全部(&A)"), group);
    all->setObjectName(S("rbAll"));
    all->setChecked(true);
    auto* current = new QRadioButton(S("当前页(&E)"), group);
    current->setObjectName(S("rbCurrent"));
    auto* range = new QRadioButton(S("页码范围(&G):"), group);
    range->setObjectName(S("rbRange"));
    auto* box = new QLineEdit(group);
    box->setObjectName(S("edtRange"));
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9-]*")), box));
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(range);
    rangeRow->addWidget(box);
    g->addWidget(all);
    g->addWidget(current);
    g->addLayout(rangeRow);
    g->addWidget(new QLabel(S("请键入页码或用\"-\"分隔的页码范围\n例如：1或5-12"), group));
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(S("打印(&P)"), &d);
    ok->setObjectName(S("btnPrint"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(S("取消(&C)"), &d);
    cancel->setObjectName(S("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    // Typing a range selects its radio button; otherwise the text would be ignored in favour of
    // the preselected "all".
    connect(box, &QLineEdit::textEdited, range, [range] { range->setChecked(true); });
    if (ui::runModal(d) != QDialog::Accepted)
        return;
    if (all->isChecked()) {
        printAll();
    } else if (current->isChecked()) {
        printCurrent();
    } else {
        // The validator admits digits and hyphens in any arrangement, so the text may still be no
        // usable range. In that case nothing is printed.
        const PageRange r = pageRange(box->text(), document().pageCount());
        if (!r.empty())
            printPages(r.first, r.last);
    }
}

void TFrm_Tpl_Preview::exportSheet()
{
    try {
        QFileDialog dialog(this, S("结果导出"), workstation::filePath(QString()));
        dialog.setObjectName(S("SaveDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({S("Excel 工作簿 (*.xlsx)")});
        // A name typed without an extension, such as "result", is saved as "result.xlsx".
        dialog.setDefaultSuffix(S("xlsx"));
        if (ui::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        writeSheet(dialog.selectedFiles().first());
    } catch (const std::exception&) {
    }
}

// Lets a write error through to its caller; exportSheet is the one that silences it.
void TFrm_Tpl_Preview::writeSheet(const QString& path) { report::writeXlsx(m_renderer->sheet(), path); }

// Returns after the window has been closed. The export setting is read from the template, so it
// has to wait until the load has succeeded.
bool ShowPrintTemplate(int templateNo, QWidget* parent)
{
    TFrm_Tpl_Preview window(parent);
    if (!window.LoadTemplate(session::gSystemCode, templateNo))
        return false;
    window.setExportShown(window.Template().menuShow == 1);
    window.RenderAll();
    ui::runModal(window);
    return true;
}

} // namespace his::templates
