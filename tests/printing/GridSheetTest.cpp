/*
 * Checks how a grid's data becomes a printable sheet, and how the print window shows, formats,
 * saves, reopens and prints that sheet. Test data is wrapped in a TGridData and goes either
 * straight through fillGridSheet, where cells, widths, merges and the FillResult are inspected, or
 * into a TfrmPrintGrid, whose FormShow does the filling. Expected dialogs are scripted before the
 * call that opens them, since they are answered while that call is still running. Sheet rows and
 * columns count from 1, those of the window's table widget from 0.
 */
#include "PrintingTestData.h"
#include "session/ChargeParameters.h"
#include "common/ui/HostAndPrinter.h"
#include "printing/ui/LayoutForm.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "platform/core/Workstation.h"
#include "platform/report/Printing.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"
#include "support/PdfTools.h"
#include "support/XlsxReader.h"

#include <QFile>
#include <QFileDialog>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace his;
using namespace his::printing;

namespace {

class GridSheetTest : public test::AppTest {
protected:
    // The default title and subtitle take sheet rows 1 and 2, so captions land in row 3 and data
    // starts in row 4; the fixed row numbers in many checks rest on this. The grid is taken by
    // value, so a test may change its own copy afterwards and fill again.
    TGridData data(GridData grid, QString title = QStringLiteral("岚舟医院收费明细"),
                   QString subtitle = QStringLiteral("统计时间:2026-12-01 00:00:00 至 2026-12-14 23:59:59"))
    {
        TGridData d;
        d.Title = std::move(title);
        d.Subtitle = std::move(subtitle);
        d.Footer1 = QStringLiteral("审核人:_________    制表人: 张收费   制表时间:2026-12-14");
        d.Grid = test::constant(std::move(grid));
        return d;
    }
    QString path(const QString& name) const { return workstationDir.filePath(name); }
};

// An empty heading takes no row: those after it move up and the captions follow the last one. With
// only a subtitle, it stands in row 1 and the captions in row 2.
TEST_F(GridSheetTest, HeadingLinesDecideWhereCaptionsAndDataStart)
{
    struct Case {
        QString title, subtitle, heading3;
        int captionRow;
        QStringList headings;   // rows 1.. above the captions
    };
    const QString t = QStringLiteral("标题"), s = QStringLiteral("副标题"), h = QStringLiteral("第三行");
    const std::vector<Case> cases = {
        {t, {}, {}, 2, {t}},
        {t, s, {}, 3, {t, s}},
        {t, s, h, 4, {t, s, h}},
        {{}, s, {}, 2, {s}},
        {{}, {}, {}, 1, {}},
    };
    for (const Case& c : cases) {
        TGridData d = data(test::feeGrid(2), c.title, c.subtitle);
        d.Heading3 = c.heading3;
        GridSheet sheet;
        const FillResult r = fillGridSheet(sheet, d, {});
        SCOPED_TRACE(c.captionRow);
        ASSERT_EQ(r.status, FillResult::Status::Filled);
        // headerRows is the row where the data starts, one past the captions, while FixedRows ends
        // with the captions. Title and subtitle together give 4 and 3.
        EXPECT_EQ(r.headerRows, c.captionRow + 1);
        for (int i = 0; i < c.headings.size(); ++i)
            EXPECT_EQ(sheet.text(i + 1, 1), c.headings[i]);
        EXPECT_EQ(sheet.text(c.captionRow, 1), QStringLiteral("姓名"));
        EXPECT_EQ(sheet.text(c.captionRow + 1, 1), QStringLiteral("病人01"));
        EXPECT_EQ(sheet.FixedRows, c.captionRow);
    }
}

// Alignment follows the text of the cell: column 1 is a text field, yet -12.50 goes right in it.
// An empty text counts as number-like, while A12 stays left because of its letter. A Plain grid
// leaves even -12.50 on the left.
TEST_F(GridSheetTest, ExtendedGridsAlignNumberLikeTextsRight)
{
    GridData grid = test::feeGrid(0, GridKind::Extended);
    for (const QString& text : {QStringLiteral("-12.50"), QStringLiteral("A12"), QString(), QStringLiteral("挂号费")})
        grid.rows.push_back({text, text, text, text});
    GridSheet sheet;
    ASSERT_EQ(fillGridSheet(sheet, data(grid), {}).status, FillResult::Status::Filled);
    // Data from row 4: title, subtitle, captions above.
    EXPECT_EQ(sheet.format(4, 1).horizontal, Qt::AlignRight);
    EXPECT_EQ(sheet.format(5, 1).horizontal, Qt::AlignLeft);
    EXPECT_EQ(sheet.format(6, 1).horizontal, Qt::AlignRight);
    EXPECT_EQ(sheet.format(7, 1).horizontal, Qt::AlignLeft);

    GridSheet plain;
    grid.kind = GridKind::Plain;
    fillGridSheet(plain, data(grid), {});
    EXPECT_EQ(plain.format(4, 1).horizontal, Qt::AlignLeft);
}

TEST_F(GridSheetTest, SumRowFooterLinesAndTheSheetExtent)
{
    GridData grid = test::feeGrid(3, GridKind::Extended);
    grid.columns[1].visible = false;
    grid.sumListActive = true;
    grid.columns[0].footer = {GridFooter::Kind::Static, {}, QStringLiteral("合计")};
    // The footer brings its own value and the sheet prints it without adding up the rows: 1.50,
    // 2.50 and 3.50 would make 7.50, but 650 fen must appear as 6.5, without the trailing zero.
    grid.columns[2].footer = {GridFooter::Kind::Sum, Money::fromFen(650), {}};
    GridSheet sheet;
    TGridData d = data(grid);
    d.Footer3 = QStringLiteral("会计：");
    const FillResult r = fillGridSheet(sheet, d, {});
    ASSERT_EQ(r.status, FillResult::Status::Filled);
    // Rows: 1 title, 2 subtitle, 3 captions, 4-6 data, 7 sums, 8 footer 1, 9 footer 3.
    EXPECT_EQ(sheet.columnWidth(2), 0);
    // A grid width of 80 becomes 80 * 38 = 3040 in the sheet. The hidden column keeps its place
    // with width 0 and blank cells, so the amount stays in column 3.
    EXPECT_EQ(sheet.columnWidth(1), 80 * 38);
    EXPECT_TRUE(sheet.text(4, 2).isEmpty());
    EXPECT_EQ(sheet.text(7, 1), QStringLiteral("合计"));
    EXPECT_EQ(sheet.text(7, 3), QStringLiteral("6.5"));
    EXPECT_TRUE(sheet.text(7, 4).isEmpty());
    EXPECT_EQ(sheet.format(7, 3).horizontal, Qt::AlignRight);
    EXPECT_TRUE(sheet.text(8, 1).startsWith(QStringLiteral("审核人:")));
    EXPECT_EQ(sheet.text(9, 1), QStringLiteral("会计："));
    EXPECT_EQ(r.lastRow, 9);
    // The sheet reaches one row beyond the last line of text: lastRow 9 gives MaxRow 10, and that
    // extra row is a spacer of height 2.
    EXPECT_EQ(sheet.MaxRow, 10);
    EXPECT_EQ(sheet.rowHeight(10), 2);
    EXPECT_EQ(sheet.rowHeight(1), 600);
    EXPECT_EQ(sheet.rowHeight(3), 500);
    ASSERT_NE(sheet.mergeAt(1, 4), nullptr);
    EXPECT_EQ(*sheet.mergeAt(1, 4), (SheetRange{1, 1, 1, 4}));
    EXPECT_EQ(sheet.format(9, 4).bottom, BorderLine::Thin);
    EXPECT_TRUE(sheet.PrintFooter.isEmpty());
}

TEST_F(GridSheetTest, FailuresAreToldInTheSystemsWords)
{
    // An unknown grid.
    {
        TfrmPrintGrid w;
        w.setGridData(data(test::feeGrid(2, GridKind::Unknown)));
        dialogs.answer(ui::Answer::Ok);
        w.FormShow();
        EXPECT_EQ(dialogs.last().caption, QStringLiteral("提示"));
        EXPECT_EQ(dialogs.last().text, QStringLiteral("参数Grid传入有误！或无法识别的Grid"));
    }
    // No rows: headings and captions stay.
    {
        TfrmPrintGrid w;
        w.setGridData(data(test::feeGrid(0)));
        dialogs.answer(ui::Answer::Ok);
        w.FormShow();
        EXPECT_EQ(dialogs.last().text, QStringLiteral("没有您要的统计结果！"));
        EXPECT_EQ(dialogs.last().icon, ui::Icon::Critical);
        EXPECT_EQ(w.sheet().text(3, 2), QStringLiteral("项目"));
    }
    // A template that cannot be read.
    {
        // The window takes its template from this file when it fills the sheet, so the damaged one
        // must be in place before FormShow. It is removed again at the end of the block.
        QFile bad(workstation::filePath(QStringLiteral("F1Book.vts")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a sheet");
        bad.close();
        TfrmPrintGrid w;
        w.setGridData(data(test::feeGrid(2)));
        dialogs.drive([](QDialog&) { return 0; });
        w.FormShow();
        EXPECT_EQ(dialogs.last().kind, test::ShownDialog::Kind::Modal);
        EXPECT_EQ(w.lastFill().status, FillResult::Status::TemplateUnreadable);
        EXPECT_TRUE(w.sheet().text(4, 1).isEmpty());
        QFile::remove(bad.fileName());
    }
}

// Saves through the window's save dialog, choosing the file and the filter.
void scriptSave(test::ScriptedDialogs& dialogs, const QString& file, const QString& filter)
{
    // The file and filter are captured by value because the driver runs when the save dialog
    // opens, after this function has returned and its reference parameters are gone.
    dialogs.drive([file, filter](QDialog& d) {
        auto& dialog = static_cast<QFileDialog&>(d);
        dialog.selectNameFilter(filter);
        dialog.selectFile(file);
        return int(QDialog::Accepted);
    });
}

// The window opens only in PrintGridSheet, below the driver that works on it. All edits and saves
// happen while that call is running, so the files can be read as soon as it returns.
TEST_F(GridSheetTest, TheWindowFormatsSavesAsXlsxAndReopensItsSheet)
{
    dialogs.drive([&](QDialog& d) {
        auto& w = static_cast<TfrmPrintGrid&>(d);
        w.FormShow();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("岚舟医院收费明细"));
        EXPECT_EQ(w.findChild<QTableWidget*>(QStringLiteral("F1Book1"))->item(3, 0)->text(), QStringLiteral("病人01"));

        // A range is given as top, left, bottom, right: rows 4 to 6 of column 3, the three
        // amounts. The buttons act on this selection.
        w.select({4, 3, 6, 3});
        w.findChild<QToolButton*>(QStringLiteral("ToolBtnRight"))->click();
        w.findChild<QToolButton*>(QStringLiteral("ToolBtnFixed"))->click();
        EXPECT_EQ(w.sheet().format(5, 3).horizontal, Qt::AlignRight);
        EXPECT_EQ(w.sheet().shownText(5, 3), QStringLiteral("2.50"));
        w.findChild<QToolButton*>(QStringLiteral("ToolBtnFillBorder"))->click();
        EXPECT_EQ(w.sheet().format(4, 3).top, BorderLine::Double);

        // The chosen name has no extension, yet the file is read back as 明细.xlsx, so saving has to
        // add it.
        scriptSave(dialogs, path(QStringLiteral("明细")), TfrmPrintGrid::xlsxFilter());
        w.findChild<QToolButton*>(QStringLiteral("ToolBtnSave"))->click();
        scriptSave(dialogs, path(QStringLiteral("again.xlsx")), TfrmPrintGrid::xlsxFilter());
        w.ToolBtnSaveClick();
        scriptSave(dialogs, path(QStringLiteral("明细.vts")), TfrmPrintGrid::sheetFilter());
        w.ToolBtnSaveClick();
        return int(QDialog::Accepted);
    });
    PrintGridSheet(test::constant(test::feeGrid(3)), QStringLiteral("岚舟医院收费明细"),
                   QStringLiteral("统计时间:2026-12-01 00:00:00 至 2026-12-14 23:59:59"),
                   QStringLiteral("审核人:_________    制表人: 张收费   制表时间:2026-12-14"));

    const test::XlsxSheet x = test::readXlsx(path(QStringLiteral("明细.xlsx")));
    EXPECT_EQ(x.text(QStringLiteral("A1")), QStringLiteral("岚舟医院收费明细"));
    EXPECT_TRUE(x.merges.contains(QStringLiteral("A1:D1")));
    EXPECT_EQ(x.text(QStringLiteral("B3")), QStringLiteral("项目"));
    EXPECT_EQ(x.text(QStringLiteral("A6")), QStringLiteral("病人03"));
    EXPECT_DOUBLE_EQ(x.number(QStringLiteral("C5")), 2.5);
    EXPECT_TRUE(x.text(QStringLiteral("A7")).startsWith(QStringLiteral("审核人:")));
    EXPECT_FALSE(x.has(QStringLiteral("A8")));   // the spacer row is not saved
    // The sheet's widths are 256 times those of the xlsx file: 3040 / 256 = 11.875, checked to
    // within 1.
    EXPECT_NEAR(x.columnWidths.at(1), 80 * 38 / 256.0, 1.0);
    EXPECT_LT(x.columnWidths.at(1), x.columnWidths.at(2));
    // Saving twice writes the same cells.
    EXPECT_EQ(test::readXlsx(path(QStringLiteral("again.xlsx"))).cells, x.cells);

    // The source passed below is empty, so the title, the number format and the border can come
    // only from the opened file. The inner driver is queued while the window is up and answers its
    // file dialog.
    dialogs.drive([&](QDialog& d) {
        auto& w = static_cast<TfrmPrintGrid&>(d);
        dialogs.drive([&](QDialog& open) {
            static_cast<QFileDialog&>(open).selectFile(path(QStringLiteral("明细.vts")));
            return int(QDialog::Accepted);
        });
        w.ToolBtnOpenClick();
        EXPECT_EQ(w.sheet().text(1, 1), QStringLiteral("岚舟医院收费明细"));
        EXPECT_EQ(w.sheet().shownText(5, 3), QStringLiteral("2.50"));
        EXPECT_EQ(w.sheet().format(4, 3).top, BorderLine::Double);
        // Title, subtitle, captions, three data rows and one footer line make 7; the spacer row is
        // not part of the reopened sheet.
        EXPECT_EQ(w.sheet().MaxRow, 7);
        return int(QDialog::Accepted);
    });
    // The reopened sheet does not need the grid.
    PrintGridSheet({}, {}, {}, {});
}

// Sixty rows run past one page. The title must open the first page and the last patient must
// appear once, on the last page, where pages count from 0.
TEST_F(GridSheetTest, PrintsTheSheetAndWithoutPrintersWritesAPdf)
{
    GridSheet sheet;
    fillGridSheet(sheet, data(test::feeGrid(60)), {});
    const report::Document doc = sheet.toDocument(QStringLiteral("明细"));
    ASSERT_GE(doc.pageCount(), 2);
    const QStringList first = test::pageTexts(doc.pages[0]);
    EXPECT_EQ(first.first(), QStringLiteral("岚舟医院收费明细"));
    EXPECT_TRUE(first.contains(QStringLiteral("病人01")));
    EXPECT_EQ(test::findText(doc, QStringLiteral("病人60")).size(), 1u);
    EXPECT_EQ(test::findText(doc, QStringLiteral("病人60")).front().page, doc.pageCount() - 1);

    if (report::hasPrinters())
        GTEST_SKIP() << "this machine has printers";
    TfrmPrintGrid w;
    w.setGridData(data(test::feeGrid(60)));
    w.FormShow();
    dialogs.answer(ui::Answer::Ok);
    w.findChild<QToolButton*>(QStringLiteral("ToolBtnPrint"))->click();
    const QString text = dialogs.last().text;
    // The path of the PDF follows the first line break of the message. Without a break, indexOf
    // gives -1 and mid(0) returns the whole text, so the page check would look for the wrong file.
    const QString pdf = text.mid(text.indexOf(u'\n') + 1);
    EXPECT_EQ(test::pdfInfo(pdf).pages, doc.pageCount());
}

TEST_F(GridSheetTest, ThePrintButtonPrintsOnThePrinterSwitchDefaultPrinterChose)
{
    if (report::hasPrinters())
        GTEST_SKIP() << "this machine has printers: the print dialog starts on the switched one";
    std::vector<report::PrintJob> jobs;
    // The recorder refers to the local jobs, so it must be taken out before the test ends. This is
    // done ahead of the ASSERT, which leaves the test at once when it fails.
    setPrintOutput([&](const report::Document&, const report::PrintJob& job) {
        jobs.push_back(job);
        return report::PrintOutcome{{}, QStringLiteral("/tmp/x.pdf")};
    });
    session::chargeParameters.common.sfyddyj = true;
    common::SwitchDefaultPrinter(QStringLiteral("报表打印机"));
    TfrmPrintGrid w;
    w.setGridData(data(test::feeGrid(3)));
    w.FormShow();
    dialogs.answer(ui::Answer::Ok);
    w.findChild<QToolButton*>(QStringLiteral("ToolBtnPrint"))->click();
    setPrintOutput({});
    common::resetJobPrinter();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printerName, QStringLiteral("报表打印机"));
}

// Fees by department and fee kind, as a pivot shows them: two heading columns (the first not
// printed), three heading rows (the first not printed), a subtotal and the totals.
GridData pivotGrid(int sourceRows = 6)
{
    GridData g;
    g.kind = GridKind::Pivot;
    PivotCells& p = g.pivot;
    p.fixedRows = 3;
    p.fixedColumns = 2;
    p.rowCount = 7;
    p.columnCount = 5;
    p.defaultColumnWidth = 60;
    p.labelFontSize = 9;
    // This count is independent of the cells: with 0 the grid is treated as having no result,
    // although its seven rows are still filled in.
    p.sourceRows = sourceRows;
    p.cells = {
        {"维度", "", "费别", "", ""},
        {"", "", "门诊", "", "Sum"},
        {"", "科室", "自费", "医保", ""},
        {"", "内科", "10", "20", "30"},
        {"", "Sum", "10", "20", "30"},
        {"", "外科", "5", "0", "5"},
        {"", "Sum", "15", "20", "35"},
    };
    return g;
}

// Row r and column c of the pivot, counted from 0, land in sheet row r + 2 and column c. Two
// heading lines push the cells down and the unprinted first row and column pull them back, so 内科
// at row 3, column 1 is found at sheet cell (5, 1).
TEST_F(GridSheetTest, APivotPrintsItsCellsWithTotalsInChineseAndMergedHeadings)
{
    GridSheet sheet;
    const FillResult r = fillGridSheet(sheet, data(pivotGrid()), {});
    ASSERT_EQ(r.status, FillResult::Status::Filled);
    EXPECT_EQ(sheet.MaxCol, 4) << "one column per pivot column but the last";
    EXPECT_EQ(sheet.columnWidth(1), 60 * 20);
    EXPECT_EQ(sheet.format(3, 1).fontSize, 12) << "the caption cells in the label size + 3";
    const QStringList row3{sheet.text(3, 1), sheet.text(3, 2), sheet.text(3, 3), sheet.text(3, 4)};
    EXPECT_EQ(row3, (QStringList{"", "门诊", "", "合计"})) << "the pivot's first heading row is not printed";
    ASSERT_NE(sheet.mergeAt(3, 3), nullptr);
    EXPECT_EQ(*sheet.mergeAt(3, 3), (SheetRange{3, 2, 3, 3})) << "a heading spans the empty cells to its right";
    EXPECT_TRUE(sheet.format(3, 2).bold);
    EXPECT_TRUE(sheet.format(3, 4).bold);
    EXPECT_EQ(sheet.text(4, 1), QStringLiteral("科室"));
    EXPECT_EQ(sheet.text(4, 3), QStringLiteral("医保"));
    EXPECT_EQ(sheet.text(5, 1), QStringLiteral("内科"));
    EXPECT_EQ(sheet.text(5, 4), QStringLiteral("30"));
    // The word Sum is translated by its place: a total between the data rows reads 小计, while the
    // last row and the column heading read 合计.
    EXPECT_EQ(sheet.text(6, 1), QStringLiteral("小计"));
    EXPECT_EQ(sheet.text(8, 1), QStringLiteral("合计"));
    EXPECT_EQ(sheet.text(8, 4), QStringLiteral("35"));
    EXPECT_EQ(sheet.format(5, 4).horizontal, Qt::AlignLeft);
    EXPECT_FALSE(sheet.format(5, 4).bold);
    EXPECT_EQ(r.lastRow, 9) << "the signature line follows the pivot's rows";
    EXPECT_EQ(sheet.text(9, 1), QStringLiteral("审核人:_________    制表人: 张收费   制表时间:2026-12-14"));
    EXPECT_EQ(sheet.MaxRow, 10);
}

TEST_F(GridSheetTest, ThePrintWindowShowsAPivotAndSaysWhenItsDataSetIsEmpty)
{
    {
        TfrmPrintGrid w;
        w.setGridData(data(pivotGrid()));
        w.FormShow();
        EXPECT_TRUE(dialogs.shown().empty());
        // Counted from 0, item(7, 0) is sheet cell (8, 1), the grand total, and the span of 2 at
        // (2, 1) is the merged heading in sheet row 3, columns 2 and 3.
        auto* book = w.findChild<QTableWidget*>(QStringLiteral("F1Book1"));
        ASSERT_NE(book, nullptr);
        ASSERT_NE(book->item(7, 0), nullptr);
        EXPECT_EQ(book->item(7, 0)->text(), QStringLiteral("合计"));
        EXPECT_EQ(book->columnSpan(2, 1), 2);
    }
    TfrmPrintGrid w;
    w.setGridData(data(pivotGrid(0)));
    dialogs.answer(ui::Answer::Ok);
    w.FormShow();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("没有您要的统计结果！"));
}

} // namespace
