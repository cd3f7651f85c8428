/*
 * Follows a cashier's hand-in from the list of open payments through preview, registration and
 * printing to its confirmation and cancellation, and checks the settings for cut-off times and
 * service windows. SetUp commits four payments around the cut-off of 09:25:00; the tests that need
 * other data change it in a committed scope before start() logs in. A payment is open while its
 * JKBID0 is 0 and carries the sheet number once handed in, and several checks rest on that field.
 * Pages are examined either in a captured preview or in printed, where direct printing is
 * recorded.
 */
#include "Road.h"

#include "cashier/engine/HandIn.h"
#include "platform/report/Preview.h"
#include "support/PageAssert.h"
#include "platform/core/Text.h"
#include "shell/ui/CashierWindow.h"
#include "shell/ui/TfrmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

// The cashier 张敏 (1001) hands in her day; 陈会计 (5001) of the finance office confirms it.
class HandInRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        // Printing is recorded in printed, so the tests can count and read the documents.
        recordPrinting();
        today = db().serverNow().date();
        db::SaveScope save(db());
        // Her cash and card takings of the morning, a refund, and a payment made after the cut-off.
        const std::tuple<int, const char*, int, const char*> rows[] = {
            {9101, "80.00", 1, "08:00:00"}, {9102, "36.50", 8, "08:30:00"}, {9103, "-20.00", 1, "09:00:00"}, {9104, "5.00", 1, "09:28:00"}};
        // The three rows before 09:25:00 come to 80.00 - 20.00 cash and 36.50 card; 9104 at
        // 09:28:00 is three minutes late. Here JFBZ00 is '0' for the refund as well.
        for (const auto& [djh, amount, mode, time] : rows)
            db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JZDH00, JFCZY0, CZYXM0, JFBZ00) "
                        "VALUES (:djh, 910002, 0, :je, :rq, :sj, :zffs, 0, 1001, '张敏', '0')"),
                      {{S("rq"), today.toString(S("yyyyMMdd"))}, {S("djh"), djh}, {S("je"), *Money::parse(QString::fromLatin1(amount))}, {S("sj"), S(time)}, {S("zffs"), mode}});
        save.commit();
    }
    QString value(const QString& sql) { return db().queryValue(sql).toString().trimmed(); }
    // The hand-in window opened from the menu with her open payments listed; nothing when it did not open.
    QWidget* openAndList()
    {
        click(S("Action_FY_JK"));
        QWidget* window = activeChild();
        if (!window || window->objectName() != S("frmMZSF_SFY000_Settle"))
            return nullptr;
        // Alt+R lists the payments up to the cut-off. It is sent after the window has been
        // recognised, so the key cannot reach another one.
        press(Qt::Key_R, Qt::AltModifier);
        return window;
    }
    QDate today;
    // Counts her payments on no sheet, whatever their date or time, so the late payment 9104 is
    // included.
    int openOf1001() { return value(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE JFCZY0 = 1001 AND JKBID0 = 0")).toInt(); }
};

TEST_F(HandInRoad, TheCashierHandsInHerTakingsAfterAPreview)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        // The number of open payments before the preview; the same number afterwards shows that
        // the preview gave back what it had taken.
        const int open = openOf1001();
        click(S("Action_FY_JK"));
        QWidget* window = activeChild();
        ASSERT_TRUE(window && window->objectName() == S("frmMZSF_SFY000_Settle"));
        EXPECT_EQ(window->windowTitle(), S("门诊收费员缴款登记"));
        EXPECT_EQ(child<QComboBox>(window, "edSFY000")->currentText(), S("张敏_1001"));
        EXPECT_EQ(child<QLineEdit>(window, "edToTime")->text(), S("09:25:00"));
        EXPECT_EQ(child<QLineEdit>(window, "edYJJXH0")->text(), S("5001001")) << "the hand-in sheet book's number";
        press(Qt::Key_R, Qt::AltModifier);
        auto* grid = child<QTableView>(window, "DBGrid1");
        ASSERT_GE(grid->model()->rowCount(), 3);
        QStringList amounts;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            amounts << grid->model()->index(r, 7).data().toString();
        // The refund has to be listed among the takings with its sign; column 7 holds the amount.
        EXPECT_TRUE(amounts.contains(S("-20.00")));
        EXPECT_FALSE(amounts.contains(S("5.00"))) << "the payment after the cut-off is not listed";
        // The card total of the window's summary line. The blank after the colon and the unit are
        // part of the match, so 136.50 would not pass for 36.50.
        EXPECT_TRUE(child<QLabel>(window, "Label5")->text().contains(S(": 36.50元; ")))
            << child<QLabel>(window, "Label5")->text().toStdString();

        // The preview registers the sheet, shows its reports and leaves nothing behind.
        answer(ui::Answer::No);   // 是否要预览作废发票清单吗?
        // The flag shows that the preview did open; without it the checks inside the handler could
        // be skipped unnoticed.
        bool previewed = false;
        nextModal([&](QDialog& preview) {
            // Shown once the sheet is rolled back: its pages were made before.
            previewed = true;
            EXPECT_EQ(value(S("SELECT COUNT(*) FROM BM_JKB000 WHERE JKRQ00 = '") + today.toString(S("yyyyMMdd")) + u'\''), S("0"));
            preview.reject();
        });
        press(Qt::Key_P, Qt::AltModifier);
        EXPECT_TRUE(previewed);
        EXPECT_EQ(value(S("SELECT COUNT(*) FROM BM_JKB000 WHERE JKRQ00 = '") + today.toString(S("yyyyMMdd")) + u'\''), S("0"));
        EXPECT_EQ(openOf1001(), open);

        // The replies are used in the order they are queued: first the confirmation, then the
        // question about the voided invoices.
        answer(ui::Answer::Yes);  // 确定要对门诊收费员进行缴款登记吗?
        answer(ui::Answer::No);   // 是否要打印作废发票清单吗?
        press(Qt::Key_Q, Qt::AltModifier);
        EXPECT_EQ(printed.size(), 1u) << "the daily report printed directly";
        settle();
        EXPECT_TRUE(messages().contains(S("确认提示|确定要对门诊收费员进行缴款登记吗?")));
        // The highest sheet number is taken as the one just registered.
        const QString sheet = value(S("SELECT MAX(JKDH00) FROM BM_JKB000"));
        ASSERT_FALSE(sheet.isEmpty());
        EXPECT_EQ(value(S("SELECT JKBID0 FROM SF_BRJFB0 WHERE DJH000 = 9102")), sheet);
        EXPECT_EQ(value(S("SELECT JKBID0 FROM SF_BRJFB0 WHERE DJH000 = 9104")), S("0")) << "after the cut-off";
        // Date and time are joined into one text of fixed width, so text order is time order:
        // 08:30:00 of today sorts before 09:25:00 of today, and any time of an earlier day sorts
        // before both.
        EXPECT_EQ(value(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE JFCZY0 = 1001 AND JKBID0 = 0 AND JFRQ00 || JFSJ00 <= '") +
                        today.toString(S("yyyyMMdd")) + S("09:25:00'")),
                  S("0"));
        // The bank card figure stands in the sheet's row with PJBH00 '1' and comes from the single
        // card payment, 9102.
        EXPECT_EQ(value(S("SELECT YHKJE0 FROM BM_JKB000 WHERE PJBH00 = '1' AND JKDH00 = ") + sheet).toDouble(), 36.5);
        // One hand-in uses one number. Had the preview used up a number too, the book would stand
        // at 5001003.
        EXPECT_EQ(value(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLXBM = '5' AND PJSYR0 = '1001'")), S("5001002"));
        EXPECT_EQ(activeChild(), nullptr) << "the window closes after the hand-in";
    });
}

