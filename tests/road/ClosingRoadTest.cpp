/*
 * Drives finance's closing windows as a user would, by menu action, key and click, and compares
 * the grids, dialogs and exported workbook with rows the fixture wrote to the database. SetUp
 * commits one cashier's morning of payments under the server's date; addHerBills adds two bills
 * for the tests on charges, and two tests register a hand-in slip first. The database work comes
 * before start(), whose lambda then holds the session. Inside it, an answer or modal handler is
 * set up before the step that raises the dialog. Amounts are kept small enough to check by hand.
 */
#include "Road.h"

#include "cashier/engine/HandIn.h"
#include "platform/core/Text.h"
#include "platform/report/Format.h"
#include "session/ChargeParameters.h"
#include "support/XlsxReader.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <map>

namespace his::test {
namespace {

// Closing the day and the month: finance keeps the voucher lines, exports the month's voucher and
// audits a cashier's cash, from the menu and from his hand-in slip.
class ClosingRoad : public Road {
protected:
    void SetUp() override
    {
        // The base fixture comes first; the rows below build on its database and on demo data such
        // as patient 910002 and cashier 1001.
        Road::SetUp();
        // The server's date rather than the workstation's clock. It dates the payments and bills,
        // and the tests mostly leave the windows' date fields as they open, so rows of another day
        // would fall outside the period.
        today = db().serverNow().date();
        db::SaveScope save(db());
        // The demo's own voucher lines make way for the ones typed here.
        save.exec(S("DELETE FROM SF_KJPZWH"));
        // A second branch, so the branch lists have an entry to leave out: in the voucher test End
        // in the line editor and Down in the export window must both land on 岚舟一院.
        save.exec(S("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) VALUES ('970114', '门诊部', '门诊部', '1')"));
        // 张敏's morning: 120 cash on an invoice, 66.50 by card, 20 paid back in cash.
        const std::tuple<int, const char*, int, const char*> rows[] = {
            {9301, "120.00", 1, "08:00:00"}, {9302, "66.50", 8, "08:30:00"}, {9303, "-20.00", 1, "09:00:00"}};
        // ZFFS00 1 is cash and 8 the card, so the cash of these rows is 120.00 - 20.00 = 100.00
        // and the 66.50 must not show up in it. Only 9303 gets JFBZ00 '1', the mark by which the
        // slip test later picks out refunds. The amounts are parsed from text and dereferenced
        // unchecked, so a new row needs a valid amount.
        for (const auto& [djh, amount, mode, time] : rows)
            save.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JZDH00, JFCZY0, CZYXM0, JFBZ00, CZYKS0) "
                        "VALUES (:djh, 910002, 0, :je, :rq, :sj, :zffs, 0, 1001, '张敏', :bz, 101)"),
                      {{S("rq"), today.toString(S("yyyyMMdd"))}, {S("djh"), djh}, {S("je"), *Money::parse(QString::fromLatin1(amount))},
                       {S("sj"), S(time)}, {S("zffs"), mode}, {S("bz"), djh == 9303 ? S("1") : S("0")}});
        // The payments above went in without an invoice number; 9301 is tied to invoice 9391 once
        // that invoice row exists.
        save.exec(S("INSERT INTO SF_PJSYQK (PJH000, PJXH00, PJZT00, PLBH00) VALUES (9391, '0009391', '0', '1')"));
        save.exec(S("UPDATE SF_BRJFB0 SET PJH000 = 9391 WHERE DJH000 = 9301"));
        save.commit();
    }
    // Presses a button by focus and Space, as the keyboard user does. A missing or disabled button
    // fails with its name, but the ASSERT leaves only this helper and the calling test goes on.
    // Dialogs raised by the button need their answers set up before the call.
    static void pressButton(QWidget* window, const char* name)
    {
        auto* b = child<QPushButton>(window, name);
        ASSERT_TRUE(b && b->isEnabled()) << name;
        b->setFocus();
        press(Qt::Key_Space);
        settle();
    }
    // Today's two bills of 张敏's own invoice item: 100.00 settled in cash at 08:00 and 30.00 charged
    // to the account at 08:10, still unsettled.
    void addHerBills()
    {
        // Needs SetUp's rows, since it ties payment 9301 to the new settlement. The invoice item
        // 7777 and the charge item 7700001 below it are new, so the column 七七化验费 in the reports
        // holds nothing but these two bills, and the expected sums don't depend on the demo's
        // charges.
        const QString day = today.toString(S("yyyyMMdd"));
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (7777, '七七化验费', '77')"));
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (7700001, '七七血糖', 7777)"));
        save.exec(S("INSERT INTO SF_JZB000 (JZDH00, BRID00, JZRQ00, JZSJ00, YBDJH0, JFLBID, FBBH00) VALUES (7700001, 910002, :rq, '08:00:00', '0', 0, 1)"),
                  {{S("rq"), day}});
        save.exec(S("UPDATE SF_BRJFB0 SET JZDH00 = 7700001 WHERE DJH000 = 9301"));
        // Per bill: number, settlement, account class, yuan, time. Bill 7700001 carries settlement
        // 7700001; bill 7700002 has settlement 0, which is what keeps it open. Reports of charges
        // therefore expect 100 + 30 = 130.00, reports of open fees 30.00 and reports of settled
        // cash 100.00. Both tuples must have the same element types, or the braced list no longer
        // compiles.
        for (const auto& [no, settlement, accountClass, amount, time] :
             {std::tuple{7700001, 7700001, 0, 100, "08:00:00"}, std::tuple{7700002, 0, 1, 30, "08:10:00"}}) {
            // One parameter set for the bill and its detail line, so the two can't differ in
            // number, amount or time. The detail statement uses only id, je, rq and sj of it.
            const db::Params p{{S("id"), no}, {S("jz"), settlement}, {S("lb"), accountClass}, {S("je"), Money::fromYuan(amount)},
                               {S("rq"), day}, {S("sj"), S(time)}};
            save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, BRID00, BRFB00, HJJE00, ZFJE00, CZYXM0, CZY000, CZRQ00, CZSJ00) "
                        "VALUES (:id, :jz, :lb, 910002, 1, :je, :je, '张敏', 1001, :rq, :sj)"),
                      p);
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMSL00, HJJE00, ZFJE00, JMJE00, KDKS00, ZXKS00, CZRQ00, CZSJ00) "
                        "VALUES (:id, :id, 7700001, '七七血糖', 1, :je, :je, 0, 101, 101, :rq, :sj)"),
                      p);
        }
        save.commit();
    }
    // The text of a grid cell: the row whose column `keyCaption` reads `key`, under `caption`.
    static QString cellOf(QTableView* grid, const QString& keyCaption, const QString& key, const QString& caption)
    {
        // Columns are found by caption, so a test survives a change in their order. The result
        // tells two cases apart: "(none)" when the row or one of the columns is missing, and an
        // empty text when the cell is there but blank.
        QAbstractItemModel* m = grid->model();
        int keyColumn = -1, column = -1;
        for (int c = 0; c < m->columnCount(); ++c) {
            // A hidden column may bear the same caption; only what the user can see counts. Among
            // visible columns with equal captions the last one wins.
            if (grid->isColumnHidden(c))
                continue;
            const QString title = m->headerData(c, Qt::Horizontal).toString();
            keyColumn = title == keyCaption ? c : keyColumn;
            column = title == caption ? c : column;
        }
        for (int r = 0; keyColumn >= 0 && column >= 0 && r < m->rowCount(); ++r)
            if (m->index(r, keyColumn).data().toString().trimmed() == key)
                return m->index(r, column).data().toString();
        return S("(none)");
    }
    static void chooseByKeys(QComboBox* list, const QString& text)
    {
        list->setFocus();
        // Steps towards the entry one key at a time, for example two Downs from index 0 to index
        // 2. A text that isn't in the list gives target -1 and leaves the selection as it was, so
        // the caller notices only through its later checks. The loop relies on each key moving the
        // selection; a list that ignores the arrows would never end it.
        for (int target = list->findText(text); target >= 0 && list->currentIndex() != target;)
            press(list->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        settle();
    }
    static void typeInto(QWidget* edit, const QString& text)
    {
        // Selects and deletes the old content first, so the text replaces it instead of being
        // added to it. An empty text just clears the edit. There is no settle() here; a caller
        // that depends on queued events calls it.
        edit->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
        typeText(text);
    }
    // For a single whole number from SQL without parameters; besides counts it also reads a flag
    // such as JDBZ00.
    qint64 count(const char* sql) { return db().queryValue(S(sql)).toInt(); }
    QDate today;
};

