/*
 * Walks the cashier 3901 through the receipt office's windows: types, requisitions, the number
 * check at start-up, write-offs, queries, the sending log and the field mapping. Actions go in by
 * key or mouse, and the results are read from grids, messages and tables. Handlers and replies are
 * queued before the action that raises their dialog, and they are used up in that order. Most
 * tests log in and walk inside start; those for the start-up check put a further handler between
 * login and walk. Values captured by a handler are checked after the dialog has closed, since a
 * failed assertion inside it leaves just the handler.
 */
#include "Road.h"
#include "support/Stations.h"

#include "platform/core/Text.h"
#include "platform/libs/Library.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "support/BooksFromBeforeTheRule.h"
#include "support/PageAssert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QAction>
#include <QGuiApplication>
#include <QScreen>

namespace his::test {
namespace {

// The receipt office: 周青 (3901) of the demo with her books, requisitions, write-off, POS
// journal and e-bill log; the finance windows driven from the main window's commands.
class ReceiptOfficeRoad : public Road {
protected:
    QString one(const QString& sql, const db::Params& p = {}) { return db().queryValue(sql, p).toString().trimmed(); }
    // Stricter than a search by part: the text must be the whole end of the message after a bar,
    // so a message that goes on behind it doesn't count.
    bool shown(const QString& text) const
    {
        for (const QString& m : messages())
            if (m.endsWith(u'|' + text))
                return true;
        return false;
    }
    // The session's start asks for 800*600 on a smaller screen before the check shows; the road's
    // own answer to it is queued after the check and is dropped once the check is done.
    bool m_otherScreen = false;
    // Remembers in m_otherScreen whether the reply was queued, because dropSecondResolutionAnswer
    // needs the same decision later. A 1024*768 screen queues nothing; one of 800*480 does, since
    // 480 is below 600. Without a primary screen nothing is queued.
    void answerResolutionNotice()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        m_otherScreen = screen && (screen->size().width() < 800 || screen->size().height() < 600);
        if (m_otherScreen)
            answer(ui::Answer::Ok);
    }
    // The start with the current-receipt check switched on: 3901 logs in and `act` works the check.
    int startWithTheCheck(std::function<void(QDialog&)> act, std::function<void()> walk)
    {
        // Both parameters must be stored before the program starts, since the check comes up
        // during the start and before the walk.
        commitSystemParameters(db(), {S("SF_SFYXCKDQPJH"), S("Y"), S("SF_PJWLYBNSY"), S("Y")});
        const auto login = loginAs(S("3901"), S("3901"));
        return start(
            [this, login, act = std::move(act)](QDialog& d) {
                // The order matters: the login is worked first, then comes the reply to a possible
                // screen notice, and last the handler of the check. Queued the other way round,
                // the handler would meet the wrong dialog.
                login(d);
                answerResolutionNotice();
                nextModal(act);
            },
            std::move(walk));
    }
    void dropSecondResolutionAnswer()
    {
        // This empties the whole queue and not just the one reply, so it has to be called before
        // the walk queues handlers or replies of its own.
        if (m_otherScreen)
            dialogs.clear();
    }
    // A real click at the button, which needs no focus first. A disabled button ignores it without
    // failing, so tests that care about the state check isEnabled themselves.
    static void clickOn(QWidget* w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }
    // Returns the texts of one column from top to bottom, untrimmed. Comparing the list checks the
    // number of rows, their order and their contents at once.
    static QStringList column(QTableView* grid, int c)
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, c).data().toString();
        return out;
    }
    // The spreadsheet print window: its page model holds the texts.
    void expectSheet(const QStringList& texts)
    {
        // The texts are captured by value because the handler runs after this function has
        // returned, when the print button is pressed. Call it right before that press.
        nextModal([texts](QDialog& sheetWindow) {
            auto* w = qobject_cast<printing::TfrmPrintGrid*>(&sheetWindow);
            ASSERT_TRUE(w);
            // The sheet is turned into a page document, so the same text search serves for it as
            // for printed reports. A part of a text is enough, which lets a title or footer be
            // checked without its variable end.
            const report::Document page = w->sheet().toDocument(S("print"));
            for (const QString& t : texts)
                EXPECT_FALSE(findTextContaining(page, t).empty()) << t.toStdString();
            press(Qt::Key_Escape);
        });
    }
};