// What the window says per payment mode stands in the preview of the daily report: the cash and
// transfer cells, the bank card's total, and an item box that adds up to the three.
TEST_F(HandInRoad, ThePreviewShowsTheWindowsFiguresPerModeAndItsItemsAddUp)
{
    {
        db::SaveScope save(db());
        // Her cash and card of the morning only, a transfer besides; each payment on its own invoice and items.
        save.exec(S("DELETE FROM SF_BRJFB0 WHERE JFCZY0 = 1001 AND DJH000 NOT IN (9101, 9102, 9104)"));
        // Mode 2 is the transfer. Beside 80.00 in cash and 36.50 by card this gives three modes
        // with three different totals, so a figure in the wrong cell shows up.
        save.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JZDH00, JFCZY0, CZYXM0, JFBZ00) "
                    "VALUES (9105, 910002, 0, 50, :rq, '08:40:00', 2, 0, 1001, '张敏', '0')"),
                  {{S("rq"), today.toString(S("yyyyMMdd"))}});
        // The items of a payment add up to its amount: 50.00 + 30.00 = 80.00 for 9101, 36.50 for
        // 9102 and 50.00 for 9105. The late payment 9104 gets no invoice and must not appear in
        // the totals.
        const struct {
            int payment, invoice;
            const char* item;
            const char* amount;
        } items[] = {{9101, 9201, "西药费", "50.00"}, {9101, 9201, "检查费", "30.00"}, {9102, 9202, "化验费", "36.50"},
                     {9105, 9203, "治疗费", "50.00"}};
        for (const auto& i : items) {
            // Invoice 9201 comes twice in the list, once per item, and NOT EXISTS keeps the second
            // pass from inserting it again. The number is bound under two names, pjh and pjh2, for
            // its two places in the statement.
            save.exec(S("INSERT INTO SF_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, XM0000, DYRQ00, DYSJ00, CZY000, CZYXM0, JKDID0) "
                        "SELECT :pjh, '1', :xh, '0', '甲', :rq, '08:00:00', 1001, '张敏', 0 WHERE NOT EXISTS "
                        "(SELECT 1 FROM SF_PJSYQK WHERE PJH000 = :pjh2)"),
                      {{S("pjh"), i.invoice}, {S("pjh2"), i.invoice}, {S("xh"), QString::number(i.invoice)},
                       {S("rq"), today.toString(S("yyyyMMdd"))}});
            save.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMMC00, XMJE00) VALUES (:pjh, :mc, :je)"),
                      {{S("pjh"), i.invoice}, {S("mc"), S(i.item)}, {S("je"), *Money::parse(S(i.amount))}});
            save.exec(S("UPDATE SF_BRJFB0 SET PJH000 = :pjh WHERE DJH000 = :djh"), {{S("pjh"), i.invoice}, {S("djh"), i.payment}});
        }
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* window = openAndList();
        ASSERT_TRUE(window);
        const QString said = child<QLabel>(window, "Label5")->text();
        EXPECT_TRUE(said.contains(S(": 80.00元; ")) && said.contains(S(": 50.00元; ")) && said.contains(S(": 36.50元; ")))
            << said.toStdString();

        answer(ui::Answer::No);   // 是否要预览作废发票清单吗?
        report::Document shown;
        // The preview's document is copied into shown, so it can be examined after Alt+P has
        // returned and the window is gone.
        nextPreview(shown);
        press(Qt::Key_P, Qt::AltModifier);
        ASSERT_GE(shown.pageCount(), 1);
        EXPECT_TRUE(test::hasPageCount(shown, 1)) << "the card's line leaves the signatures on the page";
        const report::Page& first = shown.pages.front();
        const auto text = [&](const char* name) {
            const report::TextItem* t = test::textNamed(first, S(name));
            return t ? t->text.trimmed() : S("<none>");
        };
        EXPECT_EQ(text("qbXJ_XS"), S("80.00"));
        EXPECT_EQ(text("qbZZ_XS"), S("50.00"));
        // This item is tested with contains, so it may hold other words around the amount.
        EXPECT_TRUE(text("qrlbYHKJE00").contains(S("36.50"))) << text("qrlbYHKJE00").toStdString();
        Money items;
        // The item box has numbered cells, searched from 1 to 20 on each page. Missing and blank
        // cells are skipped, and text that is no amount adds nothing, which would leave the total
        // short.
        for (const report::Page& page : shown.pages)
            for (int k = 1; k <= 20; ++k)
                if (const report::TextItem* t = test::textNamed(page, S("qrlb_VU%1").arg(k)); t && !t->text.trimmed().isEmpty())
                    items += Money::parse(t->text.trimmed()).value_or(Money());
        // 80.00 cash + 50.00 transfer + 36.50 card = 166.50, the same sum as that of the seeded
        // items.
        EXPECT_EQ(items, *Money::parse(S("166.50"))) << "the items add up to the cash, transfer and card taken";
    });
}

