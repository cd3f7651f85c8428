/*
 * Opens the deposit reports from the menu, runs their queries by keyboard and compares grids,
 * previews and exported sheets with a small set of stored account movements. Figures that belong
 * to the test's patient or to the stored daily balances are checked as fixed amounts. Sums that
 * may include other deposits are compared with the accounts engine for the window's own period, or
 * only against a lower or upper bound. Handlers for previews and messages are set before the press
 * that brings them up. The stored rows must be committed before the program starts.
 */
#include "Road.h"

#include "accounts/engine/DepositBalanceReports.h"
#include "accounts/ui/DepositBalanceWindows.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/report/Format.h"
#include "platform/report/Preview.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "support/PageAssert.h"
#include "support/XlsxReader.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

namespace his::test {
namespace {

// The finance office's deposit reports from the main window's menu, over a morning of 路余额's
// deposit account (R96701): 100.00 paid in cash at 09:00 on deposit receipt 0096701, 30.00 paid
// back at 10:00 on refund slip 0096801, 20.00 settled from the account at 11:00, and the day's
// stored balances.
class DepositBalanceRoad : public Road {
protected:
    // The movements and the stored balances tell the same story: 100 paid in, 30 paid back and 20
    // settled leave 100 - 30 - 20 = 50. Change one amount and the balance rows below, as well as
    // the expected cells, have to change with it.
    void SetUp() override
    {
        Road::SetUp();
        today = db().serverNow().date();
        day = today.toString(S("yyyyMMdd"));
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRBLH0) VALUES (96701, '路余额', 'R96701')"));
        db().exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID) VALUES (96701, 1)"));
        // The receipt and the refund slip are tied to the payments below through PJH000, 967801
        // and 967802. The reports list the serials 0096701 and 0096801, not these keys.
        db().exec(S("INSERT INTO SF_PJSYQK (PJH000, PJXH00, PJZT00, PLBH00, DYRQ00, DYSJ00, CZYXM0, BRID00) VALUES "
                    "(967801, '0096701', '0', '7', :rq, '09:00:00', '张敏', 96701), "
                    "(967802, '0096801', '0', '2', :rq, '10:00:00', '张敏', 96701)"),
                  {{S("rq"), day}});
        // A refund is a payment row with a negative amount, so summing the rows gives the net 70.
        db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFBZ00, JFCZY0, CZYXM0, PJH000) "
                    "VALUES (967001, 96701, 1, 100, :rq, '09:00:00', 1, '现金', '0', 1001, '张敏', 967801), "
                    "(967002, 96701, 1, -30, :rq, '10:00:00', 1, '现金', '1', 1001, '张敏', 967802)"),
                  {{S("rq"), day}});
        db().exec(S("INSERT INTO SF_BRFY00 (DJH000, BRID00, JFLBID, ZFJE00, CZRQ00, CZSJ00) VALUES (967501, 96701, 1, 20, :rq, '11:00:00')"),
                  {{S("rq"), day}});
        // Today's balances are cleared before they are written, so that no other row for the same
        // day and patient stands beside them. Patient number 0 holds the total of the account
        // book: 500 + 70 - 20 = 550. The patient's own row goes from 0 to 50.
        db().exec(S("DELETE FROM SF_YJJYE0 WHERE CZRQ00 = :rq AND BRID00 IN (0, 96701)"), {{S("rq"), day}});
        db().exec(S("INSERT INTO SF_YJJYE0 (BRID00, CZRQ00, SQJC00, BQJC00, BRZJ00, BRJS00, YJJSR0, GRZHZF, TCJJZF, DZQBSR, DZQBTC) VALUES "
                    "(0, :rq, 500, 550, 70, 20, 100, 0, 0, 0, 0), (96701, :rq, 0, 50, 70, 20, 100, 0, 0, 0, 0)"),
                  {{S("rq"), day}});
        save.commit();
    }
    // The window the action opened, its run button pressed by Tab and Space.
    QWidget* openAndRun(const char* action, const char* form, const char* run = "btnQuery")
    {
        // A wrong window only records a failure and is still returned; null comes back when no
        // window is active. Callers therefore assert the pointer before using it. EXPECT is used
        // because ASSERT cannot leave a function that returns a value.
        click(S(action));
        QWidget* w = activeChild();
        EXPECT_TRUE(w && w->objectName().startsWith(S(form))) << (w ? w->objectName().toStdString() : "none");
        if (!w)
            return nullptr;
        pressByTab(child<QPushButton>(w, run));
        return w;
    }
    // Walks the focus with Tab as a user would, which also proves the control can be reached by
    // keyboard. The limit of 80 steps keeps a control outside the tab order from looping forever.
    // It works for check boxes too, where Space toggles the tick.
    void pressByTab(QWidget* button)
    {
        for (int i = 0; i < 80 && focused() != button; ++i)
            press(Qt::Key_Tab);
        EXPECT_EQ(focused(), button);
        press(Qt::Key_Space);
        settle();
    }
    // The list print's preview holds every text.
    void expectPreview(QWidget* button, const QStringList& texts)
    {
        // The handler is set first because the preview opens during the press below. It refers to
        // `texts` by reference, so the preview has to come up before this method returns.
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            for (const QString& t : texts)
                EXPECT_FALSE(findTextContaining(p->view().document(), t).empty()) << t.toStdString();
            press(Qt::Key_Escape);
        });
        pressByTab(button);
    }
    // Reads the text through the model, as displayed, so amounts are compared with their
    // formatting.
    static QString cell(QTableView* grid, int row, int column) { return grid->model()->index(row, column).data().toString(); }
    QDate today;
    // The same date as `today`, in the yyyyMMdd form in which the tables store it.
    QString day;
};

