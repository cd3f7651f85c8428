/*
 * Shows data series as a chart laid out like a sheet of the current printer's paper, and prints it
 * or saves it as a bitmap. readPrinter derives the page's size in screen pixels, resizeChart
 * scales it, and applyMargins turns percentages into pixels of the result, so they run in that
 * order. AddSeries reads the rows and field names held by the object, which therefore have to be
 * set before it is called. Printer settings live in one process-wide object, so a change made in
 * one window carries over to later ones.
 */
#include "TFrmMZSF_Chart.h"

#include "platform/core/Text.h"
#include "platform/report/Printing.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/LayoutForm.h"

#include <QAreaSeries>
#include <algorithm>
#include <QBarCategoryAxis>
#include <QDateTimeAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPieSeries>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>

namespace his::reports {

namespace {

// The workstation's current printer, shared by every chart window of the process.
QPrinter& currentPrinter()
{
    // Built on the first call rather than at program start, because QPrinter needs the application
    // object to exist.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

// The screen's pixels per inch, read once when the first chart window is made.
int gScreenPpiX = 0, gScreenPpiY = 0;
// Used both for the on-screen page size and for the printed image; the QPrinter's own resolution
// is not consulted.
constexpr double PrinterDpi = 300;

// QPageSize describes the sheet without regard to orientation, so landscape swaps the sides here:
// A4 gives 210 x 297 upright and 297 x 210 in landscape.
QSizeF printerPageMm()
{
    const QPageLayout layout = currentPrinter().pageLayout();
    QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    if (layout.orientation() == QPageLayout::Landscape)
        mm.transpose();
    return mm;
}

} // namespace

TFrmMZSF_Chart::TFrmMZSF_Chart(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("FrmMZSF_Chart"));
    setWindowTitle(S("图表显示"));
    setWindowState(Qt::WindowMaximized);
    // Zero means not read yet. This has to happen before readPrinter, which multiplies by these
    // values and would otherwise compute an empty page.
    if (gScreenPpiX == 0) {
        gScreenPpiX = logicalDpiX();
        gScreenPpiY = logicalDpiY();
    }

    auto* tools = new QHBoxLayout;
    auto* typeButton = new QPushButton(S("图表类型"), this);
    auto* setupButton = new QPushButton(S("设置图表"), this);
    typeButton->setEnabled(false);
    setupButton->setEnabled(false);
    tools->addWidget(typeButton);
    tools->addWidget(setupButton);
    tools->addWidget(new QLabel(S("显示比例"), this));
    cbScale = new QComboBox(this);
    cbScale->setObjectName(S("cbScale"));
    cbScale->addItems({S("25%"), S("50%"), S("75%"), S("100%"), S("窗口宽"), S("窗口高")});
    // Chosen before the signal is connected, so cbScaleChange does not run and m_scale keeps its
    // starting value for the first layout.
    cbScale->setCurrentIndex(1);
    tools->addWidget(cbScale);
    auto* orientationBox = new QGroupBox(S("纸张方向(&O)"), this);
    auto* orientationRow = new QHBoxLayout(orientationBox);
    rbPortrait = new QRadioButton(S("纵向"), orientationBox);
    rbPortrait->setObjectName(S("rbPortrait"));
    rbLandscape = new QRadioButton(S("横向"), orientationBox);
    rbLandscape->setObjectName(S("rbLandscape"));
    orientationRow->addWidget(rbPortrait);
    orientationRow->addWidget(rbLandscape);
    tools->addWidget(orientationBox);
    btnPrinterSetup = new QPushButton(S("打印机设置"), this);
    btnPrinterSetup->setObjectName(S("btnPrinterSetup"));
    tools->addWidget(btnPrinterSetup);
    auto* marginBox = new QGroupBox(S("页边距(%)"), this);
    auto* marginRow = new QHBoxLayout(marginBox);
    // The value is set before the connection is made, so applyMargins cannot run while the other
    // spin boxes and the chart do not exist yet. The stored lambda captures just this, since the
    // references held here end with the constructor.
    const auto margin = [&](const char* name, const char* caption) {
        auto* e = new QSpinBox(marginBox);
        e->setObjectName(S(name));
        e->setRange(0, 100);
        e->setValue(15);
        marginRow->addWidget(new QLabel(S(caption), marginBox));
        marginRow->addWidget(e);
        connect(e, &QSpinBox::valueChanged, this, [this] { applyMargins(); });
        return e;
    };
    seTop = margin("seTop", "上");
    seLeft = margin("seLeft", "左");
    seRight = margin("seRight", "右");
    seBottom = margin("seBottom", "下");
    tools->addWidget(marginBox);
    btnPrint = new QPushButton(S("打印(&P)"), this);
    btnPrint->setObjectName(S("btnPrint"));
    btnSave = new QPushButton(S("保存(*.bmp)"), this);
    btnSave->setObjectName(S("btnSave"));
    btnExit = new QPushButton(S("退出(&X)"), this);
    btnExit->setObjectName(S("btnExit"));
    for (QPushButton* b : {btnPrint, btnSave, btnExit})
        tools->addWidget(b);
    tools->addStretch();

    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(S("CheckListBox1"));
    CheckListBox1->setToolTip(S("此处可选择是否显示某条曲线"));
    CheckListBox1->setMaximumWidth(120);
    auto* turnH = new QScrollBar(Qt::Horizontal, this);
    turnH->setToolTip(S("水平旋转"));
    auto* turnV = new QScrollBar(Qt::Vertical, this);
    turnV->setToolTip(S("垂直旋转"));