// The printed sheet (format "2") of a charge whose settlement put part on account and part on
// public medical care: its 记账 and 其他 columns hold those parts, and its subtotal (1) adds up
// to (2)+(3)+(4)+(5)+(6)+(0) as its note says.
TEST_F(HandInRoad, ThePrintedSheetHoldsTheSettlementsAccountAndOtherPartsInItsSubtotal)
{
    {
        db::SaveScope save(db());
        // The settlement splits 140 into 80 paid by the patient, 50 on account and 10 on public
        // medical care. The 80 matches payment 9101, which the next statement ties to it.
        save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, HJJE00, BRZJE0, ZFJE00, JZJE00, GFJE00, JZY000) "
                    "VALUES (9301, 0, 0, 910002, 140, 140, 80, 50, 10, 1001)"));
        save.exec(S("UPDATE SF_BRJFB0 SET JZDH00 = 9301 WHERE DJH000 = 9101"));
        // Deleting first leaves exactly one row for this setting, whether or not one was there
        // before. Both it and the settlement are committed before the program starts.
        save.exec(S("DELETE FROM XT_XTCS00 WHERE NAME00 = 'SF_MZJKDGS0'"));
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('SF_MZJKDGS0', '2')"));
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        ASSERT_TRUE(openAndList());
        answer(ui::Answer::Yes);  // 确定要对门诊收费员进行缴款登记吗?
        answer(ui::Answer::No);   // 是否要打印作废发票清单吗?
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        ASSERT_EQ(printed.size(), 1u) << "the daily report printed directly";
        const report::Page& page = printed.front().pages.front();
        const auto figure = [&](const char* name) {
            const report::TextItem* t = test::textNamed(page, S(name));
            const QString text = t ? t->text.trimmed() : QString();
            // A missing or blank cell counts as zero, as an unused column may be left empty. Text
            // that is no amount becomes -999999, so it cannot pass for zero in the sum below.
            return text.isEmpty() ? Money() : Money::parse(text).value_or(Money::fromYuan(-999999));
        };
        EXPECT_EQ(figure("qrlbJZJE").toString(2).toStdString(), "50.00");
        EXPECT_EQ(figure("qrlbGFJE").toString(2).toStdString(), "10.00");
        // The subtotal and its six parts are all read from the printed page, so this tests whether
        // the sheet agrees with itself. Comparing text with two decimals makes a failure readable.
        EXPECT_EQ(figure("qrlbHJJE").toString(2).toStdString(),
                  (figure("qrlbXJJE") + figure("qrlbZZJE") + figure("qrlbYHK0") + figure("qrlbJZJE") + figure("qrlbGFJE") +
                   figure("qrlbDZQB"))
                      .toString(2)
                      .toStdString());
    });
}

