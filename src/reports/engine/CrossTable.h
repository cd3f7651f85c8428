#pragma once

#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <QString>
#include <QStringList>
#include <vector>

// A small pivot over fetched rows: one sum grouped by row dimensions (each outer one with
// subtotals) against one column dimension, with grand totals both ways; and its layout as a
// spreadsheet's cells, the way the cross tables print it.
namespace his::reports {

struct PivotSpec {
    QStringList rowFields;     // outer first (e.g. department, doctor)
    QString columnField;       // e.g. the item
    QString valueField;        // summed
};

struct PivotLine {
    enum Kind { Detail, Subtotal, Total };
    Kind kind = Detail;
    QStringList keys;          // the row dimensions' values; a subtotal keeps its outer keys only
};

struct Pivot {
    QStringList columns;                   // the column dimension's values, in order
    std::vector<PivotLine> lines;          // details, each outer group's subtotal after it, the total last
    std::vector<std::vector<Money>> cells; // [line][column], the last column the line's total
    bool empty() const { return lines.empty(); }
};

// Both dimensions ordered by the GBK bytes of their values, whatever order the rows come in.
Pivot buildPivot(const db::ResultSet& rows, const PivotSpec& spec);

// A sheet laid out from a pivot, rows and columns from 1: cells by position and merged ranges.
struct CrossSheet {
    struct Merge {
        int top, left, bottom, right;
    };
    int rows = 0, columns = 0;
    std::vector<std::vector<QString>> cells;   // [row-1][column-1]
    std::vector<Merge> merges;
    QString text(int row, int column) const
    {
        return row >= 1 && row <= rows && column >= 1 && column <= columns ? cells[size_t(row - 1)][size_t(column - 1)] : QString();
    }
};

// The particular-fee cross table: the pivot of (department, doctor) x item turned so that the items
// are the sheet's rows. Row 1 the title, row 2 the period line, both merged across; row 3 the
// departments (each merged over its doctors and subtotal), row 4 the doctors with "小计" and "合计";
// column 1 the items from row 5, "收费项目名称" above them and "合计" last.
CrossSheet particularFeeSheet(const Pivot& pivot, const QString& title, const QString& periodLine);

} // namespace his::reports
