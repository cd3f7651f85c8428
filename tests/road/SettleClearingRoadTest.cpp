#include "Road.h"

#include "platform/db/Connection.h"
#include "printing/LayoutForm.h"
#include "support/PageAssert.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace his::test {
namespace {

// Clearing an account from the settlement window: the open bills settled, what is left on the
// deposit account paid out, and the invoice printed.
class SettleClearingRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        printing::setPrintOutput([this](const report::Document& d, const report::PrintJob& job) {
            printed.push_back(d);
            return report::PrintOutcome{job.printerName, {}};
        });
    }
    void TearDown() override
    {
        printing::setPrintOutput({});
        Road::TearDown();
    }
    Money money(const QString& sql) { return db().queryValue(sql).toMoney(); }

    std::vector<report::Document> printed;
};

// F4, the account found by its record number, "清账" and "确定" by their keys: the bills are
// settled, the cash left is refunded in the same run and the invoice names the clearing.
TEST_F(SettleClearingRoad, ClearingPaysOutTheBalanceAndNamesItOnTheInvoice)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        mainWindow()->activateWindow();
        press(Qt::Key_F4);
        QWidget* settleWindow = activeChild();
        ASSERT_TRUE(settleWindow && settleWindow->objectName() == QLatin1String("frmMZSF_FYJS00"));
        QTest::mouseClick(child<QLineEdit>(settleWindow, "edBRBLH0"), Qt::LeftButton);
        settle();
        typeText(QStringLiteral("BL900101"));
        press(Qt::Key_Return);
        answer(ui::Answer::No);
        press(Qt::Key_Space);
        ASSERT_EQ(Money::parse(child<QLineEdit>(settleWindow, "edHJJE00")->text().trimmed()), Money::fromFen(8170));

        press(Qt::Key_Z, Qt::AltModifier);
        ASSERT_TRUE(child<QRadioButton>(settleWindow, "ckJS_QZ")->isChecked());
        answer(ui::Answer::Yes); // 结算清账
        answer(ui::Answer::Ok);  // the invoice paper
        answer(ui::Answer::Ok);  // the refund slip paper
        answer(ui::Answer::Ok);  // the refund slip, not printed yet
        press(Qt::Key_Q, Qt::AltModifier);

        EXPECT_TRUE(messages().contains(QStringLiteral("结算确认|确定要对病人进行结算清账吗?"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_BRFY00 WHERE BRID00 = 900101 AND JZDH00 = 0")).toInt(), 0);
        EXPECT_EQ(money(QStringLiteral("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 900101 AND JFLBID = 1")), Money());
        EXPECT_EQ(money(QStringLiteral("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE BRID00 = 900101 AND ZFFSMC = '现金' AND JFJE00 < 0")),
                  -Money::fromFen(21830));
        EXPECT_TRUE(messages().contains(QStringLiteral("打印提示|请准备好打印机,放入退款单!"))) << messages().join(u'\n').toStdString();
        EXPECT_FALSE(db().inSave());
        ASSERT_EQ(printed.size(), 1u) << messages().join(u'\n').toStdString();
        EXPECT_FALSE(findTextContaining(printed[0], QStringLiteral("(清账)")).empty()) << "the deposit line names the clearing";
        EXPECT_NE(activeChild(), settleWindow) << "the window closes after the settlement";
    });
}

} // namespace
} // namespace his::test
