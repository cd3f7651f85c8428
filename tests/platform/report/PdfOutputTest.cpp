/*
 * Builds small documents in memory, writes them as PDF files and judges the files themselves: page
 * sizes, fonts, extracted text and dark pixels in a rasterized page. Positions and sizes are in
 * millimetres from the top left of the page. The files go below the fixture's workstation folder.
 * The later tests cover printing on a machine without printers, which must yield a PDF too, and a
 * target path that cannot be written.
 */
#include "platform/report/Printing.h"
#include "platform/report/ReportError.h"
#include "support/Fixtures.h"
#include "support/PdfTools.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace his;
using namespace his::report;

namespace {

// Gives a page with a single wrapped text. Callers mostly pass a rect of height 0, which leaves
// the height to the text, so only the position and the wrapping width matter.
Page pageWith(Paper paper, const QString& text, QRectF rect, double points = 9)
{
    Page page;
    page.paper = paper;
    TextItem t;
    t.text = text;
    t.rect = rect;
    t.font.pointSize = points;
    t.wrap = true;
    page.items.emplace_back(t);
    return page;
}

class PdfOutput : public test::AppTest {
protected:
    QString path(const QString& name) const { return QDir(workstationDir.path()).filePath(name); }
};

TEST_F(PdfOutput, WritesEveryPageOnItsOwnPaper)
{
    Document doc;
    doc.title = QStringLiteral("票据");
    doc.pages.push_back(pageWith({210, 297}, QStringLiteral("一"), {20, 20, 50, 0}));
    doc.pages.push_back(pageWith({241, 93}, QStringLiteral("二"), {20, 20, 50, 0}));
    // The paper is given upright and turned by its orientation, so 210 x 297 must come out as 297
    // x 210.
    doc.pages.push_back(pageWith({210, 297, QPageLayout::Landscape}, QStringLiteral("三"), {20, 20, 50, 0}));
    writePdf(doc, path(QStringLiteral("pages.pdf")));

    const test::PdfInfo info = test::pdfInfo(path(QStringLiteral("pages.pdf")));
    ASSERT_EQ(info.pages, 3);
    // Stops here on a short list, because the loop below indexes three sizes.
    ASSERT_EQ(info.pageSizesMm.size(), 3u);
    const QSizeF expected[] = {{210, 297}, {241, 93}, {297, 210}};
    for (int i = 0; i < 3; ++i) {
        // Half a millimetre leaves room for sizes rounded to whole PDF points of about 0.35 mm.
        EXPECT_NEAR(info.pageSizesMm[size_t(i)].width(), expected[i].width(), 0.5) << "page " << i + 1;
        EXPECT_NEAR(info.pageSizesMm[size_t(i)].height(), expected[i].height(), 0.5) << "page " << i + 1;
    }

    // A paper passed to writePdf replaces the one each page names, so three pages of differing
    // sizes all come out as 120 x 80.
    const Paper slip{120, 80};
    writePdf(doc, path(QStringLiteral("slips.pdf")), slip);
    for (const QSizeF& size : test::pdfInfo(path(QStringLiteral("slips.pdf"))).pageSizesMm) {
        EXPECT_NEAR(size.width(), 120, 0.5) << "the job's paper for every page";
        EXPECT_NEAR(size.height(), 80, 0.5);
    }
}

TEST_F(PdfOutput, ChineseTextIsDrawnWhereThePageModelPutsIt)
{
    // Seven characters of 20 pt take 7 x 7.06 = 49.4 mm, so the title fits its 120 mm box on one
    // line and ends near x = 69.4, just short of the area checked for emptiness below.
    const QRectF title(20, 20, 120, 0);
    const QRectF wrapped(20, 60, 40, 0);
    Document doc;
    Page page = pageWith({210, 148}, QStringLiteral("门诊收费日报表"), title, 20);
    TextItem note;
    // These 19 characters at the default 9 pt need about 60 mm, so a 40 mm box has to break them:
    // 12 characters of 3.175 mm fill 38.1 mm, and the rest go to a second line.
    note.text = QStringLiteral("宋体的长文字在四十毫米宽的框里折行显示");
    note.rect = wrapped;
    note.font.family = QStringLiteral("SimSun");
    note.wrap = true;
    page.items.emplace_back(note);
    doc.pages.push_back(page);
    const QString file = path(QStringLiteral("chinese.pdf"));
    writePdf(doc, file);

    constexpr int Dpi = 100;
    const QImage image = test::rasterizePdfPage(file, 1, Dpi);
    ASSERT_FALSE(image.isNull());
    const double ownLine = 20 * 25.4 / 72 * 1.5;   // a 20 pt line with generous leading
    EXPECT_GT(test::darkPixelsInMm(image, Dpi, {20, 20, 7 * 20 * 25.4 / 72, ownLine}), 500) << "title area";
    EXPECT_GT(test::darkPixelsInMm(image, Dpi, {20, 60, 40, 15}), 200) << "wrapped text area";
    // The box ends at x = 60. The probe starts 10 mm further right, so text that failed to wrap
    // would run into it.
    EXPECT_EQ(test::darkPixelsInMm(image, Dpi, {70, 60, 60, 40}), 0) << "nothing right of the 40 mm box";
    EXPECT_EQ(test::darkPixelsInMm(image, Dpi, {20, 100, 150, 40}), 0) << "nothing below the texts";

    // The glyphs come from the Chinese font that "宋体" and "SimSun" stand for, embedded.
    const QString listed = test::pdfFonts(file);
    const QStringList fonts = listed.split(u'\n', Qt::SkipEmptyParts).mid(2);   // below the two heading lines
    ASSERT_FALSE(fonts.isEmpty()) << listed.toStdString();
    for (const QString& f : fonts)
        EXPECT_TRUE(f.contains(QStringLiteral("UMing")) && f.contains(QStringLiteral(" yes "))) << f.toStdString();
}

// The text layer holds the characters drawn: 金 and 户 are found, not Kangxi radicals in their place.
TEST_F(PdfOutput, TheTextLayerHoldsTheCharactersDrawn)
{
    Document doc;
    doc.pages.push_back(pageWith({148, 105}, QStringLiteral("预交金账户余额:218.30"), QRectF(10, 10, 120, 0), 12));
    // A second font family, since the way back from glyphs to characters is stored per font and
    // one may be right while the other is not.
    TextItem bold;
    bold.text = QStringLiteral("黑体:金户");
    bold.rect = QRectF(10, 40, 120, 0);
    bold.font.family = QStringLiteral("黑体");
    doc.pages.back().items.emplace_back(bold);
    const QString file = path(QStringLiteral("text.pdf"));
    writePdf(doc, file);
    const QString text = test::pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("预交金账户余额:218.30"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("黑体:金户"))) << text.toStdString();
    // A font can draw a radical and the ordinary character with the same glyph. U+2FA6 then looks
    // just like 金 and U+2F3E like 户, yet searching or copying the text would not match.
    EXPECT_FALSE(text.contains(QChar(0x2FA6)) || text.contains(QChar(0x2F3E))) << "no Kangxi radicals";
}