TEST_F(DepositBalanceRoad, TheCheckTableAndTheDetailsShowTheDaysBalance)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        // The check table: yesterday's cut-off to today's; its figures are the engine's.
        QWidget* check = openAndRun("Action_BB_YJJYEHDB", "frmZYSF_YJJYEHDB_TJ0000");
        ASSERT_TRUE(check);
        EXPECT_EQ(check->windowTitle(), S("预交金余额核对报表"));
        EXPECT_EQ(child<QDateEdit>(check, "edFromDate")->date(), today.addDays(-1));
        // The period starts one second after the 23:00:00 cut-off, so a payment made exactly at
        // the cut-off counts in one day only. The stored movements, from 09:00 to 11:00, fall
        // inside today's period.
        EXPECT_EQ(child<QTimeEdit>(check, "edFromTime")->time(), QTime(23, 0, 1));
        EXPECT_EQ(child<QTimeEdit>(check, "edToTime")->time(), QTime(23, 0, 0));
        auto* grid = child<QTableView>(check, "DBGrid1");
        ASSERT_EQ(grid->model()->rowCount(), 1);
        const auto* window = qobject_cast<accounts::TfrmZYSF_YJJYEHDB_TJ0000*>(check);
        ASSERT_TRUE(window);
        // The expected figures are computed over the window's own period, because deposits other
        // than the test's may be in the sums.
        const accounts::DepositCheckFigures f = accounts::DepositCheckFiguresOf(db(), window->period(), false);
        const auto shown = [](Money m) { return report::formatMoney(m, S("#,##0.00")); };
        EXPECT_EQ(cell(grid, 0, 0), S(" 现  金 "));
        EXPECT_EQ(cell(grid, 0, 1), shown(f.before));
        EXPECT_EQ(cell(grid, 0, 4), shown(f.after));
        EXPECT_EQ(cell(grid, 0, 5), shown(f.increase - f.decrease));
        EXPECT_EQ(grid->model()->headerData(5, Qt::Horizontal).toString(), S("本期差额"));
        // The stored payments alone bring 100 - 30 = 70; other deposits can only be allowed for by
        // a lower bound.
        EXPECT_GE(f.increase, Money::fromYuan(70));
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            const report::Document& doc = p->view().document();
            for (const QString& t : {S("岚舟一院门诊预交金余额核对报表"), S("现  金"), shown(f.after)})
                EXPECT_FALSE(findTextContaining(doc, t).empty()) << t.toStdString();
            press(Qt::Key_Escape);
        });
        pressByTab(child<QPushButton>(check, "btnPrint"));

        // The details by day, then by patient with the total first.
        QWidget* details = openAndRun("Action_BB_YJJYEMX", "frmMZSF_YJJYE0_MXBB00");
        ASSERT_TRUE(details);
        auto* byDay = child<QTableView>(details, "DBGridEh1");
        ASSERT_EQ(byDay->model()->rowCount(), 1);
        EXPECT_EQ(cell(byDay, 0, 0), day);
        // Opening balance, refunds and closing balance come from the stored total row, 500 + 70 -
        // 20 = 550, not from the single patient.
        EXPECT_EQ(cell(byDay, 0, 1), S("500.00"));
        EXPECT_EQ(cell(byDay, 0, 4), S("-30.00"));   // refunded: 70 - 100
        EXPECT_EQ(cell(byDay, 0, 9), S("550.00"));
        EXPECT_TRUE(child<QLabel>(details, "lbFooter")->text().contains(S("本期减少:20.00")));
        EXPECT_TRUE(byDay->isColumnHidden(6)) << "no wallet in use";
        // Choosing the view is not enough: the query is run again before the second grid is read.
        QTest::mouseClick(child<QRadioButton>(details, "rbByPatient"), Qt::LeftButton);
        settle();
        EXPECT_TRUE(child<QRadioButton>(details, "rbByPatient")->isChecked());
        pressByTab(child<QPushButton>(details, "btnQuery"));
        auto* byPatient = child<QTableView>(details, "DBGridEh2");
        ASSERT_TRUE(byPatient->isVisible());
        ASSERT_GE(byPatient->model()->rowCount(), 2);
        // Row 0 is the total, with the same 550 as the view by day.
        EXPECT_EQ(cell(byPatient, 0, 0), S("合计"));
        EXPECT_EQ(cell(byPatient, 0, 10), S("550.00"));
        // The search starts at row 1 to skip the total. The -1 stays when the patient is missing,
        // and the assertion stops the test before it is used as a row.
        int mine = -1;
        for (int r = 1; r < byPatient->model()->rowCount(); ++r)
            if (cell(byPatient, r, 0) == u"R96701")
                mine = r;
        ASSERT_GT(mine, 0);
        // Her net payments are 100 - 30 = 70, and after the 20 settled the balance is 50.
        EXPECT_EQ(cell(byPatient, mine, 3), S("70.00"));
        EXPECT_EQ(cell(byPatient, mine, 10), S("50.00"));
        expectPreview(child<QPushButton>(details, "btnPrint"), {S("岚舟一院门诊预交金余额明细表"), S("R96701"), S("50.00")});
        nextModal([&](QDialog& sheetWindow) {
            const QStringList texts = savedSheetCells(sheetWindow);
            const QString all = texts.join(u'|');
            // The title is looked for in the joined text, so it may be part of a longer cell. The
            // patient's number has to fill a cell by itself, since a string list compares whole
            // entries.
            EXPECT_TRUE(all.contains(S("门诊预交金余额明细统计(按病人显示)"))) << all.toStdString();
            EXPECT_TRUE(texts.contains(S("R96701"))) << all.toStdString();
            press(Qt::Key_Escape);
        });
        pressByTab(child<QPushButton>(details, "btnSpecialPrint"));
    });
}