// A type is added as 31, renumbered to 32, a row without entries is refused and cancelled, and a
// type with books resists deletion. Counts are taken relative to the rows found at the start, so
// more demo types don't break the test.
TEST_F(ReceiptOfficeRoad, ReceiptTypesAreKeptInPlaceAndSavedAtOnce)
{
    start(loginAs(S("3901"), S("3901")), [&] {
        QWidget* w = openWindow("Action_XT_PJLXWH", "frmMZSF_PJLXGL");
        ASSERT_TRUE(w);
        auto* grid = child<QTableWidget>(w, "DBGridEh1");
        const int before = grid->rowCount();
        ASSERT_GE(before, 6);
        EXPECT_FALSE(child<QPushButton>(w, "TBtnSave")->isEnabled());
        // A new row by keys: its number, its name, the remark from the drop-down.
        press(Qt::Key_A, Qt::AltModifier);
        ASSERT_EQ(grid->rowCount(), before + 1);
        EXPECT_EQ(grid->item(before, 6)->text(), S("本"));
        grid->setFocus();
        // Typing goes to the current cell of the new row, and each Enter moves on to the next
        // column. The cells are therefore filled in order without being selected.
        typeText(S("31"));
        press(Qt::Key_Return);
        settle();
        typeText(S("门诊病历本"));
        press(Qt::Key_Return);
        settle();
        auto* remark = child<QComboBox>(w, "cbbMZZYBZ");
        ASSERT_TRUE(remark->isVisible()) << "the drop-down lies over the remark";
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        EXPECT_EQ(remark->currentText(), S("门诊"));
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(grid->currentColumn(), 3);
        press(Qt::Key_S, Qt::AltModifier);
        settle();
        // The drop-down's 门诊 is stored as the code 1. The 100 in JLDWZH was never typed: it is the
        // value a new row brings along.
        EXPECT_EQ(one(S("SELECT PLMC00 || '|' || MZZYBZ || '|' || JLDWZH FROM BM_PJLXB0 WHERE PLBH00 = '31'")), S("门诊病历本|1|100"));
        EXPECT_FALSE(child<QPushButton>(w, "TBtnSave")->isEnabled());

        // Its number changed in place: the same row.
        int row = -1;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == u"31")
                row = r;
        // The row is searched by its number, because the place where it was added need not be its
        // place after the save. Without this assertion a miss would go on with row -1.
        ASSERT_GE(row, 0);
        // Alt+E opens the edit before the cell is selected and overtyped.
        press(Qt::Key_E, Qt::AltModifier);
        grid->setCurrentCell(row, 0);
        grid->setFocus();
        typeText(S("32"));
        press(Qt::Key_Return);
        settle();
        press(Qt::Key_S, Qt::AltModifier);
        settle();
        // Counting both numbers tells a change from a copy: a row inserted as 32 beside the old 31
        // would give 2.
        EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_PJLXB0 WHERE PLBH00 IN ('31', '32')")), S("1"));
        EXPECT_EQ(one(S("SELECT PLMC00 FROM BM_PJLXB0 WHERE PLBH00 = '32'")), S("门诊病历本"));

        // A blank name refuses the save where it is; cancel drops it.
        press(Qt::Key_A, Qt::AltModifier);
        answer(ui::Answer::Ok);
        press(Qt::Key_S, Qt::AltModifier);
        settle();
        EXPECT_TRUE(shown(S("票据类型号不能为空！"))) << messages().join(u'\n').toStdString();
        // After the refusal the cursor stands in the first column, on the value that is missing.
        EXPECT_EQ(grid->currentColumn(), 0);
        clickOn(w, "TBtnCancel");
        settle();
        EXPECT_EQ(grid->rowCount(), before + 1);
        // One row more than at the start, the saved 32, both in the grid and in the table: the
        // cancelled row has left nothing behind.
        EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_PJLXB0")), QString::number(before + 1));

        // The invoice type has books: it stays.
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == u"1")
                grid->setCurrentCell(r, 0);
        // Yes agrees to the deletion and Ok closes the refusal after it. The count of 1 below
        // shows that the type is still there.
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        press(Qt::Key_D, Qt::AltModifier);
        settle();
        EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_PJLXB0 WHERE PLBH00 = '1'")), S("1"));
        w->close();
    });
}

