/*
 * Covers the card window for a patient without insurance, once for its input rules and once for a
 * whole purchase. Both tests open it through the fixture's F10 helper and type into whichever
 * field has the focus, so focus checks guard the steps between fields. The first test never
 * presses the confirm button. The second does, lets the queued handler buy the card, then checks
 * the database and the captured receipt.
 */
#include "CardDesk.h"

#include "printing/ui/LayoutForm.h"
#include "platform/core/Text.h"
#include "support/PageAssert.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

namespace his::test {
namespace {


class CardIssueRoad : public CardDeskRoad {
protected:
    void SetUp() override
    {
        CardDeskRoad::SetUp();
        // Comes after the base setup and before the run, so that the receipt is already captured
        // in printed when the purchase test looks for it.
        recordPrinting();
    }
    // Returns the active child window, or null if none opened. A wrong window is recorded as a
    // failure but still returned, so callers test only for null.
    QWidget* openWithF10()
    {
        mainWindow()->activateWindow();
        press(Qt::Key_F10);
        settle();
        QWidget* w = activeChild();
        // ADD_FAILURE is used because the ASSERT macros cannot stand in a function that returns a
        // value.
        if (!w || w->objectName() != QLatin1String("frmMZSF_BuyCardInfo"))
            ADD_FAILURE() << "F10 opened " << (w ? w->objectName().toStdString() : std::string("nothing"));
        return w;
    }
};

// The deposit takes only an amount, and the grey 确定(&Q) says what it still waits for.
TEST_F(CardIssueRoad, TheDepositTakesAnAmountAndTheGreyConfirmNamesWhatIsMissing)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* w = openWithF10();
        ASSERT_TRUE(w);
        // No click is needed first, since the window opens with the focus in the name field.
        typeText(S("孙小明"));
        auto* confirm = child<QPushButton>(w, "BtnConfirm");
        auto* record = child<QLineEdit>(w, "edBRBLH0");
        EXPECT_FALSE(confirm->isEnabled());
        EXPECT_TRUE(confirm->toolTip().contains(S("病历号"))) << confirm->toolTip().toStdString();
        EXPECT_TRUE(record->placeholderText().contains(u'*')) << record->placeholderText().toStdString();

        auto* deposit = child<QLineEdit>(w, "edYJJE00");
        QTest::mouseClick(deposit, Qt::LeftButton);
        deposit->selectAll();
        // The letters q and x are dropped, which leaves 100.507, and the third decimal is refused,
        // giving 100.50.
        typeText(S("100q.5x07"));
        EXPECT_EQ(deposit->text(), S("100.50"));

        QTest::mouseClick(record, Qt::LeftButton);
        typeText(S("*"));
        press(Qt::Key_Return);
        // Name, deposit and record number are enough here, though no age was typed.
        EXPECT_TRUE(confirm->isEnabled());
        EXPECT_TRUE(confirm->toolTip().isEmpty()) << confirm->toolTip().toStdString();
        press(Qt::Key_C, Qt::AltModifier);
        settle();
    });
}

// F10 opens the card desk; the name, the age, "*" for a new record number and 100.50 in cash are
// typed; Enter leads to 确定(&Q), whose press asks for the card; a blank card of the stock is swiped
// and bought; the patient, his card, account and deposit are saved and the window closes.
TEST_F(CardIssueRoad, ASelfPayingPatientWithACashDeposit)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* w = openWithF10();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("门诊病人建卡登记"));
        ASSERT_EQ(focused(), child<QLineEdit>(w, "edBRXM00"));
        typeText(S("孙小明"));
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), child<QWidget>(w, "edBRXB00"));
        // Two presses are needed because one more stop lies between edBRXB00 and the age field.
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QLineEdit>(w, "edBRLL00_2"));
        typeText(S("35"));
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QLineEdit>(w, "edBRBLH0"));
        typeText(S("*"));
        press(Qt::Key_Return);
        const QString recordNo = child<QLineEdit>(w, "edBRBLH0")->text();
        EXPECT_TRUE(recordNo.startsWith(u'*') && recordNo.size() > 1) << recordNo.toStdString();
        EXPECT_EQ(child<QComboBox>(w, "edBRFBMC")->currentText(), S("自费"));
        EXPECT_EQ(child<QLineEdit>(w, "edBRDZSF")->text(), S("芸台省")) << "the dictionary's default province";

        QTest::mouseClick(child<QLineEdit>(w, "edYJJE00"), Qt::LeftButton);
        typeText(S("100.50"));
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QPushButton>(w, "BtnConfirm")) << "Enter in the deposit goes to 确定(&Q)";

        // The handler must be waiting before Space is pressed, as the card dialog opens from that
        // press and is served while it is still open.
        nextModal(buyCard(S("66919001")));
        press(Qt::Key_Space);
        settle();

        const db::ResultSet patient = db().query(S("SELECT BRID00, BRBLH0 FROM BM_BRXXB0 WHERE BRXM00 = '孙小明'"));
        ASSERT_EQ(patient.size(), 1u) << messages().join(u'\n').toStdString();
        // The patient id is given out during the save, so it is read back by name to find the
        // card, account and payment rows.
        const qint64 id = patient.first().integer(u"BRID00");
        EXPECT_EQ(patient.first().str(u"BRBLH0"), recordNo);
        expectCardAndDeposit(S("66919001"), id, S("100.50"));
        // The opening deposit's receipt went to the printer.
        ASSERT_EQ(printed.size(), 1u) << messages().join(u'\n').toStdString();
        EXPECT_EQ(findText(printed[0], S("孙小明")).size(), 1u);
        // The amount is searched as part of a longer text, while the name above must match a whole
        // one.
        EXPECT_EQ(findTextContaining(printed[0], S("(￥100.50)")).size(), 1u);
        QWidget* still = mdi()->findChild<QWidget*>(S("frmMZSF_BuyCardInfo"));
        EXPECT_TRUE(!still || !still->isVisible()) << "the window closes after the save";
    });
}

} // namespace
} // namespace his::test
