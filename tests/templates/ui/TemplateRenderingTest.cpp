// Template pages drawn with fixed font measures: grids paged with their footers, merged headers,
// group lines, grids wider than their area, cells, and the sheet export read back.
#include "templates/ui/TemplateRenderer.h"

#include "platform/core/Text.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"
#include "support/XlsxReader.h"
#include "templates/TemplateSeed.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace his::templates {
namespace {

using test::TemplateSeed;

// Four tenths of a millimetre per point, across and down.
class FixedMetrics : public TemplateFontMetrics {
public:
    // Template positions are in tenths of a millimetre, so a 9 pt character is 36 units wide and
    // high. With measures independent of installed fonts, the positions below can be worked out by
    // hand.
    double wideCharWidth(const TemplateFont& f) const override { return f.size * 4.0; }
    double charHeight(const TemplateFont& f) const override { return f.size * 4.0; }
};

// The texts come in the order of the page's items; the tests ask whether a text is there, not
// where.
QStringList textsOf(const report::Page& page)
{
    QStringList out;
    for (const report::TextItem* t : page.texts())
        out << t->text;
    return out;
}

// The tests draw template 80. Template positions are in tenths of a millimetre, the paper size and
// the finished page in millimetres, hence the divisions by 10 in the expected positions.
class TemplateRendering : public test::DbTest {
protected:
    // Each call gives a new seed for the same template number, so labels, grids and columns stored
    // through separate calls add up to one template.
    TemplateSeed seed() { return TemplateSeed(db(), 80); }
    FixedMetrics metrics;
    // The grid stands at 100, 200 with a header row of 60 and detail rows of 50, so its data start
    // at 260 units. extra names one more flag column to switch on.
    TemplateSeed::Columns gridColumns(int height, int width = 2000, const char* extra = nullptr)
    {
        TemplateSeed::Columns c{{S("F_SEQUENCE"), 1}, {S("F_LEFT"), 100}, {S("F_TOP"), 200}, {S("F_WIDTH"), width},
                                {S("F_HEIGHT"), height}, {S("F_FIXHEIGHT"), 60}, {S("F_FIXROWS"), 1},
                                {S("F_DETAILHEIGHT"), 50}, {S("F_FONTSIZE1"), 9}, {S("F_FONTSIZE2"), 9},
                                {S("F_PRINTHEADER"), S("1")}, {S("F_PRINTDETAIL"), S("1")}, {S("F_VISUAL"), S("1")}};
        if (extra)
            c.emplace_back(S(extra), S("1"));
        return c;
    }
    // A data type of 1 counts the rows in the footer and 2 adds the values up. The footer text
    // holds the caption of the page footer before the bar and that of the total after it. A page
    // type of 2 gives both footers.
    void col(int id, const char* caption, const char* field, int width, int pageType = 0, int dataType = 0,
             const char* footer = "", bool visible = true, bool fixed = false)
    {
        seed().column({{S("F_SEQUENCE"), 1}, {S("F_COLID"), id}, {S("F_COLCAPTION"), S(caption)},
                     {S("F_COLFIELD"), S(field)}, {S("F_COLWIDTH"), width}, {S("F_COLPAGETYPE"), pageType},
                     {S("F_COLDATATYPE"), dataType}, {S("F_COLDATANAME"), S(footer)},
                     {S("F_COLVISUAL"), visible ? S("1") : S("0")}, {S("F_COLPRINT"), S("1")},
                     {S("F_COLFIXED"), fixed ? S("1") : S("0")}});
    }
    // The caller's rows: N = 1..count, JE = N, MC = "名" + N, KS = the group of N.
    TemplateData rows(int count, std::function<QString(int)> group = {})
    {
        // JE holds its numbers as text, so the footers have to read them as numbers before adding.
        db::ResultSet rs(QStringList{S("N"), S("JE"), S("MC"), S("KS")});
        for (int i = 1; i <= count; ++i)
            rs.append({qint64(i), QString::number(i), S("名%1").arg(i), group ? group(i) : QString()});
        return TemplateData(S("rows"), {}, rs);
    }
    // Draws one record. The rows must be handed to the model before this call, since Load comes
    // first here and drawing follows at once.
    report::Document render(TPrintTemplate& t, bool exportSheet = false)
    {
        // A fatal assertion needs a function without a return value, so a failed load is recorded
        // here and the drawing still goes on.
        EXPECT_TRUE(t.Load(S("4"), 80));
        TemplateRenderer r(t, metrics);
        // Set before BeginDoc, so that the sheet is gathered from the first item on.
        r.exportEnabled = exportSheet;
        r.SetPaperSize(t.paperWidth, t.paperHeight);
        r.BeginDoc();
        // The caller holds the cell position, starting at 0, 0; a caller that draws several
        // records passes the same two variables each time.
        int column = 0, row = 0;
        r.RenderRecord(column, row, false);
        r.EndDoc();
        if (exportSheet)
            sheet = r.sheet();
        // The renderer ends with this function, so the document is taken out of it.
        return r.takeDocument();
    }
    // Filled by render when exportSheet is set, and left alone otherwise.
    report::Sheet sheet;
};

// The grid breaks after 20 rows, each page closes with its own sum, and the total follows once, on
// the last page.
TEST_F(TemplateRendering, FortyFiveRowsAtTwentyAPageMakeThreePagesWithTheirSumsAndOneTotal)
{
    seed().header({{S("F_WIDTH"), 210}, {S("F_HEIGHT"), 297}, {S("F_DATASRC"), S("1")}});
    seed().label({{S("F_SEQUENCE"), 1}, {S("F_CAPTION"), S("收费清单")}, {S("F_LEFT"), 100}, {S("F_TOP"), 50},
                {S("F_WIDTH"), 600}, {S("F_HEIGHT"), 60}});
    seed().edit({{S("F_SEQUENCE"), 2}, {S("F_FIELD"), S("XT_PAGE")}, {S("F_LEFT"), 1500}, {S("F_TOP"), 50},
               {S("F_WIDTH"), 300}, {S("F_HEIGHT"), 60}});
    // A header row and 20 rows fit, with less than a row to spare for the page footer.
    seed().grid(gridColumns(60 + 20 * 50 + 40));
    col(0, "序号", "N", 300, 2, 1);
    col(1, "名称", "MC", 600, 2, 0, "小计|合计");
    col(2, "金额", "JE", 400, 2, 2);
    TPrintTemplate t(db());
    // The header names no query: the grid takes the rows that the caller puts here.
    t.GridData = rows(45);
    const report::Document doc = render(t);
    ASSERT_EQ(doc.pageCount(), 3);
    // The sums of 1 to 20, 21 to 40 and 41 to 45. Together they make the total of 1035 expected on
    // the last page, so a sum carried over from page to page would show.
    const char* sums[] = {"210", "610", "215"};
    const char* counts[] = {"20", "20", "5"};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const QStringList texts = textsOf(doc.pages[size_t(p)]);
        EXPECT_TRUE(texts.contains(S("收费清单")));
        EXPECT_TRUE(texts.contains(S("第%1页").arg(p + 1)));
        EXPECT_TRUE(texts.contains(S("小计")));
        EXPECT_TRUE(texts.contains(S(sums[p])));
        EXPECT_TRUE(texts.contains(S(counts[p])));
        EXPECT_EQ(texts.contains(S("合计")), p == 2);
    }
    const QStringList last = textsOf(doc.pages[2]);
    EXPECT_TRUE(last.contains(S("1035")));
    EXPECT_TRUE(last.contains(S("45")));
    EXPECT_TRUE(last.contains(S("名45")));
    // Row 40 closes the second page; finding it here would mean that a row was repeated after the
    // break.
    EXPECT_FALSE(last.contains(S("名40")));
}

