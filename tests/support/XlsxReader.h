#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

// Reads back the first sheet of an .xlsx file for tests: cell values, merges, column widths.
namespace his::test {

struct XlsxSheet {
    std::map<QString, QString> cells;      // "B3" -> shown text; numbers as stored ("12.5")
    QStringList merges;                    // "A1:D1"
    std::map<int, double> columnWidths;    // column from 1 -> width in characters
    std::map<QString, bool> textCells;     // "B3" -> stored as a string (shared or inline)
    std::vector<int> pageBreaks;           // rows from 1 a new printed page starts after

    QString text(const QString& ref) const;
    double number(const QString& ref) const;
    bool has(const QString& ref) const { return cells.count(ref) > 0; }
    bool isText(const QString& ref) const { return textCells.count(ref) > 0; }
};

// Throws std::runtime_error when the file is not a readable workbook.
XlsxSheet readXlsx(const QString& path);

} // namespace his::test
