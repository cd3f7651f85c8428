/*
 * Drives the registration window by keyboard and mouse and checks what it shows after each step.
 * Every test logs in with the same account, opens the window with F2 and works inside the callback
 * given to start. Replies to questions are queued with answer, and the picker's handler with
 * nextModal, before the key that brings the box or dialog up. Results are read from the recorded
 * messages, the focus and controls found by object name; on the second page those names end in _2.
 */
#include "RegistrationDesk.h"

#include "platform/libs/Library.h"
#include "registration/ui/TfrmMZSF_BRGH00.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace his::test {
namespace {

// Adds nothing to RegistrationDeskRoad; it only gives these tests a suite name of their own.
class RegistrationWindowRoad : public RegistrationDeskRoad {
};

// F2 opens the window on the card page; a swiped card fills the patient; a letter in the doctor
// edit opens the number-table picker, whose table brings class, department, doctor and fee; F4
// asks to confirm and No leaves everything; Esc asks and closes.
TEST_F(RegistrationWindowRoad, F2ACardANumberTableAndTheFee)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        QWidget* w = openWithF2();
        // A failed ASSERT returns from this lambda, so no control is looked up in a null window.
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("门诊病人挂号登记"));
        EXPECT_EQ(child<QTabWidget>(w, "PageControl1")->currentWidget()->objectName(), QStringLiteral("TabSheet1"));
        // typeText and press name no widget: the card number below reaches the card edit only if
        // the focus is already there.
        ASSERT_EQ(focused(), child<QLineEdit>(w, "edICKH00"));
        EXPECT_TRUE(child<QCheckBox>(w, "ckGetBLF000")->isChecked());
        EXPECT_EQ(text(w, "edGHF000"), QStringLiteral("1")) << "the record-book fee alone";

        typeText(QStringLiteral("66910001"));
        press(Qt::Key_Return);
        EXPECT_EQ(text(w, "edBRXM00"), QStringLiteral("张伟")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(text(w, "edSFCZ00"), QStringLiteral("初诊"));
        EXPECT_EQ(text(w, "edSFYBGH"), QStringLiteral("自费病人"));
        EXPECT_EQ(text(w, "edBRFBMC_0"), QStringLiteral("自费"));

        QTest::mouseClick(child<QLineEdit>(w, "edYSXM00"), Qt::LeftButton);
        settle();
        // The picker opens during the press of C further down, so its handler has to be in place
        // first. That C is expected to be carried into edSRM, which is why only the l is typed
        // here.
        nextModal([&](QDialog& picker) {
            EXPECT_EQ(picker.objectName(), QStringLiteral("frmMZSF_ShowGHHB"));
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("选择挂号号表的记录"));
            EXPECT_EQ(child<QLineEdit>(&picker, "edSRM")->text(), QStringLiteral("c"));
            typeText(QStringLiteral("l"));
            auto* grid = child<QTableView>(&picker, "DBGrid1");
            // Enter needs a row to take, so an empty table stops the handler here.
            ASSERT_TRUE(grid && grid->model()->rowCount() >= 1);
            press(Qt::Key_Return);
        });
        press(Qt::Key_C);
        settle();
        EXPECT_EQ(text(w, "edGHLBMC"), QStringLiteral("普通门诊"));
        EXPECT_EQ(text(w, "edGHKSMC"), QStringLiteral("内科门诊"));
        EXPECT_EQ(text(w, "edYSXM00"), QStringLiteral("陈立"));
        EXPECT_EQ(text(w, "edYSXKH0"), QStringLiteral("3001"));
        // The 2.00 is the clinic fee of 1.00 plus the record-book fee of 1 that stood alone before
        // the pick; edGHFJF0 spells out the same two parts.
        EXPECT_EQ(text(w, "edGHF000"), QStringLiteral("2.00"));
        EXPECT_EQ(text(w, "edGHFJF0"), QStringLiteral("普通门诊:1.00元;病历工本费:1元"));
        auto* window = qobject_cast<registration::TfrmMZSF_BRGH00*>(w);
        ASSERT_TRUE(window);
        // The edits prove only what is displayed. The window's state must also hold the picked
        // number table, with an id above zero and at least one number left.
        EXPECT_GT(window->state().numberTable.NumberTableId, 0);
        EXPECT_GT(window->state().numberTable.NumbersLeft, 0);

        answer(ui::Answer::No);
        press(Qt::Key_F4);
        settle();
        EXPECT_EQ(activeChild(), w) << "F4 stays with the registration window";
        // A recorded message is the box's title, a bar and its text, so this compares both.
        EXPECT_EQ(messages().last(), QStringLiteral("挂号确认|确认对该病人进行挂号登记吗?")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(text(w, "edBRXM00"), QStringLiteral("张伟")) << "nothing changes";

        answer(ui::Answer::Yes);
        press(Qt::Key_Escape);
        settle();
        // Only the end is compared, which leaves the title and any text before the question open.
        EXPECT_TRUE(messages().last().endsWith(QStringLiteral("退出挂号登记并放弃所做的操作,确定吗?")));
        // The window is looked up again instead of using w, which may no longer exist after
        // closing. Both a destroyed and a hidden window count as closed.
        QWidget* still = mdi()->findChild<QWidget*>(QStringLiteral("frmMZSF_BRGH00"));
        EXPECT_TRUE(!still || !still->isVisible()) << "Yes closes the window";
    });
}