// Two lines typed by keys (an order "1a" refused and corrected), a third deleted; the export
// window computes the day's voucher, a cancelled save writes nothing, the saved workbook is read back.
TEST_F(ClosingRoad, VoucherLinesAreKeptAndTheVoucherExported)
{
    QTemporaryDir dir;
    // An ASSERT that fails inside this lambda returns from the lambda only, not from the test
    // body. The same holds for the lambdas handed to nextModal.
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_SF_KJPZWH"));
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == u"Frm_KJPZJSWH");
        EXPECT_EQ(w->windowTitle(), S("会计凭证项目计算方法维护"));
        auto* save = child<QPushButton>(w, "TBtnSave");
        EXPECT_FALSE(save->isEnabled());
        // Enters one voucher line from Add to Alt+S. It can only start while no line is being
        // edited, since Add is disabled during an edit and pressButton would fail. Whether the
        // save succeeded is left to the caller, because one of the calls is meant to be refused.
        const auto addLine = [&](const char* item, const char* subject, const char* order, bool credit, const QString& sql) {
            pressButton(w, "TBtnAdd");
            EXPECT_TRUE(save->isEnabled());
            EXPECT_FALSE(child<QPushButton>(w, "TBtnAdd")->isEnabled());
            // The first text is typed without setting the focus, so it relies on Add having put
            // the cursor here.
            EXPECT_EQ(focused(), child<QLineEdit>(w, "Edt_TJXM00"));
            typeText(S(item));
            typeInto(child<QLineEdit>(w, "Edt_KJKM00"), S(subject));
            typeInto(child<QLineEdit>(w, "Edt_PZZY00"), S("门诊收费收入"));
            typeInto(child<QLineEdit>(w, "Edt_XH0000"), S(order));
            auto* branch = child<QComboBox>(w, "edYYJC00");
            branch->setFocus();
            // End takes the last entry of the list; the added branch 门诊部 would be a candidate for
            // that place if it were offered.
            press(Qt::Key_End);
            EXPECT_EQ(branch->currentText(), S("岚舟一院")) << "门诊部 takes no part";
            if (credit) {
                child<QComboBox>(w, "ComboBox2")->setFocus();
                // One step down from the preset side makes it a credit line, stored as JDBZ00 = 1,
                // which is checked below for order 2.
                press(Qt::Key_Down);
            }
            typeInto(child<QPlainTextEdit>(w, "Memo1"), sql);
            press(Qt::Key_S, Qt::AltModifier);
            settle();
        };
        // The day's cash of this road's payments, in total and by the department it was taken in.
        const QString debit = S("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE JFRQ00 BETWEEN :KSRQ00 AND :JSRQ00 AND ZFFS00 = 1 "
                                "AND DJH000 BETWEEN 9301 AND 9309");
        // Gives a department with each amount. All payments of this road carry CZYKS0 101, so one
        // row comes out, 101 with 100, and the workbook shows these as E3 and D3.
        const QString credit = S("SELECT CZYKS0, SUM(JFJE00) FROM SF_BRJFB0 WHERE JFRQ00 BETWEEN :KSRQ00 AND :JSRQ00 AND ZFFS00 = 1 "
                                 "AND DJH000 BETWEEN 9301 AND 9309 GROUP BY CZYKS0");
        addLine("门诊现金", "1001", "1", false, debit);
        ASSERT_EQ(count("SELECT COUNT(*) FROM SF_KJPZWH"), 1) << messages().join(u'\n').toStdString();
        EXPECT_FALSE(save->isEnabled());

        // An order that is no number: the error form, nothing stored, the input kept for a correction.
        nextModal([&](QDialog& error) {
            EXPECT_EQ(error.windowTitle(), S("错误"));
            press(Qt::Key_Escape);
        });
        addLine("科室收入", "5001", "1a", true, credit);
        EXPECT_EQ(count("SELECT COUNT(*) FROM SF_KJPZWH"), 1);
        EXPECT_TRUE(save->isEnabled());
        // The window is still editing the refused line, so only the order is replaced and the save
        // repeated. Calling addLine again would fail at the disabled Add button.
        typeInto(child<QLineEdit>(w, "Edt_XH0000"), S("2"));
        press(Qt::Key_S, Qt::AltModifier);
        settle();
        ASSERT_EQ(count("SELECT COUNT(*) FROM SF_KJPZWH"), 2) << messages().join(u'\n').toStdString();
        EXPECT_EQ(count("SELECT JDBZ00 FROM SF_KJPZWH WHERE XH0000 = 2"), 1);
        // The list shows the branch by name, while the line stores its number.
        EXPECT_EQ(db().queryValue(S("SELECT YYID00 FROM SF_KJPZWH WHERE XH0000 = 2")).toString(), S("100001"));

        addLine("作废行", "9999", "3", false, S("SELECT 1"));
        ASSERT_EQ(count("SELECT COUNT(*) FROM SF_KJPZWH"), 3);
        auto* grid = child<QTableView>(w, "DBGridEh1");
        grid->setFocus();
        // Ctrl+End moves to the last row, which should be the line of order 3. The edit is checked
        // to show it before the delete, so that a wrong row doesn't go unnoticed.
        press(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(child<QLineEdit>(w, "Edt_TJXM00")->text(), S("作废行"));
        // Two message boxes follow each other on one press of the button, so the answers are set
        // up in that order.
        answer(ui::Answer::Yes);   // 您确定要删除吗？
        answer(ui::Answer::Ok);    // 删除成功!
        pressButton(w, "TBtnDel");
        EXPECT_EQ(count("SELECT COUNT(*) FROM SF_KJPZWH"), 2);
        EXPECT_TRUE(messages().contains(S("会计凭证项目计算方法维护|删除成功!"))) << messages().join(u'\n').toStdString();
        w->close();
        settle();

        click(S("Action_SF_KJPZDC"));
        QWidget* x = activeChild();
        ASSERT_TRUE(x && x->objectName() == u"FrmMZSF_KJPZ00");
        auto* exportButton = child<QPushButton>(x, "BitBtn2");
        EXPECT_FALSE(exportButton->isEnabled()) << "nothing to export before a statistic";
        // No branch chosen: only the warning.
        answer(ui::Answer::Ok);
        pressButton(x, "TBtnQuery");
        EXPECT_TRUE(messages().contains(S("会计凭证导出|请选择统计医院！")));
        auto* branch = child<QComboBox>(x, "EcmbYY");
        branch->setFocus();
        // No branch is selected yet, so one Down reaches the first entry.
        press(Qt::Key_Down);
        EXPECT_EQ(branch->currentText(), S("岚舟一院"));
        pressButton(x, "TBtnQuery");
        auto* entries = child<QTableView>(x, "DBGridEh1");
        // One entry per voucher line: the debit statement yields a single sum and the credit
        // statement a single department.
        ASSERT_EQ(entries->model()->rowCount(), 2) << messages().join(u'\n').toStdString();
        EXPECT_EQ(entries->model()->headerData(2, Qt::Horizontal).toString(), S("借方金额"));
        EXPECT_EQ(count("SELECT COUNT(*) FROM SF_KJPZ00_TEMP"), 0);

        // A cancelled save dialog writes nothing and says so.
        nextModal([&](QDialog& d) {
            EXPECT_TRUE(qobject_cast<QFileDialog*>(&d));
            press(Qt::Key_Escape);
        });
        // The first dialog is the file dialog, handled above; this answer is for the notice that
        // comes after it.
        answer(ui::Answer::Ok);
        pressButton(x, "BitBtn2");
        EXPECT_TRUE(messages().contains(S("提示|导出已取消"))) << messages().join(u'\n').toStdString();
        // Checked here because the successful export further down does produce this message.
        EXPECT_FALSE(messages().contains(S("提示|导出数据完成")));
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

        const QString path = dir.filePath(S("voucher.xlsx"));
        nextModal([&](QDialog& d) {
            auto* files = qobject_cast<QFileDialog*>(&d);
            ASSERT_TRUE(files);
            // value(0) gives an empty text when nothing is suggested, so the check fails instead
            // of reading past the end of the list.
            EXPECT_TRUE(files->selectedFiles().value(0).contains(S("岚舟一院导出门诊凭证："))) << files->selectedFiles().value(0).toStdString();
            // fileNameEdit is the name edit of Qt's own file dialog; a native dialog of the
            // platform has no such child. The full path typed there replaces the suggested name
            // and sends the file to the temporary directory.
            auto* name = files->findChild<QLineEdit*>(S("fileNameEdit"));
            ASSERT_TRUE(name);
            typeInto(name, path);
            press(Qt::Key_Return);
        });
        answer(ui::Answer::Ok);
        pressButton(x, "BitBtn2");
        EXPECT_TRUE(messages().contains(S("提示|导出数据完成"))) << messages().join(u'\n').toStdString();
        // Row 1 holds the column names, row 2 the debit line and row 3 the credit line. The amount
        // in C2 is expected as a text cell, "100", not as a number.
        const XlsxSheet sheet = readXlsx(path);
        EXPECT_EQ(sheet.text(S("A1")), S("PZZY00"));
        EXPECT_EQ(sheet.text(S("C1")), S("JFJE00"));
        EXPECT_EQ(sheet.text(S("E1")), S("BMBH00"));
        EXPECT_EQ(sheet.text(S("B2")), S("1001"));
        EXPECT_EQ(sheet.text(S("C2")), S("100")) << "120 cash less the 20 paid back";
        EXPECT_TRUE(sheet.isText(S("C2")));
        EXPECT_EQ(sheet.text(S("D3")), S("100"));
        EXPECT_EQ(sheet.text(S("E3")), S("101"));
        x->close();
    });
}

