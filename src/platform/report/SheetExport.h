#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <map>
#include <variant>
#include <vector>

namespace his::report {

struct CellStyle {
    QString fontName = QStringLiteral("宋体");
    double fontSize = 9;   // points
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    bool border = false;   // thin lines round the cell
    QString numberFormat;  // e.g. "#,##0.00"; empty: general
    bool operator==(const CellStyle&) const = default;
};

// A sheet of a grid export: cells addressed from row 0, column 0.
class Sheet {
public:
    using Value = std::variant<std::monostate, QString, double, Money>;
    struct Cell {
        Value value;
        CellStyle style;
    };
    struct Merge {
        int firstRow, firstColumn, lastRow, lastColumn;
    };

    void setText(int row, int column, const QString& text, const CellStyle& style = {});
    void setNumber(int row, int column, double number, const CellStyle& style = {});
    void setMoney(int row, int column, Money amount, const CellStyle& style = {});
    // Joins cells into one that shows the first cell's value (a title across the table).
    void merge(int firstRow, int firstColumn, int lastRow, int lastColumn);
    void setColumnWidth(int column, double characters);
    void setRowHeight(int row, double points);
    // A printed page ends after this row (from 0).
    void addPageBreakAfter(int row);

    const std::map<std::pair<int, int>, Cell>& cells() const { return m_cells; }
    const std::vector<Merge>& merges() const { return m_merges; }
    const std::map<int, double>& columnWidths() const { return m_widths; }
    const std::map<int, double>& rowHeights() const { return m_heights; }
    const std::vector<int>& pageBreaks() const { return m_breaks; }

private:
    void put(int row, int column, Value value, const CellStyle& style);

    std::map<std::pair<int, int>, Cell> m_cells;
    std::vector<Merge> m_merges;
    std::map<int, double> m_widths;
    std::map<int, double> m_heights;
    std::vector<int> m_breaks;
};

// Writes the sheet as an .xlsx workbook of one sheet. Throws ReportError when it cannot.
void writeXlsx(const Sheet& sheet, const QString& path, const QString& sheetName = QStringLiteral("Sheet1"));

} // namespace his::report