TEST_F(HandInRoad, TheFinanceOfficeConfirmsAndCancels)
{
    {
        db::SaveScope save(db());
        cashier::HandInSettings s;
        // The hand-in is made through the engine, not the window. A refusal ends the test before
        // the commit.
        ASSERT_TRUE(cashier::registerHandIn(db(), s, 1001, S("张敏"), cashier::cashierById(db(), 1001), today,
                                            S("09:25:00"), S("5001001"))
                        .ok());
        save.commit();
    }
    const QString sheet = value(S("SELECT MAX(JKDH00) FROM BM_JKB000"));
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_MZ_JKQR00"));
        QWidget* window = activeChild();
        ASSERT_TRUE(window && window->objectName() == S("frmMZSF_SFYJKQR"));
        // RadioButton2 lists the unconfirmed sheets and RadioButton1 further down the confirmed
        // ones. The sheet has to move from one list to the other and be gone after the
        // cancellation.
        QTest::mouseClick(child<QRadioButton>(window, "RadioButton2"), Qt::LeftButton);
        settle();
        EXPECT_EQ(child<QLabel>(window, "Label4")->text(), S("收费员缴款未确认记录列表:"));
        auto* grid = child<QTableView>(window, "DBGrid1");
        ASSERT_GE(grid->model()->rowCount(), 1);
        EXPECT_EQ(grid->model()->index(0, 0).data().toString(), sheet);
        answer(ui::Answer::Ok);   // the list again: nothing unconfirmed is left
        // No row is selected by the test: BitBtn3 confirms the sheet the list already stands on.
        QTest::mouseClick(child<QPushButton>(window, "BitBtn3"), Qt::LeftButton);
        settle();
        EXPECT_EQ(value(S("SELECT QRRYXM FROM BM_JKQR00 WHERE JKDH00 = ") + sheet), S("陈会计"));
        EXPECT_EQ(grid->model()->rowCount(), 0);
        QTest::mouseClick(child<QRadioButton>(window, "RadioButton1"), Qt::LeftButton);
        settle();
        ASSERT_GE(grid->model()->rowCount(), 1);
        // Column 12 of the confirmed list names the person who confirmed.
        EXPECT_EQ(grid->model()->index(0, 12).data().toString(), S("陈会计"));
        answer(ui::Answer::Ok);   // the list again: nothing confirmed is left
        QTest::mouseClick(child<QPushButton>(window, "btnOK"), Qt::LeftButton);
        settle();
        // Cancelling removes the confirmation row altogether.
        EXPECT_EQ(value(S("SELECT COUNT(*) FROM BM_JKQR00 WHERE JKDH00 = ") + sheet), S("0"));
    });
}

