/*
 * Prints an issued invoice again through the reprint window and checks what this does to the
 * cashier's book of numbers and to the old receipt. The fixture stores one settled invoice before
 * the program starts; each test finds it by its settlement number and confirms the reprint. Both
 * read the book's current number before opening the window and compare it afterwards: a completed
 * reprint uses that number and voids the old receipt, while a reprint left at the split form
 * changes neither.
 */
#include "Road.h"

#include "platform/core/Text.h"
#include "session/ChargeParameters.h"
#include "support/PageAssert.h"
#include "support/Stations.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace his::test {
namespace {

// 张敏 (1001) prints again an invoice she issued yesterday: a new number of her book, the old
// invoice voided and named on the new paper.
class FPPrintRoad : public Road {
protected:
    // Stores a patient, a settlement of 35, its receipt and the receipt's one item class. All
    // share the key 958801, so the settlement leads to the receipt by PJH000 and typing that one
    // number in the window finds everything. The rows carry the server's current date.
    void SetUp() override
    {
        Road::SetUp();
        recordPrinting();
        // Both parameters are written before start(), so they are in place when the cashier logs
        // in.
        setSystemParameter(db(), "SF_PJHSC0", "1");
        setSystemParameter(db(), "MZSF_SFTSDYZSFP", "Y");
        const QString day = db().serverNow().date().toString(S("yyyyMMdd"));
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00) VALUES (958801, 'BL958801', '林晓峰', 1)"));
        save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, ZFJE00, "
                    "JZJE00, GFJE00, XJFKJE, JZY000, CZYXM0, FBBH00) VALUES (958801, 958801, 0, 958801, :d, '09:00:00', 0, 0, "
                    "35, 35, 35, 0, 0, 35, 1001, '张敏', 1)"),
                  {{S("d"), day}});
        // The receipt starts with number 7700 and state '0'; the tests watch this state, which
        // becomes '1' when the receipt is voided.
        save.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00, XM0000, DYRQ00, CZY000, CZYXM0) "
                    "VALUES (958801, 958801, '7700', '0', '1', 'Y', 958801, '林晓峰', :d, 1001, '张敏')"),
                  {{S("d"), day}});
        save.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (958801, 1, '西药费', 35, 1)"));
        save.commit();
    }
    // Reads a single value as text, trimmed so that padding in a column does not disturb
    // comparison with a literal.
    QString value(const QString& sql) { return db().queryValue(sql).toString().trimmed(); }
};