// 张敏 hands in; the audit from the menu shows her cash by receipt kind and the cash to hand in.
TEST_F(ClosingRoad, TheCashAuditFromTheMenu)
{
    QString sheet;
    {
        db::SaveScope save(db());
        cashier::HandInSettings s;
        // The slip is registered as of 09:25, after the last of the three payments at 09:00. If it
        // is refused, the ASSERT leaves the test before the commit and before any window opens.
        const cashier::Registered r =
            cashier::registerHandIn(db(), s, 1001, S("张敏"), cashier::cashierById(db(), 1001), today, S("09:25:00"), S("5001001"));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        sheet = r.sheet;
        // The sheet's information is its daily report, not the sheet template.
        save.exec(S("DELETE FROM XT_XTCS00 WHERE NAME00 = 'SF_JKDSFSYFR3XS'"));
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('SF_JKDSFSYFR3XS', 'N')"));
        save.exec(S("DELETE FROM XT_XTCS00 WHERE NAME00 = 'SF_MZJKDGS0'"));
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('SF_MZJKDGS0', '3')"));
        save.commit();
    }
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_BB_XJSRSHB"));
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == u"frmZYSF_XJSRRBB_KJPZ00");
        EXPECT_EQ(w->windowTitle(), S("收费员现金收入审核表"));
        auto* cashier = child<QComboBox>(w, "edCZY000");
        EXPECT_EQ(cashier->currentText(), S("陈会计_5001")) << "the operator himself";
        EXPECT_GT(cashier->count(), 1) << "the report mode lists the cashiers";
        // The whole day, so the payments of 08:00 to 09:00 are inside the period at whatever time
        // the test runs.
        child<QTimeEdit>(w, "edFromTime")->setTime(QTime(0, 0));
        child<QTimeEdit>(w, "edToTime")->setTime(QTime(23, 59, 59));
        // With the name cleared the query runs for all cashiers, and the box then says so. The
        // grid gets a column per cashier, which is why the column is looked up by 张敏's name below.
        typeInto(cashier->lineEdit(), QString());
        EXPECT_FALSE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        pressButton(w, "BtnQuery");
        EXPECT_EQ(cashier->currentText(), S("所有收费员"));
        auto* grid = child<QTableView>(w, "DBGrid1");
        ASSERT_GT(grid->model()->rowCount(), 0) << messages().join(u'\n').toStdString();
        int column = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c) && grid->model()->headerData(c, Qt::Horizontal).toString() == S("张敏"))
                column = c;
        ASSERT_GE(column, 0);
        QStringList items;
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            items << grid->model()->index(r, 2).data().toString();
            if (grid->model()->index(r, 2).data().toString() == S("实交现金")) {
                // Her cash of the day, this road's and the demo's: refunds in, card and advances out.
                const Money cash = db().queryValue(S("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE JFCZY0 = 1001 AND ZFFS00 = 1 "
                                                     "AND JFLBID <> 5 AND JFRQ00 = :d"),
                                                   {{S("d"), today.toString(S("yyyyMMdd"))}})
                                       .toMoney();
                EXPECT_EQ(grid->model()->index(r, column).data().toString(), report::formatMoney(cash, S("#,##0.00")));
            }
        }
        EXPECT_TRUE(items.contains(S("票据退款"))) << items.join(u',').toStdString();
        EXPECT_TRUE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        // A changed period closes the result.
        child<QDateEdit>(w, "edFromDate")->setDate(today.addDays(-1));
        EXPECT_FALSE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        w->close();
        settle();

    });
}

