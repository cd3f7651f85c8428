/*
 * Tests the printed grid report and the layout forms it is built on, from print parameters to
 * finished pages. Grid data and captions are filled into a form, prepare() turns the form into a
 * Document, and the tests look for texts, boxes and paper sizes on its pages. Other tests follow a
 * form through printOrPreview, which leads to a printer or PDF, the standard preview or the
 * overprint preview. Print settings, the print output and the preview opener are shared by the
 * whole process, so each test that changes them depends on their being put back.
 */
#include "PrintingTestData.h"
#include "session/ChargeParameters.h"
#include "common/ui/HostAndPrinter.h"
#include "printing/ui/GridReport.h"
#include "printing/engine/PrintSettings.h"
#include "platform/report/ReportError.h"
#include "platform/report/Preview.h"
#include "platform/report/Printing.h"
#include "platform/report/TextLayout.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"
#include "support/PdfTools.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace his;
using namespace his::printing;
using report::Document;
using test::hasPageCount;

namespace {

constexpr double Px = MmPerPixel;

class GridReport : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Layout depends on these shared settings, for example whether columns are scaled, so each
        // test starts from the same values.
        resetPrintSettings();
    }
    void TearDown() override
    {
        resetPrintSettings();
        // An opener installed by a test captures that test's locals by reference, so it must not
        // stay in place for the next one.
        setOverprintPreviewOpener({});
        AppTest::TearDown();
    }

    TPrintParam param(GridData grid)
    {
        TPrintParam p;
        p.Title = QStringLiteral("岚舟医院门诊收费日报表");
        p.SubTitle = QStringLiteral("日期:2026-12-01 至 2026-12-14");
        p.UnitText = QStringLiteral("单位：元");
        p.PreparerCaption = QStringLiteral("制表人签名：");
        p.PreparerName = QStringLiteral("张收费");
        p.CheckerCaption = QStringLiteral("复核员签名：");
        p.TotalCaption = QStringLiteral("合计金额:");
        p.TotalText = QStringLiteral("6.50");
        // Grid is a function that the report calls when it needs the data; constant() wraps a
        // finished grid as one. The total 6.50 above is plain text and is not worked out from the
        // grid.
        p.Grid = test::constant(std::move(grid));
        return p;
    }

    // Runs PrintGridReport and returns the pages its preview showed.
    Document previewed(const TPrintParam& p)
    {
        Document shown;
        // Queued before PrintGridReport, which opens the preview. The pages are copied out while
        // the dialog still exists, and Rejected then closes it as a cancelling user would.
        dialogs.drive([&](QDialog& d) {
            shown = static_cast<report::PreviewDialog&>(d).view().document();
            return int(QDialog::Rejected);
        });
        PrintGridReport(p);
        return shown;
    }
};

// The largest right edge of the boxes on a page, in millimetres, or 0 when it has none. The cells
// of the table are boxes, so this tells how far the table reaches.
double rightmostBox(const report::Page& page)
{
    double right = 0;
    for (const report::Item& item : page.items)
        if (const auto* box = std::get_if<report::BoxItem>(&item))
            right = std::max(right, box->rect.right());
    return right;
}

TEST_F(GridReport, PreviewsTheGridWithCountedPagesAndTheSignaturesOnAPageOfTheirOwn)
{
    const Document doc = previewed(param(test::feeGrid(3)));
    ASSERT_TRUE(hasPageCount(doc, 2));
    const report::Page& first = doc.pages[0];
    EXPECT_EQ(test::textNamed(first, QStringLiteral("QRLabel1"))->text, QStringLiteral("岚舟医院门诊收费日报表"));
    // The first page already shows the final count of 2, so the number can be filled in only once
    // the whole document has been laid out.
    EXPECT_EQ(test::textNamed(first, QStringLiteral("qrlbZGYS"))->text, QStringLiteral("2"));
    EXPECT_TRUE(test::hasTextAt(first, QStringLiteral("日期:2026-12-01 至 2026-12-14"), {11.3, 20.1}));
    EXPECT_TRUE(test::hasTextAt(first, QStringLiteral("共"), {156.6, 15.6}));
    // Rows in order, captions above them; the signature block only on the last page.
    const QStringList texts = test::pageTexts(first);
    EXPECT_EQ(texts.filter(QRegularExpression(QStringLiteral("^病人"))),
              (QStringList{QStringLiteral("病人01"), QStringLiteral("病人02"), QStringLiteral("病人03")}));
    EXPECT_LT(texts.indexOf(QStringLiteral("姓名")), texts.indexOf(QStringLiteral("病人01")));
    EXPECT_FALSE(texts.contains(QStringLiteral("制表人签名：")));
    const QStringList last = test::pageTexts(doc.pages[1]);
    EXPECT_TRUE(last.contains(QStringLiteral("制表人签名：")));
    EXPECT_TRUE(last.contains(QStringLiteral("张收费")));
    EXPECT_TRUE(last.contains(QStringLiteral("6.50")));
    EXPECT_EQ(test::textNamed(doc.pages[1], QStringLiteral("qrlbZGYS"))->text, QStringLiteral("2"));
}

