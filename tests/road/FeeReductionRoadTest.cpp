/*
 * Drives the reduction, discount and approval windows for outpatient fees with keys and clicks,
 * then compares what the grids show with what the database holds. A test logs in, opens a window
 * by menu action and card number, and queues the replies to coming dialogs before the key or click
 * that raises them. That order matters, because the triggering call only comes back once the
 * dialogs are dealt with. Amounts build on each other inside a test, so moving or dropping a step
 * changes the figures expected further down.
 */
#include "Road.h"

#include "platform/core/Text.h"
#include "platform/libs/Library.h"

#include <QFile>

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QKeySequence>
#include <QTest>

namespace his::test {
namespace {

// The demo patients' reductions: 陈减免's lines reduced per line by ratio, in a batch refused and
// on the total; 林审批's charged invoice items granted and cancelled, and his uncharged order's
// reduction adjusted.
class FeeReductionRoad : public Road {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the copy goes into the workstation directory.
        // QFile::copy does not overwrite, so a library already lying there also fails the
        // assertion, and a fatal failure here keeps the test body from running.
        Road::SetUp();
        // Typed card numbers go through the card library.
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_CARD_LIB), workstationDir.filePath(libs::libraryFileName(S("ICK_DLL.dll")))));
    }
    // The approver 李华 confirms in the auditor dialog by keys.
    void approverConfirms()
    {
        // Only queues the keys; they are typed when the auditor dialog appears. Nothing is
        // clicked, so the dialog must open with the focus in EdtUser and Enter must lead on to the
        // password. The number typed here is the one later found in JMSHID.
        nextModal([](QDialog& check) {
            EXPECT_EQ(child<QLineEdit>(&check, "EdtUser"), focused());
            typeText(S("1002"));
            press(Qt::Key_Return);
            typeText(S("abcd"));
            press(Qt::Key_Return);
        });
    }
    // Returns the opened window, or null after recording a failure when another window, or none,
    // became active. Callers assert the result before using it.
    QWidget* openByCard(const char* action, const char* form, const char* card)
    {
        click(S(action));
        QWidget* w = activeChild();
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // pointer, hence ADD_FAILURE and an explicit return.
        if (!w || w->objectName() != S(form)) {
            ADD_FAILURE() << "no window " << form;
            return nullptr;
        }
        // The typed characters go to whatever has the focus, so the card field is clicked first
        // and the events are settled before typing.
        QTest::mouseClick(child<QLineEdit>(w, "edICKH00"), Qt::LeftButton);
        settle();
        typeText(S(card));
        press(Qt::Key_Return);
        return w;
    }
    Money money(const char* sql) { return db().queryValue(S(sql)).toMoney(); }
    // The error form comes next: its text kept, closed by its button.
    void formComes(QString& text)
    {
        // The handler runs after this method has returned and writes through the reference, so the
        // caller's string must outlive the key press that raises the form. It is filled only after
        // that press.
        nextModal([&text](QDialog& form) {
            EXPECT_EQ(form.objectName(), S("frmMessage"));
            text = form.windowTitle() + u'|' + child<QPlainTextEdit>(&form, "MemoMsg")->toPlainText();
            QTest::mouseClick(child<QPushButton>(&form, "btnOK"), Qt::LeftButton);
        });
    }
    // The button's own Alt key, as the cashier presses it.
    void clickButton(QWidget* w, const char* name)
    {
        auto* button = child<QPushButton>(w, name);
        // The key comes from the ampersand in the caption: "退出(&X)" gives Alt+X. A caption without
        // one gives an empty sequence and fails below. The letter must be unique in the window, or
        // the key does not clearly mean this button.
        const QKeySequence key = QKeySequence::mnemonic(button->text());
        ASSERT_FALSE(key.isEmpty()) << name;
        // Without the focus inside this window the key would go elsewhere and the test would fail
        // later for a reason that is hard to see.
        ASSERT_TRUE(focused() && w->isAncestorOf(focused())) << name;
        press(key[0].key(), key[0].keyboardModifiers());
    }
};