// Finance opens the information of 张敏's unconfirmed hand-in slip by keys; with slips of format
// "3" it is her cash audit over the slip's period, the period and the cashier locked.
TEST_F(ClosingRoad, TheCashAuditOpensFromAFormat3HandInSlip)
{
    QString sheet;
    {
        db::SaveScope save(db());
        cashier::HandInSettings s;
        const cashier::Registered r =
            cashier::registerHandIn(db(), s, 1001, S("张敏"), cashier::cashierById(db(), 1001), today, S("09:25:00"), S("5001001"));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        sheet = r.sheet;
        // Committed together with the slip, before the session starts, so the window opened from
        // the slip finds format "3" in force.
        save.exec(S("DELETE FROM XT_XTCS00 WHERE NAME00 = 'SF_MZJKDGS0'"));
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('SF_MZJKDGS0', '3')"));
        save.commit();
    }
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_MZ_JKQR00"));
        QWidget* confirm = activeChild();
        ASSERT_TRUE(confirm && confirm->objectName() == u"frmMZSF_SFYJKQR");
        child<QWidget>(confirm, "RadioButton2")->setFocus();
        press(Qt::Key_Space);
        settle();
        auto* slips = child<QTableView>(confirm, "DBGrid1");
        // The slip is found by its number in column 0, since the demo may list others; -1 means it
        // isn't there and stops the test before a wrong slip is opened.
        int row = -1;
        for (int r = 0; r < slips->model()->rowCount(); ++r)
            if (slips->model()->index(r, 0).data().toString() == sheet)
                row = r;
        ASSERT_GE(row, 0) << sheet.toStdString();
        slips->setFocus();
        slips->selectRow(row);
        settle();
        answer(ui::Answer::No);   // 是否要预览作废发票清单吗?
        pressButton(confirm, "btnDetail");
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == u"frmZYSF_XJSRRBB_KJPZ00") << messages().join(u'\n').toStdString();
        auto* cashier = child<QComboBox>(w, "edCZY000");
        EXPECT_FALSE(cashier->isEnabled());
        EXPECT_TRUE(cashier->currentText().contains(S("张敏"))) << cashier->currentText().toStdString();
        for (const char* locked : {"edFromDate", "edFromTime", "edToDate", "edToTime"})
            EXPECT_FALSE(child<QWidget>(w, locked)->isEnabled()) << locked;
        // Without a query button the grid has to be filled on opening, so it is read below without
        // any query.
        EXPECT_FALSE(child<QPushButton>(w, "BtnQuery")->isVisible());
        // The one cashier's amounts under "金额" hold the cash the slip marked: the cash taken less
        // the cash paid back.
        auto* grid = child<QTableView>(w, "DBGrid1");
        int column = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c) && grid->model()->headerData(c, Qt::Horizontal).toString() == S("金额"))
                column = c;
        ASSERT_GE(column, 0) << messages().join(u'\n').toStdString();
        // Sums the cash payments that carry this slip's number; the text passed in narrows the
        // condition. An empty text gives the net cash with the refunds already taken off: this
        // road's rows alone make 120 - 20 = 100, and -20 with the refund condition.
        const auto marked = [&](const char* which) {
            return db().queryValue(S("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE JKBID0 = :jk AND ZFFS00 = 1 AND JFLBID <> 5") + S(which),
                                   {{S("jk"), sheet.toLongLong()}})
                .toMoney();
        };
        const Money cash = marked(""), refunds = marked(" AND JFBZ00 = '1'");
        // Both amounts must differ from zero, or the comparisons below could pass on a slip that
        // marked nothing.
        ASSERT_GT(cash, Money());
        ASSERT_LT(refunds, Money()) << "the slip marked a refund";
        // Keyed by the item name in column 2. An item missing from the grid reads as an empty
        // text, which equals no formatted amount, so its absence fails the test.
        std::map<QString, QString> shown;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            shown[grid->model()->index(r, 2).data().toString()] = grid->model()->index(r, column).data().toString();
        EXPECT_EQ(shown[S("实交现金")], report::formatMoney(cash, S("#,##0.00")));
        EXPECT_EQ(shown[S("票据退款")], report::formatMoney(refunds, S("#,##0.00")));
    });
}

