/*
 * Walks one cash charge from login to the printed invoice and compares what the preview showed
 * with what reached the printer. Handlers and answers are queued first, in the order the dialogs
 * will come up, and the single F12 near the end sets the whole chain off. The fixture opens the
 * visit and records printing; the test keeps two documents, the previewed one and the printed one,
 * and checks them after the chain has run.
 */
#include "Road.h"

#include "platform/db/Connection.h"
#include "platform/report/Preview.h"
#include "printing/ui/LayoutForm.h"
#include "session/ChargeParameters.h"
#include "support/PageAssert.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

// A cash charge of the fee window, and its invoice previewed and printed through the preview.
class InvoiceRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        recordPrinting();
    }

    // F5 in the main window, today's visit of the demo's fifth patient, Enter on its row.
    QWidget* openFifthVisit()
    {
        // Queued before F5 because the search is modal: the keys that drive it must come from this
        // handler. The first Enter looks the number up, the second takes the row found.
        nextModal([](QDialog& search) {
            QLineEdit* reg = clickSearchRegistrationField(search);
            ASSERT_TRUE(reg);
            typeText(QStringLiteral("202612140005"));
            press(Qt::Key_Return);
            press(Qt::Key_Return);
        });
        mainWindow()->activateWindow();
        press(Qt::Key_F5);
        return activeChild();
    }

};

TEST_F(InvoiceRoad, ACashChargePrintsItsInvoiceFromThePreview)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        // This cashier previews invoices first.
        session::chargeParameters.operatorPrinting.printInvoiceDirect = QStringLiteral("N");
        QWidget* fee = openFifthVisit();
        ASSERT_TRUE(fee && fee->objectName() == QLatin1String("frmMZSF_FYXX00_REG000"));
        nextModal([](QDialog&) {
            typeText(QStringLiteral("dt"));
            press(Qt::Key_Return);
        });
        press(Qt::Key_X);
        // Read before paying, because the charge uses up this number; a later query could give the
        // next one.
        const QString serial = db().queryValue(QStringLiteral("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJSYR0 = '1001' AND PJLXBM = '1'")).toString();

        nextModal([&](QDialog& pay) {
            auto* ok = child<QPushButton>(&pay, "BtnConfirm");
            ASSERT_TRUE(ok);
            settle();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        answer(ui::Answer::Yes);
        report::Document previewed;
        nextModal([&](QDialog& preview) {
            EXPECT_EQ(preview.objectName(), QStringLiteral("FormRpPreview"));
            auto* box = child<QCheckBox>(&preview, "cdPrintPart");
            ASSERT_TRUE(box && box->isChecked());
            // The whole invoice form on screen.
            auto* view = preview.findChild<report::PreviewWidget*>();
            ASSERT_TRUE(view);
            // The view belongs to the dialog, so its document goes into a local that outlives it.
            previewed = view->document();
            auto* print = child<QPushButton>(&preview, "BtnPrint");
            ASSERT_TRUE(print);
            QTest::mouseClick(print, Qt::LeftButton);
            settle();
        });
        answer(ui::Answer::Yes);
        nextModal([](QDialog&) { press(Qt::Key_Escape); });
        press(Qt::Key_F12);
        settle();

        ASSERT_EQ(printed.size(), 1u) << messages().join(u'\n').toStdString();
        const report::Document& doc = printed[0];
        ASSERT_TRUE(hasPageCount(doc, 1));
        const report::Page& page = doc.pages[0];
        EXPECT_TRUE(hasTextAt(page, QStringLiteral("周子涵"), {24.6, 20.1}));
        EXPECT_TRUE(hasTextAt(page, QStringLiteral("检查费"), {25.1, 37.0})) << "the item of the invoice";
        // The total in formal numerals, twenty yuan, agreeing with the 20.00 below.
        EXPECT_TRUE(hasTextAt(page, QStringLiteral("贰拾元整"), {54.2, 69.0}));
        EXPECT_TRUE(hasTextAt(page, QStringLiteral("20.00"), {131.4, 69.8}));
        EXPECT_TRUE(hasTextAt(page, serial, {132.8, 17.7}));
        EXPECT_TRUE(findText(doc, QStringLiteral("福建省医疗机构门诊收费票据")).empty()) << "over the pre-printed paper";
        ASSERT_TRUE(hasPageCount(previewed, 1));
        // The preview draws the form as well, so the title counts once here and not at all in the
        // printed document.
        EXPECT_EQ(findText(previewed, QStringLiteral("福建省医疗机构门诊收费票据")).size(), 1u);
        EXPECT_TRUE(hasTextAt(previewed.pages[0], QStringLiteral("周子涵"), {24.6, 20.1}));
    });
}

} // namespace
} // namespace his::test
