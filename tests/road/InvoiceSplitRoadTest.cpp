/*
 * Charges one visit of 20.00, splits its invoice in the split window and follows the pieces to the
 * database, the preview and the printer. The two tests differ in the invoice settings, which
 * decide the split window that opens and the way the pieces are printed: one run is read from the
 * log next to PJDY.dll, the other from the recorded documents. Each test queues its answers in
 * dialog order, presses F12 and then checks the result through the source invoice's id, which the
 * split window's handler picks up.
 */
#include "Road.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/libs/Library.h"
#include "platform/report/Preview.h"
#include "receipts/ui/SplitInvoiceWindow.h"
#include "session/ChargeParameters.h"
#include "support/PageAssert.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace his::test {
namespace {

// A Guangzhou-format charge of the fee window whose invoice the cashier splits in three.
class InvoiceSplitRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        recordPrinting();
        // QFile::copy refuses to overwrite, so a library left at the target has to go first. The
        // result of remove is not checked, as there may be nothing to delete.
        QFile::remove(libs::libraryPath(S("PJDY.dll")));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_PJDY_LIB), libs::libraryPath(S("PJDY.dll"))));
    }

    // F5, today's visit of the demo's fifth patient, one examination item, F12 to pay in cash.
    void chargeVisitForSplit()
    {
        keyItemOnVisit(QStringLiteral("202612140005"), QStringLiteral("dt"));
        // This only queues the payment. F12 is pressed by the test after its remaining answers are
        // queued, so the handler runs after this method has returned and must not refer to its
        // locals.
        nextModal([&](QDialog& pay) {
            auto* ok = child<QPushButton>(&pay, "BtnConfirm");
            ASSERT_TRUE(ok);
            settle();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
    }

    // The log lies in the library's folder and is GBK text. A log that can't be opened gives an
    // empty string, so the count of print calls fails with 0 instead of 3.
    QString printLog() const
    {
        QFile log(QFileInfo(libs::libraryPath(S("PJDY.dll"))).dir().filePath(S("PJDY.log")));
        return log.open(QIODevice::ReadOnly) ? text::fromGbk(log.readAll()) : QString();
    }
};

TEST_F(InvoiceSplitRoad, ACashierSplitsAnInvoiceInThreePreviewsOneAndPrintsThemOnTheNextNumbers)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        // Set inside the walk, after login and before the fee window opens, so that the charge
        // runs under these values.
        session::chargeParameters.operatorPrinting.printInvoiceDirect = S("N");
        session::chargeParameters.invoicePaper.invoiceTypeFlag = S("2");
        session::chargeParameters.invoicePaper.printReceiptToPort = S("N");
        // The book's current number before the charge, kept to show at the end that it has moved
        // on.
        const QString bookBefore =
            db().queryValue(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJSYR0 = '1001' AND PJLXBM = '1' AND SYBZ00 = 'Y'")).toString();
        report::Document previewed;
        // Stays 0 unless the split window's handler gets as far as reading the id; the check after
        // F12 then fails with the messages shown.
        qint64 source = 0;
        chargeVisitForSplit();
        answer(ui::Answer::Yes);
        nextModal([&](QDialog& w) {
            ASSERT_EQ(w.objectName(), S("frmMZSF_FP0000_CF0000"));
            EXPECT_EQ(w.windowTitle(), S("门诊票据信息"));
            auto* count = child<QSpinBox>(&w, "edFPZS00");
            ASSERT_TRUE(count && count->isVisible());
            count->setFocus();
            // Selects the old count so that the 3 replaces it instead of being added to its
            // digits.
            press(Qt::Key_A, Qt::ControlModifier);
            typeText(S("3"));
            press(Qt::Key_Return);
            EXPECT_EQ(focused(), child<QPushButton>(&w, "BtnPrint"));
            // 20.00 in three gives 6.67, 6.67 and 6.66: the last piece takes the rounding
            // difference, which is why the status bar must end with 0.00 remaining.
            EXPECT_EQ(child<QLabel>(&w, "lbzhjje_01")->text(), S("6.67"));
            EXPECT_EQ(child<QLabel>(&w, "lbzhjje_03")->text(), S("6.66"));
            EXPECT_TRUE(child<QStatusBar>(&w, "StatusBar1")->findChild<QLabel*>()->text().endsWith(S("剩余金额:0.00")));
            auto* split = qobject_cast<receipts::TfrmMZSF_FP0000_CF0000*>(&w);
            ASSERT_TRUE(split);
            source = split->model().sourceInvoiceId();
            // New invoice 2 previewed: the whole split is registered first.
            auto* tabs = child<QTabWidget>(&w, "PageControl");
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
            // The preview opens from inside this handler and is closed by the one queued next, so
            // the count below is read with the split registered but nothing printed yet.
            press(Qt::Key_V, Qt::AltModifier);
            EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PJSYQK WHERE YPJH00 = :s"), {{S("s"), source}}).toInt(), 3);
            // Printing prints the three on what was registered, without registering again.
            press(Qt::Key_P, Qt::AltModifier);
        });
        nextModal([&](QDialog& preview) {
            EXPECT_EQ(preview.objectName(), S("FormRpPreview"));
            // An if and not an ASSERT: a failed ASSERT would return before Escape and leave the
            // modal preview open.
            if (auto* view = preview.findChild<report::PreviewWidget*>())
                previewed = view->document();
            press(Qt::Key_Escape);
        });
        // One paper prompt for each of the three new invoices.
        for (int i = 0; i < 3; ++i)
            answer(ui::Answer::Ok);   // 请确认在打印机中已放好发票！继续吗？
        answer(ui::Answer::Yes);
        nextModal([](QDialog&) { press(Qt::Key_Escape); });
        press(Qt::Key_F12);
        settle();

        const QString shown = messages().join(u'\n');
        ASSERT_GT(source, 0) << shown.toStdString();
        const db::ResultSet rows = db().query(S("SELECT PJXH00 FROM SF_PJSYQK WHERE YPJH00 = :s ORDER BY PJH000"), {{S("s"), source}});
        // Still three rows after preview and print; a second registration would have added more.
        ASSERT_EQ(rows.size(), 3u) << shown.toStdString();
        const QString first = rows.first().str(u"PJXH00");
        // The first piece goes out under the source invoice's own serial, so only the later pieces
        // need new numbers.
        EXPECT_EQ(first, db().queryValue(S("SELECT PJXH00 FROM SF_PJSYQK WHERE PJH000 = :s"), {{S("s"), source}}).toString());
        EXPECT_EQ(db().queryValue(S("SELECT PJZT00 FROM SF_PJSYQK WHERE PJH000 = :s"), {{S("s"), source}}).toString(), S("3"));
        // Adds up the detail lines of the new invoices, 6.67 + 6.67 + 6.66, to show that the
        // rounding lost nothing.
        EXPECT_EQ(db().queryValue(S("SELECT SUM(XMJE00) FROM SF_PJSYMX WHERE PJH000 IN (SELECT PJH000 FROM SF_PJSYQK WHERE YPJH00 = :s)"),
                                  {{S("s"), source}})
                      .toMoney()
                      .toString(2),
                  S("20.00"));
        const QString book =
            db().queryValue(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJSYR0 = '1001' AND PJLXBM = '1' AND SYBZ00 = 'Y'")).toString();
        EXPECT_NE(book, bookBefore);
        // rows is ordered by PJH000, so index 1 is the second new invoice, the one on the tab that
        // was previewed.
        EXPECT_EQ(findText(previewed, rows[1].str(u"PJXH00")).size(), 1u) << "the preview shows the registered serial";
        EXPECT_EQ(findText(previewed, S("6.67")).size() >= 1, true);
        const QString log = printLog();
        // One print call for each piece; the loop below then looks for each registered serial in
        // the same log.
        EXPECT_EQ(log.count(S("Print_MZFP|")), 3) << log.toStdString();
        for (const db::Row& r : rows)
            EXPECT_TRUE(log.contains(r.str(u"PJXH00"))) << log.toStdString();
    });
}