// Finance spreads the day's takings per cashier, by charge date and by hand-in, from the menu.
TEST_F(ClosingRoad, TheChargeDistributionSpreadsEachCashiersTakings)
{
    addHerBills();
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_YB_SFYMXBB"));
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == u"frmMZSF_SFYMX0_BB");
        EXPECT_EQ(w->windowTitle(), S("门诊收费分布日报表"));
        child<QTimeEdit>(w, "edFromTime")->setTime(QTime(0, 0));
        child<QTimeEdit>(w, "edToTime")->setTime(QTime(23, 59, 59));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        auto* grid = child<QTableView>(w, "DBGridEh1");
        ASSERT_GT(grid->model()->rowCount(), 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(grid->model()->index(0, 2).data().toString(), S(" 合计 ")) << "the total row first";
        // Both her bills were charged today; the total row holds them too.
        EXPECT_EQ(cellOf(grid, S("操作员"), S("张敏"), S("七七化验费")), S("130.00"));
        EXPECT_EQ(cellOf(grid, S("操作员"), S("合计"), S("七七化验费")), S("130.00"));
        EXPECT_TRUE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        // By hand-in the accounting display is off and the class list offers "记账".
        press(Qt::Key_B, Qt::AltModifier);
        settle();
        EXPECT_TRUE(child<QRadioButton>(w, "RadioButton2")->isChecked());
        EXPECT_FALSE(child<QRadioButton>(w, "ckHSXM")->isEnabled());
        EXPECT_EQ(child<QComboBox>(w, "edZFLBMC")->itemText(2), S("记账"));
        EXPECT_EQ(grid->model()->rowCount(), 0) << "the mode closes the result";
        EXPECT_FALSE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        // Enter on a cashier takes her department into the department box.
        typeInto(child<QComboBox>(w, "edCZY000")->lineEdit(), S("张敏"));
        press(Qt::Key_Return);
        settle();
        // The expected department is read from the view, so the test doesn't depend on the demo's
        // name for it. An empty one is ruled out first, as it would match a box that was never
        // filled.
        const QString dept = db().queryValue(S("SELECT BMMC00 FROM VW_SF_YGBM00 WHERE YGBH00 = 1001")).toString().trimmed();
        ASSERT_FALSE(dept.isEmpty());
        EXPECT_EQ(child<QComboBox>(w, "edZXKSMC")->currentText(), dept);
    });
}

