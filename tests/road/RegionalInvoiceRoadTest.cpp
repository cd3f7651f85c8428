/*
 * Drives a cash charge through the fee window by keys and clicks and checks where the invoice ends
 * up: in the recorded print jobs, in a receipt library's log, or as text in a port file. The tests
 * log in, set fields of session::chargeParameters to select a route, and then queue dialog
 * handlers and message answers in the order the program will ask for them. Nothing of the payment
 * happens until finish() presses F12, so whatever is to be queued must come before it. The results
 * are read afterwards from printed, messages() and the files written.
 */
#include "Road.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/libs/Library.h"
#include "platform/report/Preview.h"
#include "session/ChargeParameters.h"
#include "support/PageAssert.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace his::test {
namespace {

// A cash charge of the fee window whose invoice comes out in a regional format or on the port.
class RegionalInvoiceRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        // Recording is on before any test logs in, so printed is a complete list of the session's
        // jobs and its size can be checked exactly.
        recordPrinting();
    }

    // F5, today's visit of the demo's fifth patient, one examination item, F12 to pay in cash.
    void chargeFifthVisit()
    {
        keyItemOnVisit(QStringLiteral("202612140005"), QStringLiteral("dt"));
        // This only registers the handler. The payment dialog opens when finish() presses F12, so
        // answers and further handlers that a test queues after this call are still in time.
        nextModal([&](QDialog& pay) {
            auto* ok = child<QPushButton>(&pay, "BtnConfirm");
            ASSERT_TRUE(ok);
            settle();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
    }

    // The preview of the invoice: its pages kept, then printed with "套打(&T)" ticked.
    void printFromPreview(report::Document& previewed)
    {
        // The handler runs later, inside finish(), and writes through the reference, so the
        // caller's document has to outlive that call. An ASSERT in here leaves the lambda and not
        // the test, which is why the test checks the page count before relying on the document.
        nextModal([&](QDialog& preview) {
            EXPECT_EQ(preview.objectName(), QStringLiteral("FormRpPreview"));
            auto* box = child<QCheckBox>(&preview, "cdPrintPart");
            ASSERT_TRUE(box && box->isChecked());
            auto* view = preview.findChild<report::PreviewWidget*>();
            ASSERT_TRUE(view);
            // The document is taken before the print button is clicked, while the dialog and its
            // view certainly still exist.
            previewed = view->document();
            auto* print = child<QPushButton>(&preview, "BtnPrint");
            ASSERT_TRUE(print);
            QTest::mouseClick(print, Qt::LeftButton);
            settle();
        });
    }

    // Call this last. The Escape handler queues behind those for payment and preview, and so
    // serves the dialog that is left when they are done.
    void finish()
    {
        nextModal([](QDialog&) { press(Qt::Key_Escape); });
        press(Qt::Key_F12);
        settle();
    }
};

TEST_F(RegionalInvoiceRoad, AXiamenReceiptIsPreviewedAndPrintedOnItsPaper)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        // With "N" the invoice goes through the preview dialog, so printFromPreview() is needed.
        // The tests that set "Y" queue no preview handler.
        session::chargeParameters.operatorPrinting.printInvoiceDirect = QStringLiteral("N");
        session::chargeParameters.invoicePaper.invoiceTypeFlag = QStringLiteral("1");
        chargeFifthVisit();
        answer(ui::Answer::Yes);
        report::Document previewed;
        printFromPreview(previewed);
        answer(ui::Answer::Yes);
        finish();

        ASSERT_EQ(printed.size(), 1u) << messages().join(u'\n').toStdString();
        ASSERT_TRUE(hasPageCount(previewed, 1));
        // The preview holds the form's own title together with the charge data, while the printed
        // job has the data without the title. Finding a text exactly once also rules out a
        // duplicate. The charge is 20.00, written in capitals as 贰拾元整.
        EXPECT_EQ(findText(previewed, QStringLiteral("福建省医疗机构门诊收费票据")).size(), 1u);
        EXPECT_EQ(findText(previewed, QStringLiteral("检查费")).size(), 1u);
        EXPECT_EQ(findText(previewed, QStringLiteral("周子涵")).size(), 1u);
        EXPECT_EQ(findText(printed[0], QStringLiteral("周子涵")).size(), 1u);
        EXPECT_EQ(findText(printed[0], QStringLiteral("贰拾元整")).size(), 1u);
        EXPECT_TRUE(findText(printed[0], QStringLiteral("福建省医疗机构门诊收费票据")).empty()) << "the overprint form";
        // The width is compared with the session's setting and not with a fixed number, so the
        // check follows whatever page width is configured.
        EXPECT_EQ(printed[0].pages[0].paper.widthMm, session::chargeParameters.invoicePaper.invoicePageWidth);
    });
}

