#include "Road.h"

#include "platform/core/Text.h"
#include "support/PageAssert.h"

#include <QDialog>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTest>

namespace his::test {
namespace {

// F7, the cash-paid demo visit by its registration number, the refund window: one line approved
// on the fee page, "退款(&Q)", the approval prompt, and the payment-modes dialog showing the payout.
class RefundRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_TKAZFFS', 'Y', '999')"));
        save.commit();
    }
    // The cash-paid demo visit found by its registration number, F7, 血常规 approved on the fee
    // page and the approved page chosen on the tab bar.
    void approveTheBloodCount(QPointer<QWidget>& w)
    {
        nextModal([&](QDialog& search) {
            QLineEdit* reg = clickSearchRegistrationField(search);
            ASSERT_TRUE(reg);
            typeText(S("202612149301"));
            press(Qt::Key_Return);
            auto* grid = child<QTableWidget>(&search, "DBGrid1");
            ASSERT_TRUE(grid);
            ASSERT_GT(grid->rowCount(), 0);
            press(Qt::Key_Return);
        });
        mainWindow()->activateWindow();
        press(Qt::Key_F7);
        w = activeChild();
        ASSERT_TRUE(w && w->objectName() == QLatin1String("frmMZSF_FYXX00_TuiKuan"));
        EXPECT_EQ(w->windowTitle(), S("病人费用退款处理"));
        auto* pages = child<QTabWidget>(w, "PageControl1");
        auto* lines = child<QTableWidget>(w, "DBGridEh3");
        auto* ok = child<QPushButton>(w, "btnOK");
        ASSERT_TRUE(pages && lines && ok);

        press(Qt::Key_N, Qt::AltModifier);
        ASSERT_EQ(pages->currentIndex(), 2);
        ASSERT_EQ(lines->rowCount(), 2);
        EXPECT_EQ(lines->item(0, 5)->text(), S("血常规"));
        // Prices, quantities and amounts in two decimals, as the cashier reads money.
        for (const int column : {6, 7, 8, 9})
            EXPECT_TRUE(QRegularExpression(S("^-?\\d+\\.\\d\\d$")).match(lines->item(0, column)->text()).hasMatch())
                << column << ' ' << lines->item(0, column)->text().toStdString();
        EXPECT_FALSE(ok->isEnabled());
        lines->setFocus();
        lines->selectRow(0);
        press(Qt::Key_P, Qt::AltModifier);
        EXPECT_EQ(lines->rowCount(), 1);
        EXPECT_EQ(child<QLineEdit>(w, "edTKJEHJ")->text(), S("-30"));

        // Alt+H is also the main window's help menu: the page is chosen on the tab bar by arrow.
        pages->tabBar()->setFocus();
        press(Qt::Key_Right);
        ASSERT_EQ(pages->currentIndex(), 3);
        EXPECT_TRUE(ok->isEnabled());
    }
};

TEST_F(RefundRoad, ALineOfACashSettlementIsApprovedRefundedAndPaidOut)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QPointer<QWidget> w;
        approveTheBloodCount(w);
        auto* ok = child<QPushButton>(w, "btnOK");
        ASSERT_TRUE(ok);
        nextModal([](QDialog& prompt) {
            EXPECT_EQ(prompt.windowTitle(), S("退款审核"));
            press(Qt::Key_Q, Qt::AltModifier);
        });
        QStringList payout;
        nextModal([&, this](QDialog& pay) {
            EXPECT_EQ(pay.windowTitle(), S("病人支付方式"));
            auto* rows = child<QTableWidget>(&pay, "SGrid");
            ASSERT_TRUE(rows);
            for (int r = 0; r < rows->rowCount(); ++r)
                if (rows->item(r, 1) && !rows->item(r, 1)->text().isEmpty())
                    payout << rows->item(r, 1)->text() + u' ' + rows->item(r, 5)->text();
            // Paid out in cash: the confirmation says the total handed back.
            answer(ui::Answer::Yes);
            press(Qt::Key_Q, Qt::AltModifier);
        });
        press(Qt::Key_Q, Qt::AltModifier);
        EXPECT_EQ(payout, QStringList{S("现金 -30.00")});
        EXPECT_TRUE(messages().join(u'\n').contains(S("确认合计实退[折合人民币]为：-30.00 元！"))) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(w.isNull());
        // The payout was booked once, with the refund, and the dialog's rows under its document.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRZFMX WHERE DJH000 = (SELECT MIN(DJH000) FROM SF_BRJFB0 "
                                    "WHERE BRID00 = 930001 AND JFJE00 < 0)")).toInt(), 1);
        EXPECT_EQ(db().queryValue(S("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE BRID00 = 930001")).toMoney(),
                  *Money::parse(S("70")));
    });
}

// With the operator's statement setting the refund prints the outpatient settlement statement of
// the rest in place of an invoice, directly with MZJSD0 "Y".
TEST_F(RefundRoad, TheStatementPrintsInPlaceOfTheInvoice)
{
    {
        db::SaveScope save(db());
        save.exec(S("UPDATE XT_XTCS00 SET VALUE0 = 'N' WHERE NAME00 = 'SF_TKAZFFS'"));
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_SFDYJSD_TK', 'Y', '999'), ('MZJSD0', 'Y', '999')"));
        save.commit();
    }
    recordPrinting();
    start(loginAs(S("1001"), S("1234")), [&] {
        QPointer<QWidget> w;
        approveTheBloodCount(w);
        nextModal([](QDialog&) { press(Qt::Key_Q, Qt::AltModifier); });
        answer(ui::Answer::Ok);
        press(Qt::Key_Q, Qt::AltModifier);
        EXPECT_TRUE(messages().join(u'\n').contains(S("退款操作成功,请退还多收的病人现金:30.00元! 同时请病人在票据上签字! ")))
            << messages().join(u'\n').toStdString();
        ASSERT_EQ(printed.size(), 1u) << messages().join(u'\n').toStdString();
        EXPECT_FALSE(findTextContaining(printed[0], S("门诊医疗费用结算单")).empty());
        EXPECT_FALSE(findTextContaining(printed[0], S("合计:70.00元")).empty());
        // No invoice was taken for the rest.
        EXPECT_EQ(db().queryValue(S("SELECT PJH000 FROM SF_JZB000 WHERE BRID00 = 930001 AND HJJE00 > 0 AND CXJZDH <> 0")).toInt(), 0);
    });
}

} // namespace
} // namespace his::test
