/*
 * Writes sheets to XLSX files and reads them back to compare cells, merges, column widths and page
 * breaks. The sheet addresses cells by row and column counted from 0, while the reader uses
 * spreadsheet names, so row 2, column 1 is read back as B3. One test starts from a report document
 * instead, which documentSheet first turns into a sheet.
 */
#include "platform/report/DocumentSheet.h"
#include "platform/report/ReportError.h"
#include "platform/report/SheetExport.h"
#include "support/Fixtures.h"
#include "support/XlsxReader.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace his;
using namespace his::report;

namespace {

class XlsxExport : public test::AppTest {
protected:
    QString path(const QString& name) const { return QDir(workstationDir.path()).filePath(name); }
};

TEST_F(XlsxExport, ReadsBackTheSameCells)
{
    Sheet sheet;
    CellStyle title;
    title.bold = true;
    title.fontSize = 16;
    title.align = Qt::AlignCenter;
    sheet.setText(0, 0, QStringLiteral("市一院门诊收费日报表"), title);
    // The arguments are first row, first column, last row and last column, which gives A1:C1 here.
    sheet.merge(0, 0, 0, 2);
    const QStringList captions = {QStringLiteral("姓名"), QStringLiteral("次数"), QStringLiteral("金额")};
    for (int c = 0; c < 3; ++c)
        sheet.setText(1, c, captions[c]);
    sheet.setText(2, 0, QStringLiteral("张三"));
    sheet.setNumber(2, 1, 3);
    // 12345675 units are 1234.5675. The pattern shows two decimals, but the cell must keep the
    // full value, as the check on C3 expects.
    sheet.setMoney(2, 2, Money::fromUnits(12345675), {QStringLiteral("宋体"), 9, false, Qt::AlignRight, false, true,
                                                      QStringLiteral("#,##0.00")});
    sheet.setText(3, 0, QStringLiteral("-12.50"));   // a text that looks like a number stays text
    sheet.setNumber(3, 1, -0.5);
    sheet.setColumnWidth(0, 20);
    sheet.setColumnWidth(2, 12.5);
    sheet.setRowHeight(0, 30);
    writeXlsx(sheet, path(QStringLiteral("grid.xlsx")), QStringLiteral("门诊日报"));

    const test::XlsxSheet back = test::readXlsx(path(QStringLiteral("grid.xlsx")));
    EXPECT_EQ(back.text(QStringLiteral("A1")), QStringLiteral("市一院门诊收费日报表"));
    EXPECT_EQ(back.merges, QStringList{QStringLiteral("A1:C1")});
    EXPECT_EQ(back.text(QStringLiteral("A2")) + back.text(QStringLiteral("B2")) + back.text(QStringLiteral("C2")),
              QStringLiteral("姓名次数金额"));
    EXPECT_EQ(back.text(QStringLiteral("A3")), QStringLiteral("张三"));
    EXPECT_EQ(back.number(QStringLiteral("B3")), 3);
    EXPECT_DOUBLE_EQ(back.number(QStringLiteral("C3")), 1234.5675);
    EXPECT_EQ(back.text(QStringLiteral("A4")), QStringLiteral("-12.50"));
    EXPECT_EQ(back.number(QStringLiteral("B4")), -0.5);
    EXPECT_FALSE(back.has(QStringLiteral("A5")));
    // Spreadsheet widths carry a little padding on top of the characters asked for.
    ASSERT_TRUE(back.columnWidths.count(1) && back.columnWidths.count(3));
    // The reader counts columns from 1, so columns 0 and 2 of the sheet are 1 and 3 here.
    EXPECT_NEAR(back.columnWidths.at(1), 20, 1.0);
    EXPECT_NEAR(back.columnWidths.at(3), 12.5, 1.0);
    EXPECT_LT(back.columnWidths.at(3), back.columnWidths.at(1));
}

TEST_F(XlsxExport, AOneColumnTitleNeedsNoMerge)
{
    Sheet sheet;
    sheet.setText(0, 0, QStringLiteral("标题"));
    // A range of one cell is accepted but leaves no merge in the file, so callers can merge a
    // title across their columns without treating a single column separately.
    sheet.merge(0, 0, 0, 0);
    sheet.setNumber(1, 0, 7);
    writeXlsx(sheet, path(QStringLiteral("one.xlsx")));
    const test::XlsxSheet back = test::readXlsx(path(QStringLiteral("one.xlsx")));
    EXPECT_EQ(back.text(QStringLiteral("A1")), QStringLiteral("标题"));
    EXPECT_TRUE(back.merges.isEmpty());
    EXPECT_EQ(back.number(QStringLiteral("A2")), 7);
}

// A previewed report written as a sheet: a row per line of text, a column per left edge, the
// blank lines between texts kept and a page break where each page ends.
TEST_F(XlsxExport, PagesKeepTheirEmptyLinesAndPageBreaks)
{
    // Items are 6 mm high, the measure for judging how many blank rows a gap is worth.
    const auto text = [](double left, double top, const char* t) {
        TextItem item;
        item.rect = QRectF(left, top, 40, 6);
        item.text = QString::fromUtf8(t);
        return Item(item);
    };
    Document d;
    // The left edges 10, 60 and 70 become columns A, B and C, which puts the title in C1. It ends
    // at y = 16, and the 9 mm down to 25 make one blank row. From 37 to 49 are 12 mm, which make
    // two, so the four tops land in rows 1, 3, 4 and 7.
    d.pages.push_back(Page{{}, {text(70, 10, "报表标题"), text(10, 25, "姓名"), text(60, 25, "金额"), text(10, 31, "张三"),
                                text(60, 31, "12.50"), text(10, 49, "李四"), text(60, 49, "8.00")}});
    // The second page goes on in row 8: the space above its first text adds no blank rows. The
    // drawn line has no text and gets no cell.
    d.pages.push_back(Page{{}, {text(10, 25, "王五"), text(60, 25, "3.00"), LineItem{{10, 40}, {100, 40}}}});
    writeXlsx(documentSheet(d), path(QStringLiteral("pages.xlsx")));
    const test::XlsxSheet back = test::readXlsx(path(QStringLiteral("pages.xlsx")));
    const struct {
        const char* ref;
        const char* text;
    } cells[] = {{"C1", "报表标题"}, {"A3", "姓名"}, {"B3", "金额"}, {"A4", "张三"}, {"B4", "12.50"},
                 {"A7", "李四"},     {"B7", "8.00"}, {"A8", "王五"}, {"B8", "3.00"}};
    for (const auto& c : cells)
        EXPECT_EQ(back.text(QString::fromLatin1(c.ref)), QString::fromUtf8(c.text)) << c.ref;
    EXPECT_TRUE(back.isText(QStringLiteral("B4"))) << "the shown text, as the preview has it";
    // One blank line under the title, two between 张三 and 李四.
    for (const char* blank : {"A2", "A5", "A6", "B5", "B6", "C3"})
        EXPECT_FALSE(back.has(QString::fromLatin1(blank))) << blank;
    // The break stands after row 7, the last row of the first page. The final page gets none.
    EXPECT_EQ(back.pageBreaks, std::vector<int>{7});
    // With every listed cell found, an equal count proves that nothing else was written, neither
    // for the drawn line nor for blank rows.
    EXPECT_EQ(back.cells.size(), std::size(cells));
}

TEST_F(XlsxExport, AnUnwritablePathIsReported)
{
    Sheet sheet;
    sheet.setText(0, 0, QStringLiteral("x"));
    EXPECT_THROW(writeXlsx(sheet, path(QStringLiteral("no/such/folder/x.xlsx"))), ReportError);
    // An end row above the start row is refused by merge itself, before any file is written.
    EXPECT_THROW(sheet.merge(2, 0, 1, 0), ReportError);
}

} // namespace
