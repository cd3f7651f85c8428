/*
 * Drives the preview dialog as a user would, finding its buttons by object name and clicking them,
 * and reads results from the page label, the rendered page image and the emitted signal. Modal
 * dialogs do not wait for a person: the fixture's dialog service takes answers and callbacks
 * queued beforehand. The last test covers holds, which collect previews and open them later.
 */
#include "platform/report/Preview.h"
#include "support/Fixtures.h"
#include "support/PdfTools.h"
#include "support/QtPrinters.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace his;
using namespace his::report;

namespace {

// Each page has a one-line text 20 mm in and down, and a frame 10 mm from every edge. The rest
// stays blank, which lets the zoom test probe for both ink and emptiness.
Document threePages()
{
    Document doc;
    doc.title = QStringLiteral("预览");
    for (int i = 1; i <= 3; ++i) {
        Page page;
        page.paper = {210, 110};
        TextItem t;
        t.text = QStringLiteral("第%1页正文").arg(i);
        t.rect = QRectF(20, 20, 0, 0);
        t.font.pointSize = 16;
        page.items.emplace_back(t);
        page.items.emplace_back(BoxItem{QRectF(10, 10, 190, 90), 0.5});
        doc.pages.push_back(page);
    }
    return doc;
}

// Counts pixels darker than mid grey. QRect's bottom and right are the last row and column inside
// it, hence the <= in both loops. The area must lie within the image.
int darkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

class Preview : public test::AppTest {};

TEST_F(Preview, TurnsPagesAndZooms)
{
    PreviewDialog dialog(threePages());
    auto* status = dialog.findChild<QLabel*>(QStringLiteral("lblPage"));
    auto* previous = dialog.findChild<QPushButton*>(QStringLiteral("btnPrevious"));
    auto* next = dialog.findChild<QPushButton*>(QStringLiteral("btnNext"));
    // findChild gives null when no child has that name and type, so the test ends here instead of
    // using a null pointer.
    ASSERT_TRUE(status && previous && next);

    EXPECT_EQ(status->text(), QStringLiteral("第 1 页 共 3 页"));
    EXPECT_FALSE(previous->isEnabled());
    next->click();
    next->click();
    EXPECT_EQ(dialog.view().currentPage(), 3);
    EXPECT_EQ(status->text(), QStringLiteral("第 3 页 共 3 页"));
    EXPECT_FALSE(next->isEnabled());
    // A page number past the end settles on the last page.
    dialog.view().setPage(99);
    EXPECT_EQ(dialog.view().currentPage(), 3);

    PreviewWidget& view = dialog.view();
    view.setZoom(100);
    const QImage full = view.pageImage();
    // At 100 % a page has its true size at the view's logical resolution. With 96 dpi that is 3.78
    // dots per millimetre, so 210 mm become about 794 pixels.
    const double dotsPerMm = view.logicalDpiX() / 25.4;
    EXPECT_NEAR(full.width(), 210 * dotsPerMm, 1.0);
    EXPECT_NEAR(full.height(), 110 * dotsPerMm, 1.0);
    // The text stands 20 mm in and 20 mm down.
    const QRect textArea = QRectF(QPointF(20, 20) * dotsPerMm, QSizeF(40, 8) * dotsPerMm).toRect();
    EXPECT_GT(darkPixels(full, textArea), 50);
    // This area spans 100 to 160 mm across and 40 to 80 mm down, between the text and the frame.
    EXPECT_EQ(darkPixels(full, QRectF(QPointF(100, 40) * dotsPerMm, QSizeF(60, 40) * dotsPerMm).toRect()), 0);

    view.setZoom(50);
    EXPECT_NEAR(view.pageImage().width(), full.width() / 2.0, 1.0);
    // Zoom values beyond either limit are brought back to that limit.
    view.setZoom(1000);
    EXPECT_EQ(view.zoom(), PreviewWidget::MaxZoom);
    view.setZoom(0);
    EXPECT_EQ(view.zoom(), PreviewWidget::MinZoom);
}

TEST_F(Preview, PrintingWithoutAPrinterWritesAPdfAndSaysWhere)
{
    if (hasPrinters())
        GTEST_SKIP() << "this machine has printers";
    PreviewDialog dialog(threePages());
    QSignalSpy printed(&dialog, &PreviewDialog::printed);
    // The answer has to be queued before the click, because printing shows its message from within
    // the click.
    dialogs.answer(ui::Answer::Ok);
    dialog.findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();

    ASSERT_EQ(printed.count(), 1);
    const auto outcome = printed.at(0).at(0).value<PrintOutcome>();
    ASSERT_TRUE(outcome.toPdf());
    EXPECT_TRUE(QFileInfo::exists(outcome.pdfPath));
    EXPECT_EQ(test::pdfInfo(outcome.pdfPath).pages, 3);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("提示"));
    EXPECT_TRUE(dialogs.last().text.endsWith(outcome.pdfPath)) << dialogs.last().text.toStdString();
}

TEST_F(Preview, RunsModallyThroughTheDialogService)
{
    int pages = 0;
    // The callback runs in place of the user while the dialog is open. Its return value becomes
    // the result showPreview hands back, and the page count has to be read here, during the
    // dialog's life.
    dialogs.drive([&](QDialog& d) {
        pages = static_cast<PreviewDialog&>(d).view().pageCount();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(showPreview(threePages()), QDialog::Rejected);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("PreviewDialog"));
}

// Previews asked for while a hold lives open only when it shows them, in order; a hold dropped
// without showing opens none.
TEST_F(Preview, AHoldKeepsPreviewsUntilItShowsThem)
{
    std::vector<int> opened;
    // One callback per preview expected to open: two from the hold and one after it. The dropped
    // hold uses none.
    for (int i = 0; i < 3; ++i)
        dialogs.drive([&](QDialog& d) {
            opened.push_back(static_cast<PreviewDialog&>(d).view().pageCount());
            return int(QDialog::Rejected);
        });
    {
        HeldPreviews dropped;
        showPreview(threePages());
    }
    EXPECT_TRUE(opened.empty());
    HeldPreviews held;
    showPreview(threePages());
    // A single blank page, so that the page counts recorded in opened tell the two documents and
    // their order apart.
    Document one;
    one.pages.resize(1);
    showPreview(one);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(held.count(), 2);
    held.show();
    EXPECT_EQ(opened, (std::vector<int>{3, 1}));
    // The hold object is still alive here. Having shown its previews, it no longer keeps back new
    // ones.
    showPreview(one);
    EXPECT_EQ(opened.size(), 3u) << "after showing, previews open at once";
}

} // namespace