TEST_F(GridReport, NumbersAlignRightAndTextsLeft)
{
    const Document doc = previewed(param(test::feeGrid(1)));
    ASSERT_GE(doc.pageCount(), 1);
    // Gives the horizontal part of the alignment only, without vertical flags. A missing label is
    // recorded as a failure and yields an empty alignment, so the remaining checks still run.
    auto alignOf = [&](const QString& name, const QString& text) {
        const report::TextItem* item = test::textNamed(doc.pages[0], name);
        EXPECT_TRUE(item && item->text == text) << name.toStdString();
        return item ? item->align & Qt::AlignHorizontal_Mask : Qt::Alignment();
    };
    EXPECT_EQ(alignOf(QStringLiteral("field2"), QStringLiteral("1.50")), Qt::AlignRight);   // floating-point field
    EXPECT_EQ(alignOf(QStringLiteral("field3"), QStringLiteral("1")), Qt::AlignRight);      // whole numbers
    EXPECT_EQ(alignOf(QStringLiteral("field0"), QStringLiteral("病人01")), Qt::AlignLeft);
}

TEST_F(GridReport, ScalesColumnsToTheBandOrPrintsThemAsOnScreen)
{
    struct Case {
        QString printScale;
        double expectedRight;
    };
    // Four columns of 80+120+60+40 = 300 pixels; cells share their borders.
    const std::vector<Case> cases = {
        {QStringLiteral("Y"), 10 + 190 + Px},
        {QStringLiteral("N"), 10 + 300 * Px - 3 * Px},
    };
    for (const Case& c : cases) {
        printSettings().printScale = c.printScale;
        TfrmMZSF_PreviewSFRBB form;
        FillGridReport(form, param(test::feeGrid(2)));
        const Document doc = form.prepare();
        // Scaled, the table starts at 10 mm and fills the 190 mm band, with one pixel more for the
        // last border. Unscaled, it takes its 300 pixels less 3, one for each of the three borders
        // that neighbouring cells share.
        EXPECT_NEAR(rightmostBox(doc.pages[0]), c.expectedRight, 0.01) << c.printScale.toStdString();
    }
}

// Printed as on screen, a cell narrower than its text grows to it: a long department name and
// a long total never run into the next cell.
TEST_F(GridReport, AnUnscaledCellIsNeverNarrowerThanItsText)
{
    printSettings().printScale = QStringLiteral("N");
    GridData grid = test::feeGrid(2);
    // One long text in a left-aligned name cell and one in a right-aligned amount cell, so both
    // kinds of column are covered.
    grid.rows[0][0] = QStringLiteral("特殊人群示例内科门诊部");
    grid.rows[1][2] = QStringLiteral("1234567.50");
    TfrmMZSF_PreviewSFRBB form;
    FillGridReport(form, param(grid));
    const Document doc = form.prepare();
    ASSERT_GE(doc.pageCount(), 1);
    for (const QString& text : {grid.rows[0][0], grid.rows[1][2]}) {
        // Points into doc, which must therefore outlive it. It stays null when the text was not
        // printed in one piece, for instance when it was cut off.
        const report::TextItem* item = nullptr;
        for (const report::Item& i : doc.pages[0].items)
            if (const auto* t = std::get_if<report::TextItem>(&i); t && t->text == text)
                item = t;
        ASSERT_TRUE(item) << text.toStdString();
        // Measured with the font of the printed item itself, as another font would give another
        // width.
        EXPECT_GE(item->rect.width(), report::textWidthMm(item->font, text)) << text.toStdString();
    }
}

TEST_F(GridReport, HiddenColumnsAreNeitherPrintedNorCounted)
{
    GridData grid = test::feeGrid(2);
    grid.columns[1].visible = false;
    TfrmMZSF_PreviewSFRBB form;
    FillGridReport(form, param(grid));
    const Document doc = form.prepare();
    EXPECT_TRUE(test::findText(doc, QStringLiteral("项目")).empty());
    EXPECT_TRUE(test::findText(doc, QStringLiteral("挂号费")).empty());
    // The three columns left are stretched over the whole band, so the right edge is the same as
    // with four. Had the hidden column still been counted in the scale, the table would end short
    // of it.
    EXPECT_NEAR(rightmostBox(doc.pages[0]), 10 + 190 + Px, 0.01);
}

