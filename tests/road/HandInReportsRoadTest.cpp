/*
 * Checks the windows and reports that work on a hand-in already made, plus the cash advance
 * dialog, by comparing what they show with sums and counts queried from the database. SetUp
 * commits four payments, an invoice and a sheet book, then registers a hand-in through the engine
 * and keeps its number in sheet, which the first two tests use to find their rows. The tests log
 * in through start() and work inside its callback, where modal windows are served by handlers
 * registered before the key or click that opens them. Expected figures are mostly queried at run
 * time, so payments already in the database are counted too.
 */
#include "Road.h"

#include "cashier/engine/HandIn.h"
#include "cashier/ui/HandInReportWindows.h"
#include "platform/core/Text.h"
#include "platform/report/Format.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "support/XlsxReader.h"
#include "support/PageAssert.h"

#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTest>
#include <QTreeWidget>

namespace his::test {
namespace {

// 张敏 (1001) has handed in her morning; 陈会计 (5001) of the finance office looks it up,
// reprints it on her own paper hand-in sheets, confirms it and runs the daily reports.
class HandInReportsRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        recordPrinting();
        today = db().serverNow().date();
        {
            db::SaveScope save(db());
            // The columns are payment number, amount, payment mode and time. With the cut-off at
            // 09:25:00 the first three go onto the sheet: 120.00 - 20.00 cash and 66.50 card make
            // 166.50. The fourth misses it by one minute.
            const std::tuple<int, const char*, int, const char*> rows[] = {
                {9301, "120.00", 1, "08:00:00"}, {9302, "66.50", 8, "08:30:00"}, {9303, "-20.00", 1, "09:00:00"},
                {9304, "15.00", 1, "09:26:00"}};   // after the hand-in's cut-off: still open
            // Amounts are parsed from decimal text into Money and never pass through a double.
            // JFBZ00 is '1' for the negative payment 9303 and '0' for the others.
            for (const auto& [djh, amount, mode, time] : rows)
                db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JZDH00, JFCZY0, CZYXM0, "
                            "JFBZ00) VALUES (:djh, 910002, 0, :je, :rq, :sj, :zffs, 0, 1001, '张敏', :bz)"),
                          {{S("rq"), today.toString(S("yyyyMMdd"))}, {S("djh"), djh}, {S("je"), *Money::parse(QString::fromLatin1(amount))},
                           {S("sj"), S(time)}, {S("zffs"), mode}, {S("bz"), djh == 9303 ? S("1") : S("0")}});
            // The morning's cash charge on an invoice.
            db().exec(S("INSERT INTO SF_PJSYQK (PJH000, PJXH00, PJZT00, PLBH00) VALUES (9391, '0009391', '0', '1')"));
            db().exec(S("UPDATE SF_BRJFB0 SET PJH000 = 9391 WHERE DJH000 = 9301"));
            // The finance office's own book of paper hand-in sheets.
            db().exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
                        "VALUES (9309, '5001', 'Y', '5', '5009001', '5009001', '5009999')"));
            // The payments are committed in their own scope before registerHandIn runs in a second
            // one.
            save.commit();
        }
        db::SaveScope save(db());
        cashier::HandInSettings s;
        const cashier::Registered r =
            cashier::registerHandIn(db(), s, 1001, S("张敏"), cashier::cashierById(db(), 1001), today, S("09:25:00"), S("5001001"));
        // A refused registration leaves SetUp before the commit, and the test body is then not
        // run. Otherwise sheet would be empty and the queries that end in it would be broken SQL.
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        sheet = r.sheet;
        save.commit();
    }
    // Results are compared as trimmed text, so padding in a column does not matter and counts are
    // checked against "0" or "1". A NULL gives an empty string.
    QString value(const QString& sql) { return db().queryValue(sql).toString().trimmed(); }
    // Alt+U is a menu key of the main window: the statistics buttons are reached by focus and Space.
    static void pressButton(QWidget* window, const char* name)
    {
        auto* b = child<QPushButton>(window, name);
        // Space does nothing on a disabled button, so that state is caught here. The assertion
        // ends this helper alone, and the calling test continues.
        ASSERT_TRUE(b && b->isEnabled());
        b->setFocus();
        press(Qt::Key_Space);
        settle();
    }
    static void clearEdit(QLineEdit* edit)
    {
        // The focus stays in the field after clearing, so a typeText that follows lands in it.
        // Without the select-all, Backspace would take away one character at most.
        edit->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
    }
    QDate today;
    QString sheet;
};

