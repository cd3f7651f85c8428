/*
 * Takes a cash charge through the payment dialog to the invoice preview and checks that clearing
 * the box there prints the whole form. The handlers and answers are queued in the order the
 * dialogs will come, and F12 near the end sets the whole chain going. What is printed is read back
 * from the recording that SetUp turns on.
 */
#include "Road.h"

#include "platform/db/Connection.h"
#include "platform/report/Preview.h"
#include "printing/ui/LayoutForm.h"
#include "session/ChargeParameters.h"
#include "support/PageAssert.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace his::test {
namespace {

// The overprint preview as the cashier meets it: a cash charge's invoice previewed from the fee
// window, paged and zoomed by its tool bar, and printed as shown once "套打(&T)" is cleared.
class OverprintPreviewRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        recordPrinting();
    }

};

TEST_F(OverprintPreviewRoad, AnInvoicePreviewPrintsItsPagesAsShownWithTheBoxCleared)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        // With N the invoice goes to the preview, which the second handler below waits for,
        // instead of straight to the printer.
        session::chargeParameters.operatorPrinting.printInvoiceDirect = QStringLiteral("N");
        // F5: today's visit of the demo's fifth patient.
        keyItemOnVisit(QStringLiteral("202612140005"), QStringLiteral("dt"));
        nextModal([&](QDialog& pay) {
            auto* ok = child<QPushButton>(&pay, "BtnConfirm");
            ASSERT_TRUE(ok);
            settle();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        answer(ui::Answer::Yes);
        nextModal([&](QDialog& preview) {
            EXPECT_EQ(preview.objectName(), QStringLiteral("FormRpPreview"));
            settle();
            auto* kind = child<QLabel>(&preview, "StatusKind");
            auto* count = child<QLabel>(&preview, "StatusCount");
            ASSERT_TRUE(kind && count);
            EXPECT_EQ(kind->text(), QStringLiteral("门诊发票"));
            EXPECT_EQ(count->text(), QStringLiteral("共 1 页"));
            auto* view = preview.findChild<report::PreviewWidget*>(QStringLiteral("QRPreview"));
            ASSERT_TRUE(view);
            auto* zoom = child<QPushButton>(&preview, "BtnZoom");
            ASSERT_TRUE(zoom);
            QTest::mouseClick(zoom, Qt::LeftButton);
            EXPECT_NE(view->zoom(), 100) << "to the page width";
            auto* next = child<QPushButton>(&preview, "BtnNext");
            ASSERT_TRUE(next);
            QTest::mouseClick(next, Qt::LeftButton);
            EXPECT_EQ(view->zoom(), 100) << "paging returns to 100";
            // The invoice has one page, so BtnNext has nowhere to go: the page stays 1 and only
            // the zoom changes back.
            EXPECT_EQ(view->currentPage(), 1);

            auto* box = child<QCheckBox>(&preview, "cdPrintPart");
            // Alt+T toggles the box, so it has to start checked for the key to clear it.
            ASSERT_TRUE(box && box->isChecked());
            press(Qt::Key_T, Qt::AltModifier);
            EXPECT_FALSE(box->isChecked());
            press(Qt::Key_P, Qt::AltModifier);
            settle();
        });
        answer(ui::Answer::Yes);
        // One more dialog comes after the preview; Escape leaves it so that the F12 press can
        // return.
        nextModal([](QDialog&) { press(Qt::Key_Escape); });
        press(Qt::Key_F12);
        settle();

        ASSERT_EQ(printed.size(), 1u) << messages().join(u'\n').toStdString();
        // The whole invoice form, as the preview showed it.
        EXPECT_EQ(findText(printed[0], QStringLiteral("福建省医疗机构门诊收费票据")).size(), 1u);
        EXPECT_TRUE(hasTextAt(printed[0].pages[0], QStringLiteral("周子涵"), {24.6, 20.1}));
    });
}

} // namespace
} // namespace his::test