// The four lines are 12.35, 3.00, 8.00 and 9.00, together 32.35. The ratio step takes 6.18, the
// refused batch must take nothing, and the last step takes the remaining 26.17, so a leak from the
// batch would also show in the total.
TEST_F(FeeReductionRoad, LinesAreReducedByRatioInABatchAndOnTheTotal)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QPointer<QWidget> w = openByCard("Action_FY_JM", "frmZYSF_FYXX00_JianMian", "93020101");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("病人费用减免处理"));
        auto* grid = child<QTableWidget>(w, "DBGrid1");
        ASSERT_EQ(grid->rowCount(), 4) << messages().join(u'\n').toStdString();
        EXPECT_EQ(child<QLineEdit>(w, "BRXM00")->text(), S("陈减免"));
        EXPECT_EQ(grid->item(0, 6)->text(), S("12.35"));

        // The 12.35 line at 50 %: 6.18 sent.
        grid->setFocus();
        grid->selectRow(0);
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("门诊费用处理 - 减免"));
            EXPECT_EQ(child<QLineEdit>(&d, "edXMMC00")->text(), S("B超检查"));
            // Alt+B switches the dialog to reduction by ratio; the amount is then computed from
            // the percentage instead of typed.
            press(Qt::Key_B, Qt::AltModifier);
            ASSERT_TRUE(child<QRadioButton>(&d, "rbBL")->isChecked());
            auto* ratio = child<QSpinBox>(&d, "edBL");
            ratio->setFocus();
            ratio->selectAll();
            typeText(S("50"));
            // 12.35 × 50 / 100 is 6.175, which is rounded up to 6.18.
            EXPECT_EQ(child<QLineEdit>(&d, "edJMJE00")->text(), S("6.18"));
            press(Qt::Key_Q, Qt::AltModifier);
            EXPECT_EQ(child<QLineEdit>(&d, "edPZR000")->text(), S("李华"));
        });
        // Queued second because the auditor dialog opens second: Alt+Q in the handler above raises
        // it while the reduction dialog is still open, and the approver's name is there when that
        // key press returns.
        approverConfirms();
        press(Qt::Key_O, Qt::AltModifier);
        // 930201 serves both as the XMBH00 value and as the patient's BRID00. The subquery keeps
        // the check to this patient's own bills.
        EXPECT_EQ(money("SELECT JMJE00 FROM SF_FYMX00 WHERE XMBH00 = 930201 AND DJH000 IN (SELECT DJH000 FROM SF_BRFY00 WHERE BRID00 = 930201)"),
                  *Money::parse(S("6.18")));
        EXPECT_EQ(db().queryValue(S("SELECT JMSHID FROM SF_FYMX00 WHERE JMBZ00 = '1' AND XMBH00 = 930201 AND DJH000 IN "
                                    "(SELECT DJH000 FROM SF_BRFY00 WHERE BRID00 = 930201)")).toInt(),
                  1002) << "the demo's own reductions are another patient's";
        EXPECT_EQ(grid->item(0, 8)->text(), S("6.18"));
        EXPECT_EQ(grid->item(0, 9)->text(), S("李华"));

        // 5.00 on each of the 3.00, 8.00 and 9.00 lines: refused, nothing written.
        grid->setFocus();
        grid->clearSelection();
        // A click on row 1 and a Shift+click on row 3 select rows 1 to 3, leaving out row 0, which
        // is already reduced.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 0)).center());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, grid->visualItemRect(grid->item(3, 0)).center());
        ASSERT_EQ(grid->selectionModel()->selectedRows().size(), 3);
        nextModal([&](QDialog& d) {
            EXPECT_EQ(child<QLineEdit>(&d, "edXMMC00")->text(), S("批量减免"));
            // 3.00 + 8.00 + 9.00 = 20. The 5 typed below applies to each line, so the 3.00 line
            // cannot bear it although the sum could.
            EXPECT_EQ(child<QLineEdit>(&d, "edHJJE00")->text(), S("20"));
            auto* amount = child<QLineEdit>(&d, "edJMJE00");
            amount->setFocus();
            amount->selectAll();
            typeText(S("5"));
            EXPECT_EQ(child<QLineEdit>(&d, "edLJJM00")->text(), S("5"));
            press(Qt::Key_Return);
        });
        approverConfirms();
        QString refused;
        // The refusal comes after the approver has confirmed, so the error form is queued behind
        // the auditor dialog.
        formComes(refused);
        press(Qt::Key_O, Qt::AltModifier);
        EXPECT_TRUE(refused.contains(S("减免金额不能大于该费用明细未减免的金额!"))) << refused.toStdString();
        EXPECT_EQ(money("SELECT SUM(JMJE00) FROM SF_FYMX00 WHERE XMBH00 = 930202"), Money());

        // The total: 0.01 more than available refused, then exactly the available total.
        const Money available = money("SELECT SUM(ZFJE00) FROM SF_BRFY00 WHERE BRID00 = 930201");
        // 32.35 less the 6.18 already granted leaves 26.17, which also confirms that the refused
        // batch changed nothing.
        EXPECT_EQ(available, *Money::parse(S("26.17")));
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("按总金额减免"));
            EXPECT_EQ(child<QLineEdit>(&d, "edKJMJE0")->text(), S("26.17"));
            QTest::mouseClick(child<QLineEdit>(&d, "edSJJM00"), Qt::LeftButton);
            typeText(S("26.18"));
            // The reply to the refusal must be waiting before Alt+Q. The dialog then stays open
            // and the amount is typed again in the same window.
            answer(ui::Answer::Ok);
            press(Qt::Key_Q, Qt::AltModifier);
            EXPECT_TRUE(d.isVisible());
            auto* amount = child<QLineEdit>(&d, "edSJJM00");
            amount->setFocus();
            amount->selectAll();
            typeText(S("26.17"));
            answer(ui::Answer::Yes);  // the approval time, taken when the dialog showed, is past
            approverConfirms();
            press(Qt::Key_Q, Qt::AltModifier);
        });
        clickButton(w, "btnZJEJM0");
        EXPECT_TRUE(messages().join(u'\n').contains(S("您所输入的减免金额不能大于可减免的总额,请重新输入!")));
        EXPECT_EQ(money("SELECT SUM(ZFJE00) FROM SF_BRFY00 WHERE BRID00 = 930201"), Money());
        // The bills and their lines are checked separately: the reduction has to reach the lines
        // as well, not just the bill sums.
        EXPECT_EQ(money("SELECT SUM(m.ZFJE00) FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 WHERE b.BRID00 = 930201"), Money());
        EXPECT_EQ(grid->rowCount(), 5);
        w->close();
    });
}

