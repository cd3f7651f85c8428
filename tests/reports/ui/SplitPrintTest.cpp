// The split print on the sheet: page blocks side by side repeating the label column, the fixed-
// column variant with its page setup and page totals, the settings it refuses before any layout,
// and the sheet read back from its .xlsx.
#include "printing/ui/GridSheet.h"
#include "platform/core/Text.h"
#include "reports/ui/SplitPrint.h"
#include "support/XlsxReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace his::reports {
namespace {

// Each value encodes its place as row * 100 + column, so a cell's text shows where it came from:
// row 29, column 1 is 2901. This stays unique up to 100 columns. The row labels are kept apart
// from the values.
SplitSource gridOf(int rows, int columns)
{
    SplitSource s;
    for (int c = 0; c < columns; ++c)
        s.titles << S("列%1").arg(c);
    for (int r = 0; r < rows; ++r) {
        QStringList values;
        for (int c = 0; c < columns; ++c)
            values << QString::number(r * 100 + c);
        s.values.push_back(values);
        s.labels << S("科%1").arg(r);
    }
    return s;
}

// The order is title, period, footer. The split appends the page number to the period, so the
// checks add it to texts.period.
const SplitTexts texts{S("报表"), S("统计时间:2026-12-14 08:00:00 至 2026-12-14 17:00:00"), S("审核人:_________")};

TEST(SplitPrintSheet, ThirtyRowsOfTwentyColumnsMakeSixBlocksNumberedAcrossThenDown)
{
    printing::GridSheet sheet;
    ASSERT_TRUE(SplitPrintSheet(sheet, gridOf(30, 20), texts, 25, 8));
    // The repeated label column comes on top of the 8 data columns.
    EXPECT_EQ(sheet.MaxCol, 9);
    // A block has 29 rows: title, period, headings, 25 records and footer. Thirty records need two
    // page rows and twenty columns need three groups, which makes six blocks.
    EXPECT_EQ(sheet.MaxRow, 29 * 6);
    for (int block = 0; block < 6; ++block) {
        const int b = 29 * block;
        // The first block has a page break before it too.
        EXPECT_TRUE(sheet.pageBreakBefore(b + 1)) << block;
        EXPECT_EQ(sheet.text(b + 1, 1), S("报表"));
        EXPECT_EQ(sheet.text(b + 2, 1), texts.period + S("  第%1页").arg(block + 1));
        EXPECT_EQ(sheet.text(b + 3, 1), S("列0"));
        EXPECT_EQ(sheet.text(b + 29, 1), S("审核人:_________"));
        EXPECT_TRUE(sheet.mergeAt(b + 1, 9));
    }
    // Column group 2 of page row 1 shows grid columns 9 to 16.
    EXPECT_EQ(sheet.text(29 + 3, 2), S("列9"));
    EXPECT_EQ(sheet.text(29 + 4, 2), S("9"));
    EXPECT_EQ(sheet.text(29 + 4, 1), S("科0"));
    // The second page row: records 25 to 29, then twenty empty rows.
    const int second = 29 * 3;
    EXPECT_EQ(sheet.text(second + 4, 1), S("科25"));
    EXPECT_EQ(sheet.text(second + 8, 1), S("科29"));
    EXPECT_EQ(sheet.text(second + 8, 2), S("2901"));
    // Records start at row 4 of a block, so five of them end at row 8. Rows 9 to 28 stay empty and
    // the footer keeps its place at row 29.
    for (int r = second + 9; r <= second + 28; ++r)
        EXPECT_TRUE(sheet.text(r, 1).isEmpty() && sheet.text(r, 2).isEmpty()) << r;
    const printing::SheetFormat cell = sheet.format(second + 5, 3);
    EXPECT_EQ(cell.fontSize, 12);
    EXPECT_EQ(cell.left, printing::BorderLine::Thin);
    const printing::SheetFormat title = sheet.format(second + 1, 1);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.fontSize, 15);
    EXPECT_EQ(sheet.format(second + 2, 1).fontSize, 14);
}

