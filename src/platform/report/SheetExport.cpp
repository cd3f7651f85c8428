/*
 * Collects cells, merges, sizes and page breaks in a Sheet and writes them as an xlsx workbook
 * through libxlsxwriter. Rows and columns count from 0 throughout. writeXlsx replays the sheet in
 * a fixed order: sizes, breaks, merges, then cells, each library result going through check, which
 * turns an error into a ReportError. The Workbook wrapper owns the library's handle and shares
 * formats between cells of equal style; the file is complete only once close() has succeeded.
 */
#include "SheetExport.h"

#include "ReportError.h"

#include <xlsxwriter.h>

namespace his::report {

void Sheet::put(int row, int column, Value value, const CellStyle& style)
{
    if (row < 0 || column < 0)
        throw ReportError(QStringLiteral("cell %1,%2 is outside the sheet").arg(row).arg(column));
    // Setting a cell again replaces both its value and its style.
    m_cells[{row, column}] = Cell{std::move(value), style};
}

void Sheet::setText(int row, int column, const QString& text, const CellStyle& style) { put(row, column, text, style); }
void Sheet::setNumber(int row, int column, double number, const CellStyle& style) { put(row, column, number, style); }
void Sheet::setMoney(int row, int column, Money amount, const CellStyle& style) { put(row, column, amount, style); }

void Sheet::merge(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    if (firstRow < 0 || firstColumn < 0 || lastRow < firstRow || lastColumn < firstColumn)
        throw ReportError(QStringLiteral("bad merge %1,%2..%3,%4").arg(firstRow).arg(firstColumn).arg(lastRow).arg(lastColumn));
    m_merges.push_back({firstRow, firstColumn, lastRow, lastColumn});
}

void Sheet::setColumnWidth(int column, double characters) { m_widths[column] = characters; }
void Sheet::setRowHeight(int row, double points) { m_heights[row] = points; }
void Sheet::addPageBreakAfter(int row)
{
    if (row >= 0)
        m_breaks.push_back(row);
}

namespace {

// Holds the workbook until close() ends it or, if an exception comes first, until the destructor
// frees it. Copying is disabled because two owners would free the same handle.
class Workbook {
public:
    explicit Workbook(const QString& path) : m_path(path), m_book(workbook_new(path.toUtf8().constData()))
    {
        if (!m_book)
            throw ReportError(QStringLiteral("无法写入 %1").arg(path));
    }
    ~Workbook()
    {
        if (m_book)
            lxw_workbook_free(m_book);   // only after a failure: drops it unwritten
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_worksheet* addSheet(const QString& name)
    {
        lxw_worksheet* sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
        if (!sheet)
            throw ReportError(QStringLiteral("工作表名称无效：%1").arg(name));
        return sheet;
    }

    lxw_format* format(const CellStyle& style)
    {
        // Equal styles share one format, so a large table adds only as many formats as it has
        // distinct styles. The workbook owns the formats, and the pointers are valid only until it
        // is closed or freed.
        for (const auto& [known, f] : m_formats)
            if (known == style)
                return f;
        lxw_format* f = workbook_add_format(m_book);
        format_set_font_name(f, style.fontName.toUtf8().constData());
        format_set_font_size(f, style.fontSize);
        if (style.bold)
            format_set_bold(f);
        // Centre is tested before right, and anything else becomes left. The vertical flags work
        // alike but fall back to centre, so AlignRight alone gives right-aligned, vertically
        // centred text.
        if (style.align & Qt::AlignHCenter)
            format_set_align(f, LXW_ALIGN_CENTER);
        else if (style.align & Qt::AlignRight)
            format_set_align(f, LXW_ALIGN_RIGHT);
        else
            format_set_align(f, LXW_ALIGN_LEFT);
        if (style.align & Qt::AlignTop)
            format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        else if (style.align & Qt::AlignBottom)
            format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
        else
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (style.wrap)
            format_set_text_wrap(f);
        if (style.border)
            format_set_border(f, LXW_BORDER_THIN);
        if (!style.numberFormat.isEmpty())
            format_set_num_format(f, style.numberFormat.toUtf8().constData());
        m_formats.emplace_back(style, f);
        return f;
    }

    void close()
    {
        const lxw_error error = workbook_close(m_book);
        // workbook_close frees the workbook even when it fails, so the pointer is cleared before
        // the throw; otherwise the destructor would free it a second time.
        m_book = nullptr;
        if (error != LXW_NO_ERROR)
            throw ReportError(QStringLiteral("无法写入 %1：%2").arg(m_path, QString::fromUtf8(lxw_strerror(error))));
    }

private:
    QString m_path;
    lxw_workbook* m_book;
    std::vector<std::pair<CellStyle, lxw_format*>> m_formats;
};

void check(lxw_error error, const char* what)
{
    if (error != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(lxw_strerror(error))));
}

} // namespace

void writeXlsx(const Sheet& sheet, const QString& path, const QString& sheetName)
{
    Workbook book(path);
    lxw_worksheet* ws = book.addSheet(sheetName);
    for (const auto& [column, width] : sheet.columnWidths())
        check(worksheet_set_column(ws, lxw_col_t(column), lxw_col_t(column), width, nullptr), "column width");
    for (const auto& [row, height] : sheet.rowHeights())
        check(worksheet_set_row(ws, lxw_row_t(row), height, nullptr), "row height");
    if (!sheet.pageBreaks().empty()) {
        // The writer takes the row a page starts at (from 0), ends at a zero and keeps at most 1023.
        std::vector<lxw_row_t> breaks;
        // A break after row 9 is passed as 10, the first row of the next page.
        for (int row : sheet.pageBreaks())
            if (row + 1 > 0 && breaks.size() < 1023)
                breaks.push_back(lxw_row_t(row + 1));
        breaks.push_back(0);
        check(worksheet_set_h_pagebreaks(ws, breaks.data()), "page breaks");
    }

    // Merged ranges first: a merge writes its first cell, which the cells below write again
    // with its own value.
    for (const Sheet::Merge& m : sheet.merges()) {
        // The library also refuses a one-cell range, which check would turn into an exception that
        // stops the export.
        if (m.firstRow == m.lastRow && m.firstColumn == m.lastColumn)
            continue;   // one cell is merged with nothing
        const auto first = sheet.cells().find({m.firstRow, m.firstColumn});
        // The range takes the style of its first cell, or the default style if that cell was not
        // set, so a border runs round the whole merged area.
        lxw_format* f = book.format(first == sheet.cells().end() ? CellStyle{} : first->second.style);
        check(worksheet_merge_range(ws, lxw_row_t(m.firstRow), lxw_col_t(m.firstColumn), lxw_row_t(m.lastRow),
                                    lxw_col_t(m.lastColumn), "", f),
              "merge");
    }
    for (const auto& [at, cell] : sheet.cells()) {
        const auto row = lxw_row_t(at.first);
        const auto col = lxw_col_t(at.second);
        lxw_format* f = book.format(cell.style);
        struct Write {
            lxw_worksheet* ws; lxw_row_t row; lxw_col_t col; lxw_format* f;
            // A cell without a value is still written for its format, so its border shows.
            lxw_error operator()(std::monostate) const { return worksheet_write_blank(ws, row, col, f); }
            lxw_error operator()(const QString& s) const
            {
                return worksheet_write_string(ws, row, col, s.toUtf8().constData(), f);
            }
            lxw_error operator()(double d) const { return worksheet_write_number(ws, row, col, d, f); }
            // A spreadsheet holds numbers as doubles: the amount leaves Money only here.
            lxw_error operator()(Money m) const { return worksheet_write_number(ws, row, col, m.toDouble(), f); }
        };
        check(std::visit(Write{ws, row, col, f}, cell.value), "cell");
    }
    // Reached only if each step before it succeeded; an earlier exception skips it, and no
    // workbook is written.
    book.close();
}

} // namespace his::report
