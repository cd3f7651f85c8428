/*
 * Keeps a sparse sheet of cells numbered from 1, with merges, sizes and borders, and turns it into
 * a JSON file, an .xlsx workbook or printable pages. A cell exists once a text or format has been
 * written to it; until then it reads as empty with the default format. fillGridSheet builds such a
 * sheet from a grid: it resets the sheet or loads a template, writes headings, captions, rows,
 * totals and footers downwards, and then sets MaxRow and MaxCol. Saving and both exports use these
 * two as limits, so they must be right before any output.
 */
#include "printing/ui/GridSheet.h"

#include "platform/core/Text.h"
#include "platform/report/ReportError.h"
#include "platform/report/SheetExport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

namespace his::printing {

// ---- cells ---------------------------------------------------------------------------------

const SheetCell* GridSheet::cell(int row, int column) const
{
    // Looks up without inserting, unlike setText and formatAt, so reading never makes the sheet
    // grow. Null means nothing was ever written there; a cell with only a format is returned with
    // an empty text.
    const auto it = m_cells.find({row, column});
    return it == m_cells.end() ? nullptr : &it->second;
}

QString GridSheet::text(int row, int column) const
{
    const SheetCell* c = cell(row, column);
    return c ? c->text : QString();
}

SheetFormat GridSheet::format(int row, int column) const
{
    const SheetCell* c = cell(row, column);
    return c ? c->format : SheetFormat{};
}

void GridSheet::setText(int row, int column, const QString& text) { m_cells[{row, column}].text = text; }

// Creates the cell when it is missing, so even asking for a format adds an entry that save will
// write if it lies within MaxRow and MaxCol.
SheetFormat& GridSheet::formatAt(int row, int column) { return m_cells[{row, column}].format; }

void GridSheet::merge(const SheetRange& range)
{
    // A range of one cell is dropped, so callers may pass a heading over a single column without
    // checking.
    if (range.bottom > range.top || range.right > range.left)
        m_merges.push_back(range);
}

const SheetRange* GridSheet::mergeAt(int row, int column) const
{
    // The first range added wins where two overlap, as merge does not check for that. The pointer
    // refers into the sheet's own list, so do not keep it across another merge.
    for (const SheetRange& m : m_merges)
        if (m.contains(row, column))
            return &m;
    return nullptr;
}

int GridSheet::columnWidth(int column) const
{
    // Widths count 1/256 of a character: 2560 is ten characters. A stored 0 is a real width, used
    // for hidden columns, and does not fall back to the default.
    const auto it = m_widths.find(column);
    return it == m_widths.end() ? DefaultColumnWidth : it->second;
}

int GridSheet::rowHeight(int row) const
{
    // Heights count twips, 1/20 of a point, so 300 is 15 points.
    const auto it = m_heights.find(row);
    return it == m_heights.end() ? DefaultRowHeight : it->second;
}

bool GridSheet::isNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

QString GridSheet::shownText(int row, int column) const
{
    const SheetCell* c = cell(row, column);
    if (!c)
        return {};
    // The number format applies to numeric text only; anything else is shown unchanged, whatever
    // its format says.
    if (!isNumber(c->text))
        return c->text;
    const double value = c->text.toDouble();
    // A fixed locale keeps commas and points the same on every machine: 1234.5 gives ¥1,234.50 as
    // currency and 1,234.50 as fixed, and 0.125 as percent gives 12.50%.
    const QLocale english(QLocale::English);
    switch (c->format.number) {
    case NumberFormat::General: return c->text;
    case NumberFormat::Currency: return QStringLiteral("¥") + english.toString(value, 'f', 2);
    case NumberFormat::Percent: return QString::number(value * 100, 'f', 2) + u'%';
    case NumberFormat::Fixed: return english.toString(value, 'f', 2);
    }
    return c->text;
}

void GridSheet::setOutline(const SheetRange& range, BorderLine line)
{
    // Writes only the outward sides and leaves the inner ones alone. A range of one cell gets all
    // four sides. Missing cells along the edge are created, so an empty border cell still has its
    // line.
    for (int c = range.left; c <= range.right; ++c) {
        formatAt(range.top, c).top = line;
        formatAt(range.bottom, c).bottom = line;
    }
    for (int r = range.top; r <= range.bottom; ++r) {
        formatAt(r, range.left).left = line;
        formatAt(r, range.right).right = line;
    }
}

void GridSheet::setInside(const SheetRange& range, BorderLine line)
{
    for (int r = range.top; r <= range.bottom; ++r)
        for (int c = range.left; c <= range.right; ++c) {
            // A line between two cells is written on both of them, as the lower side of one and
            // the upper side of the next. The outer sides of the range are not touched, so
            // setInside and setOutline can run in either order. Every cell of the range is
            // created.
            SheetFormat& f = formatAt(r, c);
            if (r > range.top)
                f.top = line;
            if (r < range.bottom)
                f.bottom = line;
            if (c > range.left)
                f.left = line;
            if (c < range.right)
                f.right = line;
        }
}

// ---- native file ---------------------------------------------------------------------------

namespace {

constexpr auto FileTag = "his-grid-sheet";

// Enumerations are stored as their integer values, so renumbering them would change the meaning of
// files already saved. The border order top, left, bottom, right has to match formatFromJson.
QJsonObject toJson(const SheetFormat& f)
{
    return QJsonObject{{"font", f.fontName},
                       {"size", f.fontSize},
                       {"bold", f.bold},
                       {"italic", f.italic},
                       {"underline", f.underline},
                       {"strikeout", f.strikeout},
                       {"h", int(f.horizontal)},
                       {"v", int(f.vertical)},
                       {"wrap", f.wrap},
                       {"number", int(f.number)},
                       {"borders", QJsonArray{int(f.top), int(f.left), int(f.bottom), int(f.right)}},
                       {"white", f.whiteFill}};
}

SheetFormat formatFromJson(const QJsonObject& o)
{
    // Starts from the defaults: a missing font, size or alignment keeps its default, while a
    // missing flag reads as false.
    SheetFormat f;
    f.fontName = o.value("font").toString(f.fontName);
    f.fontSize = o.value("size").toDouble(f.fontSize);
    f.bold = o.value("bold").toBool();
    f.italic = o.value("italic").toBool();
    f.underline = o.value("underline").toBool();
    f.strikeout = o.value("strikeout").toBool();
    f.horizontal = Qt::Alignment(o.value("h").toInt(int(f.horizontal)));
    f.vertical = Qt::Alignment(o.value("v").toInt(int(f.vertical)));
    f.wrap = o.value("wrap").toBool();
    // Clamped because a file may hold any integer: 7 becomes 3 and -1 becomes 0, so the cast gives
    // a value the switches handle. Border lines are clamped to 0 to 2 in the same way.
    f.number = NumberFormat(std::clamp(o.value("number").toInt(), 0, 3));
    const QJsonArray b = o.value("borders").toArray();
    auto line = [&](int i) { return BorderLine(std::clamp(b.at(i).toInt(), 0, 2)); };
    // Borders are taken only as a complete set of four; with any other count the default lines
    // stay.
    if (b.size() == 4) {
        f.top = line(0);
        f.left = line(1);
        f.bottom = line(2);
        f.right = line(3);
    }
    f.whiteFill = o.value("white").toBool();
    return f;
}

} // namespace

void GridSheet::save(const QString& path) const
{
    QJsonArray cells;
    for (const auto& [at, c] : m_cells) {
        // Cells past the limits remain in memory but are not written.
        if (at.first > MaxRow || at.second > MaxCol)
            continue;
        cells.append(QJsonObject{{"r", at.first}, {"c", at.second}, {"t", c.text}, {"f", toJson(c.format)}});
    }
    QJsonArray merges;
    for (const SheetRange& m : m_merges)
        merges.append(QJsonArray{m.top, m.left, m.bottom, m.right});
    // JSON object keys must be strings, so column and row numbers are turned into text here and
    // back with toInt in load.
    QJsonObject widths, heights;
    for (const auto& [c, w] : m_widths)
        widths.insert(QString::number(c), w);
    for (const auto& [r, h] : m_heights)
        if (r <= MaxRow)
            heights.insert(QString::number(r), h);
    // Only these values survive a round trip. Paper size, landscape, page breaks and the view
    // settings are not stored, so a loaded sheet has their defaults.
    const QJsonObject root{{"format", FileTag},  {"cells", cells},       {"merges", merges},
                           {"widths", widths},   {"heights", heights},   {"maxRow", MaxRow},
                           {"maxCol", MaxCol},   {"fixedRows", FixedRows}, {"printHeader", PrintHeader},
                           {"printFooter", PrintFooter}};
    QFile file(path);
    // The flush is checked as well as the write, because a buffered write can succeed and the disk
    // error show up only when the data goes out.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) < 0 || !file.flush())
        throw report::ReportError(QStringLiteral("无法写入 %1：%2").arg(path, file.errorString()));
}

GridSheet GridSheet::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw report::ReportError(QStringLiteral("无法读取 %1：%2").arg(path, file.errorString()));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // A document that is not an object gives an empty one here, so it fails the format test below
    // like a file with the wrong tag.
    const QJsonObject root = doc.object();
    if (error.error != QJsonParseError::NoError || root.value("format").toString() != QLatin1String(FileTag))
        throw report::ReportError(QStringLiteral("%1 不是表格文件").arg(path));
    GridSheet sheet;
    for (const QJsonValue& v : root.value("cells").toArray()) {
        const QJsonObject o = v.toObject();
        const int r = o.value("r").toInt(), c = o.value("c").toInt();
        // Positions start at 1. A missing "r" or "c" reads as 0, so it is refused here too, with
        // the whole file.
        if (r < 1 || c < 1)
            throw report::ReportError(QStringLiteral("%1 不是表格文件").arg(path));
        sheet.m_cells[{r, c}] = SheetCell{o.value("t").toString(), formatFromJson(o.value("f").toObject())};
    }
    for (const QJsonValue& v : root.value("merges").toArray()) {
        const QJsonArray m = v.toArray();
        sheet.merge({m.at(0).toInt(), m.at(1).toInt(), m.at(2).toInt(), m.at(3).toInt()});
    }
    const QJsonObject widths = root.value("widths").toObject();
    for (auto it = widths.begin(); it != widths.end(); ++it)
        sheet.m_widths[it.key().toInt()] = it.value().toInt();
    const QJsonObject heights = root.value("heights").toObject();
    for (auto it = heights.begin(); it != heights.end(); ++it)
        sheet.m_heights[it.key().toInt()] = it.value().toInt();
    sheet.MaxRow = std::max(1, root.value("maxRow").toInt(1));
    sheet.MaxCol = std::max(1, root.value("maxCol").toInt(1));
    sheet.FixedRows = root.value("fixedRows").toInt();
    sheet.PrintHeader = root.value("printHeader").toString();
    sheet.PrintFooter = root.value("printFooter").toString();
    return sheet;
}