// A bar in a caption parts the header levels. Neighbouring columns with the same upper part share
// one cell, with their lower parts side by side beneath it.
TEST_F(TemplateRendering, EqualUpperCaptionsMergeIntoOneCell)
{
    seed().header({{S("F_WIDTH"), 210}, {S("F_HEIGHT"), 297}, {S("F_DATASRC"), S("1")}});
    seed().grid(gridColumns(1000));
    col(0, "收入|现金", "JE", 300);
    col(1, "收入|转账", "JE", 400);
    col(2, "备注", "MC", 500);
    TPrintTemplate t(db());
    t.GridData = rows(1);
    const report::Document doc = render(t);
    const auto income = test::findText(doc, S("收入"));
    // Two texts here would mean that the cells were drawn per column; the merged one is (300 + 400
    // - 6) / 10 = 69.4 mm wide.
    ASSERT_EQ(income.size(), 1u);
    // Inset 4 at the left and 2 at the right of both columns.
    EXPECT_NEAR(income[0].item->rect.width(), (300 + 400 - 6) / 10.0, 0.01);
    EXPECT_EQ(test::findText(doc, S("现金")).size(), 1u);
    EXPECT_EQ(test::findText(doc, S("转账")).size(), 1u);
    // The single-level caption spans both levels: the box is centred over 120 units.
    const auto note = test::findText(doc, S("备注"));
    ASSERT_EQ(note.size(), 1u);
    // Two levels of 60 make the 120 units, although the grid is stored with one header row. The
    // 36-unit text leaves (120 - 6 - 36) / 2 = 39 above it, so its top is at 200 + 4 + 39 = 243
    // units, 24.3 mm.
    EXPECT_NEAR(note[0].item->rect.top(), (200 + 4 + (120 - 6 - 36) / 2.0) / 10.0, 0.01);
}

