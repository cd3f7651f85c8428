#pragma once

#include "printing/ui/GridData.h"
#include "platform/report/Page.h"

#include <QString>
#include <map>
#include <set>
#include <vector>

namespace his::printing {

// A cell range of the sheet, rows and columns from 1.
struct SheetRange {
    int top = 1, left = 1, bottom = 1, right = 1;
    bool contains(int row, int column) const { return row >= top && row <= bottom && column >= left && column <= right; }
    bool operator==(const SheetRange&) const = default;
};

enum class BorderLine { None, Thin, Double };
enum class NumberFormat { General, Currency, Percent, Fixed };

struct SheetFormat {
    QString fontName = QStringLiteral("宋体");
    double fontSize = 9;   // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    Qt::Alignment horizontal = Qt::AlignLeft;
    Qt::Alignment vertical = Qt::AlignBottom;
    bool wrap = false;
    NumberFormat number = NumberFormat::General;
    BorderLine top = BorderLine::None, left = BorderLine::None, bottom = BorderLine::None, right = BorderLine::None;
    bool whiteFill = false;
    bool operator==(const SheetFormat&) const = default;
};

struct SheetCell {
    QString text;
    SheetFormat format;
};

// The grid print window's sheet: cells with their formats, merged ranges, column widths in
// 1/256 of a character and row heights in twentieths of a point, as spreadsheets count them.
class GridSheet {
public:
    static constexpr int DefaultRowHeight = 255;    // twips
    static constexpr int DefaultColumnWidth = 2304; // 9 characters

    const SheetCell* cell(int row, int column) const;
    QString text(int row, int column) const;
    SheetFormat format(int row, int column) const;
    void setText(int row, int column, const QString& text);
    SheetFormat& formatAt(int row, int column);
    // Applies an edit to the format of every cell of the range.
    template <class F> void formatRange(const SheetRange& range, F edit)
    {
        for (int r = range.top; r <= range.bottom; ++r)
            for (int c = range.left; c <= range.right; ++c)
                edit(formatAt(r, c));
    }
    void merge(const SheetRange& range);
    const std::vector<SheetRange>& merges() const { return m_merges; }
    const SheetRange* mergeAt(int row, int column) const;

    void setColumnWidth(int column, int units) { m_widths[column] = units; }
    int columnWidth(int column) const;
    void setRowHeight(int row, int twips) { m_heights[row] = twips; }
    int rowHeight(int row) const;
    const std::map<int, int>& columnWidths() const { return m_widths; }
    const std::map<int, int>& rowHeights() const { return m_heights; }
    const std::map<std::pair<int, int>, SheetCell>& cells() const { return m_cells; }

    // Whether a cell's text is entered as a number (as a spreadsheet takes typed text): digits
    // with an optional sign and decimals, no leading zeros.
    static bool isNumber(const QString& text);
    // The text as the cell's number format shows it.
    QString shownText(int row, int column) const;

    // Extent and sheet properties the window sets by name.
    int MaxRow = 1;
    int MaxCol = 1;
    int FixedRow = 1;
    int FixedRows = 0;
    int TopRow = 1;
    int LeftCol = 1;
    bool ShowGridLines = true;
    bool ShowTabs = true;
    bool ShowEditBar = true;
    bool AllowInCellEditing = true;
    int ViewScale = 100;
    QString PrintHeader;
    QString PrintFooter;
    QString DefaultFontName = QStringLiteral("宋体");
    // Page setup: the Windows paper code (0 the default A4, 8 A3, 9 A4) and landscape pages.
    int PrintPaperSize = 0;
    bool PrintLandscape = false;
    // Rows a new printed page begins with (a page break before each).
    void addPageBreak(int row) { m_pageBreaks.insert(row); }
    bool pageBreakBefore(int row) const { return m_pageBreaks.count(row) > 0; }
    const std::set<int>& pageBreaks() const { return m_pageBreaks; }

    // Outline and inside lines of a range.
    void setOutline(const SheetRange& range, BorderLine line);
    void setInside(const SheetRange& range, BorderLine line);

    // The native sheet file (also the optional template "F1Book.vts"). Throw ReportError.
    void save(const QString& path) const;
    static GridSheet load(const QString& path);
    // The sheet up to MaxRow and MaxCol as an .xlsx workbook. Throws ReportError.
    void writeXlsx(const QString& path) const;
    // Pages of the sheet up to MaxRow and MaxCol: on A4 (A3 with the paper code 8), turned when
    // wider than a portrait page or set landscape, scaled down when wider than a landscape one;
    // a new page at each page break.
    report::Document toDocument(const QString& title) const;

private:
    std::map<std::pair<int, int>, SheetCell> m_cells;
    std::vector<SheetRange> m_merges;
    std::map<int, int> m_widths;
    std::map<int, int> m_heights;
    std::set<int> m_pageBreaks;
};

// The texts PrintGridSheet hands to the window, with the grid they head.
struct TGridData {
    QString Title;
    QString Subtitle;
    QString Heading3;
    QString Footer1;
    QString Footer2;
    QString Footer3;
    GridSource Grid;
};

// How a fill ended: the window shows the message of each failure.
struct FillResult {
    enum class Status { Filled, TemplateUnreadable, UnknownGrid, NoRows };
    Status status = Status::Filled;
    QString detail;        // the template's read error
    int headerRows = 0;    // HeaderRows: captions on HeaderRows - 1, data from HeaderRows
    int lastRow = 0;       // the last written row
    int sheetWidth = 0;    // SheetWidth, in width units
};

// Builds the sheet of a grid: heading lines, captions, one row per data row, the sum row of an
// extended grid and the footer lines. A template file, when it exists, is read first.
FillResult fillGridSheet(GridSheet& sheet, const TGridData& data, const QString& templatePath);

} // namespace his::printing
