/*
 * Lays a wide grid out on a GridSheet as a series of page blocks, each R + 4 rows high: title,
 * period line, column titles, R record rows and footer. Records are cut into P pages and columns
 * into G groups, and the groups of one record page follow one another before the next records
 * begin. Both layouts check the settings first, then set the sheet's size, draw the borders and
 * write the blocks.
 */
#include "SplitPrint.h"

#include "platform/core/Text.h"

namespace his::reports {

using printing::BorderLine;
using printing::GridSheet;
using printing::SheetFormat;
using printing::SheetRange;

namespace {

// MaxRow and MaxCol must be set before this call, because the range ends there. It also has to run
// before the headings, whose own font size would otherwise be overwritten by 12.
void bordersFromRow3(GridSheet& sheet)
{
    sheet.formatRange({3, 1, sheet.MaxRow, sheet.MaxCol}, [](SheetFormat& f) {
        f.top = f.left = f.bottom = f.right = BorderLine::Thin;
        f.fontSize = 12;
    });
}

// A merged heading line: 宋体, bold, centred, at the bottom.
void headingLine(GridSheet& sheet, int row, int lastColumn, const QString& text, double size)
{
    sheet.setText(row, 1, text);
    sheet.merge({row, 1, row, lastColumn});
    sheet.formatRange({row, 1, row, lastColumn}, [size](SheetFormat& f) {
        f.fontName = S("宋体");
        f.fontSize = size;
        f.bold = true;
        f.horizontal = Qt::AlignHCenter;
        f.vertical = Qt::AlignBottom;
    });
}

// The record must exist, since it is not checked; a record with too few values gives an empty
// text.
QString valueAt(const SplitSource& s, int record, int column)
{
    const QStringList& r = s.values[size_t(record)];
    return column < r.size() ? r[column] : QString();
}

} // namespace

bool SplitPrintSheet(GridSheet& sheet, const SplitSource& s, const SplitTexts& t, int R, int C, int columnGroups)
{
    if (!splitSettingsUsable(R, C))
        return false;
    const int n = int(s.values.size());
    const int m = int(s.titles.size());
    // Rounds up: 25 records at 10 a page give (25 + 9) / 10 = 3 pages, and no records give 0.
    const int P = (n + R - 1) / R;
    // With 8 titles and C = 3 this is 8 / 3 + 1 = 3 groups, holding grid columns 1-3, 4-6 and 7;
    // column 0 is the label.
    const int G = columnGroups > 0 ? columnGroups : m / C + 1;
    sheet.MaxCol = C + 1;
    sheet.MaxRow = std::max(1, (R + 4) * P * G);
    bordersFromRow3(sheet);
    for (int i = 0; i < P; ++i)
        for (int j = 0; j < G; ++j) {
            // The rows above this block. With R = 10, G = 3, i = 1 and j = 2 it is 14 * 5 = 70, so
            // page 6 fills rows 71 to 84.
            const int b = (R + 4) * (G * i + j);
            sheet.addPageBreak(b + 1);
            headingLine(sheet, b + 1, C + 1, t.title, 15);
            headingLine(sheet, b + 2, C + 1, t.period + S("  第") + QString::number(G * i + j + 1) + S("页"), 14);
            sheet.setText(b + 3, 1, m > 0 ? s.titles[0] : QString());
            for (int k = 0; k < C; ++k)
                if (j * C + k + 1 < m)
                    sheet.setText(b + 3, k + 2, s.titles[j * C + k + 1]);
            for (int r = 0; r < R; ++r) {
                const int record = i * R + r;
                // The last page's spare rows stay empty; the footer keeps its row at the block's
                // end.
                if (record >= n)
                    break;
                sheet.setText(b + 4 + r, 1, record < s.labels.size() ? s.labels[record] : QString());
                for (int k = 0; k < C; ++k)
                    if (j * C + k + 1 < m)
                        sheet.setText(b + 4 + r, k + 2, valueAt(s, record, j * C + k + 1));
            }
            headingLine(sheet, b + R + 4, C + 1, t.footer, 14);
        }
    return true;
}

bool SplitPrintSheetFixed(GridSheet& sheet, const SplitSource& s, const SplitTexts& t, int R, int C, const FixedSplit& fx)
{
    // C - F is a divisor below, so C must be greater than F from here on.
    if (!splitSettingsUsable(R, C, &fx))
        return false;
    const int F = fx.fixedColumns;
    const double size = fx.fontSize;
    sheet.PrintPaperSize = 8;
    sheet.PrintLandscape = fx.pageSwitch != 0;
    const int n = int(s.values.size());
    const int m = int(s.titles.size());
    const int P = (n + R - 1) / R;
    // F = 2, C = 6 and 11 titles give 9 / 4 + 1 = 3 groups, with 4, 4 and 1 moving columns.
    const int G = std::max(0, m - F) / (C - F) + 1;
    // The fixed columns count among the C, so there is no extra label column as in
    // SplitPrintSheet.
    sheet.MaxCol = C;
    sheet.MaxRow = std::max(1, (R + 4) * P * G);
    bordersFromRow3(sheet);
    // Maps a sheet column (from 0) and a group (from 1) to a grid column. With F = 2 and C = 6,
    // group 2 shows columns 0 and 1 again, then 6 to 9.
    const auto gridColumn = [&](int k, int g) { return k < F ? k : k + (C - F) * (g - 1); };
    for (int i = 1; i <= P; ++i)
        for (int g = 1; g <= G; ++g) {
            const int c = (R + 4) * (g + G * (i - 1) - 1);
            sheet.addPageBreak(c + 1);
            headingLine(sheet, c + 1, C, t.title, size);
            headingLine(sheet, c + 2, C,
                        t.period + S("  第") + QString::number((i - 1) * G + g) + S("页,共") + QString::number(P * G) + S("页"), size);
            for (int k = 0; k < C; ++k) {
                const int col = gridColumn(k, g);
                if (col < m)
                    sheet.setText(c + 3, k + 1, s.titles[col]);
                SheetFormat& f = sheet.formatAt(c + 3, k + 1);
                f.fontName = S("宋体");
                f.fontSize = size;
                f.bold = true;
                f.horizontal = Qt::AlignHCenter;
                f.vertical = Qt::AlignBottom;
            }
            for (int r = 0; r < R; ++r) {
                const int record = (i - 1) * R + r;
                for (int k = 0; k < C; ++k) {
                    const int col = gridColumn(k, g);
                    if (record < n && col < m)
                        sheet.setText(c + 4 + r, k + 1, valueAt(s, record, col));
                    // Cells past the last record or column are formatted too, so a partly filled
                    // page looks like a full one.
                    SheetFormat& f = sheet.formatAt(c + 4 + r, k + 1);
                    f.fontName = S("宋体");
                    f.fontSize = size;
                    f.bold = false;
                    f.horizontal = k < F ? Qt::AlignLeft : Qt::AlignRight;
                    f.vertical = Qt::AlignBottom;
                }
            }
            headingLine(sheet, c + R + 4, C, t.footer, size);
        }
    return true;
}

} // namespace his::reports