// The fees still open at a moment: the account bill is listed, the settled one is not; the
// summary puts its totals row first.
TEST_F(ClosingRoad, TheUnsettledFeesAtAMomentListTheOpenBill)
{
    addHerBills();
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_CX_WJSQKCX"));
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == u"FrmMZSF_WJSFYCX");
        EXPECT_FALSE(child<QWidget>(w, "edToDate")->isVisible()) << "one moment";
        // 08:05 lies between the two bills: the one of 08:00 is settled and the one of 08:10
        // doesn't exist yet at that moment.
        child<QTimeEdit>(w, "edFromTime")->setTime(QTime(8, 5));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        auto* grid = child<QTableView>(w, "DBGridEh1");
        ASSERT_GT(grid->model()->rowCount(), 0) << messages().join(u'\n').toStdString();
        // An empty text rather than "(none)": the column and the total row must be there, with
        // nothing in the cell.
        EXPECT_EQ(cellOf(grid, S("日期"), S("合计"), S("七七化验费")), QString()) << "at 08:05 her account bill was not charged yet";
        child<QTimeEdit>(w, "edFromTime")->setTime(QTime(23, 59, 59));
        // Changing the moment invalidates the result, so printing stays off until the next query.
        EXPECT_FALSE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        // Only the open bill of 08:10 counts, hence 30.00 and not 130.00.
        EXPECT_EQ(cellOf(grid, S("日期"), S("合计"), S("七七化验费")), S("30.00"));
        EXPECT_TRUE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        w->close();
        settle();

        click(S("Action_CX_WJSFYHZ"));
        w = activeChild();
        ASSERT_TRUE(w && w->objectName() == u"FrmMZSF_WJSFYHZ");
        // The end of the day again, so that this window includes the 08:10 bill too.
        child<QTimeEdit>(w, "edFromTime")->setTime(QTime(23, 59, 59));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        grid = child<QTableView>(w, "DBGridEh1");
        ASSERT_GT(grid->model()->rowCount(), 0) << messages().join(u'\n').toStdString();
        EXPECT_EQ(grid->model()->index(0, 0).data().toString(), S("合计"));
        EXPECT_EQ(cellOf(grid, S("费别名称"), S("合计"), S("七七化验费")), S("30.00"));
    });
}