// Follows the number through a full reprint: shown in the window, printed on the new invoice's
// record, then passed over by the book.
TEST_F(FPPrintRoad, AnInvoiceIsPrintedAgainUnderTheBooksNumber)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        // The current number of the book in use by 1001. It must be read before the reprint,
        // because the reprint moves the book on.
        const QString serial = value(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJSYR0 = '1001' AND PJLXBM = '1' AND SYBZ00 = 'Y'"));
        click(S("Action_FY_FP"));
        QWidget* window = activeChild();
        ASSERT_TRUE(window && window->objectName() == S("frmMZSF_FPPrint"));
        EXPECT_EQ(window->windowTitle(), S("门诊病人发票补打"));
        auto* number = child<QLineEdit>(window, "edFPXH00");
        // The window announces the number the reprint will take; the cashier can see it but not
        // change it.
        EXPECT_EQ(number->text(), serial);
        EXPECT_TRUE(number->isReadOnly());
        auto* print = child<QPushButton>(window, "BtnPrint");
        // With no invoice listed there is nothing to print; the button becomes available once the
        // search below has found one.
        EXPECT_FALSE(print->isEnabled());

        child<QLineEdit>(window, "edJZDH00")->setFocus();
        typeText(S("958801"));
        press(Qt::Key_Return);
        settle();
        auto* grid = child<QTableView>(window, "DBGrid1");
        ASSERT_EQ(grid->model()->rowCount(), 1);
        // The grid shows the old receipt's number, not the one about to be taken.
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), S("7700"));
        ASSERT_TRUE(print->isEnabled());

        answer(ui::Answer::Yes);   // 补打确认
        QTest::mouseClick(print, Qt::LeftButton);
        settle();
        EXPECT_TRUE(messages().contains(S("补打确认| 在补打发票之前,请确认已收回病人手中的旧发票! 确定要进行发票补打吗?")))
            << messages().join(u'\n').toStdString();
        ASSERT_EQ(printed.size(), 1u) << messages().join(u'\n').toStdString();
        // The new paper has to name the receipt it replaces, so both 7700 and the patient are
        // looked for on it.
        EXPECT_FALSE(findText(printed[0], S("票据号7700已作废")).empty()) << "the voided invoice named";
        EXPECT_FALSE(findText(printed[0], S("林晓峰")).empty());
        // The three sides of the exchange: the old receipt is voided, the settlement now shows the
        // number announced before printing, and the book has moved on to another.
        EXPECT_EQ(value(S("SELECT PJZT00 FROM SF_PJSYQK WHERE PJH000 = 958801")), S("1"));
        EXPECT_EQ(value(S("SELECT FPBH00 FROM VW_SF_FP0000 WHERE JZDH00 = 958801")), serial);
        EXPECT_NE(value(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJSYR0 = '1001' AND PJLXBM = '1' AND SYBZ00 = 'Y'")), serial);
        // The window stays open and already shows the book's new current number, ready for a
        // further reprint.
        EXPECT_EQ(number->text(), value(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJSYR0 = '1001' AND PJLXBM = '1' AND SYBZ00 = 'Y'")));
    });
}

// A Guangzhou invoice printed again directly: Yes to the split question opens the split form on
// the listed invoice before anything is registered, so leaving it takes no number and voids nothing.
TEST_F(FPPrintRoad, AGuangzhouReprintSplitAskedFirstTakesNoNumberOfItsOwn)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        // These values are set in the running session after the login and before the window is
        // opened; the parameter table is not touched.
        session::chargeParameters.invoicePaper.invoiceTypeFlag = S("2");
        session::chargeParameters.invoicePaper.useNewRegionalInvoice = S("Y");
        session::chargeParameters.operatorPrinting.printInvoiceDirect = S("Y");
        const QString serial = value(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJSYR0 = '1001' AND PJLXBM = '1' AND SYBZ00 = 'Y'"));
        click(S("Action_FY_FP"));
        QWidget* window = activeChild();
        ASSERT_TRUE(window && window->objectName() == S("frmMZSF_FPPrint"));
        child<QLineEdit>(window, "edJZDH00")->setFocus();
        typeText(S("958801"));
        press(Qt::Key_Return);
        settle();
        ASSERT_EQ(child<QTableView>(window, "DBGrid1")->model()->rowCount(), 1);

        // The answers are used in this order: first the confirmation of the reprint, then the
        // question about splitting.
        answer(ui::Answer::Yes);   // 补打确认
        answer(ui::Answer::Yes);   // 您是否要拆分发票！
        // Stays empty if no dialog opens, so the comparison below also fails when the split form
        // is missing. The form is left by its exit button without splitting.
        QString opened;
        nextModal([&](QDialog& split) {
            opened = split.objectName();
            QTest::mouseClick(child<QPushButton>(&split, "BtnExit"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(window, "BtnPrint"), Qt::LeftButton);
        settle();
        EXPECT_EQ(opened, S("frmMZSF_FP0000_CF0000_New")) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(messages().contains(S("提示框|   您是否要拆分发票！"))) << messages().join(u'\n').toStdString();
        // Nothing was taken or voided: the book still stands at the same number, the old receipt
        // keeps state '0', and the stored receipt is still the patient's only one.
        EXPECT_EQ(value(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJSYR0 = '1001' AND PJLXBM = '1' AND SYBZ00 = 'Y'")), serial);
        EXPECT_EQ(value(S("SELECT PJZT00 FROM SF_PJSYQK WHERE PJH000 = 958801")), S("0"));
        EXPECT_EQ(value(S("SELECT COUNT(*) FROM SF_PJSYQK WHERE PLBH00 = '1' AND BRID00 = 958801")), S("1"));
    });
}

} // namespace
} // namespace his::test