TEST_F(GridReport, AGridItCannotLayOutLeavesTheFixedPartsOnly)
{
    GridData closed = test::feeGrid(2);
    closed.active = false;
    GridData unknown = test::feeGrid(2, GridKind::Unknown);
    // Three ways of having nothing to lay out: a grid that is not active, one of unknown kind, and
    // an empty default.
    for (const GridData& grid : {closed, unknown, GridData{}}) {
        TfrmMZSF_PreviewSFRBB form;
        FillGridReport(form, param(grid));
        const Document doc = form.prepare();
        // Without rows there is nothing for the summary to follow: one page.
        ASSERT_TRUE(hasPageCount(doc, 1));
        // The title given in the parameters is not printed in this case; the label shows 报表
        // instead.
        EXPECT_EQ(test::textNamed(doc.pages[0], QStringLiteral("QRLabel1"))->text, QStringLiteral("报表"));
        EXPECT_TRUE(test::findText(doc, QStringLiteral("病人01")).empty());
        EXPECT_FALSE(test::findText(doc, QStringLiteral("制表人签名：")).empty());
    }
}

TEST_F(GridReport, CountsEveryPageOfALongList)
{
    TfrmMZSF_PreviewSFRBB form;
    FillGridReport(form, param(test::feeGrid(100)));
    const Document doc = form.prepare();
    // More than three pages are required so that the checks below also cover pages in the middle,
    // not just the first and the last.
    ASSERT_GT(doc.pageCount(), 3);
    for (const report::Page& page : doc.pages)
        EXPECT_EQ(test::textNamed(page, QStringLiteral("qrlbZGYS"))->text, QString::number(doc.pageCount()));
    EXPECT_EQ(test::textNamed(doc.pages.back(), QStringLiteral("QRSysData2"))->text, QString::number(doc.pageCount()));
    // Exactly one hit: the last row is neither lost at a page break nor printed again after it.
    EXPECT_EQ(test::findText(doc, QStringLiteral("病人100")).size(), 1u);
}

TEST_F(GridReport, LandscapeTurnsTheGivenPaperWithoutSwappingItsSides)
{
    TPrintParam p = param(test::feeGrid(1));
    p.PageWidth = 210;
    p.PageLength = 140;
    p.Orientation = QStringLiteral("1");
    TfrmMZSF_PreviewSFRBB form;
    FillGridReport(form, p);
    const report::Paper paper = form.prepare().pages[0].paper;
    // A PageWidth of 210 and a PageLength of 140 with orientation 1 come out as a sheet 140 wide
    // and 210 high.
    EXPECT_EQ(paper.sizeMm(), QSizeF(140, 210));
}

TEST_F(GridReport, FooterSumsPrintAtTheTopOfTheSummaryAboveTheSignatures)
{
    GridData grid = test::feeGrid(3, GridKind::Extended);
    grid.sumListActive = true;
    grid.columns[0].footer = {GridFooter::Kind::Static, {}, QStringLiteral("合计")};
    // 650 fen are 6.50 yuan, yet the footer prints 6.5, without the trailing zero. The row count
    // below travels as Money too and prints as a bare 3.
    grid.columns[2].footer = {GridFooter::Kind::Sum, Money::fromFen(650), {}};
    grid.columns[3].footer = {GridFooter::Kind::Count, Money::fromYuan(3), {}};
    TfrmMZSF_PreviewSFRBB form;
    form.setPage(210.0, 270.0, QStringLiteral("0"));
    PrintDBGridEhWithSums(grid, form, QStringLiteral("标题"));
    const Document doc = form.prepare();
    const report::Page& last = doc.pages.back();
    const QStringList texts = test::pageTexts(last);
    EXPECT_LT(texts.indexOf(QStringLiteral("合计")), texts.indexOf(QStringLiteral("制表人签名：")));
    EXPECT_TRUE(texts.contains(QStringLiteral("6.5")));
    EXPECT_TRUE(texts.contains(QStringLiteral("3")));
    // The signature line moved down by one detail row.
    TfrmMZSF_PreviewSFRBB plain;
    // The second form has the same paper and grid but no sums, and serves as the yardstick for
    // where the signature line stands when nothing pushes it down.
    plain.setPage(210.0, 270.0, QStringLiteral("0"));
    PrintDBGridEh(grid, plain, QStringLiteral("标题"));
    const auto* moved = test::textNamed(last, QStringLiteral("QRLabel9"));
    // Kept in a variable because textNamed returns a pointer into the pages, which would dangle if
    // the document were a temporary.
    const report::Document plainDoc = plain.prepare();
    const auto* unmoved = test::textNamed(plainDoc.pages.back(), QStringLiteral("QRLabel9"));
    ASSERT_TRUE(moved && unmoved);
    // Only the difference is compared, so the check does not depend on where the summary starts on
    // the page.
    EXPECT_NEAR(moved->rect.top() - unmoved->rect.top(), 6.35, 0.01);
    EXPECT_TRUE(test::pageTexts(plainDoc.pages.back()).filter(QStringLiteral("6.5")).isEmpty());
}