// ---- .xlsx -----------------------------------------------------------------------------------

namespace {

QString excelFormat(NumberFormat f)
{
    switch (f) {
    case NumberFormat::General: return {};
    // The yuan sign is quoted to make it literal text in the format. These formats give the same
    // result as shownText; Excel's percent format multiplies by 100 itself, so the raw 0.125 is
    // written and shown as 12.50%.
    case NumberFormat::Currency: return QStringLiteral("\"¥\"#,##0.00");
    case NumberFormat::Percent: return QStringLiteral("0.00%");
    case NumberFormat::Fixed: return QStringLiteral("#,##0.00");
    }
    return {};
}

report::CellStyle cellStyle(const SheetFormat& f)
{
    report::CellStyle s;
    s.fontName = f.fontName;
    s.fontSize = f.fontSize;
    s.bold = f.bold;
    s.align = f.horizontal | f.vertical;
    s.wrap = f.wrap;
    // The workbook style has one border switch for the whole cell: a line on a single side turns
    // it on, and thin or double makes no difference.
    s.border = f.top != BorderLine::None || f.left != BorderLine::None || f.bottom != BorderLine::None ||
               f.right != BorderLine::None;
    s.numberFormat = excelFormat(f.number);
    return s;
}

} // namespace

void GridSheet::writeXlsx(const QString& path) const
{
    report::Sheet out;
    for (const auto& [at, c] : m_cells) {
        // A cell without text is left out together with its format, so its borders do not reach
        // the workbook.
        if (at.first > MaxRow || at.second > MaxCol || c.text.isEmpty())
            continue;
        const report::CellStyle style = cellStyle(c.format);
        if (isNumber(c.text))
            out.setNumber(at.first - 1, at.second - 1, c.text.toDouble(), style);
        else
            out.setText(at.first - 1, at.second - 1, c.text, style);
    }
    for (const SheetRange& m : m_merges)
        if (m.top <= MaxRow)
            out.merge(m.top - 1, m.left - 1, std::min(m.bottom, MaxRow) - 1, std::min(m.right, MaxCol) - 1);
    for (int c = 1; c <= MaxCol; ++c)
        out.setColumnWidth(c - 1, columnWidth(c) / 256.0);
    for (const auto& [r, h] : m_heights)
        if (r <= MaxRow)
            out.setRowHeight(r - 1, h / 20.0);
    report::writeXlsx(out, path);
}