// The hidden column is not drawn, but a change of its value from one row to the next ends a group.
TEST_F(TemplateRendering, AHiddenGroupColumnDrawsALineUnderEachGroup)
{
    seed().header({{S("F_WIDTH"), 210}, {S("F_HEIGHT"), 297}, {S("F_DATASRC"), S("1")}});
    // The flag for inner horizontal lines is left out, so a line between two rows can only come
    // from the groups.
    seed().grid(gridColumns(1000));
    col(0, "名称", "MC", 500);
    // The column is found by its caption 打印横线 while being invisible; its value KS tells the groups
    // apart.
    col(1, "打印横线", "KS", 100, 0, 0, "", false);
    TPrintTemplate t(db());
    // The groups end after rows 2, 5 and 6, so lines are due at 260 + 100 = 360, 510 and 560
    // units; the last row closes its group too.
    t.GridData = rows(6, [](int i) { return i <= 2 ? S("01") : i <= 5 ? S("02") : S("03"); });
    const report::Document doc = render(t);
    ASSERT_EQ(doc.pageCount(), 1);
    // Only horizontal lines are gathered, turned from millimetres back into template units.
    std::vector<double> ys;
    for (const report::Item& i : doc.pages[0].items)
        if (const auto* l = std::get_if<report::LineItem>(&i); l && l->from.y() == l->to.y())
            ys.push_back(l->from.y() * 10);
    const double dataTop = 200 + 60;
    auto has = [&](double y) { return std::any_of(ys.begin(), ys.end(), [&](double v) { return std::abs(v - y) < 0.01; }); };
    EXPECT_TRUE(has(dataTop + 2 * 50));
    EXPECT_TRUE(has(dataTop + 5 * 50));
    EXPECT_TRUE(has(dataTop + 6 * 50));
    // Rows 1 and 3 lie inside a group, so nothing may be drawn beneath them.
    EXPECT_FALSE(has(dataTop + 1 * 50));
    EXPECT_FALSE(has(dataTop + 3 * 50));
    EXPECT_TRUE(test::findText(doc, S("01")).empty()) << "the group column is never drawn";
}