TEST_F(GridReport, AFailureIsReportedAndNothingIsPreviewed)
{
    TPrintParam p = param(test::feeGrid(1));
    // The data function throws at the moment the report asks for its grid, which happens inside
    // PrintGridReport; the exception must end there and not reach the caller.
    p.Grid = []() -> GridData { throw std::runtime_error("数据集已关闭"); };
    dialogs.answer(ui::Answer::Ok);
    PrintGridReport(p);
    // The warning is the one dialog shown, which rules out a preview opened before or after it.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("警告"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("系统出现故障!请稍后重试!数据集已关闭"));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Critical);
}

TEST_F(GridReport, PageSizesThatAreNoNumbersFailBeforeAnythingPrints)
{
    printSettings().userPageWidth = QStringLiteral("宽");
    TfrmMZSF_PreviewSFRBB form;
    EXPECT_THROW(form.applyUserPageSetup(), report::ReportError);
    printSettings().userPageWidth = QStringLiteral(" 190 ");
    form.applyUserPageSetup();
    // Blanks around the number are accepted. Only the width was changed here, so 270 is the height
    // that applies without a setting of the test's own.
    EXPECT_EQ(form.report().paper.sizeMm(), QSizeF(190, 270));
}

// A layout form of the pattern every printed document follows.
class SlipForm : public LayoutForm {
public:
    // The flag settles in advance what QuickRepPreview answers, so one class can play both a form
    // with an overprint preview and one without.
    explicit SlipForm(bool handler) : m_handler(handler)
    {
        report().documentName = QStringLiteral("挂号单");
        report().paper = {140, 90};
        report::Band& b = report().band(report::BandKind::PageHeader);
        b.heightMm = 30;
        b.addLabel(QStringLiteral("qrlbXM"), QRectF(20, 10, 0, 0), {});
        b.addLabel(QStringLiteral("qrlbFPH"), QRectF(20, 20, 0, 0), {});
        b.addLabel(QStringLiteral("qrlbCount"), QRectF(100, 10, 0, 0), QStringLiteral("0"));
    }

protected:
    // Called on the way to a preview. True means that the overprint preview takes over and
    // receives the keys filled into d; false leaves the pages to the standard preview. DocNo is
    // read from the label at this moment, so the invoice label has to be set before printing.
    bool QuickRepPreview(OverprintDocument& d) override
    {
        d.DocKind = QStringLiteral("1");
        d.DocNo = report().label(QStringLiteral("qrlbFPH")).text;
        return m_handler;
    }

private:
    bool m_handler;
};

TEST_F(GridReport, ALayoutFormPrintsDirectlyUnlessItsSettingAsksForAPreview)
{
    // With a printer installed the slips would go to it instead of to a PDF, and the checks on the
    // file could not hold.
    if (report::hasPrinters())
        GTEST_SKIP() << "this machine has printers";
    SlipForm form(false);
    form.label(QStringLiteral("qrlbXM")).setText(QStringLiteral("李四"));
    // Returns the number of pages and also writes it into the named label, which held 0 until now.
    EXPECT_EQ(form.prepareAndCount(QStringLiteral("qrlbCount")), 1);
    EXPECT_EQ(form.label(QStringLiteral("qrlbCount")).text, QStringLiteral("1"));

    // An empty setting behaves like Y: the slip prints at once and, for want of a printer, ends up
    // in a PDF.
    for (const QString& setting : {QString(), QStringLiteral("Y")}) {
        const report::PrintOutcome out = form.printOrPreview({setting, {}, nullptr});
        ASSERT_TRUE(out.toPdf()) << setting.toStdString();
        EXPECT_TRUE(out.pdfPath.contains(QStringLiteral("/output/")));
        const test::PdfInfo info = test::pdfInfo(out.pdfPath);
        EXPECT_EQ(info.pages, 1);
        // One millimetre of slack allows for the rounding of page sizes in the PDF.
        EXPECT_NEAR(info.pageSizesMm[0].width(), 140, 1);
    }
    // Direct printing must not have asked or shown anything.
    EXPECT_TRUE(dialogs.shown().empty());

    Document shown;
    dialogs.drive([&](QDialog& d) {
        shown = static_cast<report::PreviewDialog&>(d).view().document();
        return int(QDialog::Rejected);
    });
    // Only N leads to the preview. Closing that preview without printing leaves no PDF behind.
    EXPECT_FALSE(form.printOrPreview({QStringLiteral("N"), {}, nullptr}).toPdf());
    EXPECT_FALSE(test::findText(shown, QStringLiteral("李四")).empty());
}