TEST_F(HandInRoad, CutOffTimesAndTheCashierWindowAreSetFromTheMenu)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_XT_JKJZSJSZ"));
        QWidget* editor = nullptr;
        // The editor is a top-level window, not a child of the main window, so it is looked up by
        // name among the visible ones.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == S("FormZYSF_JKJZSJSZ") && w->isVisible())
                editor = w;
        ASSERT_TRUE(editor);
        auto* grid = child<QTableWidget>(editor, "StringGrid1");
        EXPECT_EQ(grid->item(0, 1)->text(), S("星期一"));
        editor->activateWindow();
        grid->setFocus();
        settle();
        // The keys below go to whatever has the focus, so typing starts after the focus is known
        // to be inside the editor.
        ASSERT_TRUE(editor->isAncestorOf(focused()));
        typeText(S("6:0:0"));
        press(Qt::Key_Return);
        press(Qt::Key_Down);
        typeText(S("25:00:00"));
        press(Qt::Key_Return);
        answer(ui::Answer::Ok);   // 填写的时间不正确
        // Saving is all or nothing: 25:00:00 in the second row also holds back the valid 6:0:0 in
        // the first, so Monday still has 23:00:00. The grid then stands on the faulty row, and the
        // correction can be typed there at once.
        press(Qt::Key_Q, Qt::AltModifier);
        EXPECT_EQ(grid->currentRow(), 1);
        EXPECT_EQ(value(S("SELECT MRJKSJ FROM XT_MRJKSJ WHERE XQXH00 = 1 AND MZZYBZ = '0'")), S("23:00:00")) << "nothing saved";
        typeText(S("18:30:00"));
        press(Qt::Key_Return);
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        // The short form 6:0:0 is stored padded as 06:00:00.
        EXPECT_EQ(value(S("SELECT MRJKSJ FROM XT_MRJKSJ WHERE XQXH00 = 1 AND MZZYBZ = '0'")), S("06:00:00"));
        EXPECT_EQ(value(S("SELECT MRJKSJ FROM XT_MRJKSJ WHERE XQXH00 = 2 AND MZZYBZ = '0'")), S("18:30:00"));

        // The login took window 1; window 3 is taken instead and window 1 is stopped.
        EXPECT_EQ(shell::gCashierWindowName, S("收费一窗"));
        nextModal([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), S("窗口设置"));
            auto* box = child<QComboBox>(&dialog, "EpCmbBoxCK");
            EXPECT_EQ(box->currentText(), S("收费一窗"));
            box->setFocus();
            // One step up from the first window has to reach the third, so the test depends on the
            // order of the list.
            press(Qt::Key_Up);
            EXPECT_EQ(box->currentText(), S("收费三窗"));
            QTest::mouseClick(child<QPushButton>(&dialog, "BtnOK"), Qt::LeftButton);
        });
        click(S("Action_XT_CKSZ"));
        // In ZT0000 a 0 is a working window, 1 a paused one and 2 a stopped one. The change writes
        // two rows: the new window goes to 0 and the one given up to 2.
        EXPECT_EQ(value(S("SELECT ZT0000 FROM BM_CKBM00 WHERE CKBH00 = '3'")), S("0"));
        EXPECT_EQ(value(S("SELECT ZT0000 FROM BM_CKBM00 WHERE CKBH00 = '1'")), S("2"));
        auto* main = qobject_cast<shell::TfrmMain*>(mainWindow());
        ASSERT_TRUE(main);
        EXPECT_EQ(main->statusPanel(2)->text(), S("收费三窗(工作中)"));
        nextModal([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), S("窗口状态设置"));
            auto* paused = child<QRadioButton>(&dialog, "RdGroupZT_1");
            paused->setFocus();
            // Space selects the focused radio button; the state is written after BtnOK and has to
            // show in the status bar too.
            press(Qt::Key_Space);
            QTest::mouseClick(child<QPushButton>(&dialog, "BtnOK"), Qt::LeftButton);
        });
        click(S("Action_XT_CKZTSZ"));
        EXPECT_EQ(value(S("SELECT ZT0000 FROM BM_CKBM00 WHERE CKBH00 = '3'")), S("1"));
        EXPECT_EQ(main->statusPanel(2)->text(), S("收费三窗(暂停工作)"));
    });
}

} // namespace
} // namespace his::test