TEST_F(PdfOutput, LinesBoxesImagesAndClippedTextAreDrawnWhereThePageModelPutsThem)
{
    Page page;
    page.paper = {100, 100};
    page.items.emplace_back(LineItem{{10, 10}, {90, 10}, 0.5});
    page.items.emplace_back(BoxItem{{10, 20, 30, 30}, 0.5});
    QImage stamp(10, 10, QImage::Format_RGB32);
    stamp.fill(Qt::black);
    page.items.emplace_back(ImageItem{{60, 20, 20, 20}, stamp});
    TextItem clipped;
    // Twenty wide letters at 12 pt are far longer than the 15 mm box, so there is surely something
    // to cut off.
    clipped.text = QStringLiteral("WWWWWWWWWWWWWWWWWWWW");
    clipped.rect = QRectF(10, 60, 15, 8);
    clipped.font.pointSize = 12;
    clipped.clip = true;
    page.items.emplace_back(clipped);
    Document doc;
    doc.pages.push_back(page);
    const QString file = path(QStringLiteral("shapes.pdf"));
    writePdf(doc, file);

    constexpr int Dpi = 100;
    const QImage image = test::rasterizePdfPage(file, 1, Dpi);
    // At 100 dpi a millimetre is about 3.94 pixels. The 80 mm line is some 315 pixels long, and
    // the threshold of 200 tolerates antialiasing while still failing if most of the line is
    // absent.
    EXPECT_GT(test::darkPixelsInMm(image, Dpi, {10, 9.5, 80, 1}), 200) << "line";
    EXPECT_GT(test::darkPixelsInMm(image, Dpi, {10, 19.5, 30, 1}), 100) << "top of the box";
    // The probe stays 2 mm inside the frame, clear of the 0.5 mm pen, so a filled box would fail
    // here.
    EXPECT_EQ(test::darkPixelsInMm(image, Dpi, {12, 22, 26, 26}), 0) << "inside the box";
    // 16 mm are 63 pixels, so a solid black stamp gives about 3969 dark ones. Probing 2 mm inside
    // its edges keeps scaling blur out of the count.
    EXPECT_GT(test::darkPixelsInMm(image, Dpi, {62, 22, 16, 16}), 3000) << "image";
    EXPECT_GT(test::darkPixelsInMm(image, Dpi, {10, 60, 15, 8}), 100) << "text inside its box";
    // The box ends at x = 25. The probe begins 1 mm beyond it and also reaches above and below the
    // box's height.
    EXPECT_EQ(test::darkPixelsInMm(image, Dpi, {26, 56, 70, 16}), 0) << "text cut at its box";
}

