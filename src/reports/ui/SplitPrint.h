#pragma once

#include "printing/ui/GridSheet.h"
#include "reports/engine/SplitSettings.h"

#include <QStringList>
#include <vector>

namespace his::reports {

// What a split print lays out: the grid's visible column titles (grid column 0 first), each
// record's plain values in that column order, and each record's label for sheet column 1.
struct SplitSource {
    QStringList titles;
    std::vector<QStringList> values;
    QStringList labels;
};

struct SplitTexts {
    QString title;
    QString period;
    QString footer;
};

// A wide grid as page blocks side by side on the sheet, each repeating the label column, with
// rowsPerPage records and columnsPerPage data columns a page. False (nothing laid out) when the
// settings are unusable: the caller shows "拆分打印失败!". The column groups are
// columns / columnsPerPage + 1 unless the caller counts them (columnGroups above 0).
bool SplitPrintSheet(printing::GridSheet& sheet, const SplitSource& source, const SplitTexts& texts, int rowsPerPage,
                     int columnsPerPage, int columnGroups = 0);
// The same with the first F grid columns fixed on every page, the font size S and A3 pages
// (landscape when the switch is on); page numbers read "第 n 页,共 t 页".
bool SplitPrintSheetFixed(printing::GridSheet& sheet, const SplitSource& source, const SplitTexts& texts, int rowsPerPage,
                          int columnsPerPage, const FixedSplit& fixed);

} // namespace his::reports
