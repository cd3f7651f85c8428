#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

// Excel 97-2003 workbooks (.xls): read through a parser, never through an office program. Every
// cell comes back as text: numbers without a needless ".0", dates as "YYYY-MM-DD".
namespace his::sheet {

struct XlsSheet {
    QString name;
    QList<QStringList> rows;   // every row as long as the sheet is wide; empty cells are ""
};

struct XlsReadResult {
    std::vector<XlsSheet> sheets;
    QString error;             // empty when the workbook was read
    bool ok() const { return error.isEmpty(); }
};

// All sheets of the workbook, in order. A file that is missing, no workbook, or protected by a
// password gives the reason in `error` and no sheets.
XlsReadResult ReadXlsWorkbook(const QString& path);

// A sheet by name (exact); nothing when the workbook has none of that name.
const XlsSheet* FindSheet(const XlsReadResult& book, const QString& name);

// The first row as column names and the rest as records: a column's value by name (exact, then
// without case). Missing columns are listed by `missing`.
class SheetTable {
public:
    explicit SheetTable(const XlsSheet& sheet);
    int rowCount() const { return int(m_rows.size()); }
    bool hasColumn(const QString& name) const { return column(name) >= 0; }
    QString value(int row, const QString& name) const;
    QString at(int row, int col) const;
    const QStringList& columns() const { return m_columns; }

private:
    int column(const QString& name) const;
    QStringList m_columns;
    QList<QStringList> m_rows;
};

// A small workbook of text and number cells (a QVariant of type double or int is a number, any
// other its text), for lists the program hands out and for tests. False when it cannot be written.
struct XlsSheetOut {
    QString name;
    QList<QVariantList> rows;
};
bool WriteXlsWorkbook(const QString& path, const std::vector<XlsSheetOut>& sheets);

} // namespace his::sheet