// The grid starts with three requisitions, grows to five by two valid requests, stays there when a
// quantity of 0 is refused, and ends at four after one withdrawal.
TEST_F(ReceiptOfficeRoad, ACashierRequestsReceiptsAndWithdrawsARequest)
{
    start(loginAs(S("3901"), S("3901")), [&] {
        QWidget* w = openWindow("Action_ZH_PJSQ", "frmMZSF_PJSQ");
        ASSERT_TRUE(w);
        auto* types = child<QComboBox>(w, "AdvCmbPJLX");
        auto* units = child<QComboBox>(w, "AdvCmbPJDW");
        auto* grid = child<QTableWidget>(w, "AdvGrdPJSQ");
        EXPECT_EQ(child<QLineEdit>(w, "AdvEdtPJK")->text(), S("岚舟一院"));
        // The starting type is asserted because a single Down from 挂号单 has to arrive at 门诊发票.
        ASSERT_EQ(types->currentText(), S("挂号单"));
        EXPECT_EQ(units->currentText(), S("本"));
        EXPECT_EQ(grid->rowCount(), 3) << "her own requisitions";
        types->setFocus();
        press(Qt::Key_Down);
        settle();
        EXPECT_EQ(types->currentText(), S("门诊发票"));
        QTest::mouseClick(child<QLineEdit>(w, "AdvEdtSL"), Qt::LeftButton);
        typeText(S("2"));
        press(Qt::Key_A, Qt::AltModifier);
        settle();
        EXPECT_EQ(grid->rowCount(), 4);
        EXPECT_EQ(grid->item(0, 1)->text(), S("门诊发票"));
        EXPECT_EQ(grid->item(0, 6)->text(), S("申领"));
        // The newest requisition stands in the first row. Its number is kept, as the next request
        // pushes it down.
        const QString added = grid->item(0, 0)->text();
        // Two books of 100 receipts make 200. The grid shows the number as text, so it is
        // converted for the query.
        EXPECT_EQ(one(S("SELECT FS0000 FROM PJ_SLMXB0 WHERE SLPJID = :no"), {{S("no"), added.toLongLong()}}), S("200"));
        // A box of receipts.
        units->setCurrentIndex(0);
        press(Qt::Key_A, Qt::AltModifier);
        settle();
        EXPECT_EQ(one(S("SELECT FS0000 FROM PJ_SLMXB0 WHERE SLPJID = :no"), {{S("no"), grid->item(0, 0)->text().toLongLong()}}),
                  S("20000"));
        // No quantity of 0.
        QTest::mouseClick(child<QLineEdit>(w, "AdvEdtSL"), Qt::LeftButton);
        // Backspace removes the single digit 2 before the 0 is typed.
        press(Qt::Key_Backspace);
        typeText(S("0"));
        answer(ui::Answer::Ok);
        press(Qt::Key_A, Qt::AltModifier);
        settle();
        EXPECT_EQ(grid->rowCount(), 5);
        // The first one withdrawn; an issued one kept.
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == added)
                grid->setCurrentCell(r, 0);
        // The open request asks just once and goes. The issued one below needs a second reply, for
        // the refusal.
        answer(ui::Answer::Yes);
        press(Qt::Key_D, Qt::AltModifier);
        settle();
        EXPECT_EQ(one(S("SELECT COUNT(*) FROM PJ_SLB000 WHERE SLPJID = :no"), {{S("no"), added.toLongLong()}}), S("0"));
        QString issued;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 6)->text() == u"出库") {
                // Row and number are set together, so the number checked afterwards belongs to the
                // row that was selected, even if several are issued.
                grid->setCurrentCell(r, 0);
                issued = grid->item(r, 0)->text();
            }
        // An empty number would turn into 0 in the query below and hide that no issued row was
        // found.
        ASSERT_FALSE(issued.isEmpty());
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        press(Qt::Key_D, Qt::AltModifier);
        settle();
        EXPECT_EQ(one(S("SELECT COUNT(*) FROM PJ_SLB000 WHERE SLPJID = :no"), {{S("no"), issued.toLongLong()}}), S("1"));
        EXPECT_EQ(grid->rowCount(), 4);
        w->close();
    });
}