// ---- pages -----------------------------------------------------------------------------------

namespace {

constexpr double MmPerCharacter = 1.852;   // 7 pixels at 96 dpi
constexpr double MmPerTwip = 25.4 / 1440.0;
constexpr double Margin = 10;

double lineWidth(BorderLine line) { return line == BorderLine::Double ? 0.5 : 0.2; }

} // namespace

report::Document GridSheet::toDocument(const QString& title) const
{
    // left[c] is the left edge of column c in unscaled millimetres and left[c + 1] its right edge.
    // Index 0 is unused, and the last column's right edge needs index MaxCol + 1, hence the two
    // extra entries.
    std::vector<double> left(size_t(MaxCol) + 2, 0.0);
    for (int c = 1; c <= MaxCol; ++c)
        left[size_t(c) + 1] = left[size_t(c)] + columnWidth(c) / 256.0 * MmPerCharacter;
    const double width = left[size_t(MaxCol) + 1];

    report::Paper paper{210, 297, QPageLayout::Portrait};
    if (PrintPaperSize == 8)
        paper = {297, 420, QPageLayout::Portrait};
    // A sheet too wide for the portrait page turns it even when landscape was not asked for: on
    // 210 mm paper that happens above 190 mm.
    if (PrintLandscape || width > paper.widthMm - 2 * Margin)
        paper.orientation = QPageLayout::Landscape;
    const QSizeF size = paper.sizeMm();
    // Shrinks only, and only across: row heights and fonts keep their size. On a landscape page
    // 297 mm wide, a sheet of 400 mm gets 277 / 400, about 0.69. The lower bound of 1 avoids
    // dividing by zero when all columns have width 0.
    const double scale = std::min(1.0, (size.width() - 2 * Margin) / std::max(width, 1.0));
    auto xOf = [&](int column) { return Margin + left[size_t(column)] * scale; };

    report::Document doc;
    doc.title = title;
    double y = size.height();   // forces the first page
    report::Page* page = nullptr;
    for (int r = 1; r <= MaxRow; ++r) {
        const double h = rowHeight(r) * MmPerTwip;
        // A requested break is ignored when the row already stands at the top of a page, which
        // would otherwise leave an empty page.
        if (!page || y + h > size.height() - Margin || (pageBreakBefore(r) && y > Margin)) {
            doc.pages.emplace_back();
            // Taken again after every added page, because growing the list may move the pages and
            // leave the old pointer dangling.
            page = &doc.pages.back();
            page->paper = paper;
            y = Margin;
        }
        for (int c = 1; c <= MaxCol; ++c) {
            const SheetCell* cell = this->cell(r, c);
            const SheetRange* merged = mergeAt(r, c);
            // The top left cell draws for the whole merged range; the others are skipped with
            // their text and borders.
            if (merged && (merged->top != r || merged->left != c))
                continue;
            const int right = merged ? std::min(merged->right, MaxCol) : c;
            double bottom = y + h;
            if (merged)
                for (int rr = r + 1; rr <= std::min(merged->bottom, MaxRow); ++rr)
                    bottom += rowHeight(rr) * MmPerTwip;
            const QRectF box(xOf(c), y, xOf(right + 1) - xOf(c), bottom - y);
            if (!cell)
                continue;
            const SheetFormat& f = cell->format;
            // Columns of width 0, such as hidden grid columns, put no text on the page.
            if (!cell->text.isEmpty() && box.width() > 0) {
                report::TextItem t;
                t.name = QStringLiteral("R%1C%2").arg(r).arg(c);
                t.rect = box.adjusted(0.5, 0, -0.5, 0);
                t.text = shownText(r, c);
                t.font = report::TextFont{f.fontName, f.fontSize, f.bold, f.italic, f.underline};
                t.align = f.horizontal | f.vertical;
                t.wrap = f.wrap;
                t.clip = true;
                page->items.emplace_back(t);
            }
            auto edge = [&](BorderLine line, QPointF from, QPointF to) {
                if (line != BorderLine::None)
                    page->items.emplace_back(report::LineItem{from, to, lineWidth(line)});
            };
            // For a merged range these lines run around the whole box but come from the format of
            // its top left cell alone.
            edge(f.top, box.topLeft(), box.topRight());
            edge(f.bottom, box.bottomLeft(), box.bottomRight());
            edge(f.left, box.topLeft(), box.bottomLeft());
            edge(f.right, box.topRight(), box.bottomRight());
        }
        y += h;
    }
    return doc;
}