// The income by cashier and category asks for a category first; her cash bill counts under "现金".
TEST_F(ClosingRoad, TheIncomeClassSummaryCountsHerSettledCashBill)
{
    addHerBills();
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_TJ_SRFLHZ"));
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == u"frmMZSF_SRFLHZ_TJ0000");
        child<QTimeEdit>(w, "edFromTime")->setTime(QTime(0, 0));
        child<QTimeEdit>(w, "edToTime")->setTime(QTime(23, 59, 59));
        // For the warning: the first query runs without a category, is refused and puts the cursor
        // into the category box.
        answer(ui::Answer::Ok);
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        EXPECT_TRUE(messages().join(u'\n').contains(S("请先输入统计类别的名称后再进行统计!"))) << messages().join(u'\n').toStdString();
        auto* category = child<QComboBox>(w, "edTJLBMC");
        EXPECT_TRUE(category->hasFocus());
        chooseByKeys(category, S("现金"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        auto* grid = child<QTableView>(w, "DBGridEh1");
        EXPECT_EQ(cellOf(grid, S("操作员"), S("张敏"), S("七七化验费")), S("100.00")) << messages().join(u'\n').toStdString();
        chooseByKeys(category, S("记账单"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        // Bill 7700002 has settlement 0 and so isn't income yet. Its absence may show as a missing
        // row or column or as a blank cell, and both are accepted.
        const QString account = cellOf(grid, S("操作员"), S("张敏"), S("七七化验费"));
        EXPECT_TRUE(account.isEmpty() || account == u"(none)") << "the account bill is not settled: " << account.toStdString();
        w->close();
        settle();

        click(S("Action_TJ_BRLBSRTJB"));
        w = activeChild();
        ASSERT_TRUE(w && w->objectName() == u"frmMZSF_BRLBSRTJB");
        EXPECT_TRUE(child<QRadioButton>(w, "ckALL")->isChecked());
        child<QTimeEdit>(w, "edFromTime")->setTime(QTime(0, 0));
        child<QTimeEdit>(w, "edToTime")->setTime(QTime(23, 59, 59));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        grid = child<QTableView>(w, "DBGridEh1");
        ASSERT_GT(grid->model()->rowCount(), 0) << messages().join(u'\n').toStdString();
        // The totals row is recognised by the text "99" in column 0, not by a caption. The search
        // runs down from the first row, which the row count check above guarantees to exist.
        EXPECT_FALSE(grid->model()->match(grid->model()->index(0, 0), Qt::DisplayRole, S("99"), 1, Qt::MatchExactly).isEmpty())
            << "the totals row";
        EXPECT_TRUE(child<QPushButton>(w, "BtnPrint")->isEnabled());
    });
}

} // namespace
} // namespace his::test