// The start-up check with two invoice books in use: a wrong number is cleared and the dialog
// stays; the right ones let the start go on, and the settlement and fee windows then show the
// number of the first book by its id, whatever order the database returns rows in.
TEST_F(ReceiptOfficeRoad, TheStartUpCheckHoldsTheStartUntilTheNumbersAgree)
{
    // Lives until the end of the test, so it covers both the insert of the second invoice book in
    // use and the whole session that works with it.
    BooksFromBeforeTheRule twoInUse;
    {
        db::SaveScope save(db());
        // The id 3900 is meant to sort before the cashier's other invoice book. Its current number
        // 3900042 is therefore expected in the first row of the check and later in both windows.
        save.exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJQSH0, PJZZH0, PJDQH0, YYID00, FSJKBZ) "
                    "VALUES (3900, '3901', 'Y', '1', '3900001', '3900100', '3900042', '100001', '1')"));
        save.commit();
    }
    // Filled in the check's handler and compared in the walk. The flag is set on the handler's
    // last line, so an assertion that ends the handler early still shows up as a failure.
    QStringList listed;
    bool checked = false;
    startWithTheCheck(
        [&](QDialog& check) {
            EXPECT_EQ(check.windowTitle(), S("当前票据核对"));
            auto* grid = child<QTableWidget>(&check, "SGrid1");
            ASSERT_TRUE(grid);
            for (int r = 0; r < grid->rowCount(); ++r)
                listed << grid->item(r, 1)->text();
            EXPECT_TRUE(grid->isColumnHidden(2));
            ASSERT_EQ(grid->rowCount(), 3) << "the book of another hospital is not listed";
            const QStringList right = {S("3900042"), S("3902016"), S("3904031")};
            // Enters a number in column 3 of the given row, wherever the cursor stood before.
            // Enter closes the cell's editor, so that the value is in the grid when the button
            // compares it.
            const auto typeRow = [&](int r, const QString& number) {
                grid->setFocus();
                grid->setCurrentCell(r, 3);
                typeText(number);
                press(Qt::Key_Return);
            };
            typeRow(0, right[0]);
            // The one wrong number, a single step below the 3902016 in right[1]. The rows around
            // it are right, which shows that just the wrong one is cleared.
            typeRow(1, S("3902015"));
            typeRow(2, right[2]);
            answer(ui::Answer::Ok);
            clickOn(&check, "Button1");
            settle();
            EXPECT_TRUE(check.isVisible()) << "a mismatch keeps the dialog";
            EXPECT_EQ(grid->item(1, 3)->text(), QString()) << "and clears the row";
            EXPECT_EQ(grid->item(0, 3)->text(), right[0]);
            // This button brings the hidden column 2 into view. The check above, that it was
            // hidden, gives this one its meaning.
            clickOn(&check, "Button3");
            EXPECT_FALSE(grid->isColumnHidden(2));
            typeRow(1, right[1]);
            clickOn(&check, "Button1");
            settle();
            checked = true;
        },
        [&] {
            EXPECT_TRUE(checked);
            EXPECT_EQ(listed, (QStringList{S("门诊发票"), S("门诊发票"), S("挂号单")}));
            EXPECT_TRUE(shown(S("输入单据号与电脑当前单据号有出入，请重新核对!")));
            // Comes before the search dialog's handler is queued below; later it would throw that
            // handler away.
            dropSecondResolutionAnswer();
            // The settlement window's invoice number is the checked first book's.
            mainWindow()->activateWindow();
            press(Qt::Key_F4);
            settle();
            QWidget* settle4 = activeChild();
            ASSERT_TRUE(settle4 && settle4->objectName() == S("frmMZSF_FYJS00"));
            EXPECT_EQ(child<QLineEdit>(settle4, "edFPH000")->text(), S("3900042"));
            settle4->close();
            settle();
            // And the fee window's, opened on a demo visit of today.
            nextModal([&](QDialog& search) {
                EXPECT_TRUE(clickSearchRegistrationField(search));
                typeText(S("202612140005"));
                press(Qt::Key_Return);
                press(Qt::Key_Return);
            });
            mainWindow()->activateWindow();
            press(Qt::Key_F5);
            settle();
            QWidget* fee = activeChild();
            ASSERT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000"));
            EXPECT_EQ(child<QLineEdit>(fee, "edFPXH00")->text(), S("3900042"));
        });
}

// The check by keys alone: a number typed and Enter checks nothing yet, the arrow key goes down
// to the next book, and Tab and Enter on 确定 check the rows; a wrong number is cleared and
// retyped, and the right ones let the start go on.
TEST_F(ReceiptOfficeRoad, TheStartUpCheckIsDoneByKeys)
{
    bool checked = false;
    // No extra book is inserted here, so the check lists two rows, for the numbers 3902016 and
    // 3904031.
    startWithTheCheck(
        [&](QDialog& check) {
            auto* grid = child<QTableWidget>(&check, "SGrid1");
            ASSERT_TRUE(grid);
            ASSERT_EQ(grid->rowCount(), 2);
            // The grid must have the focus when the dialog opens, as the first number is typed
            // without a click or a selected cell.
            ASSERT_TRUE(grid->hasFocus());
            typeText(S("3902016"));
            press(Qt::Key_Return);
            settle();
            EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
            ASSERT_TRUE(check.isVisible()) << "Enter on the first book checked the second, still empty";
            EXPECT_EQ(grid->item(0, 3)->text(), S("3902016"));
            press(Qt::Key_Down);
            EXPECT_EQ(grid->currentRow(), 1);
            EXPECT_EQ(grid->currentColumn(), 3);
            // One below the right 3904031, so the first press on 确定 has to fail on the second row
            // alone.
            typeText(S("3904030"));
            press(Qt::Key_Return);
            press(Qt::Key_Tab);
            ASSERT_EQ(focused(), child<QPushButton>(&check, "Button1"));
            answer(ui::Answer::Ok);
            press(Qt::Key_Return);
            settle();
            ASSERT_TRUE(check.isVisible()) << "a wrong number keeps the check";
            EXPECT_TRUE(shown(S("输入单据号与电脑当前单据号有出入，请重新核对!")));
            EXPECT_EQ(grid->item(1, 3)->text(), QString());
            // The focus goes back to the grid and to the row that was cleared, so the correction
            // can be typed at once.
            ASSERT_EQ(focused(), grid);
            EXPECT_EQ(grid->currentRow(), 1);
            typeText(S("3904031"));
            press(Qt::Key_Return);
            press(Qt::Key_Tab);
            press(Qt::Key_Return);
            settle();
            // The check counts as done when the dialog has closed by itself after the second
            // confirmation.
            checked = !check.isVisible();
        },
        [&] {
            EXPECT_TRUE(checked);
            // The leading bar ties the filter to the start of the message text. Exactly one hit
            // shows that neither Enter in a cell nor the arrow key compared the numbers.
            const QStringList said = messages().filter(S("|输入单据号与电脑当前单据号有出入，请重新核对!"));
            EXPECT_EQ(said.size(), 1) << "a mismatch only at 确定";
            dropSecondResolutionAnswer();
        });
}