TEST_F(GridReport, ThePrinterSwitchDefaultPrinterChoseNamesThePrintJobs)
{
    std::vector<report::PrintJob> jobs;
    // Takes the place of the real output, so nothing is printed; it notes each job and reports it
    // as done on the printer that the job names.
    setPrintOutput([&](const report::Document&, const report::PrintJob& job) {
        jobs.push_back(job);
        return report::PrintOutcome{job.printerName, {}};
    });
    SlipForm form(false);
    form.printOrPreview({QStringLiteral("Y"), {}, nullptr});
    session::chargeParameters.common.sfyddyj = true;
    common::SwitchDefaultPrinter(QStringLiteral("票据打印机cn-01"));
    form.printOrPreview({QStringLiteral("Y"), {}, nullptr});
    form.printOrPreview({QStringLiteral("Y"), QStringLiteral("发票机"), nullptr});
    // Both are put back before the first ASSERT, which leaves the test on failure. The replaced
    // output refers to the local jobs and must not be called after that.
    setPrintOutput({});
    common::resetJobPrinter();
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].printerName, QString()) << "the workstation's default before any switch";
    // The switch was given 票据打印机cn-01, but the job names 票据打印机: the ending cn-01 is dropped.
    EXPECT_EQ(jobs[1].printerName, QStringLiteral("票据打印机"));
    EXPECT_EQ(jobs[2].printerName, QStringLiteral("发票机")) << "a document bound to a printer keeps it";
}

TEST_F(GridReport, APreviewHandlerHandsThePagesAndTheDocumentKeysToTheOverprintPreview)
{
    std::vector<std::pair<int, OverprintDocument>> opened;
    setOverprintPreviewOpener([&](const Document& d, const OverprintDocument& o, QWidget*) {
        // Stores the page count and a copy of the keys, because the references are valid only
        // during the call.
        opened.emplace_back(d.pageCount(), o);
    });
    SlipForm withHandler(true);
    withHandler.label(QStringLiteral("qrlbFPH")).setText(QStringLiteral("12345"));
    withHandler.printOrPreview({QStringLiteral("N"), {}, nullptr});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, 1);
    EXPECT_EQ(opened[0].second.DocKind, QStringLiteral("1"));
    // The number set on the label after construction has travelled through QuickRepPreview to the
    // opener.
    EXPECT_EQ(opened[0].second.DocNo, QStringLiteral("12345"));

    // Without a handler the standard preview shows the pages.
    dialogs.drive([](QDialog&) { return int(QDialog::Rejected); });
    SlipForm(false).printOrPreview({QStringLiteral("N"), {}, nullptr});
    // Still one entry: the opener is installed, but the form without a handler did not go to it.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("PreviewDialog"));
}

TEST_F(GridReport, TheLongPageSiblingHasItsOwnTitleAndFooter)
{
    TfrmMZSF_MZKSSRFCBB_Print form;
    form.label(QStringLiteral("QrlFooter")).setText(QStringLiteral("审核："));
    // The last argument names the label that receives the title, since this form calls it QrbTitle
    // where the other one has QRLabel1.
    PrintDBGrid(test::feeGrid(2), form, QStringLiteral("住院科室收入表(全部)"), QStringLiteral("QrbTitle"));
    const Document doc = form.prepare();
    ASSERT_TRUE(hasPageCount(doc, 2));
    EXPECT_EQ(doc.pages[0].paper.sizeMm(), QSizeF(210.08, 270));
    EXPECT_EQ(test::textNamed(doc.pages[0], QStringLiteral("QrbTitle"))->text, QStringLiteral("住院科室收入表(全部)"));
    EXPECT_EQ(test::textNamed(doc.pages[0], QStringLiteral("lblYY"))->font.pointSize, 11);
    EXPECT_FALSE(test::findText(doc, QStringLiteral("审核：")).empty());
    // The signature caption of the other form must not appear, as this one closes with its own
    // footer text.
    EXPECT_TRUE(test::findText(doc, QStringLiteral("制表人签名：")).empty());
}

} // namespace