TEST_F(DepositBalanceRoad, TakingsByModeAndCashierAndTheReceiptNumbersUsed)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        // Receipts and refunds by mode within the statistics hours.
        QWidget* inOut = openAndRun("Action_BB_YJJSTHZB", "frmMZSF_YJJST0_HZ0000");
        ASSERT_TRUE(inOut);
        EXPECT_EQ(inOut->windowTitle(), S("门诊预交金收退汇总表"));
        auto* sums = child<QTableView>(inOut, "DBGridEh1");
        // The table has one row for receipts and one for refunds, in that order.
        ASSERT_EQ(sums->model()->rowCount(), 2);
        EXPECT_EQ(cell(sums, 0, 0), S("收入"));
        EXPECT_EQ(cell(sums, 1, 0), S("退出"));
        EXPECT_TRUE(child<QPushButton>(inOut, "btnPrint")->isEnabled());
        const auto* inOutWindow = qobject_cast<accounts::TfrmMZSF_YJJST0_HZ0000*>(inOut);
        ASSERT_TRUE(inOutWindow);
        const db::ResultSet expected = accounts::DepositInOutSummary(db(), inOutWindow->period(), QString());
        EXPECT_EQ(cell(sums, 1, 2), expected[1].money(u"XJJE").toString(2));
        // Refunds are negative, so further ones push the sum below -30; the bound is therefore an
        // upper one.
        EXPECT_LE(expected[1].money(u"XJJE"), Money::fromYuan(-30));
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            EXPECT_FALSE(findText(p->view().document(), S("门诊预交金收退汇总表")).empty());
            press(Qt::Key_Escape);
        });
        pressByTab(child<QPushButton>(inOut, "btnPrint"));

        // Each day's takings per cashier with its subtotal and the total.
        QWidget* takings = openAndRun("Action_TJ_MZYJJSRBB", "frmMZSF_MZYJJSRBB");
        ASSERT_TRUE(takings);
        auto* daily = child<QTableView>(takings, "DBGrid1");
        const int rows = daily->model()->rowCount();
        // The least possible is one cashier, the subtotal and the total. The closing rows are
        // counted from the end because the number of cashiers may vary.
        ASSERT_GE(rows, 3);
        EXPECT_EQ(cell(daily, rows - 1, 1), S("合 计"));
        EXPECT_EQ(cell(daily, rows - 2, 1), S("小 计"));
        bool zhang = false;
        // The last two rows are left out, being sums. The cashier's name must stand in the same
        // row as today's date.
        for (int r = 0; r < rows - 2; ++r)
            zhang = zhang || (cell(daily, r, 1) == u"张敏" && cell(daily, r, 0) == day);
        EXPECT_TRUE(zhang);
        EXPECT_EQ(cell(daily, rows - 1, 4), cell(daily, rows - 2, 4)) << "one day: the total is its subtotal";
        expectPreview(child<QPushButton>(takings, "btnPrint"), {S("岚舟一院门诊预交金收款日报表(按收费员)"), S("小 计"), S("合 计")});

        // The statistics by payment mode: cash receipts as the boxes start, then refunds ticked too.
        QWidget* modes = openAndRun("Action_TJ_MZYJJTJ", "frmZYSF_YJJSRMX_BaoBiao");
        ASSERT_TRUE(modes);
        auto* list = child<QTableView>(modes, "DBGridEh1");
        // Reads the serials afresh at each call, so the same check serves before and after the
        // list changes.
        const auto listed = [&] {
            QStringList serials;
            for (int r = 0; r < list->model()->rowCount(); ++r)
                serials << cell(list, r, 1);
            return serials;
        };
        // The default period ends at the statistics end time; the test's rows lie inside it.
        EXPECT_TRUE(listed().contains(S("0096701"))) << listed().join(u',').toStdString();
        // The refund slip stays out until refunds are asked for, which shows that the tick below
        // is what brings it in.
        EXPECT_FALSE(listed().contains(S("0096801")));
        // Ticking the box refreshes the list by itself; the query button is not pressed again.
        pressByTab(child<QCheckBox>(modes, "chkTK"));
        EXPECT_TRUE(listed().contains(S("0096801"))) << listed().join(u',').toStdString();
        EXPECT_TRUE(child<QLabel>(modes, "lbFooter")->text().startsWith(S("合计:")));
        expectPreview(child<QPushButton>(modes, "btnPrint"), {S("岚舟一院门诊预交金情况统计"), S("合计金额:"), S("0096801")});
        nextModal([&](QDialog& sheetWindow) {
            const QStringList texts = savedSheetCells(sheetWindow);
            const QString all = texts.join(u'|');
            EXPECT_TRUE(all.contains(S("岚舟一院(全部)门诊预交金情况统计表"))) << all.toStdString();
            EXPECT_TRUE(texts.contains(S("0096801"))) << all.toStdString();
            press(Qt::Key_Escape);
        });
        // A mouse click is used here, so the events are settled explicitly; pressByTab does that
        // on its own.
        QTest::mouseClick(child<QPushButton>(modes, "btnSpecialPrint"), Qt::LeftButton);
        settle();

        // The receipt numbers per cashier, printed on the installed template; without it the
        // print says so and the grid stays.
        QWidget* usage = openAndRun("Action_BB_SF_YJJFPRTJB", "frmZYSF_BB_YJJFPRTJB");
        ASSERT_TRUE(usage);
        auto* numbers = child<QTableView>(usage, "DBGridEh1");
        // The cashier's row is found by name, as its position depends on who else used numbers. A
        // missing name leaves -1 and fails the assertion.
        int row = -1;
        for (int r = 0; r < numbers->model()->rowCount(); ++r)
            if (cell(numbers, r, 0) == u"张敏")
                row = r;
        ASSERT_GE(row, 0);
        // Receipts and refund slips stand in separate columns. A cell may hold several numbers, so
        // each is looked for as a part of the text.
        EXPECT_TRUE(cell(numbers, row, 1).contains(S("0096701")));
        EXPECT_TRUE(cell(numbers, row, 2).contains(S("0096801")));
        // The query must leave no rows behind in this table.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_ZHTJ00_TEMP00")).toInt(), 0);
        const QString file = workstation::folder() + S("/") + accounts::TfrmZYSF_BB_YJJFPRTJB::TemplateFileName();
        // The template goes into the workstation folder before printing, under the name the window
        // itself gives.
        accounts::InstallDepositInvoiceUsageTemplate(workstation::folder());
        ASSERT_TRUE(QFile::exists(file));
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            const report::Document& doc = p->view().document();
            EXPECT_FALSE(findText(doc, S("预交金收款票据号")).empty());
            EXPECT_FALSE(findTextContaining(doc, S("0096801")).empty());
            // This report counts from midnight, not from the 23:00:01 of the check table. The text
            // is checked only up to the end time, which is left open.
            EXPECT_FALSE(findTextContaining(doc, S("统计时间:") + today.toString(S("yyyy-MM-dd")) + S(" 00:00:00 至 ")).empty());
            press(Qt::Key_Escape);
        });
        pressByTab(child<QPushButton>(usage, "btnPrint"));
        // Taking the template away after the good print sends the same button down its other path.
        // The answer is prepared first, because the message appears during the press.
        ASSERT_TRUE(QFile::remove(file));
        answer(ui::Answer::Ok);
        pressByTab(child<QPushButton>(usage, "btnPrint"));
        // A recorded message joins its title and text with a bar, and the whole entry has to
        // match.
        EXPECT_TRUE(messages().contains(S("提示|模板不存在，请与管理员联系"))) << messages().join(u'|').toStdString();
        // The failed print must not empty the grid.
        EXPECT_EQ(numbers->model()->rowCount() > 0, true);
    });
}

} // namespace
} // namespace his::test