// The stored colours (0x00BBGGRR) paint what they belong to: a label's and the grid's fonts, a
// line, the header cells' fill, the inner lines and the border; an empty colour paints the
// default (black, no fill).
TEST_F(TemplateRendering, StoredColoursPaintTextsLinesAndTheGrid)
{
    seed().header({{S("F_WIDTH"), 210}, {S("F_HEIGHT"), 297}, {S("F_DATASRC"), S("1")}});
    seed().label({{S("F_SEQUENCE"), 1}, {S("F_CAPTION"), S("红色标题")}, {S("F_LEFT"), 100}, {S("F_TOP"), 50},
                {S("F_WIDTH"), 600}, {S("F_HEIGHT"), 60}, {S("F_FONTCOLOR"), 255}});
    seed().label({{S("F_SEQUENCE"), 2}, {S("F_CAPTION"), S("默认色")}, {S("F_LEFT"), 800}, {S("F_TOP"), 50},
                {S("F_WIDTH"), 600}, {S("F_HEIGHT"), 60}});
    seed().line({{S("F_SEQUENCE"), 3}, {S("F_LEFT"), 100}, {S("F_TOP"), 150}, {S("F_LENGTH"), 1000}, {S("F_DIRECTION"), 1},
               {S("F_COLOR"), 16711680}});
    auto grid = gridColumns(1000);
    // 65535 is 0x00FFFF, red and green, so yellow; 32768 is 0x008000, a half green; 128 is a half
    // red and 8421504, 0x808080, a grey. No colour is used twice within the grid, so each one
    // tells which part it painted.
    grid.insert(grid.end(), {{S("F_FIXCOLOR"), 65535}, {S("F_LINECOLOR"), 32768}, {S("F_BORDERCOLOR"), 255},
                             {S("F_BORDERSTYLE"), 1}, {S("F_FONTCOLOR1"), 128}, {S("F_FONTCOLOR2"), 8421504},
                             {S("F_PRINTVLINE"), S("1")}, {S("F_PRINTHLINE"), S("1")}});
    seed().grid(grid);
    col(0, "名称", "MC", 500);
    col(1, "金额", "JE", 400);
    TPrintTemplate t(db());
    t.GridData = rows(2);
    const report::Document doc = render(t);
    ASSERT_EQ(doc.pageCount(), 1);
    const auto colourOf = [&](const char* text) {
        const auto found = test::findText(doc, S(text));
        // A missing text gives an invalid colour, which equals none of the expected ones, so the
        // check fails instead of reading an empty list.
        return found.empty() ? QColor() : found[0].item->color;
    };
    EXPECT_EQ(colourOf("红色标题"), QColor(255, 0, 0));
    EXPECT_EQ(colourOf("默认色"), QColor(Qt::black));
    EXPECT_EQ(colourOf("名称"), QColor(128, 0, 0));
    EXPECT_EQ(colourOf("名1"), QColor(128, 128, 128));

    // Each line is sorted by its colour and width: inner lines are 0.1 mm and the border 0.4 mm
    // wide. Anything else lands in other, which has to stay 0.
    int blue = 0, green = 0, redBorder = 0, other = 0, fills = 0;
    for (const report::Item& i : doc.pages[0].items) {
        if (const auto* l = std::get_if<report::LineItem>(&i)) {
            if (l->color == QColor(0, 0, 255))
                ++blue;
            else if (l->color == QColor(0, 128, 0) && std::abs(l->widthMm - 0.1) < 1e-9)
                ++green;
            else if (l->color == QColor(255, 0, 0) && std::abs(l->widthMm - 0.4) < 1e-9)
                ++redBorder;
            else
                ++other;
        } else if (const auto* b = std::get_if<report::BoxItem>(&i)) {
            // The boxes found are the header fills; they carry no outline, as the lines are drawn
            // on their own.
            EXPECT_EQ(b->fill, QColor(255, 255, 0));
            EXPECT_FALSE(b->outline);
            ++fills;
        }
    }
    EXPECT_EQ(blue, 1);
    EXPECT_EQ(fills, 2) << "one filled header cell per column";
    EXPECT_GT(green, 0);
    EXPECT_GE(redBorder, 4) << "left, right, top and bottom of the grid";
    EXPECT_EQ(other, 0);
}

// A grid without stored colours: black lines and no fill behind its captions.
TEST_F(TemplateRendering, AGridWithoutColoursIsBlackAndUnfilled)
{
    seed().header({{S("F_WIDTH"), 210}, {S("F_HEIGHT"), 297}, {S("F_DATASRC"), S("1")}});
    // Vertical lines are switched on so that there are lines whose colour can be checked.
    seed().grid(gridColumns(1000, 2000, "F_PRINTVLINE"));
    col(0, "名称", "MC", 500);
    TPrintTemplate t(db());
    t.GridData = rows(1);
    const report::Document doc = render(t);
    ASSERT_EQ(doc.pageCount(), 1);
    for (const report::Item& i : doc.pages[0].items) {
        EXPECT_FALSE(std::holds_alternative<report::BoxItem>(i));
        if (const auto* l = std::get_if<report::LineItem>(&i)) {
            EXPECT_EQ(l->color, QColor(Qt::black));
        }
        if (const auto* x = std::get_if<report::TextItem>(&i)) {
            EXPECT_EQ(x->color, QColor(Qt::black)) << x->text.toStdString();
        }
    }
}