// 优惠 from its own menu entry: the same window in its discount kind, the line marked as a
// discount (blue, flag 2) and its amount written.
TEST_F(FeeReductionRoad, ADiscountFromItsOwnEntryIsMarkedAsADiscount)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QPointer<QWidget> w = openByCard("Action_FY_YH", "frmZYSF_FYXX00_JianMian", "93020101");
        ASSERT_TRUE(w);
        auto* grid = child<QTableWidget>(w, "DBGrid1");
        ASSERT_EQ(grid->rowCount(), 4) << messages().join(u'\n').toStdString();
        // The line must still be whole at 12.35, so this test cannot build on the 6.18 granted in
        // the ratio test.
        EXPECT_EQ(grid->item(0, 6)->text(), S("12.35"));
        grid->setFocus();
        grid->selectRow(0);
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("门诊费用处理 - 优惠"));
            auto* amount = child<QLineEdit>(&d, "edJMJE00");
            amount->setFocus();
            amount->selectAll();
            typeText(S("2.35"));
            press(Qt::Key_Q, Qt::AltModifier);
        });
        approverConfirms();
        press(Qt::Key_O, Qt::AltModifier);
        EXPECT_EQ(money("SELECT JMJE00 FROM SF_FYMX00 WHERE XMBH00 = 930201 AND DJH000 IN (SELECT DJH000 FROM SF_BRFY00 WHERE BRID00 = 930201)"),
                  *Money::parse(S("2.35")))
            << messages().join(u'\n').toStdString();
        // Flag 2 tells a discount from a reduction, which is stored with flag 1. Trimming makes
        // the comparison indifferent to padding in the column.
        EXPECT_EQ(db().queryValue(S("SELECT JMBZ00 FROM SF_FYMX00 WHERE XMBH00 = 930201 AND DJH000 IN "
                                    "(SELECT DJH000 FROM SF_BRFY00 WHERE BRID00 = 930201)")).toString().trimmed(),
                  S("2"));
        EXPECT_EQ(grid->item(0, 8)->text(), S("2.35"));
        w->close();
    });
}