    m_chart = new QChart;
    // The view puts the chart into its scene, which owns it from then on; m_chart is a plain
    // pointer for access.
    Chart1 = new QChartView(m_chart);
    Chart1->setObjectName(S("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    // The chart sits Border pixels from the scroll box's left and top, with as much beyond it.
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(Border, Border, Border, Border);
    pageLayout->addWidget(Chart1);
    pageLayout->addStretch();
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(S("ScrollBox1"));
    // The scroll area is not set to resize its widget, so the page keeps its own size and
    // resizeChart has to adjust it.
    ScrollBox1->setWidget(page);

    auto* middle = new QHBoxLayout;
    middle->addWidget(CheckListBox1);
    middle->addWidget(ScrollBox1, 1);
    middle->addWidget(turnV);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(middle, 1);
    layout->addWidget(turnH);

    readPrinter();
    resizeChart();
    applyMargins();

    // Wraps a handler so that it runs inside ui::guard. The handler is captured by copy because
    // the connection outlives this constructor.
    const auto guarded = [this](auto handler) { return [this, handler] { ui::guard(this, [&] { handler(); }); }; };
    connect(cbScale, &QComboBox::currentIndexChanged, this, [this](int i) { ui::guard(this, [&] { cbScaleChange(i); }); });
    connect(rbPortrait, &QRadioButton::clicked, this, guarded([this] { rgOrientationClick(QPageLayout::Portrait); }));
    connect(rbLandscape, &QRadioButton::clicked, this, guarded([this] { rgOrientationClick(QPageLayout::Landscape); }));
    connect(btnPrinterSetup, &QPushButton::clicked, this, guarded([this] { btnPrinterSetupClick(); }));
    connect(btnPrint, &QPushButton::clicked, this, guarded([this] { btnPrintClick(); }));
    connect(btnSave, &QPushButton::clicked, this, guarded([this] { btnSaveClick(); }));
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmMZSF_Chart::~TFrmMZSF_Chart()
{
    // The child widgets are deleted later, by the base class destructor, so the chart is still
    // alive here.
    m_chart->removeAllSeries();
    m_records.clear();
}

QPageLayout::Orientation TFrmMZSF_Chart::orientation() const
{
    return currentPrinter().pageLayout().orientation();
}

// Recomputes the page's pixel size at 100% and syncs the radio buttons. A4 upright at 96 pixels
// per inch is 2480 x 3507 dots, and 2480 * 96 / 300 gives 793, 3507 * 96 / 300 gives 1122. The
// integer multiplication comes before the division to keep precision.
void TFrmMZSF_Chart::readPrinter()
{
    const QSizeF mm = printerPageMm();
    // Printer dots (at PrinterDpi) times the screen's pixels per inch over the printer's.
    m_page = QSize(int(mm.width() / 25.4 * PrinterDpi) * gScreenPpiX / int(PrinterDpi),
                   int(mm.height() / 25.4 * PrinterDpi) * gScreenPpiY / int(PrinterDpi));
    // rgOrientationClick listens to clicked, which setChecked does not emit; the blockers keep
    // toggled silent as well.
    const QSignalBlocker quietP(rbPortrait), quietL(rbLandscape);
    (orientation() == QPageLayout::Landscape ? rbLandscape : rbPortrait)->setChecked(true);
}

// Applies m_scale, a percentage, to the page: 793 x 1122 at 50 becomes 396 x 561. The margins are
// shares of the chart's size, so they have to be worked out again after each resize.
void TFrmMZSF_Chart::resizeChart()
{
    Chart1->setFixedSize(m_page.width() * m_scale / 100, m_page.height() * m_scale / 100);
    ScrollBox1->widget()->adjustSize();
    applyMargins();
}

void TFrmMZSF_Chart::applyMargins()
{
    // Holds percentages, not pixels, so that printDocument can apply the same shares to the
    // printer's dots.
    m_margins = QMargins(seLeft->value(), seTop->value(), seRight->value(), seBottom->value());
    const QSize s = Chart1->size();
    // Left and right are shares of the width, top and bottom of the height: 15% of 396 x 561 gives
    // 59 and 84 pixels.
    m_chart->setMargins(QMargins(s.width() * m_margins.left() / 100, s.height() * m_margins.top() / 100,
                                 s.width() * m_margins.right() / 100, s.height() * m_margins.bottom() / 100));
}

// The first four entries are fixed percentages; the last two fit the page to the scroll box as it
// is now, so a later window resize does not refit. With a page 793 wide, a box of 831 gives (831 -
// 38) * 100 / 793 = 100. An index of -1 leaves the scale unchanged.
void TFrmMZSF_Chart::cbScaleChange(int index)
{
    static const int fixed[] = {25, 50, 75, 100};
    if (index >= 0 && index < 4)
        m_scale = fixed[index];
    else if (index == 4 && m_page.width() > 0)
        m_scale = (ScrollBox1->width() - 38) * 100 / m_page.width();
    else if (index == 5 && m_page.height() > 0)
        m_scale = (ScrollBox1->height() - 38) * 100 / m_page.height();
    // A very small scroll box can give zero or a negative scale; the chart would then have no
    // valid size.
    m_scale = std::max(m_scale, 1);
    resizeChart();
}

void TFrmMZSF_Chart::rgOrientationClick(QPageLayout::Orientation o)
{
    // A click on the button already checked still emits clicked, and transposing again would turn
    // the page the wrong way round.
    if (o == orientation())
        return;
    currentPrinter().setPageOrientation(o);
    m_page.transpose();
    resizeChart();
}

void TFrmMZSF_Chart::btnPrinterSetupClick()
{
    QPageSetupDialog dialog(&currentPrinter(), this);
    dialog.setObjectName(S("PrinterSetupDialog"));
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    // The dialog may have changed paper size as well as orientation, so the page is read afresh
    // instead of transposed. m_scale stays as it was, even if it came from a fit to the window.
    readPrinter();
    resizeChart();
}

// Renders the chart into a one-page document holding a single image. Although const, it
// temporarily resizes the live chart and changes its margins, then puts both back.
report::Document TFrmMZSF_Chart::printDocument() const
{
    const QSizeF mm = printerPageMm();
    report::Paper paper;
    paper.orientation = orientation();
    // The paper is described by its upright sides with the orientation apart, so the swap made by
    // printerPageMm is undone: landscape A4 yields 210 wide and 297 long.
    paper.widthMm = paper.orientation == QPageLayout::Landscape ? mm.height() : mm.width();
    paper.lengthMm = paper.orientation == QPageLayout::Landscape ? mm.width() : mm.height();
    // The chart drawn at the printer's resolution over the whole page, its margins inside it.
    const QSize dots(int(mm.width() / 25.4 * PrinterDpi), int(mm.height() / 25.4 * PrinterDpi));
    QImage image(dots, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so whatever the chart leaves unpainted needs a
    // background.
    image.fill(Qt::white);
    {
        // The enclosing scope ends the painter before the image is copied into the page.
        QPainter painter(&image);
        const QMargins screen = m_chart->margins();
        // The stored percentages now apply to printer dots: 15% of 2480 x 3507 gives 372 and 526.
        m_chart->setMargins(QMargins(dots.width() * m_margins.left() / 100, dots.height() * m_margins.top() / 100,
                                     dots.width() * m_margins.right() / 100, dots.height() * m_margins.bottom() / 100));
        const QRectF before = m_chart->geometry();
        m_chart->resize(dots);
        // Source and target rectangles have the same size, so the chart is drawn one to one,
        // without stretching a screen-sized picture.
        Chart1->scene()->render(&painter, QRectF(QPointF(0, 0), dots), QRectF(m_chart->pos(), dots));
        // Without this the on-screen chart would stay at the size of the print.
        m_chart->setGeometry(before);
        m_chart->setMargins(screen);
    }
    report::Page p;
    p.paper = paper;
    // The image is placed in millimetres and covers the full sheet; the margins are already inside
    // the picture.
    p.items.push_back(report::ImageItem{QRectF(QPointF(0, 0), mm), image});
    report::Document doc;
    doc.title = windowTitle();
    doc.pages.push_back(std::move(p));
    return doc;
}

void TFrmMZSF_Chart::btnPrintClick()
{
    report::PrintJob job;
    // The job takes just the printer's name from the shared settings; paper and orientation travel
    // in the document.
    job.printerName = currentPrinter().printerName();
    const report::PrintOutcome out = printing::printJob(printDocument(), job);
    // When the outcome is a PDF file instead of paper, the user is told where it went.
    if (out.toPdf())
        ui::message(this, QString(), printing::NoPrinterText.arg(out.pdfPath), ui::Icon::Information);
}

void TFrmMZSF_Chart::btnSaveClick()
{
    QFileDialog dialog(this, S("保存"));
    dialog.setObjectName(S("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({S("Bitmaps (*.bmp)")});
    dialog.setDefaultSuffix(S("bmp"));
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (ui::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    // Grabs the view as shown, so the saved size follows the current scale, unlike the print. The
    // format is given explicitly, so the file is a bitmap whatever suffix was typed.
    if (!Chart1->grab().save(path, "BMP"))
        ui::message(this, S("警告"), S("图表保存失败!"), ui::Icon::Warning);
}

// Replaces the axis of each direction flagged as dated with a date axis spanning the points of all
// line, point and area series. Coordinates are taken as milliseconds since the epoch.
void TFrmMZSF_Chart::showDateAxes()
{
    // A value axis of dates shows them as dates, over the points of every line drawn.
    for (const auto& [orientation, dated] : {std::pair{Qt::Horizontal, xDateTime}, std::pair{Qt::Vertical, yDateTime}}) {
        if (!dated)
            continue;
        double low = 0, high = 0;
        // Lets the first point set both ends; starting from the zeros would stretch the axis back
        // to 1970.
        bool any = false;
        for (QAbstractSeries* s : m_chart->series()) {
            auto* line = qobject_cast<QXYSeries*>(s);
            // An area series is not a QXYSeries, so its points come from its upper line. Pies and
            // bars leave line null and contribute nothing.
            if (auto* area = qobject_cast<QAreaSeries*>(s))
                line = area->upperSeries();
            for (const QPointF& p : line ? line->points() : QList<QPointF>()) {
                const double v = orientation == Qt::Horizontal ? p.x() : p.y();
                low = any ? std::min(low, v) : v;
                high = any ? std::max(high, v) : v;
                any = true;
            }
        }
        for (QAbstractAxis* old : m_chart->axes(orientation)) {
            // removeAxis hands ownership back to the caller, hence the delete.
            m_chart->removeAxis(old);
            delete old;
        }
        auto* axis = new QDateTimeAxis;
        axis->setObjectName(orientation == Qt::Horizontal ? S("xDateAxis") : S("yDateAxis"));
        axis->setFormat(S("yyyy-MM-dd"));
        // With no points the axis keeps its default range.
        if (any)
            axis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(low)), QDateTime::fromMSecsSinceEpoch(qint64(high)));
        m_chart->addAxis(axis, orientation == Qt::Horizontal ? Qt::AlignBottom : Qt::AlignLeft);
        // An axis can be attached once the chart holds it, so this follows addAxis. Every line is
        // attached again because the old axis is gone.
        for (QAbstractSeries* s : m_chart->series())
            if (qobject_cast<QXYSeries*>(s) || qobject_cast<QAreaSeries*>(s))
                s->attachAxis(axis);
    }
}

// Builds a series of the given kind from the current rows and adds it to the chart and the list.
// An unknown kind returns false before anything changes.
bool TFrmMZSF_Chart::AddSeries(int kind, const QString& name, const QString& title)
{
    if (!isSeriesKind(kind))
        return false;
    // Pies and bars place their points by label, so date conversion is asked for just with the
    // remaining kinds.
    const bool xy = kind != int(SeriesKind::Pie) && kind != int(SeriesKind::Bar) && kind != int(SeriesKind::HorizontalBar);
    const std::vector<ChartPoint> points = chartPoints(m_rows, labelField, xField, yField, xy && xDateTime, xy && yDateTime);
    QAbstractSeries* series = nullptr;
    switch (SeriesKind(kind)) {
    case SeriesKind::Pie: {
        auto* pie = new QPieSeries;
        // append returns the new slice, whose label is hidden by default.
        for (const ChartPoint& p : points)
            pie->append(p.label, p.y)->setLabelVisible(true);
        series = pie;
        break;
    }
    case SeriesKind::Bar:
    case SeriesKind::HorizontalBar: {
        auto* set = new QBarSet(title);
        QStringList labels;
        for (const ChartPoint& p : points) {
            set->append(p.y);
            labels << p.label;
        }
        // The two bar classes are siblings, so both branches are cast to their common base to give
        // the conditional one type.
        QAbstractBarSeries* bars = kind == int(SeriesKind::Bar) ? static_cast<QAbstractBarSeries*>(new QBarSeries)
                                                                 : static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries);
        bars->append(set);
        bars->setLabelsVisible(true);
        // Bars join the chart here, ahead of the shared code below, because the category axis that
        // takes the labels is created by createDefaultAxes.
        m_chart->addSeries(bars);
        m_chart->createDefaultAxes();
        // The axis is found by type, since horizontal bars have their categories on the vertical
        // axis.
        for (QAbstractAxis* axis : m_chart->axes())
            if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
                categories->setCategories(labels);
        series = bars;
        break;
    }
    default: {
        // Takes every remaining kind; points become a scatter series, the others a line.
        QXYSeries* line = kind == int(SeriesKind::Points) ? static_cast<QXYSeries*>(new QScatterSeries) : new QLineSeries;
        for (const ChartPoint& p : points)
            line->append(p.x, p.y);
        line->setPointLabelsVisible(true);
        line->setPointLabelsFormat(S("@yPoint"));
        if (kind == int(SeriesKind::Area)) {
            // The cast holds because only the points kind creates something other than a
            // QLineSeries.
            auto* area = new QAreaSeries(static_cast<QLineSeries*>(line));
            // Makes the area own its boundary line, so deleting the area also deletes the line.
            line->setParent(area);
            series = area;
        } else {
            series = line;
        }
        break;
    }
    }
    series->setObjectName(name);
    series->setName(title);
    // Bars are in the chart already, and adding them twice is not allowed.
    if (!m_chart->series().contains(series)) {
        m_chart->addSeries(series);
        // This discards axes from earlier calls, date axes included, which is why showDateAxes
        // runs again after each such series.
        m_chart->createDefaultAxes();
    }
    if (xy)
        showDateAxes();
    // The record keeps the internal name, while the list entry shows the title.
    m_records.push_back({name, quint8(kind)});
    auto* item = new QListWidgetItem(title, CheckListBox1);
    item->setCheckState(Qt::Checked);
    return true;
}

} // namespace his::reports
