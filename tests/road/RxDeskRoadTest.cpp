/*
 * Walks the two prescription pricing desks by keyboard, from pricing through saving to the fee
 * window. The first road prices a registered patient's drug and also charges it in cash; the
 * second prices one for a walk-in and stops at the filled fee window. Both follow the focus
 * closely, because typed text goes to whatever widget holds it, and check the result on the screen
 * and in the YF_MZCF00 table. Answers and dialog handlers are queued before the key that brings up
 * their boxes.
 */
#include "Road.h"

#include "charge/ui/FeeGridModel.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

class RxDeskRoad : public Road {
protected:
    // The number is padded with zeros to four digits: visitNo(5) gives "202612140005".
    QString visitNo(int n) const { return QStringLiteral("20261214%1").arg(n, 4, 10, QChar(u'0')); }
    QString cellText(QWidget* w, int row, int column)
    {
        auto* g = child<QTableWidget>(w, "DBGridEh1");
        // A cell without an item reads as an empty string, so a missing row fails the comparison
        // and does not crash the test.
        return g && g->item(row, column) ? g->item(row, column)->text() : QString();
    }
};

// F8, the visit by the patient's record number, a doctor and a drug by their look-ups, a quantity, save,
// Yes to charging: the fee window holds the prescription, and F12 charges it in cash.
TEST_F(RxDeskRoad, F8PricesSavesAndHandsThePrescriptionToTheFeeWindowWhichChargesIt)
{
    // An ASSERT in the walk leaves the lambda only; start() then finishes the run and TearDown
    // closes what is still open.
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        mainWindow()->activateWindow();
        press(Qt::Key_F8);
        QWidget* desk = activeChild();
        ASSERT_TRUE(desk && desk->objectName() == QLatin1String("frmYF_MZCFGJ"));
        EXPECT_EQ(desk->windowTitle(), QStringLiteral("门诊处方划价"));
        // The focus checks are ASSERTs because typing into the wrong field would make everything
        // after it meaningless.
        ASSERT_EQ(focused(), child<QLineEdit>(desk, "UEdtGHH"));

        // The demo's patients hold cards: the visit is found by the record number (Alt+2).
        press(Qt::Key_2, Qt::AltModifier);
        ASSERT_EQ(focused(), child<QLineEdit>(desk, "edBRBLH0"));
        typeText(QStringLiteral("BL900005"));
        press(Qt::Key_Return);
        // Record number BL900005 has to lead to the visit with running number 5, which fills this
        // field without its being typed.
        EXPECT_EQ(child<QLineEdit>(desk, "UEdtGHH")->text(), visitNo(5));
        auto* rxNo = child<QLineEdit>(desk, "UEdtCFH");
        ASSERT_TRUE(rxNo);
        EXPECT_FALSE(rxNo->text().isEmpty()) << "a visit without a desk prescription starts a new one";
        EXPECT_EQ(child<QLineEdit>(desk, "EdtXM")->text(), QStringLiteral("周子涵"));
        ASSERT_EQ(focused(), child<QLineEdit>(desk, "IEdtYS"));

        // The doctor by his badge: the look-up's list opens, Enter takes its row and goes on to the grid.
        typeText(QStringLiteral("d3001"));
        press(Qt::Key_Return);
        EXPECT_EQ(child<QLineEdit>(desk, "IEdtYS")->text(), QStringLiteral("陈立"));
        auto* grid = child<QTableWidget>(desk, "DBGridEh1");
        ASSERT_TRUE(grid);
        ASSERT_EQ(focused(), grid);

        // The drug: a letter in the name column opens the drug look-up; no pharmacy was chosen, so
        // the drug's own pharmacy is taken.
        typeText(QStringLiteral("amxl"));
        press(Qt::Key_Return);
        EXPECT_EQ(cellText(desk, 0, 0), QStringLiteral("阿莫西林胶囊"));
        EXPECT_EQ(cellText(desk, 0, 4), QStringLiteral("12.6000"));
        ASSERT_EQ(focused(), grid);
        // Taking the drug moves on to the quantity in column 3, past the columns between. The
        // price in column 4 is 12.6000, so a quantity of 2 gives 12.6000 * 2 = 25.20 in column 5.
        EXPECT_EQ(grid->currentColumn(), 3);
        typeText(QStringLiteral("2"));
        press(Qt::Key_Return);
        EXPECT_EQ(cellText(desk, 0, 5), QStringLiteral("25.20"));
        EXPECT_EQ(grid->rowCount(), 2) << "Enter after the quantity opens the next row";

        // Copied before saving, because the pricing window closes after the Yes and takes the
        // field with it. The later queries find the prescription by this number.
        const QString number = rxNo->text().trimmed();
        answer(ui::Answer::Yes); // 收费确认
        press(Qt::Key_S, Qt::AltModifier);
        const QStringList shown = messages();
        EXPECT_TRUE(shown.contains(QStringLiteral("收费确认|恭喜,处方划价保存成功,处方总金额: 25.20 元,是否进行收费登记吗?")))
            << shown.join(u'\n').toStdString();
        db::Connection& c = db();
        // The stored total is read back through the money type and formatted to two places, so it
        // compares with the screen amount however many decimals the database returns.
        EXPECT_EQ(c.queryValue(QStringLiteral("SELECT CFZJE0 FROM YF_MZCF00 WHERE CFLSH0 = :no"), {{QStringLiteral("no"), number}})
                      .toMoney()
                      .toString(2),
                  QStringLiteral("25.20"));

        // Answering Yes opens the fee window within the Alt+S press, so it is already the active
        // child here.
        QWidget* fee = activeChild();
        ASSERT_TRUE(fee && fee->objectName() == QLatin1String("frmMZSF_FYXX00_REG000"));
        auto* feeGrid = child<QTableView>(fee, "SGridSFXM00");
        ASSERT_TRUE(feeGrid);
        EXPECT_EQ(feeGrid->model()->index(0, charge::FeeGridModel::Name).data().toString(), QStringLiteral("阿莫西林胶囊"));
        EXPECT_EQ(child<QLineEdit>(fee, "edHJJE00")->text().trimmed(), QStringLiteral("25.20"));
        EXPECT_EQ(child<QLineEdit>(fee, "edBRXM00")->text(), QStringLiteral("周子涵"));
        for (QMdiSubWindow* sub : mdi()->subWindowList())
            EXPECT_FALSE(sub->widget() && sub->widget()->objectName() == QLatin1String("frmYF_MZCFGJ")) << "the pricing window closes";

        // The payment handler and the three answers all have to stand before F12, since the whole
        // charge, boxes included, runs inside that one key press.
        nextModal([&](QDialog& pay) {
            EXPECT_EQ(pay.objectName(), QStringLiteral("frmMZSF_CASHZF"));
            confirmPayment(pay);
        });
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        answer(ui::Answer::No);
        // F12 goes to the focused widget, so the fee window and its grid are brought to the front
        // first.
        fee->activateWindow();
        feeGrid->setFocus();
        press(Qt::Key_F12);
        settle();
        // The state is read from the database, because a fee window that looks finished does not
        // prove that the charge was stored.
        EXPECT_EQ(c.queryValue(QStringLiteral("SELECT CFZT00 FROM YF_MZCF00 WHERE CFLSH0 = :no"), {{QStringLiteral("no"), number}})
                      .toString(),
                  QStringLiteral("1"))
            << "the prescription is charged";
    });
}