TEST_F(PdfOutput, WithoutAPrinterPrintingWritesANewPdfIntoTheOutputFolder)
{
    // With a printer installed, print would not take the PDF route checked here and could put out
    // real paper.
    if (hasPrinters())
        GTEST_SKIP() << "this machine has printers";
    Document doc;
    // The slash would split the file name into a folder and a file, so the name must carry an
    // underscore in its place.
    doc.title = QStringLiteral("日报/12月");
    doc.pages.push_back(pageWith({210, 110}, QStringLiteral("第一页"), {10, 10, 50, 0}));
    doc.pages.push_back(pageWith({210, 110}, QStringLiteral("第二页"), {10, 10, 50, 0}));

    // The first call names a printer and sets options, the second leaves them at their defaults.
    // Both must end in a PDF.
    const PrintOutcome first = print(doc, {QStringLiteral("发票打印机"), 2, std::nullopt});
    const PrintOutcome second = print(doc, {});
    ASSERT_TRUE(first.toPdf());
    ASSERT_TRUE(second.toPdf());
    EXPECT_NE(first.pdfPath, second.pdfPath) << "a second print never overwrites the first";
    for (const QString& p : {first.pdfPath, second.pdfPath}) {
        const QFileInfo info(p);
        EXPECT_EQ(info.absolutePath(), QDir(workstationDir.path()).filePath(QStringLiteral("output")));
        // Both names share the title and the same time stamp, so only what follows this prefix can
        // keep them apart.
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("日报_12月-20261214-093000"))) << p.toStdString();
        EXPECT_EQ(test::pdfInfo(p).pages, 2);
    }
}

TEST_F(PdfOutput, AnUnwritableFileIsReported)
{
    Document doc;
    doc.pages.push_back(pageWith({210, 110}, QStringLiteral("页"), {10, 10, 50, 0}));
    // The folders in the path do not exist, and writePdf must report that rather than return as if
    // the file were written.
    EXPECT_THROW(writePdf(doc, path(QStringLiteral("no/such/folder/x.pdf"))), ReportError);
}

} // namespace