// Column 0 is the label column, so the other 16 columns fill two groups exactly. A third block is
// still laid out with its title and labels, but without headings or values.
TEST(SplitPrintSheet, SeventeenColumnsLeaveTheThirdGroupsDataEmpty)
{
    printing::GridSheet sheet;
    ASSERT_TRUE(SplitPrintSheet(sheet, gridOf(3, 17), texts, 25, 8));
    const int third = 29 * 2;
    EXPECT_EQ(sheet.text(third + 1, 1), S("报表"));
    EXPECT_EQ(sheet.text(third + 4, 1), S("科0"));
    for (int c = 2; c <= 9; ++c)
        EXPECT_TRUE(sheet.text(third + 3, c).isEmpty() && sheet.text(third + 4, c).isEmpty()) << c;
    EXPECT_EQ(sheet.text(29 + 3, 9), S("列16"));
}

// The department income split: 26 rows at 25 a page make two row pages with the total row (the
// last record) on the second; the caller's column groups replace the frame's count.
TEST(SplitPrintSheet, TwentySixRowsAtTwentyFiveAPagePutTheTotalRowOnTheSecondPage)
{
    SplitSource grid = gridOf(26, 17);
    grid.labels.back() = S("总 计");
    printing::GridSheet sheet;
    // The last argument is the number of column groups. Two row pages of two groups make four
    // blocks, so the empty third group of the 17-column case is left out.
    ASSERT_TRUE(SplitPrintSheet(sheet, grid, texts, 25, 8, 2));
    EXPECT_EQ(sheet.MaxRow, 29 * 4) << "two row pages of two column groups";
    for (int block = 0; block < 4; ++block)
        EXPECT_EQ(sheet.text(29 * block + 2, 1), texts.period + S("  第%1页").arg(block + 1));
    EXPECT_EQ(sheet.text(29 * 2 + 4, 1), S("总 计")) << "the third block starts the second row page";
    EXPECT_TRUE(sheet.text(29 * 2 + 5, 1).isEmpty());
    EXPECT_EQ(sheet.text(29 + 3, 9), S("列16")) << "the second group ends with the last column";
    printing::GridSheet frame;
    ASSERT_TRUE(SplitPrintSheet(frame, grid, texts, 25, 8));
    EXPECT_EQ(frame.MaxRow, 29 * 6) << "without a count the frame's three groups";
}

TEST(SplitPrintSheet, FixedColumnsRepeatAndPagesCountTheTotal)
{
    printing::GridSheet sheet;
    // The three parts are read as the number of fixed columns, the font size and the page switch.
    const FixedSplit fixed = readFixedSplit(S("2,11,1"));
    ASSERT_TRUE(SplitPrintSheetFixed(sheet, gridOf(30, 20), texts, 25, 8, fixed));
    EXPECT_EQ(sheet.PrintPaperSize, 8);
    EXPECT_TRUE(sheet.PrintLandscape);
    // Here the fixed columns count within the 8, unlike the label column of the plain split, so
    // each block has 6 moving columns.
    EXPECT_EQ(sheet.MaxCol, 8);
    // G = (20 - 2) / (8 - 2) + 1 = 4 groups, two page rows.
    EXPECT_EQ(sheet.MaxRow, 29 * 8);
    // The third group starts at grid column 2 + 2 * 6 = 14, after the two fixed columns. The
    // eighteen moving columns fill three groups, so the fourth has none left.
    const int third = 29 * 2;
    EXPECT_TRUE(sheet.text(third + 2, 1).endsWith(S("  第3页,共8页")));
    EXPECT_EQ(sheet.text(third + 3, 1), S("列0"));
    EXPECT_EQ(sheet.text(third + 3, 2), S("列1"));
    EXPECT_EQ(sheet.text(third + 3, 3), S("列14"));
    EXPECT_EQ(sheet.text(third + 4, 3), S("14"));
    EXPECT_EQ(sheet.format(third + 4, 1).horizontal, Qt::AlignLeft);
    EXPECT_EQ(sheet.format(third + 4, 3).horizontal, Qt::AlignRight);
    // The size comes from the setting and applies to the title as well, which is 15 in the plain
    // split.
    EXPECT_EQ(sheet.format(third + 1, 1).fontSize, 11);
    EXPECT_FALSE(sheet.format(third + 4, 3).bold);
}