// Ctrl+A, a walk-in's name, the doctor, the department and a drug, save and Yes to charging:
// the fee window opens as an unregistered cash charge of that prescription.
TEST_F(RxDeskRoad, CtrlAPricesAWalkInsPrescriptionForAnUnregisteredCashCharge)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        mainWindow()->activateWindow();
        press(Qt::Key_A, Qt::ControlModifier);
        QWidget* desk = activeChild();
        ASSERT_TRUE(desk && desk->objectName() == QLatin1String("frmYF_MZLSCFGJ"));
        EXPECT_EQ(desk->windowTitle(), QStringLiteral("门诊零散处方划价"));
        // After Alt+A the prescription number has to be filled and the focus has to stand in the
        // name field. Unlike the first road, no visit is looked up.
        press(Qt::Key_A, Qt::AltModifier);
        auto* rxNo = child<QLineEdit>(desk, "UEdtCFH");
        ASSERT_TRUE(rxNo && !rxNo->text().isEmpty());
        ASSERT_EQ(focused(), child<QLineEdit>(desk, "EdtXM"));
        typeText(QStringLiteral("路人甲"));
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QLineEdit>(desk, "IEdtYS"));
        typeText(QStringLiteral("d3001"));
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QLineEdit>(desk, "IEdtKS"));
        // The department is keyed by its code, and the check below expects its name in the field.
        // The first road goes from the doctor straight to the grid; here the department comes in
        // between.
        typeText(QStringLiteral("201"));
        press(Qt::Key_Return);
        EXPECT_EQ(child<QLineEdit>(desk, "IEdtKS")->text(), QStringLiteral("内科门诊"));
        auto* grid = child<QTableWidget>(desk, "DBGridEh1");
        ASSERT_EQ(focused(), grid);
        typeText(QStringLiteral("amxl"));
        press(Qt::Key_Return);
        EXPECT_EQ(cellText(desk, 0, 0), QStringLiteral("阿莫西林胶囊"));
        // One pack at 12.60, which is the total the fee window has to show further down.
        typeText(QStringLiteral("1"));
        press(Qt::Key_Return);
        const QString number = rxNo->text().trimmed();
        answer(ui::Answer::Yes);
        press(Qt::Key_S, Qt::AltModifier);
        db::Connection& c = db();
        // The condition on BRID00 is part of the test: a row tied to a patient record would not
        // match, and the comparison with the name would fail.
        EXPECT_EQ(c.queryValue(QStringLiteral("SELECT BRXM00 FROM YF_MZCF00 WHERE CFLSH0 = :no AND BRID00 IS NULL"),
                               {{QStringLiteral("no"), number}})
                      .toString(),
                  QStringLiteral("路人甲"));
        QWidget* fee = activeChild();
        ASSERT_TRUE(fee && fee->objectName() == QLatin1String("frmMZSF_FYXX00_REG000"));
        // The fee window marks the charge as unregistered, and the typed name is carried over
        // although no patient record stands behind it.
        EXPECT_EQ(child<QLineEdit>(fee, "edGHLB00")->text(), QStringLiteral("未挂号"));
        EXPECT_EQ(child<QLineEdit>(fee, "edBRXM00")->text(), QStringLiteral("路人甲"));
        EXPECT_EQ(child<QLineEdit>(fee, "edHJJE00")->text().trimmed(), QStringLiteral("12.60"));
        // Collected as a list so that a failure shows which windows were open. In contrast to the
        // first road, where the pricing window has to be gone, this one has to stay.
        QStringList open;
        for (QMdiSubWindow* sub : mdi()->subWindowList())
            open << (sub->widget() ? sub->widget()->objectName() : QStringLiteral("(none)"));
        EXPECT_TRUE(open.contains(QStringLiteral("frmYF_MZLSCFGJ"))) << "the loose window stays open: " << open.join(u',').toStdString();
    });
}

} // namespace
} // namespace his::test