// Columns that do not fit are continued on a further page, where the fixed column and all rows are
// drawn again.
TEST_F(TemplateRendering, AGridWiderThanItsAreaPrintsEveryRowInEachBand)
{
    seed().header({{S("F_WIDTH"), 210}, {S("F_HEIGHT"), 297}, {S("F_DATASRC"), S("1")}});
    // The area is 1000 wide and the first three columns fill it exactly, 300 + 300 + 400. The
    // fourth moves to the second page, beside the repeated fixed column.
    seed().grid(gridColumns(1000, 1000));
    col(0, "姓名", "MC", 300, 0, 0, "", true, true);
    col(1, "序号", "N", 300);
    col(2, "金额", "JE", 400);
    col(3, "组", "KS", 300);
    TPrintTemplate t(db());
    // K1 to K5 differ by row, so a row left out of the second band would be missed.
    t.GridData = rows(5, [](int i) { return S("K%1").arg(i); });
    const report::Document doc = render(t);
    ASSERT_EQ(doc.pageCount(), 2);
    const QStringList first = textsOf(doc.pages[0]), second = textsOf(doc.pages[1]);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(first.contains(S("名%1").arg(i)));
        EXPECT_TRUE(second.contains(S("名%1").arg(i)));   // the fixed column repeats
        EXPECT_FALSE(first.contains(S("K%1").arg(i)));
        EXPECT_TRUE(second.contains(S("K%1").arg(i)));    // every row again for the last column
    }
    EXPECT_TRUE(first.contains(S("金额")));
    // A column that is not fixed belongs to one band and is not repeated.
    EXPECT_FALSE(second.contains(S("金额")));
}

// Each record takes the next cell, across first and then down; after the sixth a new page begins.
TEST_F(TemplateRendering, CellsFillTwoByThreeAndThenANewPage)
{
    // The 200 by 300 mm page is split into 2 columns and 3 rows, so a cell measures 100 by 100 mm.
    seed().header({{S("F_WIDTH"), 200}, {S("F_HEIGHT"), 300}, {S("F_DATASRC"), S("1")}, {S("F_MODEL"), S("1")},
                 {S("F_MODELCOLCOUNT"), 2}, {S("F_MODELROWCOUNT"), 3}});
    seed().edit({{S("F_SEQUENCE"), 1}, {S("F_FIELD"), S("MC")}, {S("F_LEFT"), 10}, {S("F_TOP"), 20}, {S("F_WIDTH"), 500},
               {S("F_HEIGHT"), 60}});
    TPrintTemplate t(db());
    // Cells are filled from the main rows, one record each, so the rows go to MainData and not to
    // GridData. The test does its own loop because render draws a single record.
    t.MainData = rows(10);
    ASSERT_TRUE(t.Load(S("4"), 80));
    TemplateRenderer r(t, metrics);
    r.SetPaperSize(200, 300);
    r.BeginDoc();
    int column = 0, row = 0;
    for (t.MainData.first(); !t.MainData.eof(); t.MainData.next())
        r.RenderRecord(column, row, false);
    r.EndDoc();
    const report::Document& doc = r.document();
    ASSERT_EQ(doc.pageCount(), 2);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // The eighth row has i = 7: page 1, cell 1, so its left edge is at 100 + 1 = 101 mm and
        // its top at 2 mm. The edit's own offset of 10 and 20 units gives the 1 and 2 mm.
        const int page = i / 6, cell = i % 6;
        const auto found = test::findText(doc, S("名%1").arg(i + 1));
        ASSERT_EQ(found.size(), 1u) << "no row skipped or repeated";
        EXPECT_EQ(found[0].page, page);
        EXPECT_NEAR(found[0].item->rect.left(), (cell % 2) * 100 + 1.0, 0.01);
        EXPECT_NEAR(found[0].item->rect.top(), (cell / 2) * 100 + 2.0, 0.01);
    }
}

