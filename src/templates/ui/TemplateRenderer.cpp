/*
 * Draws a print template record by record into a report::Document and, while exportEnabled is set,
 * collects the same titles and grid cells for a spreadsheet. The calls run in the order
 * SetPaperSize, BeginDoc, RenderRecord per master row, EndDoc; sheet() then lays out what was
 * collected. Positions stay in template units until an item is built, and items reach the document
 * through page(), which opens pages late. A grid is split into column bands, and each band runs
 * through the detail rows again, with page and total sums kept in the grid's columns.
 */
#include "templates/ui/TemplateRenderer.h"

#include "platform/core/Text.h"
#include "platform/report/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace his::templates {

namespace {

// Template lengths are tenths of a millimetre, so 2100 units span a 210 mm sheet. Font metrics are
// converted back into units to be comparable with box sizes.
constexpr double UnitMm = 0.1;

QRectF mm(const QRectF& units)
{
    return {units.x() * UnitMm, units.y() * UnitMm, units.width() * UnitMm, units.height() * UnitMm};
}

Qt::Alignment horizontal(int a)
{
    return a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

// Here 0 is top and 1 is bottom, while in horizontal() 0 is left and 1 is right. Other values fall
// back to the middle here, but to left there.
Qt::Alignment vertical(int a)
{
    return a == 0 ? Qt::AlignTop : a == 1 ? Qt::AlignBottom : Qt::AlignVCenter;
}

// GBK counts a Chinese character as two bytes and an ASCII one as one, so bytes times half a wide
// character's width estimates the printed width without a layout pass.
int byteLength(const QString& text)
{
    return text::gbkLength(text);
}

} // namespace

// The low byte is red, then green, then blue: 0x0000FF gives red, 0xFF0000 blue. A value outside 0
// to 0xFFFFFF gives an invalid QColor, on which the drawing methods keep the item's default colour
// and fill() paints nothing.
QColor templateColor(qint64 stored)
{
    if (stored < 0 || stored > 0xFFFFFF)
        return {};
    return QColor(int(stored & 0xFF), int((stored >> 8) & 0xFF), int((stored >> 16) & 0xFF));
}

// A size of zero or less becomes 9 points, and an empty name keeps TextFont's own family. The
// colour is not carried over, so each text drawing method sets it on the item itself.
report::TextFont pageFont(const TemplateFont& font)
{
    report::TextFont f;
    if (!font.name.isEmpty())
        f.family = font.name;
    f.pointSize = font.size > 0 ? font.size : 9;
    f.bold = font.bold;
    f.italic = font.italic;
    return f;
}

double PageFontMetrics::wideCharWidth(const TemplateFont& font) const
{
    return report::textWidthMm(pageFont(font), QStringLiteral("高")) / UnitMm;
}

// Line spacing is used, so a number of lines times this value gives the height of a wrapped block.
double PageFontMetrics::charHeight(const TemplateFont& font) const
{
    return report::lineSpacingMm(pageFont(font)) / UnitMm;
}

TemplateRenderer::TemplateRenderer(TPrintTemplate& t, const TemplateFontMetrics& metrics) : m_t(t), m_metrics(metrics) {}

// Width and height fall back to A4 separately when not positive. Must run before BeginDoc, which
// opens the first page with m_paper, and before RenderRecord, which derives the cell sizes from
// it.
void TemplateRenderer::SetPaperSize(int widthMm, int heightMm)
{
    m_paper.widthMm = widthMm > 0 ? widthMm : 210;
    m_paper.lengthMm = heightMm > 0 ? heightMm : 297;
    m_paper.orientation = m_t.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The export lists must be emptied along with the pages: drawItems() fills m_exportTitles only
// while it is empty, so titles of an earlier run would otherwise stay.
void TemplateRenderer::BeginDoc()
{
    m_doc = report::Document();
    m_doc.title = QStringLiteral("栖梧科技票据打印");
    m_doc.pages.push_back(report::Page{m_paper, {}});
    m_breakPending = false;
    m_exportRowOrder.clear();
    m_exportCells.clear();
    m_exportTitles.clear();
}

// Only notes the break; page() carries it out at the next drawing. A break after the last drawn
// item therefore leaves no blank page, and two calls in a row give one break.
void TemplateRenderer::NewPage()
{
    m_breakPending = true;
}

void TemplateRenderer::EndDoc()
{
    m_breakPending = false;
    // A document begun and never drawn on has no pages.
    if (m_doc.pages.size() == 1 && m_doc.pages.front().items.empty())
        m_doc.pages.clear();
}

// Adds the first page if there is none, then carries out a pending break. Fetch the page anew for
// each item, since a later call may add another one. currentPage becomes the page count, so it
// starts at 1.
report::Page& TemplateRenderer::page()
{
    if (m_doc.pages.empty())
        m_doc.pages.push_back(report::Page{m_paper, {}});
    if (m_breakPending) {
        m_breakPending = false;
        m_doc.pages.push_back(report::Page{m_paper, {}});
    }
    m_t.currentPage = int(m_doc.pages.size());
    return m_doc.pages.back();
}

void TemplateRenderer::line(double x1, double y1, double x2, double y2, double width, qint64 color)
{
    report::LineItem l{{x1 * UnitMm, y1 * UnitMm}, {x2 * UnitMm, y2 * UnitMm}, width * UnitMm};
    if (const QColor c = templateColor(color); c.isValid())
        l.color = c;
    page().items.emplace_back(std::move(l));
}

// Returns before page() when there is nothing to paint, so an empty fill cannot trigger a pending
// page break.
void TemplateRenderer::fill(const QRectF& box, qint64 color)
{
    const QColor c = templateColor(color);
    if (!c.isValid() || box.width() <= 0 || box.height() <= 0)
        return;
    report::BoxItem b{mm(box)};
    b.fill = c;
    b.outline = false;
    page().items.emplace_back(std::move(b));
}

// Places the text as given, without measuring it or reducing the font; fitText() does that for
// grid cells.
void TemplateRenderer::drawText(const QRectF& box, const QString& text, const TemplateFont& font, int hAlign, int vAlign)
{
    if (text.isEmpty())
        return;
    report::TextItem t;
    t.rect = mm(box);
    t.text = text;
    t.font = pageFont(font);
    t.align = horizontal(hAlign) | vertical(vAlign);
    if (const QColor c = templateColor(font.color); c.isValid())
        t.color = c;
    page().items.emplace_back(std::move(t));
}

// Spreads the text over the box in equal slots, one character centred in each. The slot is cut to
// whole units: a width of 100 with 3 characters gives slots of 33 and leaves 1 unit free at the
// right.
void TemplateRenderer::drawDispersed(const QRectF& box, const QString& text, const TemplateFont& font, int vAlign)
{
    const qsizetype n = text.size();
    if (n == 0)
        return;
    const double slot = std::trunc(box.width() / double(n));
    for (qsizetype i = 0; i < n; ++i)
        drawText(QRectF(box.left() + slot * double(i), box.top(), slot, box.height()), text.mid(i, 1), font, 2, vAlign);
}

// Collects one spreadsheet title line per height on the page. Texts whose tops differ by less than
// 20 units (2 mm) join the line found first, which keeps its own font and top: 100 and 115 join,
// 100 and 120 do not. Joined texts follow drawing order, not their position from left to right.
void TemplateRenderer::addTitle(const QString& text, const TemplateFont& font, int top, int height)
{
    for (Title& t : m_titles)
        if (std::abs(t.top - top) < 20) {
            t.text += QStringLiteral("    ") + text;
            return;
        }
    const bool above = !m_t.grids.empty() && top < m_t.grids.front().top;
    m_titles.push_back({text, font.size, font.bold, top, height, above});
}

// Draws the template's free lines, labels and edits shifted by the origin of the page or cell. An
// item must be visual in either case; showAll only overrides its print flag.
void TemplateRenderer::drawItems(Origin o, bool showAll)
{
    m_titles.clear();
    // Called for its side effect: a pending break is carried out and currentPage updated before
    // the label and edit texts are asked for.
    page();
    for (const TxxLine& l : m_t.lines) {
        if (!l.visual || !(showAll || l.print))
            continue;
        const double x = o.x + l.left, y = o.y + l.top;
        if (l.direction == 1)
            line(x, y, x + l.length, y, 2, l.color);
        else
            line(x, y, x, y + l.length, 2, l.color);
    }
    auto draw = [&](const TxxItem& item, const QString& text) {
        const QRectF box(o.x + item.left, o.y + item.top, item.width, item.height);
        if (item.disperse)
            drawDispersed(box, text, item.font, item.vAlign);
        else
            drawText(box, text, item.font, item.hAlign, item.vAlign);
        addTitle(text, item.font, item.top, item.height);
    };
    for (const TxxLabel& l : m_t.labels)
        if (l.visual && (showAll || l.print))
            draw(l, m_t.LabelText(l));
    for (const TxxEdit& e : m_t.edits)
        if (e.visual && (showAll || e.print))
            draw(e, m_t.EditText(e));
    std::sort(m_titles.begin(), m_titles.end(), [](const Title& a, const Title& b) { return a.top < b.top; });
    // Only the first drawing that yields titles is kept, so repeated pages and cells do not repeat
    // them in the sheet.
    if (exportEnabled && m_exportTitles.empty())
        m_exportTitles = m_titles;
}

// Fits a text into a cell by trying again with a font one size smaller until it fits or size 6 is
// reached. Box and font are copies, so the caller's font is untouched. Every retry lowers the size
// and requires it to be above 6, which is what ends the loop.
void TemplateRenderer::fitText(QRectF box, const QString& text, TemplateFont font, int align)
{
    if (text.isEmpty())
        return;
    for (;;) {
        const double w2 = m_metrics.wideCharWidth(font), h = m_metrics.charHeight(font);
        if (h > box.height() && font.size > 6) {
            --font.size;
            continue;
        }
        const double estimate = byteLength(text) * w2 / 2;
        if (estimate > box.width() && box.width() > 0) {
            // Estimates the wrapped height. With an estimate of 300, a width of 200 and h of 40,
            // two lines need 80; a box 100 high leaves an overflow of -20, a box 60 high one of
            // 20, which asks for a smaller font.
            const double lines = std::ceil(estimate / box.width());
            const double overflow = lines * h - box.height();
            if (overflow > 0 && font.size > 6) {
                --font.size;
                continue;
            }
            QString shown = text;
            if (overflow > 0) {
                // At the smallest size: what fits, then an ellipsis.
                const int fitLines = std::max(1, int(box.height() / h));
                // Two bytes are held back for the ellipsis. One line of width 200 with w2 of 20
                // holds 20 bytes, so 18 remain, or nine Chinese characters. If not even the first
                // character fits, the ellipsis stands alone.
                const int bytes = int(fitLines * box.width() / (w2 / 2)) - 2;
                QString cut;
                for (const QChar c : text) {
                    if (text::gbkLength(cut + c) > bytes)
                        break;
                    cut += c;
                }
                shown = cut + QStringLiteral("…");
            } else {
                // A negative overflow is spare height; moving the top down by half of it centres
                // the block vertically. With -20 the top moves by 10.
                box.setTop(box.top() + (-overflow) / 2);
            }
            report::TextItem t;
            t.rect = mm(box);
            t.text = shown;
            t.font = pageFont(font);
            t.align = horizontal(align) | Qt::AlignTop;
            t.wrap = true;
            // The line count is only an estimate, so clipping keeps a longer real layout from
            // running into neighbouring cells.
            t.clip = true;
            if (const QColor c = templateColor(font.color); c.isValid())
                t.color = c;
            page().items.emplace_back(std::move(t));
            return;
        }
        // A single line is centred by hand and gets a box exactly h high. If h still exceeds the
        // cell at the smallest size, the difference is negative and the text sticks out equally
        // above and below.
        box.setTop(box.top() + (box.height() - h) / 2);
        report::TextItem t;
        t.rect = mm(QRectF(box.left(), box.top(), box.width(), h));
        t.text = text;
        t.font = pageFont(font);
        t.align = horizontal(align) | Qt::AlignTop;
        if (const QColor c = templateColor(font.color); c.isValid())
            t.color = c;
        page().items.emplace_back(std::move(t));
        return;
    }
}

// Draws the current master record and prepares the place for the next. Model 0 gives each record
// its own page; model 1 fills cells from left to right, then downwards, with column and row kept
// by the caller between calls. Other models draw nothing.
void TemplateRenderer::RenderRecord(int& column, int& row, bool showAll)
{
    const int cols = m_t.modelColCount > 0 ? m_t.modelColCount : 1;
    const int rows = m_t.modelRowCount > 0 ? m_t.modelRowCount : 1;
    if (m_t.model == 0) {
        if (m_t.grids.empty())
            drawItems({}, showAll);
        else
            renderGridPages(m_t.grids.front(), showAll, nullptr, nullptr);
        // Looks one record ahead to decide on the break, then steps back so that the caller still
        // stands on the record just drawn. After the last record there is no step back, and
        // MainData stays at its end.
        if (m_t.MainData.isOpen()) {
            m_t.MainData.next();
            if (!m_t.MainData.eof()) {
                NewPage();
                m_t.MainData.prior();
            }
        }
    } else if (m_t.model == 1) {
        // Cell sizes in units, rounded down: 210 mm over 2 columns gives 1050, 297 mm over 4 rows
        // gives 742.
        const double cw = std::floor(m_paper.widthMm * 10 / cols), ch = std::floor(m_paper.lengthMm * 10 / rows);
        if (m_t.grids.empty()) {
            drawItems({column * cw, row * ch}, showAll);
            ++column;
            if (column >= cols) {
                column = 0;
                ++row;
                if (m_t.MainData.isOpen()) {
                    m_t.MainData.next();
                    if (!m_t.MainData.eof()) {
                        if (row >= rows) {
                            row = 0;
                            NewPage();
                        }
                        m_t.MainData.prior();
                    }
                }
            }
        } else {
            renderGridPages(m_t.grids.front(), showAll, &column, &row);
        }
    }
}

// Splits the columns into bands that fit the grid width, as inclusive index pairs. Fixed columns
// repeat in each band and use up width there. With a width of 1000, a fixed column of 200 and
// three free ones of 400, the bands are (0,2) and (3,3). Without free columns or a positive width
// there is a single band.
std::vector<std::pair<int, int>> TemplateRenderer::bands(const TxxGrid& grid) const
{
    const int n = int(grid.columns.size());
    std::vector<std::pair<int, int>> out;
    bool anyFree = false;
    for (const TxxGridCol& c : grid.columns)
        anyFree = anyFree || (c.drawable() && !c.fixed);
    if (!anyFree || grid.width <= 0)
        return {{0, n - 1}};
    int start = 0;
    while (start < n) {
        int end = -1;
        double total = 0;
        bool full = false;
        for (int i = 0; i < n && !full; ++i) {
            const TxxGridCol& c = grid.columns[size_t(i)];
            if (!c.drawable() || (!c.fixed && i < start))
                continue;
            // The band can only be full once it holds a free column. So a column wider than the
            // grid is still accepted as the first one, and each band moves start forward.
            if (total + c.width > grid.width && (end >= start)) {
                full = true;
                break;
            }
            total += c.width;
            if (!c.fixed)
                end = i;
        }
        if (end < start) {
            // A column wider than the grid still gets a band of its own.
            for (int i = start; i < n && end < start; ++i)
                if (grid.columns[size_t(i)].drawable() && !grid.columns[size_t(i)].fixed)
                    end = i;
            if (end < start)
                break;
        }
        out.emplace_back(start, end);
        start = end + 1;
        // Without this check, trailing hidden or fixed columns would open one more band with no
        // new data.
        bool more = false;
        for (int i = start; i < n; ++i)
            more = more || (grid.columns[size_t(i)].drawable() && !grid.columns[size_t(i)].fixed);
        if (!more)
            break;
    }
    return out;
}

std::vector<int> TemplateRenderer::drawnColumns(const TxxGrid& grid, std::pair<int, int> band) const
{
    std::vector<int> out;
    for (int i = 0; i < int(grid.columns.size()); ++i) {
        const TxxGridCol& c = grid.columns[size_t(i)];
        if (c.drawable() && (c.fixed || (i >= band.first && i <= band.second)))
            out.push_back(i);
    }
    return out;
}

// Prints the detail rows of the current master record, band after band. The labels are drawn
// inside the row loop, so they repeat on each page, and a grid without rows adds no page. With
// column and row given, each grid page takes the next cell instead of a new sheet.
void TemplateRenderer::renderGridPages(TxxGrid& grid, bool showAll, int* column, int* row)
{
    TemplateData& data = m_t.GridData;
    if (!data.isOpen() || !grid.visual)
        return;
    if (!grid.masterField.isEmpty() && m_t.MainData.isOpen() && m_t.MainData.hasColumn(grid.masterField)
        && data.hasColumn(grid.masterField)) {
        // Limits the detail rows to those of the current master record; with no current record the
        // filter value is an empty string.
        const db::Row* main = m_t.MainData.current();
        data.setFilter(grid.masterField, main ? main->str(grid.masterField) : QString());
    }
    const double cw = column ? std::floor(m_paper.widthMm * 10 / std::max(1, m_t.modelColCount)) : 0;
    const double ch = column ? std::floor(m_paper.lengthMm * 10 / std::max(1, m_t.modelRowCount)) : 0;
    const int cols = std::max(1, m_t.modelColCount), rows = std::max(1, m_t.modelRowCount);
    const auto bandList = bands(grid);
    bool firstPage = true;
    for (size_t b = 0; b < bandList.size(); ++b) {
        // Each band starts again at the first row. Restarting m_dataRowIndex gives the same row
        // the same export id in each band, so the columns of later bands land beside the earlier
        // ones.
        data.first();
        m_dataRowIndex = 0;
        m_bandPage = 0;
        // Clears the counts and sums left by the previous band or record but keeps the configured
        // footer texts.
        for (TxxGridCol& c : grid.columns)
            c.page = {c.page.text, 0, 0}, c.total = {c.total.text, 0, 0};
        const std::vector<int> cols_ = drawnColumns(grid, bandList[b]);
        while (!data.eof()) {
            Origin o;
            if (column) {
                // The wrap is done just before drawing, not after, so a grid that ends in the last
                // cell does not ask for a page it may not need.
                if (*column >= cols) {
                    *column = 0;
                    ++*row;
                }
                if (*row >= rows) {
                    *row = 0;
                    NewPage();
                }
                o = {*column * cw, *row * ch};
            } else if (!firstPage) {
                NewPage();
            }
            firstPage = false;
            ++m_bandPage;
            drawItems(o, showAll);
            const bool header = showAll || grid.printHeader;
            if (header)
                drawHeader(grid, cols_, o, showAll);
            if (showAll || grid.printDetail)
                drawRows(grid, cols_, o, showAll, header, int(b));
            else
                while (!data.eof())
                    data.next();
            if (column)
                ++*column;
        }
    }
}

// Draws the header and merges neighbouring cells with equal captions, first downwards, then to the
// right. Heads {X, a} and {X, b} in two columns give one X across both, while {No, No} gives one
// cell two levels high. The drawn flags stop a merged head from being drawn again and are reset
// for each page.
double TemplateRenderer::drawHeader(TxxGrid& grid, const std::vector<int>& cols, Origin o, bool showAll)
{
    const int levels = std::max(1, grid.levels());
    const double top = o.y + grid.top;
    for (TxxGridCol& c : grid.columns)
        for (TGridHead& h : c.heads)
            h.drawn = false;
    std::vector<double> xs;
    double x = o.x + grid.left;
    for (int i : cols) {
        xs.push_back(x);
        x += grid.columns[size_t(i)].width;
    }
    const double right = x;
    const bool vline = showAll || grid.printVLine, hline = showAll || grid.printHLine;
    for (size_t k = 0; k < cols.size(); ++k) {
        TxxGridCol& c = grid.columns[size_t(cols[k])];
        for (int lvl = 0; lvl < int(c.heads.size()); ++lvl) {
            if (c.heads[size_t(lvl)].drawn)
                continue;
            const QString caption = c.heads[size_t(lvl)].caption;
            int down = 1;
            while (lvl + down < int(c.heads.size()) && !c.heads[size_t(lvl + down)].drawn
                   && c.heads[size_t(lvl + down)].caption == caption)
                ++down;
            for (int d = 0; d < down; ++d)
                c.heads[size_t(lvl + d)].drawn = true;
            double width = c.width;
            for (size_t j = k + 1; j < cols.size(); ++j) {
                TxxGridCol& n = grid.columns[size_t(cols[j])];
                if (lvl >= int(n.heads.size()) || n.heads[size_t(lvl)].drawn || n.heads[size_t(lvl)].caption != caption)
                    break;
                for (int d = 0; d < down && lvl + d < int(n.heads.size()) && n.heads[size_t(lvl + d)].caption == caption; ++d)
                    n.heads[size_t(lvl + d)].drawn = true;
                width += n.width;
            }
            const QRectF cell(xs[k], top + lvl * grid.fixHeight, width, grid.fixHeight * down);
            // Leaves 4 units free at the left and top and 2 at the right and bottom, so the fill
            // does not cover the grid lines.
            const QRectF inset(cell.left() + 4, cell.top() + 4, cell.width() - 6, cell.height() - 6);
            fill(inset, grid.fixColor);
            fitText(inset, caption, grid.headerFont, vline ? 2 : c.align);
            if (vline)
                line(cell.right(), cell.top(), cell.right(), cell.bottom(), 1, grid.lineColor);
            if (hline)
                line(cell.left(), cell.bottom(), cell.right(), cell.bottom(), 1, grid.lineColor);
        }
        // Captions are exported once per band, unmerged, so each column keeps its own text on each
        // level.
        if (exportEnabled && m_bandPage == 1)
            for (int lvl = 0; lvl < int(c.heads.size()); ++lvl)
                exportCell(QStringLiteral("h%1").arg(lvl), cols[k], c.heads[size_t(lvl)].caption);
    }
    const double bottom = top + grid.fixHeight * levels;
    const double left = o.x + grid.left;
    bool group = false;
    for (const TxxGridCol& c : grid.columns)
        group = group || c.isGroupColumn();
    // Style 0 gives a border of 1 unit (0.1 mm), style 1 one of 4 units (0.4 mm).
    const double border = grid.borderStyle * 3 + 1;
    if (vline) {
        line(left, top, left, bottom, border, grid.borderColor);
        line(right, top, right, bottom, border, grid.borderColor);
    }
    if (hline || group)
        line(left, top, right, top, border, grid.borderColor);
    if (group)
        line(left, bottom, right, bottom, border, grid.borderColor);
    return bottom;
}

// Draws rows from the current one until the page is full or the data ends, and leaves the cursor
// on the first row not yet drawn, where the next page goes on. Space is checked only after a row,
// so each call uses up at least one, and the page loop in renderGridPages() ends.
void TemplateRenderer::drawRows(TxxGrid& grid, const std::vector<int>& cols, Origin o, bool showAll, bool headerDrawn,
                                int band)
{
    TemplateData& data = m_t.GridData;
    const double top = o.y + grid.top;
    const double dataTop = headerDrawn ? top + std::max(1, grid.levels()) * grid.fixHeight : top;
    const double bottom = top + grid.height;
    const double left = o.x + grid.left;
    std::vector<double> xs;
    double x = left;
    for (int i : cols) {
        xs.push_back(x);
        x += grid.columns[size_t(i)].width;
    }
    const double right = x;
    const bool vline = showAll || grid.printVLine, hline = showAll || grid.printHLine;
    const TxxGridCol* group = nullptr;
    for (const TxxGridCol& c : grid.columns)
        if (c.isGroupColumn())
            group = &c;
    const bool pageFooter = grid.hasPageFooter();
    const double w2 = m_metrics.wideCharWidth(grid.dataFont), h = m_metrics.charHeight(grid.dataFont);
    double y = dataTop;
    int onPage = 0;
    double lastRowHeight = grid.detailHeight;
    const QString pageId = QStringLiteral("p%1_%2").arg(band).arg(m_bandPage);
    while (!data.eof()) {
        std::vector<QString> texts;
        double rowH = grid.detailHeight;
        for (size_t k = 0; k < cols.size(); ++k) {
            const TxxGridCol& c = grid.columns[size_t(cols[k])];
            texts.push_back(m_t.GridCellText(c.field));
            const double boxW = c.width - 10;
            const double estimate = byteLength(texts.back()) * w2 / 2;
            // The tallest cell sets the row height. With 190 units to write in, an estimate of 400
            // and h of 40, three lines plus 4 make the row 124 high.
            if (boxW > 0 && estimate > boxW)
                rowH = std::max(rowH, std::ceil(estimate / boxW) * h + 4);
        }
        // Read before data.next(), so it can be compared with the following row; a change of value
        // draws the line that closes the group.
        const QString key = group ? m_t.GridCellText(group->field) : QString();
        const QString rowId = QStringLiteral("d%1").arg(m_dataRowIndex++);
        if (exportEnabled)
            m_exportRowOrder.push_back(rowId);
        for (size_t k = 0; k < cols.size(); ++k) {
            TxxGridCol& c = grid.columns[size_t(cols[k])];
            fitText(QRectF(xs[k] + 5, y, c.width - 10, rowH), texts[k], grid.dataFont, c.align);
            if (exportEnabled)
                exportCell(rowId, cols[k], texts[k]);
            if (c.dataType == 1) {
                ++c.page.count;
                ++c.total.count;
            } else if (c.dataType == 2) {
                // Text that is not a number converts to 0 and leaves the sums unchanged.
                const double v = texts[k].trimmed().toDouble();
                c.page.sum += v;
                c.total.sum += v;
            }
            if (vline)
                line(xs[k] + c.width, y, xs[k] + c.width, y + rowH, 1, grid.lineColor);
        }
        data.next();
        ++onPage;
        if (group && !key.isEmpty() && m_t.GridCellText(group->field) != key)
            line(left, y + rowH, right, y + rowH, 1, grid.lineColor);
        if (hline && (grid.interval == 0 || onPage % grid.interval == 0))
            line(left, y + rowH, right, y + rowH, 1, grid.lineColor);
        y += rowH;
        lastRowHeight = rowH;
        double used = rowH;
        // With a page footer the page closes while there is still room for it: a row of 60 with
        // only 50 left below it brings the footer now.
        if (data.eof() || (pageFooter ? bottom - y < rowH : bottom - y < 0)) {
            // On the last page the remaining space is ruled with blank rows as high as the last
            // one; the footers follow below them.
            if (data.eof() && (showAll || grid.fillAll)) {
                while (y + rowH <= bottom) {
                    for (size_t k = 0; k < cols.size(); ++k)
                        if (vline)
                            line(xs[k] + grid.columns[size_t(cols[k])].width, y, xs[k] + grid.columns[size_t(cols[k])].width,
                                 y + rowH, 1, grid.lineColor);
                    if (hline)
                        line(left, y + rowH, right, y + rowH, 1, grid.lineColor);
                    y += rowH;
                }
            }
            // footerRow() returns y unchanged when no column prints, so comparing the two tells
            // whether a closing line is needed.
            const double before = y;
            y = footerRow(grid, cols, o, y, false, showAll, pageId);
            if (y > before && hline && (grid.interval == 0 || onPage % grid.interval == 0))
                line(left, y, right, y, 1, grid.lineColor);
            used = grid.detailHeight;
        }
        // The height of the row just drawn stands for the next one: a row of 70 with 60 left ends
        // the page.
        if (bottom - y < used)
            break;
    }
    if (data.eof())
        y = footerRow(grid, cols, o, y, true, showAll, QStringLiteral("t%1").arg(band));
    // The frame comes last because its height is known only after rows, blank rows and footers
    // have been placed.
    const double border = grid.borderStyle * 3 + 1;
    if (vline) {
        line(left, dataTop, left, y, border, grid.borderColor);
        line(right, dataTop, right, y, border, grid.borderColor);
    }
    if (hline) {
        if (!headerDrawn)
            line(left, dataTop, right, dataTop, border, grid.borderColor);
        line(left, y, right, y, border, grid.borderColor);
    } else if (group) {
        line(left, y, right, y, border, grid.borderColor);
    }
    Q_UNUSED(lastRowHeight);
}

// Prints the page footer or, with total, the grand total, and returns the y below it. pageType 0
// takes part in the page footer only, 1 in the total only, 2 in both. A count or sum comes first;
// otherwise a text equal to the column's field is evaluated as an expression, and other text is
// printed literally.
double TemplateRenderer::footerRow(TxxGrid& grid, const std::vector<int>& cols, Origin o, double y, bool total,
                                   bool showAll, const QString& exportId)
{
    const bool vline = showAll || grid.printVLine;
    double x = o.x + grid.left;
    bool any = false, linesFrom = false;
    for (int i : cols) {
        TxxGridCol& c = grid.columns[size_t(i)];
        const bool takes = total ? (c.pageType == 1 || c.pageType == 2) : (c.pageType == 0 || c.pageType == 2);
        const TFooterValue& v = total ? c.total : c.page;
        if (takes) {
            QString text;
            if (c.dataType == 1)
                text = QString::number(v.count);
            else if (c.dataType == 2)
                text = TPrintTemplate::numberText(TPrintTemplate::roundHalfEven2(v.sum));
            else if (!v.text.isEmpty() && v.text == c.field)
                text = m_t.FooterExpression(grid, v.text, total);
            else
                text = v.text;
            if (!text.isEmpty() || c.dataType != 0) {
                fitText(QRectF(x + 5, y, c.width - 10, grid.detailHeight), text, grid.dataFont, c.align);
                if (exportEnabled) {
                    if (!any)
                        m_exportRowOrder.push_back(exportId);
                    exportCell(exportId, i, text);
                }
                any = true;
                linesFrom = true;
            }
        }
        // Vertical lines begin at the first column that prints, so the space to its left stays
        // open.
        if (vline && linesFrom)
            line(x + c.width, y, x + c.width, y + grid.detailHeight, 1, grid.lineColor);
        x += c.width;
    }
    // Only the figures just printed are reset, so closing a page leaves the running total intact.
    // Columns outside this band are reset too.
    for (TxxGridCol& c : grid.columns) {
        if (total) {
            c.total.count = 0;
            c.total.sum = 0;
        } else {
            c.page.count = 0;
            c.page.sum = 0;
        }
    }
    return any ? y + grid.detailHeight : y;
}

// Stores a cell under its row id and grid column index; a second write to the same place replaces
// the first. Header rows, whose ids begin with h, are inserted ahead of the first other row, so
// they stay on top in order of level.
void TemplateRenderer::exportCell(const QString& rowId, int column, const QString& text)
{
    m_exportCells[rowId][column] = text;
    if (rowId.startsWith(u'h') && std::find(m_exportRowOrder.begin(), m_exportRowOrder.end(), rowId) == m_exportRowOrder.end())
        m_exportRowOrder.insert(std::find_if(m_exportRowOrder.begin(), m_exportRowOrder.end(),
                                             [](const QString& id) { return !id.startsWith(u'h'); }),
                                rowId);
}

// Builds the sheet from what was collected while exportEnabled was set: titles above the grid,
// header and data rows, then titles below it. Columns of all bands stand side by side, and hidden
// ones leave no gap. Without a grid, every title goes on top.
report::Sheet TemplateRenderer::sheet() const
{
    report::Sheet s;
    std::vector<int> columns;
    const TxxGrid* grid = m_t.grids.empty() ? nullptr : &m_t.grids.front();
    if (grid)
        for (int i = 0; i < int(grid->columns.size()); ++i)
            if (grid->columns[size_t(i)].drawable())
                columns.push_back(i);
    const int used = std::max(1, int(columns.size()));
    int r = 0;
    // Shares the row counter r with the loop below, so titles and rows follow each other. A title
    // is merged across the used columns; bold ones are centred.
    auto title = [&](const Title& t) {
        report::CellStyle st;
        st.fontSize = t.fontSize;
        st.bold = t.bold;
        st.align = (t.bold ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
        s.setText(r, 0, t.text, st);
        if (used > 1)
            s.merge(r, 0, r, used - 1);
        s.setRowHeight(r, t.height * 5.63 / 10);
        ++r;
    };
    for (const Title& t : m_exportTitles)
        if (t.aboveGrid || !grid)
            title(t);
    std::vector<QString> seen;
    for (const QString& id : m_exportRowOrder) {
        // Each band adds its row ids again; only the first occurrence makes a sheet row, already
        // holding the cells of all bands.
        if (std::find(seen.begin(), seen.end(), id) != seen.end())
            continue;
        seen.push_back(id);
        const auto cells = m_exportCells.find(id);
        if (cells == m_exportCells.end())
            continue;
        for (size_t k = 0; k < columns.size(); ++k) {
            const auto cell = cells->second.find(columns[k]);
            if (cell == cells->second.end())
                continue;
            report::CellStyle st;
            st.fontName = grid->dataFont.name.isEmpty() ? st.fontName : grid->dataFont.name;
            st.fontSize = grid->dataFont.size;
            st.bold = grid->dataFont.bold;
            st.align = horizontal(grid->columns[size_t(columns[k])].align) | Qt::AlignVCenter;
            s.setText(r, int(k), cell->second, st);
        }
        // Row heights scale by 0.563, so 60 units become 33.78. Data rows use the plain detail
        // height, even where the printed row grew for wrapped text.
        s.setRowHeight(r, (id.startsWith(u'h') ? grid->fixHeight : grid->detailHeight) * 5.63 / 10);
        ++r;
    }
    for (size_t k = 0; k < columns.size(); ++k)
        s.setColumnWidth(int(k), grid->columns[size_t(columns[k])].width * 13.83 / 100);
    for (const Title& t : m_exportTitles)
        if (grid && !t.aboveGrid)
            title(t);
    return s;
}

} // namespace his::templates