TEST_F(RegionalInvoiceRoad, AGuangzhouReceiptGoesToTheReceiptLibraryWhenNotSplit)
{
    // QFile::copy does not overwrite and returns false when the target exists, so a library left
    // at that path has to be removed first.
    QFile::remove(libs::libraryPath(QStringLiteral("PJDY.dll")));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_PJDY_LIB), libs::libraryPath(QStringLiteral("PJDY.dll"))));
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        session::chargeParameters.operatorPrinting.printInvoiceDirect = QStringLiteral("Y");
        session::chargeParameters.invoicePaper.invoiceTypeFlag = QStringLiteral("2");
        session::chargeParameters.invoicePaper.printReceiptToPort = QStringLiteral("N");
        chargeFifthVisit();
        answer(ui::Answer::Yes);
        // The answers are used in order, and the split question comes between the two
        // confirmations. If it were not asked, this No would go to the last confirmation instead.
        answer(ui::Answer::No);   // "   您是否要拆分发票！"
        answer(ui::Answer::Yes);
        finish();
        EXPECT_TRUE(messages().join(u'\n').contains(QStringLiteral("您是否要拆分发票！"))) << messages().join(u'\n').toStdString();
        // The library's log lies beside the library itself and is in GBK, so it is converted
        // before Chinese text can be searched in it.
        QFile log(QFileInfo(libs::libraryPath(QStringLiteral("PJDY.dll"))).dir().filePath(QStringLiteral("PJDY.log")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString calls = text::fromGbk(log.readAll());
        EXPECT_TRUE(calls.contains(QStringLiteral("Print_MZFP|")));
        EXPECT_TRUE(calls.contains(QStringLiteral("周子涵"))) << calls.toStdString();
        // The amount is padded on the left to eight characters: three blanks and the five of
        // "20.00".
        EXPECT_TRUE(calls.contains(QStringLiteral("|   20.00"))) << "the direct print's blanks";
    });
}

TEST_F(RegionalInvoiceRoad, APreviewedInvoicePrintsAsTextOnThePort)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        session::chargeParameters.operatorPrinting.printInvoiceDirect = QStringLiteral("N");
        session::chargeParameters.invoicePaper.invoiceTypeFlag = QStringLiteral("0");
        session::chargeParameters.invoicePaper.printReceiptToPort = QStringLiteral("Y");
        chargeFifthVisit();
        answer(ui::Answer::Yes);
        report::Document previewed;
        printFromPreview(previewed);
        answer(ui::Answer::Ok);   // "请准备好发票，开始打印！"
        answer(ui::Answer::Yes);
        finish();
        // Although the print button of the preview was clicked, no job is recorded: the page went
        // out as text to a file named LPT1 in the workstation directory.
        EXPECT_TRUE(printed.empty());
        QFile port(workstationDir.filePath(QStringLiteral("LPT1")));
        ASSERT_TRUE(port.open(QIODevice::ReadOnly)) << messages().join(u'\n').toStdString();
        const QByteArray bytes = port.readAll();
        const QString page = text::fromGbk(bytes);
        EXPECT_TRUE(page.contains(QStringLiteral("周子涵")));
        EXPECT_TRUE(page.contains(QStringLiteral("贰拾元整")));
        // The form feed at the end ejects the sheet. Without it the next invoice would start on
        // the same page.
        EXPECT_TRUE(bytes.endsWith('\f'));
    });
}

TEST_F(RegionalInvoiceRoad, TheXiamenCertificateAndTheGuangzhouTemplateInvoicePrint)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        // A certificate in place of the Xiamen invoice.
        session::chargeParameters.operatorPrinting.printInvoiceDirect = QStringLiteral("Y");
        session::chargeParameters.invoicePaper.invoiceTypeFlag = QStringLiteral("1");
        session::chargeParameters.invoice.fyjsfpdylx = QStringLiteral("M");
        chargeFifthVisit();
        answer(ui::Answer::Yes);
        answer(ui::Answer::Yes);
        finish();
        // Two charges run in one session and printed keeps growing, so the certificate is job 0
        // and the invoice of the second charge is job 1, with a size of 2 by then.
        ASSERT_EQ(printed.size(), 1u) << messages().join(u'\n').toStdString();
        EXPECT_EQ(findText(printed[0], QStringLiteral("门诊收费证明")).size(), 1u);
        EXPECT_EQ(findText(printed[0], QStringLiteral("合计人民币(大写): 贰拾元整")).size(), 1u);

        // The new Guangzhou invoice, not split, from its template.
        session::chargeParameters.invoice.fyjsfpdylx = QStringLiteral("Y");
        session::chargeParameters.invoicePaper.invoiceTypeFlag = QStringLiteral("2");
        // With this set, the type "2" invoice arrives as a recorded document whose texts can be
        // searched, whereas the library test above finds its evidence in the library's log.
        session::chargeParameters.invoicePaper.useNewRegionalInvoice = QStringLiteral("Y");
        chargeFifthVisit();
        answer(ui::Answer::Yes);
        answer(ui::Answer::No);   // "   您是否要拆分发票！"
        answer(ui::Answer::Yes);
        finish();
        ASSERT_EQ(printed.size(), 2u) << messages().join(u'\n').toStdString();
        EXPECT_EQ(findText(printed[1], QStringLiteral("周子涵")).size(), 1u) << pageTexts(printed[1].pages[0]).join(u'|').toStdString();
        EXPECT_EQ(findText(printed[1], QStringLiteral("贰拾元整")).size(), 1u);
    });
}

} // namespace
} // namespace his::test