// ---- fill ------------------------------------------------------------------------------------

namespace {

// Height of a heading or footer line that wraps when the sheet is too narrow for it.
int wrappedHeight(const QString& text, int sheetWidth, int perLine)
{
    // Allows 310 width units per GBK byte. A sheet 31000 wide holds 100 bytes a line, so 250 bytes
    // at 400 per line give 2 * 400 + 400 = 1200. Below 310, as with a pivot whose sheetWidth stays
    // 0, one line is assumed, which also avoids dividing by zero.
    const int bytesPerLine = sheetWidth / 310;
    return bytesPerLine > 0 ? text::gbkLength(text) / bytesPerLine * perLine + perLine : perLine;
}

// Used for alignment only and looser than isNumber: a date like 2024-01-02 passes, and so does an
// empty text.
bool looksNumeric(const QString& text)
{
    for (const QChar ch : text)
        if (!ch.isDigit() && ch != u'.' && ch != u'-')
            return false;
    return true;
}

// The pivot's cells from its first heading row but one, two rows lower on the sheet; its totals in
// Chinese, and the top heading row merged over the columns each heading spans. The last row
// written.
int copyPivot(GridSheet& sheet, const PivotCells& p, int columns)
{
    // Pivot indices count from the first data cell, so headings lie at 0 and below. With 10 rows
    // of which 2 are fixed, the last data row is 7.
    const int lastDataRow = p.rowCount - p.fixedRows - 1;
    const int lastDataColumn = p.columnCount - p.fixedColumns - 1;
    for (int r = 1 - p.fixedRows; r <= p.rowCount - 1; ++r) {
        for (int c = 1 - p.fixedColumns; c <= p.columnCount - 1; ++c) {
            // The first row copied, 1 - fixedRows, lands on sheet row 3, and column 1 -
            // fixedColumns on sheet column 1. With 10 rows and 2 fixed, data row 7 lands on row
            // 11, which is the rowCount + 1 returned below.
            const int row = r + p.fixedRows + 2, column = c + p.fixedColumns;
            if (column < 1 || column > columns)
                continue;
            QString text = p.cell(r, c);
            if (text == u"Sum")
                text = c == lastDataColumn || r == lastDataRow ? QStringLiteral("合计") : QStringLiteral("小计");
            sheet.setText(row, column, text);
            SheetFormat& f = sheet.formatAt(row, column);
            f.horizontal = Qt::AlignLeft;
            f.vertical = Qt::AlignVCenter;
            f.bold = false;
            f.wrap = false;
            f.fontName = QStringLiteral("宋体");
        }
    }
    // Walks from right to left so that each heading knows where the next one begins. With 7
    // columns and headings in 2 and 5, column 5 is merged over 5 to 7 and column 2 over 2 to 4.
    // Column 1 is left out.
    int nextFilled = columns + 1;
    for (int c = columns; c >= 2; --c) {
        if (sheet.text(3, c).isEmpty())
            continue;
        sheet.merge({3, c, 3, nextFilled - 1});
        sheet.formatAt(3, c).bold = true;
        nextFilled = c;
    }
    return p.rowCount + 1;
}

void headingLine(GridSheet& sheet, int row, int columns, const QString& text, double size, bool bold, int height)
{
    sheet.setText(row, 1, text);
    sheet.merge({row, 1, row, std::max(columns, 1)});
    SheetFormat& f = sheet.formatAt(row, 1);
    f.horizontal = Qt::AlignLeft;
    f.vertical = Qt::AlignVCenter;
    f.wrap = true;
    f.fontSize = size;
    f.bold = bold;
    sheet.setRowHeight(row, height);
}

} // namespace

