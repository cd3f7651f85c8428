/*
 * Lays out reports made of bands over small sets of rows and checks which text lands on which page
 * and where. A test fills a BandReport with bands and elements, passes rows to build and inspects
 * the pages of the resulting Document. Element positions are in millimetres from the band's
 * corner, while the checks use positions from the sheet's corner, so the 10 mm margin and the
 * bands above are added. Row counts and paper lengths are chosen so that page breaks fall at known
 * rows.
 */
#include "platform/report/BandReport.h"
#include "platform/report/ReportError.h"
#include "platform/report/TextLayout.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace his;
using namespace his::report;
using test::hasPageCount;
using test::hasTextAt;

namespace {

constexpr double HeaderHeight = 15.1;
constexpr double ColumnHeaderHeight = 6.35;
constexpr double RowHeight = 6.35;
constexpr double FooterHeight = 5;
// Comes to 10 + 15.1 + 6.35 = 31.45 mm.
constexpr double BodyTop = 10 + HeaderHeight + ColumnHeaderHeight;   // below the top margin and both headers

// A list report shaped like the shared grid report: title and page counter in the page header,
// captions in the column header, one detail row per patient, a summary on a page of its own.
BandReport listReport(double paperLength = 110)
{
    // On the default 110 mm paper the footer starts at 110 - 10 - 5 = 95, which leaves 95 - 31.45
    // = 63.55 mm for rows. Ten rows need 63.5, so changing any of these heights by a little moves
    // the page breaks the tests expect.
    BandReport r;
    r.documentName = QStringLiteral("门诊收费日报表");
    r.paper = {210.08, paperLength, QPageLayout::Portrait};

    Band& head = r.band(BandKind::PageHeader);
    head.heightMm = HeaderHeight;
    head.addLabel(QStringLiteral("QRLabel1"), QRectF(33.9, 0.8, 122.0, 0), QStringLiteral("门诊收费日报表"),
                  TextFont{QStringLiteral("宋体"), 12, true}, Qt::AlignHCenter | Qt::AlignTop);
    // With the 10 mm margins this box starts at 156.6 across and 15.6 down, the point the page
    // counter is looked up at. The page count is known only after layout, so it is a piece filled
    // in later and not fixed text.
    head.addText(QStringLiteral("lblPage"), QRectF(146.6, 5.6, 0, 0),
                 {Piece::literal(QStringLiteral("第 ")), Piece::pageNumber(), Piece::literal(QStringLiteral(" 页 共 ")),
                  Piece::pageCount(), Piece::literal(QStringLiteral(" 页"))});

    Band& columns = r.band(BandKind::ColumnHeader);
    columns.heightMm = ColumnHeaderHeight;
    columns.addLabel(QStringLiteral("capName"), QRectF(0, 0.5, 40, 0), QStringLiteral("姓名"));
    columns.addLabel(QStringLiteral("capFee"), QRectF(40, 0.5, 30, 0), QStringLiteral("金额"), {},
                     Qt::AlignRight | Qt::AlignTop);

    Band& detail = r.band(BandKind::Detail);
    detail.heightMm = RowHeight;
    detail.addField(QStringLiteral("name"), QRectF(0, 0.5, 40, 0), QStringLiteral("XM"));
    detail.addField(QStringLiteral("fee"), QRectF(40, 0.5, 30, 0), QStringLiteral("JE"), QStringLiteral("#,##0.00"), {},
                    Qt::AlignRight | Qt::AlignTop);

    Band& footer = r.band(BandKind::PageFooter);
    footer.heightMm = FooterHeight;
    footer.addText(QStringLiteral("pageOfPages"), QRectF(0, 0, 190, 0),
                   {Piece::pageNumber(), Piece::literal(QStringLiteral("/")), Piece::pageCount()}, {}, Qt::AlignHCenter);

    Band& summary = r.band(BandKind::Summary);
    summary.heightMm = 11.1;
    // Tests that want the summary directly under the rows switch this off again.
    summary.newPageBefore = true;
    summary.addText(QStringLiteral("total"), QRectF(0, 1.1, 60, 0),
                    {Piece::literal(QStringLiteral("合计：")), Piece::sum(QStringLiteral("JE"))});
    summary.addText(QStringLiteral("printTime"), QRectF(134.7, 5.8, 0, 0),
                    {Piece::literal(QStringLiteral("打印时间:")), Piece::printTime()});
    return r;
}

// Row i is named with a two-digit number and costs i yuan, so n rows add up to n * (n + 1) / 2: 25
// rows give 325. The padding keeps all names the same length up to 99 rows.
TableRows patients(int count)
{
    TableRows rows({QStringLiteral("XM"), QStringLiteral("JE")});
    for (int i = 1; i <= count; ++i)
        rows.add({QStringLiteral("病人%1").arg(i, 2, 10, QLatin1Char('0')), Money::fromYuan(i)});
    return rows;
}

// Keeps the order of the page's texts, which lets callers compare the sequence of rows and not
// just their number. Captions and totals do not start with the prefix and drop out.
QStringList patientNames(const Page& page)
{
    return test::pageTexts(page).filter(QRegularExpression(QStringLiteral("^病人")));
}

class BandReportTest : public test::AppTest {};

TEST_F(BandReportTest, DetailRowsContinueBelowTheRepeatedColumnHeaderWithTheTotalPageCount)
{
    const Document doc = listReport().build(patients(25));

    // Ten rows fit between the headers and the page footer: 10 + 10 + 5, then the summary page.
    ASSERT_TRUE(hasPageCount(doc, 4));
    QStringList printed;
    for (int p = 0; p < 4; ++p) {
        const Page& page = doc.pages[size_t(p)];
        // The captions are expected on all four pages, including the last one, which holds only
        // the summary.
        EXPECT_TRUE(hasTextAt(page, QStringLiteral("姓名"), {10, 10 + HeaderHeight + 0.5})) << "page " << p + 1;
        EXPECT_TRUE(hasTextAt(page, QStringLiteral("第 %1 页 共 4 页").arg(p + 1), {156.6, 15.6})) << "page " << p + 1;
        // The point is the corner of the text's box and not of its letters, so the centred footer
        // is found at the left margin.
        EXPECT_TRUE(hasTextAt(page, QStringLiteral("%1/4").arg(p + 1), {10, 110 - 10 - FooterHeight})) << "page " << p + 1;
        printed += patientNames(page);
    }
    QStringList expected;
    for (int i = 1; i <= 25; ++i)
        expected << QStringLiteral("病人%1").arg(i, 2, 10, QLatin1Char('0'));
    // Comparing the joined lists catches a row that is lost, doubled or out of order at a page
    // break.
    EXPECT_EQ(printed, expected) << "every row once, in order";
    EXPECT_EQ(patientNames(doc.pages[1]).first(), QStringLiteral("病人11"));
    EXPECT_TRUE(hasTextAt(doc.pages[1], QStringLiteral("病人11"), {10, BodyTop + 0.5}));
    // Row 25 is the fifth on the third page, four row heights below the start of the body: 31.45 +
    // 25.4 + 0.5 = 57.35 mm.
    EXPECT_TRUE(hasTextAt(doc.pages[2], QStringLiteral("病人25"), {10, BodyTop + 4 * RowHeight + 0.5}));

    EXPECT_TRUE(patientNames(doc.pages[3]).isEmpty());
    EXPECT_TRUE(hasTextAt(doc.pages[3], QStringLiteral("合计：325.00"), {10, BodyTop + 1.1}));
    // The print time is a fixed moment, so the report must not take it from the real clock.
    EXPECT_TRUE(hasTextAt(doc.pages[3], QStringLiteral("打印时间:2026-12-14 09:30:00"), {144.7, BodyTop + 5.8}));
}

TEST_F(BandReportTest, InTwoColumnsTheRowsRunDownTheLeftColumnThenTheRightUnderTheirOwnCaptions)
{
    BandReport r = listReport();
    r.columns = 2;
    // Half of the 190.08 mm between the margins is 95.04, so the right column starts at 105.04 mm.
    const double right = 10 + r.columnWidthMm();
    EXPECT_NEAR(r.columnWidthMm(), (210.08 - 20) / 2, 1e-9);
    const Document doc = r.build(patients(25));

    // Ten rows a column: 1-10 left and 11-20 right on page 1, 21-25 left on page 2, then the summary.
    ASSERT_TRUE(hasPageCount(doc, 3));
    EXPECT_TRUE(hasTextAt(doc.pages[0], QStringLiteral("姓名"), {10, 10 + HeaderHeight + 0.5}));
    EXPECT_TRUE(hasTextAt(doc.pages[0], QStringLiteral("姓名"), {right, 10 + HeaderHeight + 0.5}));
    // The tenth row sits nine row heights down, and the eleventh goes back to the top in the right
    // column.
    EXPECT_TRUE(hasTextAt(doc.pages[0], QStringLiteral("病人10"), {10, BodyTop + 9 * RowHeight + 0.5}));
    EXPECT_TRUE(hasTextAt(doc.pages[0], QStringLiteral("病人11"), {right, BodyTop + 0.5}));
    // Element positions count from the column's own left edge, so the amount box of row 20 starts
    // 40 mm into the right column.
    EXPECT_TRUE(hasTextAt(doc.pages[0], QStringLiteral("20.00"), {right + 40, BodyTop + 9 * RowHeight + 0.5}));
    EXPECT_TRUE(hasTextAt(doc.pages[1], QStringLiteral("病人21"), {10, BodyTop + 0.5}));
    EXPECT_EQ(patientNames(doc.pages[1]).size(), 5);
    // The page's own bands stay where they are: the header once, the footer at the left margin.
    EXPECT_EQ(test::pageTexts(doc.pages[0]).filter(QStringLiteral("门诊收费日报表")).size(), 1);
    EXPECT_TRUE(hasTextAt(doc.pages[0], QStringLiteral("1/3"), {10, 110 - 10 - FooterHeight}));
    EXPECT_TRUE(hasTextAt(doc.pages[2], QStringLiteral("合计：325.00"), {10, BodyTop + 1.1}));
}

TEST_F(BandReportTest, GroupFootersAndTheSummaryAddMoneyExactly)
{
    BandReport r;
    // The group added first is the outer one: departments enclose doctors, as the order of the
    // printed texts below shows.
    Group& dept = r.addGroup(QStringLiteral("KS"));
    dept.header.heightMm = 6;
    dept.header.addText({}, QRectF(0, 0, 60, 0), {Piece::literal(QStringLiteral("科室：")), Piece::field(QStringLiteral("KS"))});
    dept.footer.heightMm = 6;
    dept.footer.addText({}, QRectF(0, 0, 60, 0), {Piece::literal(QStringLiteral("科室小计：")), Piece::sum(QStringLiteral("JE"))});
    Group& doctor = r.addGroup(QStringLiteral("YS"));
    doctor.header.heightMm = 6;
    doctor.header.addText({}, QRectF(5, 0, 60, 0), {Piece::literal(QStringLiteral("医生：")), Piece::field(QStringLiteral("YS"))});
    doctor.footer.heightMm = 6;
    doctor.footer.addText({}, QRectF(5, 0, 60, 0), {Piece::literal(QStringLiteral("医生小计：")), Piece::sum(QStringLiteral("JE"))});
    r.band(BandKind::Detail).heightMm = 6;
    r.band(BandKind::Detail).addField({}, QRectF(10, 0, 30, 0), QStringLiteral("JE"), QStringLiteral("0.00"));
    r.band(BandKind::Summary).heightMm = 6;
    r.band(BandKind::Summary).addText({}, QRectF(0, 0, 60, 0), {Piece::literal(QStringLiteral("总计：")), Piece::sum(QStringLiteral("JE"))});

    // Amounts as the database hands them: REAL doubles, decimal text, whole numbers, Money.
    TableRows rows({QStringLiteral("KS"), QStringLiteral("YS"), QStringLiteral("JE")});
    // Sums use the exact amounts and rounding happens only in print. The first doctor has 0.305 +
    // 0.31 = 0.615, printed as 0.62, and the second has 1.005, printed as 1.01. Their department
    // has 1.62 and not the 1.63 that adding the printed figures would give.
    rows.add({QStringLiteral("内科"), QStringLiteral("张"), 0.305})
        .add({QStringLiteral("内科"), QStringLiteral("张"), 0.31})
        .add({QStringLiteral("内科"), QStringLiteral("李"), QStringLiteral("1.005")})
        .add({QStringLiteral("外科"), QStringLiteral("李"), 1})           // same doctor key, new department
        .add({QStringLiteral("外科"), QStringLiteral("李"), Money::fromUnits(50)});
    // Row four repeats the doctor of row three, yet a change of the outer key must close the inner
    // group as well. Otherwise the two departments' amounts for that doctor would run together.
    const Document doc = r.build(rows);

    ASSERT_TRUE(hasPageCount(doc, 1));
    // Summed as doubles 0.305 + 0.31 shows "0.61" and 1.62 + 1.005 shows "2.62".
    const QStringList expected = {
        QStringLiteral("科室：内科"), QStringLiteral("医生：张"), QStringLiteral("0.31"), QStringLiteral("0.31"),
        QStringLiteral("医生小计：0.62"), QStringLiteral("医生：李"), QStringLiteral("1.01"), QStringLiteral("医生小计：1.01"),
        QStringLiteral("科室小计：1.62"),
        QStringLiteral("科室：外科"), QStringLiteral("医生：李"), QStringLiteral("1.00"), QStringLiteral("0.01"),
        QStringLiteral("医生小计：1.01"), QStringLiteral("科室小计：1.01"),
        QStringLiteral("总计：2.63"),
    };
    // The last row is 50 units, or 0.005 yuan, printed as 0.01. The second department therefore
    // has 1.005, and the grand total is 1.62 + 1.005 = 2.625, printed as 2.63.
    EXPECT_EQ(test::pageTexts(doc.pages[0]), expected);
}

TEST_F(BandReportTest, TheSummaryTakesAPageOfItsOwnOnlyAfterRows)
{
    struct Case { int rows; bool newPage; int pages; double summaryTop; };
    // In the last case the summary band starts at 31.45 + 3 * 6.35 = 50.5 mm.
    const Case cases[] = {
        {3, true, 2, BodyTop},                       // rows that fit on one page still give two pages
        {0, true, 1, BodyTop},                       // no rows: no empty first page
        {3, false, 1, BodyTop + 3 * RowHeight},      // otherwise right under the last row
    };
    for (const Case& c : cases) {
        BandReport r = listReport();
        r.band(BandKind::Summary).newPageBefore = c.newPage;
        const Document doc = r.build(patients(c.rows));
        ASSERT_TRUE(hasPageCount(doc, c.pages)) << c.rows << " rows";
        const Page& last = doc.pages.back();
        // Three rows total 3 * 4 / 2 = 6.00. No rows still print a total, 0.00.
        EXPECT_TRUE(hasTextAt(last, QStringLiteral("合计：%1.00").arg(c.rows * (c.rows + 1) / 2), {10, c.summaryTop + 1.1}))
            << c.rows << " rows, new page " << c.newPage;
        // One arg call fills both places marked %1, which fits because the last page's number
        // equals the page count.
        EXPECT_TRUE(hasTextAt(last, QStringLiteral("第 %1 页 共 %1 页").arg(c.pages), {156.6, 15.6}));
    }
}

TEST_F(BandReportTest, AGrowingRowFitsItsWrappedTextAndMovesWholeToTheNextPage)
{
    // The shorter paper leaves less room under the headers, so the long name cannot follow the
    // first two rows on page 1.
    BandReport r = listReport(95);
    Band& detail = r.band(BandKind::Detail);
    detail.grows = true;
    // The pointer can be used unchecked only because listReport adds an element of this name.
    // Renaming it there would break this line.
    TextElement& name = *detail.find(QStringLiteral("name"));
    name.wrap = true;
    name.rect.setWidth(30);

    const QString middle = QStringLiteral("名字较长的病人需要在三十毫米的格子里折成三行");
    // The length matters: the wrapped text must overflow what is left of page 1 but still fit on
    // an empty page. The assertions below check this before the layout is judged.
    const QString huge = QStringLiteral("这位病人的名字特别特别长需要在三十毫米宽的格子里折成很多很多行"
                                        "才能完整放下所以这一行比一页剩下的地方还要高一些只好整行移到下一页去"
                                        "而且还要再多写上好几句话让它用哪一种字体排出来都一定放不下这一页剩下的地方");
    TableRows rows({QStringLiteral("XM"), QStringLiteral("JE")});
    rows.add({QStringLiteral("短名"), 1}).add({middle, 2}).add({huge, 3}).add({QStringLiteral("末行"), 4});
    const Document doc = r.build(rows);

    // Measures with layoutText, so the expected heights follow the font installed on the machine.
    // The width of 30 must match the one given to the name element, and 0.5 is that element's
    // distance from the top of its row.
    auto grownHeight = [](const QString& text) {
        TextItem probe;
        probe.text = text;
        probe.rect = QRectF(0, 0, 30, 0);
        probe.wrap = true;
        return 0.5 + layoutText(probe).heightMm;
    };
    const double grownMiddle = grownHeight(middle);
    const double grownHuge = grownHeight(huge);
    const double bodyBottom = 95 - 10;
    // Without this the middle name would fit a normal row and the test would prove nothing about
    // growing.
    ASSERT_GT(grownMiddle, RowHeight);
    ASSERT_GT(BodyTop + RowHeight + grownMiddle + grownHuge, bodyBottom) << "the huge row must not fit on page 1";
    ASSERT_LE(BodyTop + grownHuge + RowHeight, bodyBottom) << "but it and the last row fit on page 2";

    // Rows take two pages, and the summary keeps its own third page.
    ASSERT_TRUE(hasPageCount(doc, 3));
    EXPECT_TRUE(hasTextAt(doc.pages[0], middle, {10, BodyTop + RowHeight + 0.5}));
    const auto found = test::findText(doc, huge);
    ASSERT_EQ(found.size(), 1u) << "a grown row is one text, not split over pages";
    // Page indexes start at zero, so 1 is the second page.
    EXPECT_EQ(found[0].page, 1);
    EXPECT_NEAR(found[0].item->rect.top(), BodyTop + 0.5, 1e-6);
    EXPECT_NEAR(found[0].item->rect.height(), grownHuge - 0.5, 1e-6) << "the box grows with its lines";
    // The next row starts below the grown height. Were the fixed 6.35 mm still used, it would
    // print over the long name.
    EXPECT_TRUE(hasTextAt(doc.pages[1], QStringLiteral("末行"), {10, BodyTop + grownHuge + 0.5}));
}

TEST_F(BandReportTest, CustomPaperSizesAndLandscapeSetThePageAndItsFooter)
{
    struct Case { Paper paper; QSizeF page; };
    // The second sheet keeps its given 210 by 297 in paper, while sizeMm reports it turned, 297 by
    // 210.
    const Case cases[] = {
        {{241, 93, QPageLayout::Portrait}, {241, 93}},
        {{210, 297, QPageLayout::Landscape}, {297, 210}},   // given as width and length; the sheet turns
    };
    for (const Case& c : cases) {
        BandReport r;
        r.paper = c.paper;
        r.band(BandKind::Detail).heightMm = 5;
        r.band(BandKind::Detail).addField({}, QRectF(0, 0, 0, 0), QStringLiteral("XM"));
        r.band(BandKind::PageFooter).heightMm = 5;
        r.band(BandKind::PageFooter).addText({}, QRectF(0, 0, 0, 0), {Piece::literal(QStringLiteral("页脚"))});
        // Bands span the sheet less both side margins: 241 - 20 = 221 mm and 297 - 20 = 277 mm.
        EXPECT_NEAR(r.bandWidthMm(), c.page.width() - 20, 1e-9);
        const Document doc = r.build(patients(1));
        ASSERT_TRUE(hasPageCount(doc, 1));
        EXPECT_EQ(doc.pages[0].paper, c.paper);
        EXPECT_NEAR(doc.pages[0].paper.sizeMm().width(), c.page.width(), 1e-9);
        EXPECT_NEAR(doc.pages[0].paper.sizeMm().height(), c.page.height(), 1e-9);
        // The footer sits directly above the bottom margin, at 93 - 15 = 78 mm and 210 - 15 = 195
        // mm.
        EXPECT_TRUE(hasTextAt(doc.pages[0], QStringLiteral("页脚"), {10, c.page.height() - 10 - 5}));
        // Without header bands the first row starts right at the top margin.
        EXPECT_TRUE(hasTextAt(doc.pages[0], QStringLiteral("病人01"), {10, 10}));
    }
}

TEST_F(BandReportTest, ABandTallerThanThePageTakesAPageOfItsOwn)
{
    BandReport r = listReport(110);
    // A row of 150 mm cannot fit on 110 mm paper at all. The layout must place it anyway and go
    // on, as moving it to yet another page would never end.
    r.band(BandKind::Detail).heightMm = 150;
    r.band(BandKind::Summary).newPageBefore = false;
    const Document doc = r.build(patients(3));
    // Three rows fill three pages, and the summary needs a fourth even with newPageBefore off,
    // because no room is left under the last row.
    ASSERT_TRUE(hasPageCount(doc, 4));
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(patientNames(doc.pages[size_t(p)]).size(), 1) << "page " << p + 1;
}

TEST_F(BandReportTest, CallersSetLabelsByName)
{
    BandReport r = listReport();
    // The label is changed in the report itself, so this has to happen before build.
    r.label(QStringLiteral("QRLabel1")).setText(QStringLiteral("市一院门诊收费日报表"));
    const Document doc = r.build(patients(1));
    EXPECT_EQ(test::findText(doc, QStringLiteral("市一院门诊收费日报表")).size(), 2u) << "on both pages";
    // The new title ends with the old one, so an empty result also shows that findText compares
    // whole texts.
    EXPECT_TRUE(test::findText(doc, QStringLiteral("门诊收费日报表")).empty());
    // An unknown name throws, so a misspelt label cannot go unnoticed.
    EXPECT_THROW(r.label(QStringLiteral("qrlbMissing")), ReportError);
}

TEST_F(BandReportTest, PrintsRowsFetchedFromTheDatabaseByColumnNameInAnyCase)
{
    db::ResultSet fetched({QStringLiteral("XM"), QStringLiteral("JE")});
    fetched.append({QStringLiteral("张三"), 12.5});
    // A default-made Value stands for a database NULL.
    fetched.append({QStringLiteral("李四"), db::Value()});
    BandReport r;
    r.band(BandKind::Detail).heightMm = 6;
    // The elements ask for xm, Je and je while the result set has XM and JE, so both the fields
    // and the sum must look up columns regardless of case.
    r.band(BandKind::Detail).addField({}, QRectF(0, 0, 30, 0), QStringLiteral("xm"));
    r.band(BandKind::Detail).addField({}, QRectF(30, 0, 30, 0), QStringLiteral("Je"), QStringLiteral("#,##0.00"));
    r.band(BandKind::Summary).heightMm = 6;
    r.band(BandKind::Summary).addText({}, QRectF(30, 0, 30, 0), {Piece::sum(QStringLiteral("je"))});

    const Document doc = r.build(ResultSetRows(fetched));
    // The blank amount still appears as an empty text on the page, which is why the list has an
    // empty string after the second name.
    EXPECT_EQ(test::pageTexts(doc.pages[0]),
              QStringList({QStringLiteral("张三"), QStringLiteral("12.50"), QStringLiteral("李四"), QString(),
                           QStringLiteral("12.50")}))
        << "a NULL amount prints blank and adds nothing";
}

TEST_F(BandReportTest, AColumnTheRowsLackIsRefusedBeforeLayout)
{
    BandReport r = listReport();
    // One missing column is used by a field and the other as a group key, so both kinds of use
    // have to be checked.
    r.band(BandKind::Detail).addField({}, QRectF(80, 0, 20, 0), QStringLiteral("KSMC"));
    r.addGroup(QStringLiteral("YSID"));
    try {
        r.build(patients(2));
        FAIL() << "built a report over missing columns";
    } catch (const ReportError& e) {
        // All missing columns are named in one message, so the caller need not repair and rerun
        // once for each.
        EXPECT_STREQ(e.what(), "the rows have no column KSMC, YSID");
    }
}

} // namespace