TEST_F(HandInReportsRoad, TheSheetIsFoundShownAndReprintedOnTheNextPaperSerial)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_TJ_SFYJKCX"));
        QWidget* window = activeChild();
        ASSERT_TRUE(window && window->objectName() == S("frmZYSF_SFY000_Cir000"));
        EXPECT_EQ(window->windowTitle(), S("收费员缴款情况查询"));
        auto* serial = child<QLineEdit>(window, "edYJJXH0");
        // This is PJDQH0, the current number of the book that SetUp gave to 5001; the reprint at
        // the end of the test moves it on.
        EXPECT_EQ(serial->text(), S("5009001"));
        EXPECT_TRUE(serial->isReadOnly());
        auto* cashier = child<QLineEdit>(window, "edSFY000");
        EXPECT_EQ(cashier->text(), S("陈会计")) << "the operator's own sheets first";
        auto* reprint = child<QPushButton>(window, "BtnBDPJ");
        EXPECT_FALSE(reprint->isEnabled());

        // The cashier cleared: everybody's sheets of the day; hers is picked.
        cashier->setFocus();
        // One Backspace has to empty the whole name, not just its last character; the next line
        // checks that.
        press(Qt::Key_Backspace);
        EXPECT_TRUE(cashier->text().isEmpty());
        pressButton(window, "BtnQuery");
        auto* sheets = child<QTableView>(window, "DBGridEh1");
        int row = -1;
        // The row is found by the sheet number in column 1, since other hand-ins of the day may be
        // listed too. A row of -1 means it is missing, and the message then shows the time range
        // that was searched.
        for (int r = 0; r < sheets->model()->rowCount(); ++r)
            if (sheets->model()->index(r, 1).data().toString() == sheet)
                row = r;
        ASSERT_GE(row, 0) << messages().join(u'\n').toStdString() << " rows " << sheets->model()->rowCount() << " from "
                          << child<QTimeEdit>(window, "edFromTime")->time().toString().toStdString() << " to "
                          << child<QTimeEdit>(window, "edToTime")->time().toString().toStdString();
        sheets->setFocus();
        sheets->selectRow(row);
        EXPECT_TRUE(reprint->isEnabled());
        auto* payments = child<QTableView>(window, "DBGridEh2");
        EXPECT_GE(payments->model()->rowCount(), 1);

        // 缴款单信息: the sheet through the hand-in sheet layout.
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            const report::Document& d = p->view().document();
            for (const QString& t : {S("收费员缴款日报表"), S("查询浏览"), sheet, S("张敏"), S("合           计")})
                EXPECT_FALSE(findText(d, t).empty()) << t.toStdString();
            // Her takings of the day up to the cut-off, the morning's 120 - 20 cash and 66.50 card among them.
            const QString due = value(S("SELECT SUM(JKJE00) FROM BM_JKB000 WHERE JKDH00 = ") + sheet);
            EXPECT_FALSE(findTextContaining(d, S("(￥") + report::formatMoney(*Money::parse(due), S("#,##0.00")) + u')').empty()) << due.toStdString();
            ASSERT_GE(d.pageCount(), 1);
            // Titles are checked by place as well as by text, with a tolerance of 0.5 around the
            // given point.
            EXPECT_TRUE(hasTextAt(d.pages[0], S("收费员缴款日报表"), QPointF(10, 17), 0.5));
            EXPECT_TRUE(hasTextAt(d.pages[0], S("缴款时间:"), QPointF(10, 26), 0.5));
            press(Qt::Key_Escape);
        });
        press(Qt::Key_R, Qt::AltModifier);

        // 补打票据: registered on 5009001, the daily report printed, the book at the next number.
        answer(ui::Answer::No);   // 是否要打印作废发票清单吗?
        sheets->setFocus();
        // The No queued above answers the question about the list of voided invoices, which leaves
        // one printed document, the daily report.
        press(Qt::Key_P, Qt::AltModifier);
        settle();
        EXPECT_TRUE(messages().contains(S("作废发票打印|是否要打印作废发票清单吗?"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(printed.size(), 1u) << "the daily report printed directly";
        // The sheet was registered in SetUp under 5001001; the reprint puts 5009001 in its place.
        // DISTINCT gives a single value when the sheet's rows agree on it.
        EXPECT_EQ(value(S("SELECT DISTINCT PJXH00 FROM BM_JKB000 WHERE JKDH00 = ") + sheet), S("5009001"));
        EXPECT_EQ(value(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 9309")), S("5009002"));
        // The field has to follow the book without a new query: 5009001 is used up, and 5009002 is
        // next in both places.
        EXPECT_EQ(serial->text(), S("5009002"));
    });
}

TEST_F(HandInReportsRoad, TheFinanceOfficeCorrectsAndConfirmsAHandInAndRunsTheDailyReport)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_BB_QZSFYJKRB"));
        QWidget* window = activeChild();
        ASSERT_TRUE(window && window->objectName() == S("frmZYSF_BRJKQR_EDIT00"));
        EXPECT_EQ(window->windowTitle(), S("门诊收费员缴款确认"));
        pressButton(window, "BtnQuery");
        auto* grid = child<QTableView>(window, "DBGridEh1");
        ASSERT_GE(grid->model()->rowCount(), 1);
        int row = -1;
        // This list is searched by the cashier's name in column 1, not by sheet number. With
        // several sheets of hers the last one listed would be taken.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 1).data().toString() == S("张敏"))
                row = r;
        ASSERT_GE(row, 0);
        grid->setFocus();
        grid->selectRow(row);
        auto* amount = child<QLineEdit>(window, "Edit1");
        // Both sides are parsed to Money, so 166.5 and 166.50 count as equal.
        EXPECT_EQ(*Money::parse(amount->text()), *Money::parse(value(S("SELECT SUM(JKJE00) FROM BM_JKB000 WHERE JKDH00 = ") + sheet)));

        // A zero amount is refused; 90.00 is saved; then the sheet is confirmed and locked.
        clearEdit(amount);
        typeText(S("0"));
        // The reply is queued before Alt+S because the refusal opens a message box during the key
        // press. Afterwards the same sheet is still being edited, so the amount can be typed
        // again.
        answer(ui::Answer::Ok);
        press(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(messages().join(u'\n').contains(S("今日上交金额不能为零！"))) << messages().join(u'\n').toStdString();
        clearEdit(amount);
        typeText(S("90"));
        answer(ui::Answer::Yes);   // 是否修改(张敏)今日上交金额
        press(Qt::Key_S, Qt::AltModifier);
        settle();
        // The corrected amount is looked up in the '07' row of BM_JKKJMX, not in the sums of
        // BM_JKB000.
        EXPECT_EQ(value(S("SELECT XMJE00 FROM BM_JKKJMX WHERE XMBH00 = '07' AND JKDH00 = ") + sheet).toDouble(), 90.0);
        grid->setFocus();
        // The row number found before the save is used again, so this step relies on the list
        // keeping its order when it is refreshed.
        grid->selectRow(row);
        answer(ui::Answer::Yes);   // 是否确认(张敏)缴款单
        press(Qt::Key_D, Qt::AltModifier);
        settle();
        EXPECT_EQ(value(S("SELECT COUNT(*) FROM BM_JKQR00 WHERE JKDH00 = ") + sheet), S("1"));
        // Selecting the confirmed row again brings the buttons up to date with it; both have to be
        // disabled now.
        grid->selectRow(row);
        EXPECT_FALSE(child<QPushButton>(window, "Button1")->isEnabled()) << "a confirmed sheet is locked";
        EXPECT_FALSE(child<QPushButton>(window, "BitBtn5")->isEnabled());
        EXPECT_EQ(value(S("SELECT COUNT(*) FROM BM_GHKSTJ")), S("0")) << "the statistics leave no batch";

        // The special print: the list on the spreadsheet print window, saved as a workbook.
        nextModal([&](QDialog& sheetWindow) {
            const QStringList texts = savedSheetCells(sheetWindow);
            EXPECT_TRUE(texts.contains(S("岚舟一院门诊收费员缴款报表"))) << texts.join(u'|').toStdString();
            EXPECT_TRUE(texts.contains(S("张敏"))) << texts.join(u'|').toStdString();
            // A numeric cell may drop the trailing zero, so 66.5 and 66.50 are both accepted.
            EXPECT_TRUE(texts.contains(S("66.5")) || texts.contains(S("66.50"))) << texts.join(u'|').toStdString();
            press(Qt::Key_Escape);
        });
        pressButton(window, "btnTSPrint");

        // The daily report of the day: nothing open is left of her morning, nothing is written.
        click(S("Action_BB_SFYJKB"));
        QWidget* daily = activeChild();
        ASSERT_TRUE(daily && daily->objectName() == S("frmMZSF_SFYJKB_RBB000"));
        auto* who = child<QComboBox>(daily, "edCZY000");
        EXPECT_EQ(who->currentText(), S("陈会计_5001"));
        // The number of sheets is taken before the query and compared after it: the daily report
        // may read her open payments but must not register them.
        const QString sheets = value(S("SELECT COUNT(*) FROM BM_JKB000"));
        who->setFocus();
        // The combo box starts with the operator's own name. Ctrl+A makes the typed text replace
        // it instead of being added to it.
        press(Qt::Key_A, Qt::ControlModifier);
        typeText(S("张敏_1001"));
        pressButton(daily, "BtnQuery");
        EXPECT_EQ(value(S("SELECT COUNT(*) FROM BM_JKB000")), sheets);
        EXPECT_EQ(value(S("SELECT COUNT(*) FROM SF_SFYJKB")), S("0"));
        // A 0 in JKBID0 marks a payment that is on no sheet. Payment 9304 has to keep it after the
        // report has run.
        EXPECT_EQ(value(S("SELECT JKBID0 FROM SF_BRJFB0 WHERE DJH000 = 9304")), S("0"));
        auto* dailyRows = child<QTableView>(daily, "DBGridEh1");
        ASSERT_GE(dailyRows->model()->rowCount(), 1);
        // Her open cash payments of today up to 17:00:00. Of the rows from SetUp just 9304 fits:
        // 15.00 at 09:26:00, cash, not handed in. The preview is then searched for this sum with
        // two decimals, such as 15.00.
        const QString open = value(S("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE JFCZY0 = 1001 AND JKBID0 = 0 AND ZFFS00 = 1 AND JFRQ00 = '") +
                                   today.toString(S("yyyyMMdd")) + S("' AND JFSJ00 <= '17:00:00'"));
        // The fixed layout: the title with her name, the sums line.
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            const report::Document& d = p->view().document();
            for (const QString& t : {S("岚舟一院门诊收费员张敏交款日报表"), S("操作人员:陈会计"), S("合   计"), S("审核人：")})
                EXPECT_FALSE(findText(d, t).empty()) << t.toStdString();
            EXPECT_FALSE(findText(d, Money::parse(open)->toString(2)).empty()) << open.toStdString();
            ASSERT_GE(d.pageCount(), 1);
            EXPECT_TRUE(hasTextAt(d.pages[0], S("岚舟一院门诊收费员张敏交款日报表"), QPointF(8, 8), 0.5));
            press(Qt::Key_Escape);
        });
        pressButton(daily, "BtnPrint");

        // The summary of the sheets: received and paid out as the sheet has them.
        click(S("Action_TJ_MZSFYJKHZB"));
        QWidget* summary = activeChild();
        ASSERT_TRUE(summary && summary->objectName() == S("frmMZSF_SFYJKHZB"));
        pressButton(summary, "BtnQuery");
        auto* rows = child<QTableView>(summary, "DBGrid1");
        bool found = false;
        for (int r = 0; r < rows->model()->rowCount(); ++r)
            if (rows->model()->index(r, 0).data().toString() == S("张敏")) {
                // Without this flag the test would pass when no row carries her name, because the
                // comparisons in the loop would not run.
                found = true;
                // TKXJ00 is subtracted for the received column and negated for the paid-out one. A
                // row with ZJJE00 100 and TKXJ00 -20 gives 120 received and 20 paid out.
                const db::Row sums = db().query(S("SELECT SUM(ZJJE00 - TKXJ00) AS SK, -SUM(TKXJ00) AS FK FROM BM_JKB000 WHERE SFY000 = '1001' "
                                                  "AND JKRQ00 = '") + today.toString(S("yyyyMMdd")) + u'\'')
                                         .first();
                // The cells may hold thousands separators, which are removed before parsing.
                EXPECT_EQ(*Money::parse(rows->model()->index(r, 1).data().toString().remove(u',')), sums.money(u"SK"));
                EXPECT_EQ(*Money::parse(rows->model()->index(r, 2).data().toString().remove(u',')), sums.money(u"FK"));
            }
        EXPECT_TRUE(found);
    });
}

