/*
 * Turns a grid's titles, rows and footer values into bordered cells on the bands of a preview
 * window. The PrintDBGrid variants differ only in title font size and in whether a totals row is
 * wanted; they go through layOut, which binds the rows and then adds a cell per visible column to
 * the header, detail and, with totals, summary band. FillGridReport puts page and label texts
 * around that and counts the pages last, and PrintGridReport adds the modal preview and the error
 * message.
 */
#include "printing/ui/GridReport.h"

#include "printing/engine/PrintSettings.h"
#include "platform/report/RowSource.h"
#include "platform/report/TextLayout.h"
#include "platform/ui/Dialogs.h"
#include "session/LoginValues.h"

#include <QApplication>
#include <QGuiApplication>
#include <algorithm>

namespace his::printing {

using report::Band;
using report::TextFont;

namespace {

constexpr double Px = MmPerPixel;

// Hourglass while a layout is built; back to normal on every way out.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; the destructor
    // of a copy would restore once too often.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

QString columnKey(int index) { return QStringLiteral("C%1").arg(index); }

// Hidden columns get a key and a value too, so C3 means grid.columns[3] whatever is visible, and
// layOut can ask for the key by the same index. A row with fewer texts than columns is filled up
// with empty strings.
std::shared_ptr<report::TableRows> rowsOf(const GridData& grid)
{
    QStringList keys;
    for (size_t i = 0; i < grid.columns.size(); ++i)
        keys << columnKey(int(i));
    auto rows = std::make_shared<report::TableRows>(keys);
    for (const QStringList& texts : grid.rows) {
        std::vector<db::Value> values;
        for (size_t i = 0; i < grid.columns.size(); ++i)
            values.emplace_back(int(i) < texts.size() ? texts[int(i)] : QString());
        rows->add(std::move(values));
    }
    return rows;
}

// The vertical part is top even though cells look centred: layOut passes a text rectangle of
// height 0 whose top centredTop has already placed.
Qt::Alignment alignmentOf(const GridColumn& column)
{
    const bool right = column.type == FieldType::Float || column.type == FieldType::Integer;
    return (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
}

// The text's top inside a cell, centred vertically as one line.
double centredTop(double cellTop, double cellHeight, const TextFont& font)
{
    // A cell 6 mm high with a line spacing of 4 mm puts the text 1 mm below the cell's top.
    return cellTop + (cellHeight - report::lineSpacingMm(font)) / 2;
}

void shiftDown(Band& band, double by)
{
    for (report::Element& element : band.elements)
        std::visit(
            [by](auto& e) {
                using T = std::decay_t<decltype(e)>;
                // A line is stored as two end points, so both must move; the other kinds carry a
                // rectangle.
                if constexpr (std::is_same_v<T, report::LineItem>) {
                    e.from.ry() += by;
                    e.to.ry() += by;
                } else {
                    e.rect.translate(0, by);
                }
            },
            element);
}

QString footerCaption(const GridFooter& footer)
{
    switch (footer.kind) {
    case GridFooter::Kind::Sum:
    case GridFooter::Kind::Count:
        // Fifteen significant digits hide binary rounding noise: 0.30000000000000004 prints as
        // 0.3. A missing value prints as an empty cell, not as 0.
        return footer.value ? QString::number(footer.value->toDouble(), 'g', 15) : QString();
    case GridFooter::Kind::Static: return footer.text;
    case GridFooter::Kind::None: break;
    }
    return {};
}

// The widest text column `i` prints: its title, its cells and, with sums, its footer.
double widestText(const GridData& grid, size_t i, const TextFont& headerFont, const TextFont& detailFont, bool sums)
{
    double widest = report::textWidthMm(headerFont, grid.columns[i].title);
    for (const QStringList& texts : grid.rows)
        if (int(i) < texts.size())
            widest = std::max(widest, report::textWidthMm(detailFont, texts[int(i)]));
    if (sums)
        widest = std::max(widest, report::textWidthMm(detailFont, footerCaption(grid.columns[i].footer)));
    return widest;
}

void layOut(const GridData& grid, TfrmMZSF_PreviewSFRBB& form, const QString& titleText, const QString& titleLabel,
            const TextFont& headerFont, const TextFont& detailFont, bool withSums)
{
    // Leaves before the form is touched, so its title label and bands stay as they were.
    if (!grid.active || grid.columns.empty())
        return;
    BusyCursor busy;
    form.label(titleLabel).setText(titleText);

    double totalPx = 0;
    for (const GridColumn& c : grid.columns)
        if (c.visible)
            totalPx += c.widthPx;
    const double bandWidth = form.report().bandWidthMm();
    const bool scale = printSettings().printScale == QLatin1String("Y");
    form.setRows(rowsOf(grid));

    Band& header = form.ColumnHeaderBand1();
    Band& detail = form.DetailBand1();
    Band& summary = form.SummaryBand1();
    const bool sums = withSums && grid.sumListActive;
    if (sums) {
        // Makes room for the totals row at the top of the band. This has to come before the loop
        // adds the totals cells, or they would be moved down as well. Another call with sums on
        // the same form would shift the band again.
        shiftDown(summary, detail.heightMm);
        summary.heightMm += detail.heightMm;
    }

    double x = 0;
    for (size_t i = 0; i < grid.columns.size(); ++i) {
        const GridColumn& column = grid.columns[i];
        if (!column.visible)
            continue;
        // With a 190 mm band and visible widths of 100 and 300 pixels the ratios are 0.25 and
        // 0.75: the cells start at 0 and 47.5 mm, and the last one ends one pixel past 190.
        const double ratio = totalPx > 0 ? column.widthPx / totalPx : 0;
        // One pixel wider than its share: neighbouring cells share one border line. Unscaled, a
        // cell is never narrower than the longest text it prints, so no text runs into its neighbour.
        const double width = scale ? bandWidth * ratio + Px : std::max(column.widthPx * Px, widestText(grid, i, headerFont, detailFont, sums) + 5 * Px);

        const QRectF headCell(x, 0, width, header.heightMm + Px);
        header.addBox(headCell);
        header.addLabel(QStringLiteral("title%1").arg(i),
                        QRectF(x + 2 * Px, centredTop(headCell.top(), headCell.height(), headerFont), width - 4 * Px, 0),
                        column.title, headerFont, Qt::AlignLeft | Qt::AlignTop);

        // Starts three pixels above the band and ends one pixel above its lower edge, so it
        // overlaps the cells before it and leaves no gap. The totals row reuses the rectangle,
        // since the summary band has grown by one detail height.
        const QRectF cell(x, -3 * Px, width, detail.heightMm + 2 * Px);
        detail.addBox(cell);
        detail.addField(QStringLiteral("field%1").arg(i),
                        QRectF(x + 2 * Px, centredTop(cell.top(), cell.height(), detailFont), width - 4 * Px, 0),
                        columnKey(int(i)), {}, detailFont, alignmentOf(column));

        if (sums) {
            summary.addBox(cell);
            summary.addLabel(QStringLiteral("sum%1").arg(i),
                             QRectF(x + 2 * Px, centredTop(cell.top(), cell.height(), detailFont), width - 4 * Px, 0),
                             footerCaption(column.footer), detailFont, alignmentOf(column));
        }
        x += width - Px;
    }
}

TextFont trueType(double size) { return TextFont{QStringLiteral("宋体"), size}; }

} // namespace

void PrintDBGrid(const GridData& grid, TfrmMZSF_PreviewSFRBB& owner, const QString& titleText,
                 const QString& titleLabel)
{
    layOut(grid, owner, titleText, titleLabel, trueType(8), trueType(9), false);
}

void PrintDBGridEh(const GridData& grid, TfrmMZSF_PreviewSFRBB& owner, const QString& titleText,
                   const QString& titleLabel)
{
    layOut(grid, owner, titleText, titleLabel, trueType(9), trueType(9), false);
}

void PrintDBGridEhWithSums(const GridData& grid, TfrmMZSF_PreviewSFRBB& owner, const QString& titleText,
                           const QString& titleLabel)
{
    layOut(grid, owner, titleText, titleLabel, trueType(9), trueType(9), true);
}

void FillGridReport(TfrmMZSF_PreviewSFRBB& form, const TPrintParam& p)
{
    // The page is set before the grid is laid out, because layOut fits scaled columns to the band
    // width it reads from the form.
    form.setPage(p.PageWidth, p.PageLength, p.Orientation);
    form.label(QStringLiteral("qrlbHJJE00_L")).setText(p.TotalCaption);
    form.label(QStringLiteral("qrlbHJJE00_V")).setText(p.TotalText);
    form.label(QStringLiteral("lblSFY")).setText(p.PreparerName);
    form.label(QStringLiteral("lblYY")).setText(p.SubTitle);
    form.label(QStringLiteral("QRLabel8")).setText(p.UnitText);
    form.label(QStringLiteral("QRLabel10")).setText(p.CheckerCaption);
    form.label(QStringLiteral("QRLabel9")).setText(p.PreparerCaption);
    form.label(QStringLiteral("lblFHY")).setText(p.CheckerName);
    if (p.Grid) {
        // The source is called once and its result kept for both tests. The title is written by
        // layOut, so without a printable grid the title label is left alone.
        const GridData grid = p.Grid();
        if (grid.kind == GridKind::Plain)
            PrintDBGrid(grid, form, p.Title);
        else if (grid.kind == GridKind::Extended)
            PrintDBGridEh(grid, form, p.Title);
    }
    form.countPages();
}

TPrintParam OperatorListParam(const QString& caption)
{
    const PrintSettings& paper = printSettings();
    TPrintParam p;
    p.PageWidth = paper.userPageWidth.toDouble() > 0 ? paper.userPageWidth.toDouble() : 210;
    p.PageLength = paper.userPageHeight.toDouble() > 0 ? paper.userPageHeight.toDouble() : 270;
    p.Orientation = paper.userPageOrientation.trimmed() == u"0" ? QStringLiteral("0") : QStringLiteral("1");
    p.PreparerName = session::gOperatorName;
    p.Title = session::gHospitalShortName + caption;
    return p;
}

void PrintGridReport(const TPrintParam& param, QWidget* parent)
{
    try {
        // The form lives inside the try block: when something throws, the form is destroyed and
        // the hourglass taken back before the message box opens.
        TfrmMZSF_PreviewSFRBB form;
        FillGridReport(form, param);
        form.preview(parent);
    } catch (const std::exception& e) {
        ui::message(parent, QStringLiteral("警告"), QStringLiteral("系统出现故障!请稍后重试!") + QString::fromUtf8(e.what()),
                    ui::Icon::Critical);
    }
}

} // namespace his::printing