// With the new regional invoice switched on, the other split window opens and the pieces are
// recorded in `printed` instead of being read from the library's log.
TEST_F(InvoiceSplitRoad, TheNewGuangzhouInvoiceSplitsInTwoAndPrintsEachFromTheTemplate)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        session::chargeParameters.operatorPrinting.printInvoiceDirect = S("N");
        session::chargeParameters.invoicePaper.invoiceTypeFlag = S("2");
        session::chargeParameters.invoicePaper.useNewRegionalInvoice = S("Y");
        session::chargeParameters.invoicePaper.splitInvoices = S("Y");
        chargeVisitForSplit();
        answer(ui::Answer::Yes);
        qint64 source = 0;
        nextModal([&](QDialog& w) {
            ASSERT_EQ(w.objectName(), S("frmMZSF_FP0000_CF0000_New"));
            EXPECT_EQ(w.windowTitle(), S("广州门诊票据信息"));
            // Text that isn't a number converts to 0, which the check on source after F12 rejects.
            source = child<QLineEdit>(&w, "edFPH00")->text().toLongLong();
            // Two presses of Alt+A make two pieces, and 20.00 is shared out as 10.00 and 10.00.
            press(Qt::Key_A, Qt::AltModifier);
            press(Qt::Key_A, Qt::AltModifier);
            EXPECT_EQ(child<QSpinBox>(&w, "edFPZS00")->value(), 2);
            EXPECT_EQ(child<QLineEdit>(&w, "edxxje01")->text(), S("10.00"));
            EXPECT_EQ(child<QLineEdit>(&w, "edxxje02")->text(), S("10.00"));
            press(Qt::Key_P, Qt::AltModifier);
        });
        answer(ui::Answer::Ok);   // 正准备打印第【 1 】张发票
        answer(ui::Answer::Ok);   // 正准备打印第【 2 】张发票
        answer(ui::Answer::Yes);
        nextModal([](QDialog&) { press(Qt::Key_Escape); });
        press(Qt::Key_F12);
        settle();

        const QString shown = messages().join(u'\n');
        ASSERT_GT(source, 0) << shown.toStdString();
        // Ordered by PJH000 so that rows[i] can be paired with printed[i] below.
        const db::ResultSet rows = db().query(S("SELECT PJH000, PJXH00 FROM SF_PJSYQK WHERE YPJH00 = :s ORDER BY PJH000"), {{S("s"), source}});
        ASSERT_EQ(rows.size(), 2u) << shown.toStdString();
        EXPECT_TRUE(shown.contains(S("请确认在打印机中已放好发票? 正准备打印第【 2 】张发票"))) << shown.toStdString();
        ASSERT_EQ(printed.size(), 2u) << shown.toStdString();
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(findText(printed[i], S("NO:") + rows[i].str(u"PJXH00")).size(), 1u) << pageTexts(printed[i].pages[0]).join(u'|').toStdString();
            // Ten yuan in formal numerals: each page carries its own half, not the 20.00 of the
            // source.
            EXPECT_EQ(findText(printed[i], S("壹拾元整")).size(), 1u) << pageTexts(printed[i].pages[0]).join(u'|').toStdString();
        }
    });
}

} // namespace
} // namespace his::test