TEST_F(ReceiptOfficeRoad, CancellingTheStartUpCheckEndsTheProgram)
{
    // Tells the fixture that the walk is not expected to run. It has to be set before the start;
    // the local flag then shows that the walk really stayed out.
    expectWalk = false;
    bool walked = false;
    startWithTheCheck([](QDialog& check) { clickOn(&check, "Button2"); }, [&] { walked = true; });
    EXPECT_FALSE(walked);
    dropSecondResolutionAnswer();
}

// One dialog serves for adding, changing and deleting, told apart by its caption or title. The
// same write-off goes through all three, found again by its id, which is read from the table after
// the first save.
TEST_F(ReceiptOfficeRoad, WriteOffsAreAddedChangedAndDeleted)
{
    start(loginAs(S("3901"), S("3901")), [&] {
        QWidget* w = openWindow("Action_SF_PJHXGL", "FrmMZSF_PJHXGL");
        ASSERT_TRUE(w);
        auto* grid = child<QTableView>(w, "DBGridEhHX");
        EXPECT_FALSE(child<QPushButton>(w, "BtnEdit")->isEnabled());
        // The start of the period is set back to 1 December 2026 so that the demo's write-off
        // falls inside it.
        child<QDateEdit>(w, "edFromDate")->setDate(QDate(2026, 12, 1));
        clickOn(w, "BtnQuery");
        ASSERT_EQ(grid->model()->rowCount(), 1) << "the demo's write-off";
        EXPECT_TRUE(child<QPushButton>(w, "BtnEdit")->isEnabled());

        // A new run: 1001 to 1100 counts 100; a wrong split of valid and void is refused first.
        nextModal([&](QDialog& entry) {
            EXPECT_EQ(child<QPushButton>(&entry, "BtnOK")->text(), S("核销确认"));
            auto* type = child<QComboBox>(&entry, "ExpComPJLX");
            type->setFocus();
            press(Qt::Key_Down);
            press(Qt::Key_Down);
            EXPECT_EQ(type->currentText(), S("门诊发票"));
            QTest::mouseClick(child<QLineEdit>(&entry, "edSFY"), Qt::LeftButton);
            typeText(S("3901"));
            press(Qt::Key_Return);
            settle();
            QTest::mouseClick(child<QLineEdit>(&entry, "EditQSH"), Qt::LeftButton);
            typeText(S("1001"));
            press(Qt::Key_Return);
            typeText(S("1100"));
            press(Qt::Key_Return);
            // Both ends count: 1100 - 1001 + 1 = 100.
            EXPECT_EQ(child<QLineEdit>(&entry, "EditPJZS")->text(), S("100"));
            QTest::mouseClick(child<QLineEdit>(&entry, "EditPJZJE"), Qt::LeftButton);
            typeText(S("5000"));
            QTest::mouseClick(child<QLineEdit>(&entry, "EditYXPJS"), Qt::LeftButton);
            // With 90 valid receipts and no void ones entered, the split doesn't reach 100, so the
            // confirmation is refused and the dialog stays. The second try enters 100.
            typeText(S("90"));
            answer(ui::Answer::Ok);
            clickOn(&entry, "BtnOK");
            EXPECT_TRUE(entry.isVisible());
            QTest::mouseClick(child<QLineEdit>(&entry, "EditYXPJS"), Qt::LeftButton);
            child<QLineEdit>(&entry, "EditYXPJS")->clear();
            typeText(S("100"));
            answer(ui::Answer::Ok);
            clickOn(&entry, "BtnOK");
        });
        clickOn(w, "BtnAdd");
        settle();
        EXPECT_TRUE(shown(S("\"有效票据数\"与\"作废票据数\"之和必须等于\"票据张数\"!"))) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(shown(S("核销成功!")));
        ASSERT_EQ(grid->model()->rowCount(), 2);
        // The number of receipts and the cashier are stored as entered. PJLYID is 0 for this run,
        // which was typed in by hand.
        EXPECT_EQ(one(S("SELECT PJZS00 || '|' || PJSYR0 || '|' || PJLYID FROM BM_PJHXMX WHERE PJQSH0 = '1001'")), S("100|3901|0"));
        const QString added = one(S("SELECT PJHXID FROM BM_PJHXMX WHERE PJQSH0 = '1001'"));

        // Changed: the end number shortened, the count follows; a negative run is refused.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 0).data().toString() == added)
                grid->selectRow(r);
        nextModal([&](QDialog& entry) {
            EXPECT_EQ(child<QPushButton>(&entry, "BtnOK")->text(), S("修改确认"));
            EXPECT_EQ(child<QLineEdit>(&entry, "edSFY")->text(), S("周青"));
            auto* end = child<QLineEdit>(&entry, "EditZZH");
            end->clear();
            QTest::mouseClick(end, Qt::LeftButton);
            typeText(S("900"));
            press(Qt::Key_Return);
            // The count is calculated even for a reversed run: 900 - 1001 + 1 = -100. The refusal
            // comes with the confirmation, not while typing.
            EXPECT_EQ(child<QLineEdit>(&entry, "EditPJZS")->text(), S("-100"));
            answer(ui::Answer::Ok);
            clickOn(&entry, "BtnOK");
            EXPECT_TRUE(entry.isVisible());
            end->clear();
            QTest::mouseClick(end, Qt::LeftButton);
            typeText(S("1050"));
            press(Qt::Key_Return);
            // The new run counts 1050 - 1001 + 1 = 50, so the valid receipts must go down from 100
            // to 50 as well, or the split would be refused again.
            child<QLineEdit>(&entry, "EditYXPJS")->setText(S("50"));
            answer(ui::Answer::Ok);
            clickOn(&entry, "BtnOK");
        });
        clickOn(w, "BtnEdit");
        settle();
        EXPECT_TRUE(shown(S("\"票据终止号\"不能小于\"起始号\"!")));
        EXPECT_TRUE(shown(S("修改成功!")));
        EXPECT_EQ(one(S("SELECT PJZS00 FROM BM_PJHXMX WHERE PJHXID = :id"), {{S("id"), added.toLongLong()}}), S("50"));

        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 0).data().toString() == added)
                grid->selectRow(r);
        // Deleting shows the filled dialog as its question, so it needs a handler and not just a
        // reply. The Ok inside it is for the message after the deletion.
        nextModal([&](QDialog& entry) {
            EXPECT_EQ(entry.windowTitle(), S("删除确认"));
            answer(ui::Answer::Ok);
            clickOn(&entry, "BtnOK");
        });
        clickOn(w, "BtnDelete");
        settle();
        EXPECT_TRUE(shown(S("删除成功!")));
        EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_PJHXMX WHERE PJHXID = :id"), {{S("id"), added.toLongLong()}}), S("0"));
        w->close();
    });
}