// A patient already registered today: the same-day question word for word; No clears the page.
TEST_F(RegistrationWindowRoad, APatientRegisteredTodayIsAskedAbout)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        QWidget* w = openWithF2();
        ASSERT_TRUE(w);
        // Queued before the card is read, because the question comes up while Enter on the card
        // number is handled.
        answer(ui::Answer::No);
        typeText(QStringLiteral("66910006"));
        press(Qt::Key_Return);
        settle();
        // The list is searched for one whole entry, so the two spaces after the doctor and the
        // full-width punctuation must match too.
        EXPECT_TRUE(messages().contains(QStringLiteral("提示|该病人当天已在‘内科门诊(陈立)  ’挂过号，是否继续？")))
            << messages().join(u'\n').toStdString();
        EXPECT_TRUE(text(w, "edBRXM00").isEmpty());
        EXPECT_TRUE(text(w, "edICKH00").isEmpty());
        EXPECT_EQ(focused(), child<QLineEdit>(w, "edICKH00"));
    });
}

// The receipt and slip numbers come from the clerk's open books; on the other page Alt+1 takes the record
// number, where "*" and Enter give a new one; Alt+4 takes the visit kind.
TEST_F(RegistrationWindowRoad, TheOtherPageByKeysANewRecordNumberAndTheReceiptBook)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        QWidget* w = openWithF2();
        ASSERT_TRUE(w);
        // Compared as text, so the leading zeros of the number count.
        EXPECT_EQ(text(w, "edFPXH00"), QStringLiteral("0001001")) << "the clerk's open receipt book";
        EXPECT_TRUE(child<QLineEdit>(w, "edFPXH00")->isReadOnly());
        EXPECT_EQ(text(w, "edGHDXH0"), QStringLiteral("8001001")) << "the clerk's open registration-slip book";

        press(Qt::Key_G, Qt::AltModifier);
        settle();
        EXPECT_EQ(child<QTabWidget>(w, "PageControl1")->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
        press(Qt::Key_1, Qt::AltModifier);
        auto* record = child<QLineEdit>(w, "edBRBLH0_2");
        ASSERT_EQ(focused(), record);
        typeText(QStringLiteral("*"));
        press(Qt::Key_Return);
        settle();
        // The star must be followed by digits and nothing else: *12 would pass, the bare * that
        // was typed would not.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\*[0-9]+$")).match(record->text()).hasMatch()) << record->text().toStdString();
        EXPECT_EQ(focused(), child<QLineEdit>(w, "edBRXM00_2"));

        press(Qt::Key_4, Qt::AltModifier);
        auto* visitKind = child<QComboBox>(w, "edSFCZ00_2");
        // A combo box can hand the focus to an edit inside it, so a focused descendant is accepted
        // as well.
        EXPECT_TRUE(focused() == visitKind || visitKind->isAncestorOf(focused()))
            << (focused() ? focused()->objectName().toStdString() : "none");
        press(Qt::Key_1, Qt::AltModifier);
        ASSERT_EQ(focused(), record);
        // The edit holds the new number by now, so equal texts mean that all of it is selected and
        // the next key would replace it.
        EXPECT_EQ(record->selectedText(), record->text()) << "the caption selects all in its edit";
    });
}

// Enter in an empty class edit asks for the class and keeps the cursor there, on both pages.
TEST_F(RegistrationWindowRoad, EnterInAnEmptyClassAsksForTheClass)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        QWidget* w = openWithF2();
        ASSERT_TRUE(w);
        // The first page's edit has to come first: Alt+G turns to the second page and nothing in
        // the loop turns back.
        for (const char* name : {"edGHLBMC", "edGHLBMC_2"}) {
            if (QByteArray(name).endsWith("_2")) {
                press(Qt::Key_G, Qt::AltModifier);
                settle();
            }
            auto* cls = child<QLineEdit>(w, name);
            ASSERT_TRUE(cls && cls->text().isEmpty());
            QTest::mouseClick(cls, Qt::LeftButton);
            settle();
            ASSERT_EQ(focused(), cls);
            // One reply per round, as Enter raises the warning once for each page.
            answer(ui::Answer::Ok);
            press(Qt::Key_Return);
            ASSERT_FALSE(messages().isEmpty()) << name;
            EXPECT_EQ(messages().last(), QStringLiteral("警告|请选择挂号类别！")) << name;
            EXPECT_EQ(focused(), cls) << name;
        }
    });
}

} // namespace
} // namespace his::test