// The visit starts at 65. Reducing one item by its full 15 leaves 50, and cancelling 5 of that
// brings it back to 55. The second window then works on the same patient's uncharged order.
TEST_F(FeeReductionRoad, AnApproverGrantsCancelsAndAdjustsByInvoiceItem)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QPointer<QWidget> w = openByCard("Action_FY_YJJFYJMSP", "frmMZSF_FYJMSP", "93020201");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("门诊病人已记账费用减免审批"));
        auto* items = child<QTableWidget>(w, "DBGrid2");
        ASSERT_EQ(items->rowCount(), 2) << messages().join(u'\n').toStdString();
        EXPECT_EQ(child<QLineEdit>(w, "edHJJE00")->text(), S("65"));
        // The whole 治疗费 item by ratio 1, then 1.01 refused.
        items->setFocus();
        items->selectRow(1);
        // The text for the input prompt is queued before the button is pressed. The ratio here is
        // a fraction from 0 to 1, unlike the percentage in the reduction dialog, and 1 itself is
        // still accepted.
        dialogs.type(S("1.01"));
        answer(ui::Answer::Ok);
        clickButton(w, "BtnJMFPBL");
        EXPECT_TRUE(messages().join(u'\n').contains(S("减免比例应该在0~1之间,请重新操作!"))) << messages().join(u'\n').toStdString();
        dialogs.type(S("1"));
        approverConfirms();
        answer(ui::Answer::Ok);  // 费用减免成功！
        clickButton(w, "BtnJMFPBL");
        auto* reduced = child<QTableWidget>(w, "DBGrid4");
        ASSERT_EQ(reduced->rowCount(), 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(reduced->item(0, 1)->text(), S("15"));
        EXPECT_EQ(child<QLineEdit>(w, "edHJJE00")->text(), S("50"));
        // The visit total plus 0.01 refused.
        dialogs.type(S("50.01"));
        answer(ui::Answer::Ok);
        clickButton(w, "BtnJMallJE");
        EXPECT_TRUE(messages().join(u'\n').contains(S("总额减免金额不能大于该病人的总费用,请重新操作!")));
        // 5.00 of the reduction cancelled.
        dialogs.type(S("5"));
        answer(ui::Answer::Ok);  // 撤消费用减免成功！
        reduced->setFocus();
        // The cancellation needs a current row in the grid of granted reductions, not in the item
        // grid used above.
        reduced->setCurrentCell(0, 0);
        // Its Alt+X is also "退出(&X)"'s: the button is clicked.
        QTest::mouseClick(child<QPushButton>(w, "btnCancelJM"), Qt::LeftButton);
        settle();
        ASSERT_EQ(reduced->rowCount(), 1);
        EXPECT_EQ(reduced->item(0, 1)->text(), S("10"));
        // 15 − 5 leaves 10 reduced, and 65 − 10 = 55 must stand in the database too.
        EXPECT_EQ(money("SELECT SUM(HJJE00) FROM SF_BRFY00 WHERE BRID00 = 930202 AND JZDH00 = 0"), *Money::parse(S("55")));
        w->close();
        // The closed window has to be gone before the next one opens, since openByCard takes
        // whichever child window is active.
        settle();

        // The uncharged order's 6.00: raised to 11 above the item's allowed 10 refused, lowered to 2.
        QPointer<QWidget> adjust = openByCard("Action_FY_WJJFYJMTZ", "frmMZSF_WJZFYJMTZ", "93020201");
        ASSERT_TRUE(adjust);
        auto* lines = child<QTableWidget>(adjust, "DBGrid4");
        ASSERT_EQ(lines->rowCount(), 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(lines->item(0, 2)->text(), S("6"));
        // The limit is the item's allowed 10, so 11 is refused and the line keeps its 6 until 2 is
        // entered.
        dialogs.type(S("11"));
        answer(ui::Answer::Ok);
        clickButton(adjust, "BtnJMallJE");
        EXPECT_TRUE(messages().join(u'\n').contains(S("新减免金额不能大于该项目允许减免的金额,请重新操作!")));
        dialogs.type(S("2"));
        answer(ui::Answer::Ok);  // 调整减免金额成功！
        clickButton(adjust, "BtnJMallJE");
        EXPECT_EQ(lines->item(0, 2)->text(), S("2"));
        // The grid alone would not prove that the change was saved, so the order's stored amount
        // is read as well.
        EXPECT_EQ(money("SELECT JJJE00 FROM YJ_YWJJ00 WHERE ID0000 = 930221"), *Money::parse(S("38")));
        adjust->close();
    });
}

} // namespace
} // namespace his::test