// The query windows are opened one after another, each closed before the next. Printing is checked
// through expectSheet, queued before the print button.
TEST_F(ReceiptOfficeRoad, TheFinanceQueriesListAndPrint)
{
    start(loginAs(S("3901"), S("3901")), [&] {
        // Receipt books: hers by state, printed with the filters in the subtitle.
        QWidget* books = openWindow("Action_BB_PJLYCX", "FrmMZSF_MZPJLYCX");
        ASSERT_TRUE(books);
        EXPECT_EQ(child<QLineEdit>(books, "edPJSYR0")->text(), S("周青"));
        auto* grid = child<QTableView>(books, "DBGrid1");
        clickOn(books, "BtnQuery");
        EXPECT_EQ(grid->model()->rowCount(), 5);
        child<QComboBox>(books, "edPJZT00")->setCurrentText(S("在用"));
        clickOn(books, "BtnQuery");
        EXPECT_EQ(column(grid, 10), (QStringList{S("在用"), S("在用"), S("在用")}));
        // These bounds leave one of the three books in use, the one whose current number is
        // 3902016.
        child<QLineEdit>(books, "UMEdtQspjh")->setText(S("3902000"));
        child<QLineEdit>(books, "UMEdtZzpjh")->setText(S("3902999"));
        clickOn(books, "BtnQuery");
        EXPECT_EQ(column(grid, 5), QStringList{S("3902016")});
        // The end 1 lies below the start 3902000, so the query is refused. The list of the query
        // before remains, which is why the print below still holds 3902016.
        child<QLineEdit>(books, "UMEdtZzpjh")->setText(S("1"));
        answer(ui::Answer::Ok);
        clickOn(books, "BtnQuery");
        EXPECT_TRUE(shown(S("票据终止号不能小于起始号,请重新输入")));
        expectSheet({S("岚舟一院(全部)门诊票据领用查询报表"), S("状态:在用"), S("制表人: 周青"), S("3902016")});
        clickOn(books, "BtnPrint");
        settle();
        books->close();
        settle();

        // The POS journal: hers of today, and the revoked one alone.
        QWidget* pos = openWindow("Action_POS_LSZCX", "FrmMZSF_POSLSZCX");
        ASSERT_TRUE(pos);
        // The times span the whole day, so the result doesn't depend on the hour at which the test
        // runs.
        child<QLineEdit>(pos, "edFromTime")->setText(S("00:00:00"));
        child<QLineEdit>(pos, "edToTime")->setText(S("23:59:59"));
        clickOn(pos, "BtnQuery");
        auto* journal = child<QTableView>(pos, "DBGridEh1");
        EXPECT_EQ(journal->model()->rowCount(), 4);
        EXPECT_EQ(journal->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red)) << "revoked";
        // Choosing a kind filters the list at once, without the query button. It is set back to 全部
        // before printing, so that the sheet covers the whole journal.
        child<QComboBox>(pos, "CB_JYLX00")->setCurrentText(S("已撤销"));
        settle();
        EXPECT_EQ(journal->model()->rowCount(), 1);
        child<QComboBox>(pos, "CB_JYLX00")->setCurrentText(S("全部"));
        settle();
        expectSheet({S("岚舟一院收费员预交金交款POS流水帐"), S("收费员:周青"), S("合 计"), S("500.00")});
        clickOn(pos, "BtnPrint");
        settle();
        pos->close();
        settle();

        // The settlement statement of today: its batch is gone afterwards.
        QWidget* statement = openWindow("Action_SF_MZJSDCX", "FrmMZSF_SFJSD0");
        ASSERT_TRUE(statement);
        child<QLineEdit>(statement, "edFromTime")->setText(S("00:00:00"));
        child<QLineEdit>(statement, "edToTime")->setText(S("23:59:59"));
        clickOn(statement, "BtnQuery");
        auto* rows = child<QTableView>(statement, "DBGrid1");
        ASSERT_GE(rows->model()->rowCount(), 2);
        EXPECT_EQ(rows->model()->index(0, 0).data().toString(), S("项目"));
        EXPECT_EQ(rows->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::cyan));
        // The query collects its figures in BM_YYSFTJ, and no row of it may remain once the
        // statement is shown.
        EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_YYSFTJ")), S("0"));
        expectSheet({S("岚舟一院门诊结算单查询"), S("分院简称:全 部"), S("制表人:周青")});
        clickOn(statement, "BtnPrint");
        settle();
        // A cashier name that is nobody's is refused.
        child<QLineEdit>(statement, "edSFY000")->setText(S("无此人"));
        QString failure;
        // The failure comes in a window of its own with the reason in a text box, so it takes a
        // handler and not a reply. The text is copied out while that window is open and checked
        // later.
        nextModal([&](QDialog& form) {
            EXPECT_EQ(form.windowTitle(), S("门诊结算单统计失败!"));
            failure = child<QPlainTextEdit>(&form, "MemoMsg")->toPlainText();
            QTest::mouseClick(child<QPushButton>(&form, "btnOK"), Qt::LeftButton);
        });
        clickOn(statement, "BtnQuery");
        settle();
        EXPECT_TRUE(failure.contains(S("收费员[无此人]不存在!"))) << failure.toStdString();
        statement->close();
        settle();

        // Hand-ins: none today.
        QWidget* handIns = openWindow("Action_CX_SFYJKQRCX", "FrmMZSF_JKQRCX");
        ASSERT_TRUE(handIns);
        answer(ui::Answer::Ok);
        clickOn(handIns, "BtnQuery");
        EXPECT_TRUE(shown(S("系统查找不到满足条件的收费员缴款的记录！")));
        // With no hand-ins listed there is nothing to print, and the button stays disabled.
        EXPECT_FALSE(child<QPushButton>(handIns, "BtnPrint")->isEnabled());
        handIns->close();
        settle();

        // The void log with both days chosen.
        {
            db::SaveScope save(db());
            // The row is inserted during the session, just before the query that must find it. It
            // carries the server's day and the cashier's name.
            save.exec(S("INSERT INTO SF_PJSYQK (PJH000, PJXH00, PJZT00, PLBH00, XM0000, DYRQ00, DYSJ00, CZYXM0) "
                        "VALUES (3999001, '3902010', '1', '1', '票据作废', :rq, '11:00:00', :xm)"),
                      {{S("rq"), db().serverNow().date().toString(S("yyyyMMdd"))}, {S("xm"), S("周青")}});
            save.commit();
        }
        // Its menu entry carries no action name: chosen by its caption.
        QAction* entry = nullptr;
        // The caption alone could fit several actions. The entry must also be visible and enabled,
        // and must not have an object name starting with Action.
        for (QAction* a : mainWindow()->findChildren<QAction*>())
            if (a->text() == S("门诊票据作废操作查询") && a->isVisible() && a->isEnabled() && !a->objectName().startsWith(u"Action"))
                entry = a;
        ASSERT_TRUE(entry);
        entry->trigger();
        settle();
        QWidget* voids = activeChild();
        ASSERT_TRUE(voids && voids->objectName() == S("FrmMZSF_PJZFCZCX"));
        ASSERT_TRUE(voids);
        child<QCheckBox>(voids, "cbCZRQ")->setChecked(true);
        clickOn(voids, "BtnQuery");
        EXPECT_EQ(column(child<QTableView>(voids, "DBGrid1"), 1), QStringList{S("3902010")}) << "today chosen twice";
        voids->close();
    });
}

