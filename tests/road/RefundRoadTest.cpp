#include "Road.h"

#include "platform/core/Text.h"

#include <QDialog>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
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
};

TEST_F(RefundRoad, ALineOfACashSettlementIsApprovedRefundedAndPaidOut)
{
    start(loginAs(S("1001"), S("1234")), [&] {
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
        QPointer<QWidget> w = activeChild();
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

} // namespace
} // namespace his::test