TEST_F(HandInReportsRoad, TheAuditsTheJournalAndTheRegistrationReportListWhatWasTaken)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        const QString day = today.toString(S("yyyyMMdd"));
        // 门诊收费缴款稽核: every handed-in payment of the day, with the sheet of the selected one.
        click(S("Action_JH_SFY"));
        QWidget* audit = activeChild();
        ASSERT_TRUE(audit && audit->objectName() == S("frmMZSF_MZSFY0_TJ0000"));
        child<QLineEdit>(audit, "edSFY000")->setFocus();
        // The name is cleared so that the audit covers the payments of all cashiers, as the count
        // below has no condition on the cashier.
        press(Qt::Key_Backspace);
        pressButton(audit, "BtnQuery");
        auto* rows = child<QTableView>(audit, "DBGridEh1");
        // The database is asked with the limits the window is expected to use: today, 08:00:00 to
        // 17:00:00, on a sheet. Payment 9304 lies within the hours but has JKBID0 0, so it must
        // not be listed.
        const QString handedIn = value(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE JKBID0 <> 0 AND JFRQ00 = '") + day +
                                       S("' AND JFSJ00 BETWEEN '08:00:00' AND '17:00:00'"));
        EXPECT_EQ(QString::number(rows->model()->rowCount()), handedIn);
        EXPECT_TRUE(child<QLabel>(audit, "lblTotal")->text().startsWith(S("合计: ")));
        auto* detail = child<QCheckBox>(audit, "chkDetail");
        detail->setFocus();
        // Space switches the check box on, which has to show the detail panel and fill it for the
        // current row without another query.
        press(Qt::Key_Space);
        EXPECT_TRUE(child<QWidget>(audit, "pnlDetail")->isVisible());
        EXPECT_GE(child<QTableView>(audit, "DBGridEh2")->model()->rowCount(), 1);

        // 收费员现金日记账: her payments of the day, cash only and then all of them.
        click(S("Action_BB_SFYXJRJZ"));
        QWidget* journal = activeChild();
        ASSERT_TRUE(journal && journal->objectName() == S("frmMZSF_SFYXJRJZ"));
        pressButton(journal, "BtnRefresh");
        auto* tree = child<QTreeWidget>(journal, "TreeView1");
        ASSERT_TRUE(tree->topLevelItem(0));
        EXPECT_EQ(tree->topLevelItem(0)->text(0), S("所有收费员"));
        tree->setFocus();
        // The walk down the tree stops after 40 steps, so a missing cashier ends in the assertion
        // below and not in an endless loop.
        for (int i = 0; i < 40 && tree->currentItem() && tree->currentItem()->text(0) != S("张敏_1001"); ++i)
            press(Qt::Key_Down);
        ASSERT_EQ(tree->currentItem()->text(0), S("张敏_1001"));
        auto* grid = child<QTableView>(journal, "DBGridEh1");
        // This is the shared tail of three queries. It starts with a blank so that it can follow
        // COUNT(*) or SUM(JFJE00) directly, and it leaves out payments of zero.
        const QString where = S(" FROM SF_BRJFB0 WHERE JFCZY0 = 1001 AND JFJE00 <> 0 AND JFRQ00 = '") + day +
                              S("' AND JFSJ00 BETWEEN '08:00:00' AND '17:00:00'");
        // The journal starts with cash only, mode 1: of the rows from SetUp that is 9301, 9303 and
        // 9304. Space on chkCash lifts the limit, and the card payment 9302 joins them.
        EXPECT_EQ(QString::number(grid->model()->rowCount()), value(S("SELECT COUNT(*)") + where + S(" AND ZFFS00 = 1")));
        child<QCheckBox>(journal, "chkCash")->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(QString::number(grid->model()->rowCount()), value(S("SELECT COUNT(*)") + where));
        // The label has to end in the sum over all modes. The four rows from SetUp add 120.00 +
        // 66.50 - 20.00 + 15.00 = 181.50 to it.
        EXPECT_TRUE(child<QLabel>(journal, "lblTotal")->text().endsWith(Money::parse(value(S("SELECT SUM(JFJE00)") + where))->plainText()))
            << child<QLabel>(journal, "lblTotal")->text().toStdString();

        // 门诊挂号日报表: the day's registrations and the counts per class.
        click(S("Action_YB_MZGHBB"));
        QWidget* registrations = activeChild();
        ASSERT_TRUE(registrations && registrations->objectName() == S("frmMZSF_GHQK00_BB"));
        pressButton(registrations, "BtnQuery");
        const QString status = child<QLabel>(registrations, "StatusBar1")->text();
        EXPECT_TRUE(status.startsWith(S("[挂号次数:] ")) && status.endsWith(S("元"))) << status.toStdString();
        // The row count is compared with the view VW_SF_GHLSXX over the same day and hours.
        EXPECT_EQ(QString::number(child<QTableView>(registrations, "DBGrid1")->model()->rowCount()),
                  value(S("SELECT COUNT(*) FROM VW_SF_GHLSXX WHERE CZRQ00 = '") + day + S("' AND CZSJ00 BETWEEN '08:00:00' AND '17:00:00'")));

        // 收费员缴款统计(会计格式): the items per cashier, her column named after her.
        click(S("Action_BB_SFYJKTJ"));
        QWidget* accounts = activeChild();
        ASSERT_TRUE(accounts && accounts->objectName() == S("frmMZSF_SFYJKTJ"));
        pressButton(accounts, "BtnQuery");
        auto* items = child<QTableView>(accounts, "DBGrid1");
        // The report has a fixed set of eight item rows, while its columns depend on the cashiers:
        // the item name comes first, the total last, and the cashiers stand between.
        ASSERT_EQ(items->model()->rowCount(), 8);
        QStringList heads;
        for (int c = 0; c < items->model()->columnCount(); ++c)
            heads << items->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(heads.first(), S("项目名称"));
        EXPECT_EQ(heads.last(), S("合计"));
        EXPECT_TRUE(heads.contains(S("张敏"))) << heads.join(u'|').toStdString();
        EXPECT_TRUE(child<QPushButton>(accounts, "BtnPrint")->isEnabled());
    });
}