TEST_F(ReceiptOfficeRoad, TheSendingLogUploadsTheBillsIssuedOffline)
{
    commitSystemParameters(db(), {S("SF_SFQYXPJJK"), S("Y")});
    // The library must be in the program's place before the start. It matters here because its log
    // file is the evidence of what was uploaded.
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_EBILL_LIB), libs::libraryPath(S("HisCallBillPrint.dll"))));
    start(loginAs(S("3901"), S("3901")), [&] {
        nextModal([&](QDialog& log) {
            EXPECT_EQ(log.windowTitle(), S("票据发送情况查询"));
            auto* grid = child<QTableView>(&log, "DBGridLog");
            EXPECT_EQ(grid->model()->rowCount(), 4) << "her rows of today";
            EXPECT_EQ(child<QTabWidget>(&log, "PageBottom")->currentIndex(), 1) << "the void's contents";
            // Without a cashier the query widens to everyone, so at least the four rows of before
            // must be listed.
            child<QLineEdit>(&log, "edCZY000")->clear();
            clickOn(&log, "BtnQuery");
            EXPECT_GE(grid->model()->rowCount(), 4);
            child<QTabWidget>(&log, "PageTop")->setCurrentIndex(1);
            settle();
            EXPECT_EQ(grid->model()->rowCount(), 2) << "bills issued offline";
            EXPECT_TRUE(child<QPushButton>(&log, "BtnUploadAll")->isEnabled());
            // Two uploads follow each other: first all offline bills, then the first row alone.
            // The log is expected to hold one call for each, in this order.
            clickOn(&log, "BtnUploadAll");
            grid->selectRow(0);
            clickOn(&log, "BtnUpload");
            // For this kind of entry a joint upload is not offered, so the button goes grey.
            child<QComboBox>(&log, "CBYJSHLX")->setCurrentIndex(2);
            settle();
            EXPECT_FALSE(child<QPushButton>(&log, "BtnUploadAll")->isEnabled());
            clickOn(&log, "BtnYJClose");
        });
        click(S("Action_SF_PJFSXX"));
        settle();
        QFile f(workstationDir.filePath(S("HisCallBillPrint.log")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList batches;
        // Just the lines of the batch call are kept, as the log may hold other calls too.
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("PBatchCallBillService"))
                batches << QString::fromUtf8(line);
        QStringList offline;
        // Ordered by CZRQ00 and then ID0000, which must agree with the order in the grid: the
        // first id is compared with the row uploaded alone.
        for (const db::Row& r : db().query(S("SELECT ID0000 FROM SF_PJFSXX WHERE JKLXBH = 1 AND FSZT00 = '1' ORDER BY CZRQ00, ID0000")))
            offline << r.str(u"ID0000");
        ASSERT_EQ(offline.size(), 2);
        ASSERT_EQ(batches.size(), 2);
        // The call ends with the ids joined by commas. For ids 11 and 12 the first line would end
        // in |4|3901|11,12|0 and the second in |4|3901|11|0.
        EXPECT_TRUE(batches[0].endsWith(S("|4|3901|") + offline.join(u',') + S("|0"))) << batches[0].toStdString();
        EXPECT_TRUE(batches[1].endsWith(S("|4|3901|") + offline[0] + S("|0"))) << batches[1].toStdString();
    });
}