FillResult fillGridSheet(GridSheet& sheet, const TGridData& data, const QString& templatePath)
{
    FillResult result;
    // Drops everything from an earlier fill. A template path that does not exist is no error and
    // gives this empty sheet, while an unreadable template ends the fill.
    sheet = GridSheet{};
    if (!templatePath.isEmpty() && QFileInfo::exists(templatePath)) {
        try {
            sheet = GridSheet::load(templatePath);
        } catch (const std::exception& e) {
            result.status = FillResult::Status::TemplateUnreadable;
            result.detail = QString::fromUtf8(e.what());
            return result;
        }
    }

    // Despite its name this is the number of the first data row. Title and subtitle give 4: title
    // in row 1, subtitle in 2, captions in 3, data from 4. With neither it is 2, and a third
    // heading adds one more.
    int headerRows = data.Title.isEmpty() ? 3 : 4;
    if (data.Subtitle.isEmpty())
        --headerRows;
    if (!data.Heading3.isEmpty())
        ++headerRows;
    result.headerRows = headerRows;
    const int captionRow = headerRows - 1;

    GridData grid;
    if (data.Grid)
        grid = data.Grid();
    else
        grid.kind = GridKind::Unknown;
    if (grid.kind == GridKind::Unknown) {
        result.status = FillResult::Status::UnknownGrid;
        return result;
    }
    const bool pivot = grid.kind == GridKind::Pivot;
    // A pivot gives one sheet column per pivot column but its last, without captions.
    const int columns = pivot ? std::max(grid.pivot.columnCount - 1, 0) : int(grid.columns.size());
    int sheetWidth = 0;
    // Column captions: centred, bold, wrapped, in 宋体.
    const auto captionFormat = [&](int column, int fontSize) {
        SheetFormat& f = sheet.formatAt(captionRow, column);
        f.horizontal = Qt::AlignHCenter;
        f.vertical = Qt::AlignVCenter;
        f.bold = true;
        f.wrap = true;
        f.fontName = QStringLiteral("宋体");
        f.fontSize = fontSize;
    };
    for (int i = 0; pivot && i < columns; ++i) {
        sheet.setColumnWidth(i + 1, grid.pivot.defaultColumnWidth * 20);
        captionFormat(i + 1, grid.pivot.labelFontSize + 3);
    }
    for (int i = 0; !pivot && i < columns; ++i) {
        const GridColumn& col = grid.columns[size_t(i)];
        // A hidden column keeps its place with width 0, so grid column i is sheet column i + 1
        // throughout.
        if (!col.visible) {
            sheet.setColumnWidth(i + 1, 0);
            continue;
        }
        sheet.setColumnWidth(i + 1, col.widthPx * 38);
        sheet.setText(captionRow, i + 1, col.title);
        captionFormat(i + 1, grid.titleFontSize);
        sheetWidth += col.widthPx * 38;
    }
    result.sheetWidth = sheetWidth;

    // Next free heading row; each heading present takes one, so absent ones leave no gap above the
    // captions.
    int row = 1;
    if (!data.Title.isEmpty()) {
        sheet.setRowHeight(1, 600);
        sheet.setRowHeight(2, 400);
        sheet.setText(1, 1, data.Title);
        sheet.merge({1, 1, 1, std::max(columns, 1)});
        SheetFormat& f = sheet.formatAt(1, 1);
        f.horizontal = Qt::AlignHCenter;
        f.vertical = Qt::AlignVCenter;
        f.bold = true;
        f.wrap = true;
        f.fontSize = 16;
        ++row;
    }
    for (const QString& text : {data.Subtitle, data.Heading3}) {
        if (text.isEmpty())
            continue;
        sheet.setRowHeight(captionRow, 500);
        headingLine(sheet, row, columns, text, 11, false, wrappedHeight(text, sheetWidth, 400));
        ++row;
    }
    // Stays set only when the fill ends early for lack of rows. A complete fill clears it again,
    // having written the footers as rows of the sheet.
    sheet.PrintFooter = data.Footer1;
    sheet.DefaultFontName = QStringLiteral("宋体");
    sheet.FixedRow = 1;
    sheet.FixedRows = headerRows - 1;

    int lastRow = captionRow;
    // Headings and captions are already in place here, but borders and the MaxRow and MaxCol
    // limits are not set on this way out.
    if (pivot ? grid.pivot.sourceRows <= 0 : grid.rows.empty()) {
        result.status = FillResult::Status::NoRows;
        result.lastRow = lastRow;
        return result;
    }
    if (pivot)
        lastRow = copyPivot(sheet, grid.pivot, columns);
    for (size_t r = 0; !pivot && r < grid.rows.size(); ++r) {
        const int at = headerRows + int(r);
        for (int c = 0; c < columns; ++c) {
            const GridColumn& col = grid.columns[size_t(c)];
            if (!col.visible)
                continue;
            const QString text = c < grid.rows[r].size() ? grid.rows[r][c].trimmed() : QString();
            sheet.setText(at, c + 1, text);
            SheetFormat& f = sheet.formatAt(at, c + 1);
            f.vertical = Qt::AlignVCenter;
            f.bold = false;
            f.wrap = false;
            f.fontName = QStringLiteral("宋体");
            f.fontSize = col.fontSize;
            f.horizontal = grid.kind == GridKind::Extended && looksNumeric(text) ? Qt::AlignRight : Qt::AlignLeft;
        }
        lastRow = at;
    }
    // Reached only when there are data rows. Hidden columns get a total too, in their column of
    // width 0. A sum without a value leaves an empty cell.
    if (grid.kind == GridKind::Extended && grid.sumListActive) {
        ++lastRow;
        for (int c = 0; c < columns; ++c) {
            const GridColumn& col = grid.columns[size_t(c)];
            QString text;
            if ((col.footer.kind == GridFooter::Kind::Sum || col.footer.kind == GridFooter::Kind::Count) &&
                col.footer.value)
                text = col.footer.value->plainText();
            else if (col.footer.kind == GridFooter::Kind::Static)
                text = col.footer.text;
            sheet.setText(lastRow, c + 1, text);
            SheetFormat& f = sheet.formatAt(lastRow, c + 1);
            f.horizontal = Qt::AlignRight;
            f.vertical = Qt::AlignVCenter;
            f.bold = false;
            f.wrap = false;
            f.fontName = QStringLiteral("宋体");
            f.fontSize = col.fontSize;
        }
    }
    for (const QString& footer : {data.Footer1, data.Footer2, data.Footer3}) {
        if (footer.trimmed().isEmpty())
            continue;
        ++lastRow;
        headingLine(sheet, lastRow, columns, footer, 11, false, wrappedHeight(footer, sheetWidth, 300));
    }

    sheet.TopRow = 1;
    sheet.LeftCol = 1;
    sheet.MaxCol = std::max(columns, 1);
    // One more than the last written row, to take in the thin row below the table; the borders end
    // at lastRow.
    sheet.MaxRow = lastRow + 1;
    for (int r = headerRows; r <= lastRow; ++r)
        sheet.setRowHeight(r, 300);
    sheet.setRowHeight(lastRow + 1, 2);   // the spacer row, not saved
    sheet.ShowTabs = false;
    // The frame starts at the captions, so the heading rows above get no grid lines.
    const SheetRange table{captionRow, 1, lastRow, sheet.MaxCol};
    sheet.setOutline(table, BorderLine::Thin);
    sheet.setInside(table, BorderLine::Thin);
    SheetFormat& first = sheet.formatAt(1, 1);
    first.left = first.right = first.bottom = BorderLine::None;
    first.top = BorderLine::Thin;
    sheet.PrintHeader.clear();
    sheet.PrintFooter.clear();
    sheet.AllowInCellEditing = false;
    sheet.ShowEditBar = false;
    sheet.ShowGridLines = false;
    sheet.formatRange({1, 1, lastRow, sheet.MaxCol}, [](SheetFormat& f) { f.whiteFill = true; });
    sheet.setOutline({1, 1, 1, 1}, BorderLine::Thin);
    result.lastRow = lastRow;
    return result;
}

} // namespace his::printing