// The hand-in window keeps its cash advance button disabled; the dialog itself records 0 and
// 12.50, refuses a negative amount and shows the day's advances.
TEST_F(HandInReportsRoad, TheCashAdvanceDialogRecordsTheOperatorsAdvances)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_FY_JK"));
        QWidget* handIn = activeChild();
        ASSERT_TRUE(handIn && handIn->objectName() == S("frmMZSF_SFY000_Settle"));
        EXPECT_FALSE(child<QPushButton>(handIn, "BitBtn2")->isEnabled());
        // Opens the dialog once, types one amount and confirms with Alt+Q. A recorded amount
        // brings a receipt question, answered No, and the dialog closes by itself. A refused one
        // brings a message and leaves the dialog open, so Alt+C has to close it, or runModal would
        // not return.
        const auto advance = [&](const QString& typed, bool recorded) {
            nextModal([&](QDialog& dialog) {
                EXPECT_EQ(dialog.windowTitle(), S("收费员现金预交设置"));
                auto* amount = child<QLineEdit>(&dialog, "edYJJE00");
                clearEdit(amount);
                typeText(typed);
                if (recorded)
                    answer(ui::Answer::No);   // 恭喜! ... 是否要打印现金预交单收据吗?
                else
                    answer(ui::Answer::Ok);   // 现金预交金额应该不能是负值!
                press(Qt::Key_Q, Qt::AltModifier);
                if (!recorded)
                    press(Qt::Key_C, Qt::AltModifier);
            });
            // The dialog is built directly with the hand-in window as its parent, a new one for
            // each amount. The handler above has to be in place before runModal blocks.
            cashier::TfrmZYSF_SFYYJ_REG000 dialog(handIn);
            ui::runModal(dialog);
        };
        advance(S("0"), true);
        advance(S("12.50"), true);
        advance(S("-3"), false);
        EXPECT_TRUE(messages().join(u'\n').contains(S("现金预交金额应该不能是负值!")));
        // An advance of 0 counts as a record, so 0 and 12.50 make two rows; the refused -3 adds
        // none.
        EXPECT_EQ(value(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE JFLBID = 5 AND JFCZY0 = 1001")), S("2"));
        nextModal([&](QDialog& dialog) {
            // A newly opened dialog reads the advances back: 0 + 12.50 = 12.50.
            EXPECT_EQ(child<QLineEdit>(&dialog, "edYJJJE0")->text(), S("12.50")) << "本日已预交 sums both";
            press(Qt::Key_C, Qt::AltModifier);
        });
        cashier::TfrmZYSF_SFYYJ_REG000 again(handIn);
        ui::runModal(again);
    });
}

} // namespace
} // namespace his::test