// A page may only exist once a record is drawn on it: neither the rows left over nor the end of
// the document may add one.
TEST_F(TemplateRendering, OneRowShownLeavesNoEmptyLookAheadPage)
{
    seed().header({{S("F_WIDTH"), 100}, {S("F_HEIGHT"), 100}, {S("F_DATASRC"), S("1")}});
    seed().edit({{S("F_SEQUENCE"), 1}, {S("F_FIELD"), S("XT_PAGE")}, {S("F_LEFT"), 10}, {S("F_TOP"), 20},
               {S("F_WIDTH"), 500}, {S("F_HEIGHT"), 60}});
    TPrintTemplate t(db());
    t.MainData = rows(3);
    // There are three main rows, but render draws one record, so one page is due.
    EXPECT_EQ(render(t).pageCount(), 1);

    // A caller's loop over the rows: a page each, numbered by the page.
    TPrintTemplate all(db());
    all.MainData = rows(3);
    ASSERT_TRUE(all.Load(S("4"), 80));
    TemplateRenderer r(all, metrics);
    r.BeginDoc();
    int column = 0, row = 0;
    for (all.MainData.first(); !all.MainData.eof(); all.MainData.next())
        r.RenderRecord(column, row, false);
    r.EndDoc();
    ASSERT_EQ(r.document().pageCount(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(textsOf(r.document().pages[size_t(p)]).contains(S("第%1页").arg(p + 1)));
}

// A row grows with its tallest cell, and the rows after it move down.
TEST_F(TemplateRendering, ATextTwiceAsWideAsItsColumnMakesTheRowTwoLinesHigh)
{
    seed().header({{S("F_WIDTH"), 210}, {S("F_HEIGHT"), 297}, {S("F_DATASRC"), S("1")}});
    seed().grid(gridColumns(1000));
    // 9 pt: 36 units a double-byte character; the box is 110 - 10 wide: 4 characters need 2 lines.
    col(0, "名称", "MC", 110);
    col(1, "序号", "N", 300);
    db::ResultSet rs(QStringList{S("MC"), S("N")});
    // The text is 4 * 36 = 144 units wide in a box of 100. Two characters, 72, fit on a line, so
    // it needs two lines, and the row becomes 76 high instead of 50.
    rs.append({S("四个汉字"), qint64(1)});
    rs.append({S("短"), qint64(2)});
    TPrintTemplate t(db());
    t.GridData = TemplateData(S("rows"), {}, rs);
    const report::Document doc = render(t);
    // The number column identifies the second row by a text that occurs once.
    const auto second = test::findText(doc, S("2"));
    ASSERT_EQ(second.size(), 1u);
    // Row 2 starts 2 x 36 + 4 below the data top; its text is centred in a 50-unit row.
    EXPECT_NEAR(second[0].item->rect.top(), (260 + 76 + (50 - 36) / 2.0) / 10.0, 0.01);
}

// The sheet is written to a file and read back, so the test covers the stored cells and not just
// the object in memory.
TEST_F(TemplateRendering, TheSheetHoldsTitlesHeaderRowsAndFooters)
{
    seed().header({{S("F_WIDTH"), 210}, {S("F_HEIGHT"), 297}, {S("F_DATASRC"), S("1")}, {S("F_MENUSHOW"), 1}});
    seed().label({{S("F_SEQUENCE"), 1}, {S("F_CAPTION"), S("收费清单")}, {S("F_LEFT"), 100}, {S("F_TOP"), 50},
                {S("F_WIDTH"), 600}, {S("F_HEIGHT"), 60}, {S("F_FONTSTYLE"), S("10")}});
    seed().grid(gridColumns(1000));
    // The part before the bar is empty, so the footer has a caption for the total and none for a
    // page.
    col(0, "名称", "MC", 600, 1, 0, "|合计");
    col(1, "金额", "JE", 400, 1, 2);
    TPrintTemplate t(db());
    t.GridData = rows(3);
    // The document is not needed here; the call leaves its sheet in the fixture.
    render(t, true);
    const QString path = workstationDir.filePath(S("清单.xlsx"));
    report::writeXlsx(sheet, path);
    const test::XlsxSheet x = test::readXlsx(path);
    EXPECT_EQ(x.text(S("A1")), S("收费清单"));
    // The title is merged across both grid columns, A and B.
    EXPECT_TRUE(x.merges.contains(S("A1:B1")));
    EXPECT_EQ(x.text(S("A2")), S("名称"));
    EXPECT_EQ(x.text(S("B2")), S("金额"));
    EXPECT_EQ(x.text(S("A3")), S("名1"));
    EXPECT_EQ(x.text(S("B5")), S("3"));
    // Row 1 is the title, row 2 the captions and rows 3 to 5 the data, so the total stands in row
    // 6, with 1 + 2 + 3 = 6 beside it.
    EXPECT_EQ(x.text(S("A6")), S("合计"));
    EXPECT_EQ(x.text(S("B6")), S("6"));
}

} // namespace
} // namespace his::templates
