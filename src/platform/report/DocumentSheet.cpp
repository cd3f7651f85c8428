/*
 * Rebuilds laid-out pages as a spreadsheet, carrying over only their texts. A first walk over all
 * pages collects the left edges, so that columns line up from page to page; a second sorts each
 * page's texts and gathers them into rows. Both walks skip blank texts by the same test, so every
 * text placed has a known column.
 */
#include "DocumentSheet.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace his::report {

namespace {

constexpr double LineToleranceMm = 1.0;   // texts whose tops are this close share a row
constexpr double MinLineMm = 3.0;
constexpr double MmPerPoint = 25.4 / 72.0;
constexpr double MmPerCharacter = 2.0;    // a spreadsheet column's character at its usual font
constexpr int MostEmptyRows = 50;

// A text without a height gets 1.2 times its font size, about 4.2 mm for 10 points. The minimum
// also keeps the gap division below from dividing by zero.
double heightOf(const TextItem& t)
{
    const double h = t.rect.height() > 0 ? t.rect.height() : t.font.pointSize * MmPerPoint * 1.2;
    return std::max(h, MinLineMm);
}

// Rounding to whole millimetres lets texts at 10.2 and 10.4 share a column.
int leftKey(const TextItem& t) { return int(std::lround(t.rect.left())); }

} // namespace

Sheet documentSheet(const Document& document)
{
    Sheet sheet;
    std::set<int> lefts;
    std::map<int, double> rightmost;   // by left key: the furthest right edge of its texts
    for (const Page& page : document.pages)
        for (const TextItem* t : page.texts())
            if (!t->text.trimmed().isEmpty()) {
                lefts.insert(leftKey(*t));
                rightmost[leftKey(*t)] = std::max(rightmost[leftKey(*t)], t->rect.right());
            }
    std::map<int, int> column;
    // The set is in ascending order and the size is read before the insertion, so the columns
    // number 0, 1, 2 from the left.
    for (int left : lefts)
        column.emplace(left, int(column.size()));
    for (auto it = lefts.begin(); it != lefts.end(); ++it) {
        const auto next = std::next(it);
        // A column reaches to the next left edge: edges at 10 and 50 give 40 mm, or 20 characters.
        // The last has no next edge and takes its widest text.
        const double width = next != lefts.end() ? double(*next - *it) : rightmost[*it] - double(*it);
        sheet.setColumnWidth(column[*it], std::max(2.0, width / MmPerCharacter));
    }

    int row = 0;
    for (size_t p = 0; p < document.pages.size(); ++p) {
        std::vector<const TextItem*> texts;
        for (const TextItem* t : document.pages[p].texts())
            if (!t->text.trimmed().isEmpty())
                texts.push_back(t);
        std::stable_sort(texts.begin(), texts.end(), [](const TextItem* a, const TextItem* b) {
            return a->rect.top() != b->rect.top() ? a->rect.top() < b->rect.top() : a->rect.left() < b->rect.left();
        });
        bool first = true;
        double lineTop = 0, lineBottom = 0;
        for (const TextItem* t : texts) {
            const double h = heightOf(*t);
            // Measured from the row's first text, so small offsets do not add up: of tops 20.0,
            // 20.8 and 21.2 the third starts a new row.
            if (first || t->rect.top() - lineTop > LineToleranceMm) {
                if (!first) {
                    ++row;
                    // The blank space down to this line, in lines of its height.
                    const double gap = t->rect.top() - lineBottom;
                    // A line ending at 25 mm, followed by one 5 mm high at 40 mm, leaves three
                    // empty rows. Overlapping lines give a negative gap, which becomes 0.
                    row += std::clamp(int(std::floor(gap / h)), 0, MostEmptyRows);
                }
                first = false;
                lineTop = t->rect.top();
                lineBottom = lineTop + h;
                sheet.setRowHeight(row, h / MmPerPoint);
            }
            lineBottom = std::max(lineBottom, t->rect.top() + h);
            CellStyle style;
            style.fontName = t->font.family;
            style.fontSize = t->font.pointSize;
            style.bold = t->font.bold;
            style.align = (t->align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
            const int c = column[leftKey(*t)];
            // Two texts can fall into the same cell; the later one is joined on with a space
            // instead of replacing the first.
            const auto existing = sheet.cells().find({row, c});
            const QString* before = existing == sheet.cells().end() ? nullptr : std::get_if<QString>(&existing->second.value);
            sheet.setText(row, c, before ? *before + u' ' + t->text : t->text, style);
        }
        if (first)
            continue;   // a page without text adds nothing
        if (p + 1 < document.pages.size())
            sheet.addPageBreakAfter(row);
        ++row;
    }
    return sheet;
}

} // namespace his::report