// Spaces around the numbers are accepted and a missing third part counts as 0. One unreadable part
// makes the whole setting invalid, and both numbers then stand at 100.
TEST(SplitPrintSheet, TheFixedSettingIsReadOrLeftInvalid)
{
    struct Case {
        const char* value;
        bool valid;
        int fixed, size, flag;
    } cases[] = {{"2,11", true, 2, 11, 0}, {"2,11,1", true, 2, 11, 1}, {" 3 , 9 ", true, 3, 9, 0}, {"N", false, 100, 100, 0},
                 {"5", false, 100, 100, 0}, {"a,b", false, 100, 100, 0}, {"2,11,x", false, 100, 100, 0}};
    for (const Case& c : cases) {
        const FixedSplit s = readFixedSplit(S(c.value));
        EXPECT_EQ(s.valid, c.valid) << c.value;
        EXPECT_EQ(s.fixedColumns, c.fixed) << c.value;
        EXPECT_EQ(s.fontSize, c.size) << c.value;
        EXPECT_EQ(s.pageSwitch, c.flag) << c.value;
    }
}

TEST(SplitPrintSheet, UnusableSettingsAreRefusedBeforeAnyLayout)
{
    // A null fixed setting picks the plain split. With 8 or 9 fixed columns out of 8 no column is
    // left to move, and the group count would divide by zero or a negative number.
    struct Case {
        int rows, columns;
        const char* fixed;
    } cases[] = {{0, 8, nullptr}, {25, 0, nullptr}, {-1, 8, nullptr}, {25, 8, "8,11"}, {25, 8, "9,11"}, {25, 8, "-1,11"}};
    for (const Case& c : cases) {
        printing::GridSheet sheet;
        const bool laid = c.fixed ? SplitPrintSheetFixed(sheet, gridOf(3, 20), texts, c.rows, c.columns, readFixedSplit(S(c.fixed)))
                                  : SplitPrintSheet(sheet, gridOf(3, 20), texts, c.rows, c.columns);
        EXPECT_FALSE(laid) << c.rows << ' ' << c.columns;
        // A refusal must leave the sheet as it was, without a single cell.
        EXPECT_TRUE(sheet.cells().empty());
    }
    printing::GridSheet sheet;
    // Seven fixed columns are the most that 8 allow, leaving one moving column in each block.
    EXPECT_TRUE(SplitPrintSheetFixed(sheet, gridOf(3, 20), texts, 25, 8, readFixedSplit(S("7,11"))));
}

TEST(SplitPrintSheet, TheSheetReadsBackFromItsWorkbook)
{
    printing::GridSheet sheet;
    ASSERT_TRUE(SplitPrintSheet(sheet, gridOf(2, 3), texts, 25, 8));
    QTemporaryDir dir;
    const QString path = dir.filePath(S("split.xlsx"));
    sheet.writeXlsx(path);
    const test::XlsxSheet back = test::readXlsx(path);
    EXPECT_EQ(back.text(S("A1")), S("报表"));
    EXPECT_EQ(back.text(S("A2")), texts.period + S("  第1页"));
    EXPECT_EQ(back.text(S("A3")), S("列0"));
    EXPECT_EQ(back.text(S("B3")), S("列1"));
    EXPECT_EQ(back.text(S("A4")), S("科0"));
    // C5 is the second record, grid column 2, so 1 * 100 + 2 = 102. It is read as a number, so the
    // digits must not have been stored as text.
    EXPECT_EQ(back.number(S("C5")), 102);
    // The title spans all nine columns even though the grid has only three, because a block's
    // width follows the setting.
    EXPECT_TRUE(back.merges.contains(S("A1:I1")));
}

} // namespace
} // namespace his::reports