TEST_F(ReceiptOfficeRoad, TheBillFieldMappingIsKeptInItsWindow)
{
    start(loginAs(S("3901"), S("3901")), [&] {
        nextModal([&](QDialog& mapping) {
            auto* grid = child<QTableView>(&mapping, "DBGrid1");
            EXPECT_EQ(grid->model()->rowCount(), 2);
            clickOn(&mapping, "BtnAdd");
            child<QComboBox>(&mapping, "edPJBH00")->setCurrentText(S("itemOtherInfo"));
            QTest::mouseClick(child<QLineEdit>(&mapping, "edZDBH00"), Qt::LeftButton);
            typeText(S("memo"));
            QTest::mouseClick(child<QLineEdit>(&mapping, "edZDMC00"), Qt::LeftButton);
            typeText(S("备注"));
            // The reply is for the first save, refused because the sort number is empty. The
            // entries stay, so 3 is added and the second save goes through without a message.
            answer(ui::Answer::Ok);
            clickOn(&mapping, "BtnSave");
            QTest::mouseClick(child<QLineEdit>(&mapping, "edPXXH00"), Qt::LeftButton);
            typeText(S("3"));
            clickOn(&mapping, "BtnSave");
            EXPECT_EQ(grid->model()->rowCount(), 3);
            clickOn(&mapping, "BtnClose");
        });
        click(S("Action_SF_PJFPDY"));
        settle();
        EXPECT_TRUE(shown(S("排序序号不能为空！")));
        // The name 其他信息 belongs to the chosen code itemOtherInfo and was not typed. The 0 and the
        // 1 are what the window stores when those two settings are left alone.
        EXPECT_EQ(one(S("SELECT PJMC00 || '|' || ZDLX00 || '|' || SFFS00 FROM SF_PJFPDY WHERE ZDBH00 = 'memo'")), S("其他信息|0|1"));
    });
}

} // namespace
} // namespace his::test
