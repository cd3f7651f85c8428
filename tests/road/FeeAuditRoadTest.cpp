/*
 * Runs the finance reports over a small set of today's charges and checks that the same money
 * comes out right in each: gross, net of a refund, by reason of change and by the patient's unit.
 * The fixture stores the charges before the program starts; the tests then log in as 5001, open
 * the windows from their menu actions and query with Alt+U. Other charges of the demo data appear
 * in the same results, so amounts are picked out by names and keys that belong to this fixture.
 * The second test also changes the user group's rights, before the login and again while the
 * program runs.
 */
#include "Road.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "printing/ui/GridFooterRow.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "reports/ui/FeeAuditWindows.h"
#include "reports/ui/TfrmZYSF_SRCUBE_FX0000.h"
#include "reports/ui/TfrmZYSF_ZYBRFY_TJ0000.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QBarSeries>
#include <QChart>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QTimeEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

namespace his::test {
namespace {

// Finance audits today's charges of the eighth hospital's department: patient 8801 (a member of
// unit 甲单位) pays a drug of 30.00 and a test of 50.00 with a discount of 5.00; patient 8802 a
// test of 20.00 refunded later the same day.
class FeeAuditRoad : public Road {
protected:
    // Builds the keys from the bottom up: department, invoice classes, items, unit, patients,
    // bills and bill lines. The lines add up to 30 + 50 + 20 - 20 = 80.
    void SetUp() override
    {
        Road::SetUp();
        // The server's date, used for every bill and line, so that the charges fall into a report
        // period of today.
        const QString today = db().serverNow().date().toString(S("yyyyMMdd"));
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00) VALUES (8801, '八院内科', '8801', '1', :h)"),
                  {{S("h"), hospital}});
        save.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (8801, '八院西药', '01'), (8802, '八院化验', '88')"));
        // The drug belongs to invoice class 8801 and the test to 8802, which places them under
        // different subtotals in the recheck.
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID, DW0000) VALUES (8800001, '八院阿莫西林', 8801, '盒'), "
                    "(8800002, '八院血常规', 8802, '次')"));
        save.exec(S("INSERT INTO BM_TYDWB0 (DWID00, DWMC00, DWBH00, SFYX00) VALUES (8801, '八院甲单位', 'J88', 'Y')"));
        // Only the first patient has a unit; the second has none, so his charge and refund must
        // not show up in the unit report.
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00, TYDWID) VALUES (8801, 'R8801', '周八一', '男', 1, 8801), "
                    "(8802, 'R8802', '周八二', '女', 1, NULL)"));
        // The first bill totals 80 but is paid with 75: the discount of 5 lies between the two.
        // Reports that show the gross amount must give 80.
        save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, BRID00, HJJE00, ZFJE00, JZJE00, GFJE00, CZYXM0, CZRQ00, CZSJ00) VALUES "
                    "(8800001, 8800001, 0, 8801, 80, 75, 0, 0, '陈会计', :d, '09:00:00'), "
                    "(8800002, 8800002, 0, 8802, 20, 20, 0, 0, '陈会计', :d, '09:30:00')"),
                  {{S("d"), today}});
        // The refund is a bill of its own with a negative total that names the bill it reverses in
        // CXDJH0.
        save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, BRID00, HJJE00, CXDJH0, CXPJR0, CZYXM0, CZRQ00, CZSJ00) VALUES "
                    "(8800003, 0, 0, 8802, -20, 8800002, '陈会计', '陈会计', :d, '10:00:00')"),
                  {{S("d"), today}});
        // Each entry holds bill, line, item, amount in yuan, cancel mark, reduction mark and
        // reduced amount. The refunded line is marked T and its negative counterpart C; the others
        // carry Z.
        const std::tuple<qint64, qint64, qint64, int, const char*, const char*, int> lines[] = {
            {8800001, 8800001, 8800001, 30, "Z", "", 0}, {8800001, 8800002, 8800002, 50, "Z", "2", 5},
            {8800002, 8800003, 8800002, 20, "T", "", 0}, {8800003, 8800004, 8800002, -20, "C", "", 0}};
        // The price is the amount without its sign and the quantity carries the sign: -20 becomes
        // 20.00 times -1, so price times quantity still gives the line's amount.
        for (const auto& [bill, id, item, amount, mark, reduction, reduced] : lines)
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, KDKS00, "
                        "ZXKS00, CXBZ00, JMBZ00, JMJE00, JMSHR0, CZRQ00, CZSJ00) VALUES (:b, :id, :xm, (SELECT XMMC00 FROM BM_YYSFXM "
                        "WHERE SFXMID = :xm), '次', :dj, :sl, :hj, :hj, 0, 8801, 8801, :cx, :jm, :jmje, '陈会计', :d, '09:00:00')"),
                      {{S("b"), bill}, {S("id"), id}, {S("xm"), item}, {S("dj"), Money::fromYuan(qAbs(amount))},
                       {S("sl"), amount < 0 ? -1 : 1}, {S("hj"), Money::fromYuan(amount)}, {S("cx"), S(mark)}, {S("jm"), S(reduction)},
                       {S("jmje"), Money::fromYuan(reduced)}, {S("d"), today}});
        save.commit();
    }
    static QString cell(QTableView* grid, int row, int column) { return grid->model()->index(row, column).data().toString(); }
    // Gives the first row whose shown text equals the wanted one exactly, or -1; callers must
    // check for that before using the row as an index.
    static int rowOf(QAbstractItemModel* m, int column, const QString& text)
    {
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, column).data().toString() == text)
                return r;
        return -1;
    }
    // The special print's sheet window shown and closed by Escape.
    void sheetOfNextModal(bool* shown)
    {
        // The handler writes through the pointer when the dialog opens, so the caller's flag has
        // to live until then. Escape is pressed whatever the dialog is, so a wrong one does not
        // hold up the test.
        nextModal([shown](QDialog& w) {
            *shown = qobject_cast<printing::TfrmPrintGrid*>(&w) != nullptr;
            press(Qt::Key_Escape);
        });
    }
    // Adds one money field over those rows of the window's query result whose key field matches.
    // It reads the result, not the grid, so the order of columns does not matter. Without a
    // matching row the sum is zero.
    Money sumOf(const reports::ReportWindow* w, const char* field, const char* keyField, const char* key)
    {
        Money m;
        for (const db::Row& r : w->result().rows)
            if (r.str(QString::fromLatin1(keyField)).trimmed() == S(key))
                m += r.money(QString::fromLatin1(field));
        return m;
    }
};

// Goes through five report windows one after the other in a single login, closing each with Alt+X
// before the next is opened.
TEST_F(FeeAuditRoad, RecheckAnalysisChangesItemsAndUnitsByKeys)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        // The recheck: the drug under its subtotal, the total of every line, the special print.
        auto* recheck = qobject_cast<reports::TfrmMZSF_SRFH00_TJ0000*>(openWindow("Action_SR_FHTJ", "frmMZSF_SRFH00_TJ0000"));
        ASSERT_TRUE(recheck);
        // The special print needs a result: it is off before the query, on after it and off again
        // once the period changes.
        EXPECT_FALSE(recheck->btnTSPrint->isEnabled());
        press(Qt::Key_U, Qt::AltModifier);
        EXPECT_EQ(sumOf(recheck, "ZJE000", "XMMC00", "八院阿莫西林"), Money::fromYuan(30));
        EXPECT_EQ(sumOf(recheck, "ZJE000", "XMMC00", "八院血常规"), Money::fromYuan(50));
        // The result carries subtotal and total rows beside the items. The total is compared with
        // the two subtotals rather than with a fixed figure, because it covers other charges as
        // well.
        EXPECT_EQ(sumOf(recheck, "ZJE000", "FPXMMC", "总计"), sumOf(recheck, "ZJE000", "FPXMMC", "药品小计") +
                                                                   sumOf(recheck, "ZJE000", "FPXMMC", "医疗小计"));
        ASSERT_TRUE(recheck->btnTSPrint->isEnabled());
        bool shown = false;
        sheetOfNextModal(&shown);
        press(Qt::Key_T, Qt::AltModifier);
        EXPECT_TRUE(shown);
        recheck->edFromDate->setFocus();
        // Down in the date field steps the start date back, so the result on screen no longer
        // belongs to the period shown.
        press(Qt::Key_Down);
        EXPECT_FALSE(recheck->btnTSPrint->isEnabled()) << "a period change closes the result";
        press(Qt::Key_X, Qt::AltModifier);

        // The analysis: the department's amount of today, its chart, and the stop.
        auto* cube = qobject_cast<reports::TfrmZYSF_SRCUBE_FX0000*>(openWindow("Action_TJ_DTFX", "frmZYSF_SRCUBE_FX0000"));
        ASSERT_TRUE(cube);
        press(Qt::Key_U, Qt::AltModifier);
        // The row found in the grid is also used as the index into the pivot's cells, so both must
        // keep their rows in the same order.
        const int dept = rowOf(cube->DecisionGrid1->model(), 0, S("八院内科"));
        ASSERT_GE(dept, 0);
        EXPECT_EQ(cube->pivot().cells[size_t(dept)].back(), Money::fromYuan(80)) << "30 + 50 + 20 - 20";
        // The department moved to the columns by its key: its column holds the same amount, the day
        // it displaced goes to the rows.
        cube->PivotRows->setFocus();
        cube->PivotRows->setCurrentRow(0);
        // Ctrl+Right sends the selected row field to the columns. The department becomes the
        // column field and the operation date takes its place among the rows, after the doctor.
        press(Qt::Key_Right, Qt::ControlModifier);
        EXPECT_EQ(cube->layoutChosen().column, S("科室"));
        EXPECT_EQ(cube->layoutChosen().rows, (QStringList{S("医生"), S("操作日期")}));
        const int deptColumn = int(cube->pivot().columns.indexOf(S("八院内科")));
        ASSERT_GE(deptColumn, 0);
        // The two row fields fill the grid's first two columns, so the pivot's column n stands at
        // n + 2.
        EXPECT_EQ(cube->DecisionGrid1->horizontalHeaderItem(2 + deptColumn)->text(), S("八院内科"));
        // The last row of cells holds the department's amount over all rows, so it must equal the
        // 80 found when the department was a row.
        EXPECT_EQ(cube->pivot().cells.back()[size_t(deptColumn)], Money::fromYuan(80));
        press(Qt::Key_C, Qt::AltModifier);
        EXPECT_EQ(cube->PageControl1->currentIndex(), 1);
        EXPECT_FALSE(cube->chart()->series().isEmpty());
        // In this window Alt+T stops the analysis and empties both the grid and the chart.
        press(Qt::Key_T, Qt::AltModifier);
        EXPECT_EQ(cube->DecisionGrid1->rowCount(), 0);
        EXPECT_TRUE(cube->chart()->series().isEmpty());
        press(Qt::Key_X, Qt::AltModifier);

        // The change audit: a reason first, then the day's discount and refund.
        auto* audit = qobject_cast<reports::FeeChangeWindow*>(openWindow("Action_TJ_YH", "frmZYSF_FYYHTJ"));
        ASSERT_TRUE(audit);
        // Queried without a reason, the window only shows a message, which this answer closes.
        answer(ui::Answer::Ok);
        press(Qt::Key_U, Qt::AltModifier);
        EXPECT_TRUE(messages().join(u'\n').contains(S("请先输入变动原因再进行查询!")));
        audit->combo(S("edBDYY00"))->setFocus();
        typeText(S("费用优惠"));
        press(Qt::Key_U, Qt::AltModifier);
        // For a discount the report gives the amount taken off, 5, not the 50 of the line it was
        // taken from.
        EXPECT_EQ(sumOf(audit, "HJJE00", "BRXM00", "周八一"), Money::fromYuan(5));
        audit->combo(S("edBDYY00"))->setFocus();
        // Selects the previous reason so that the typing replaces it; otherwise the new text would
        // be added to the old.
        press(Qt::Key_A, Qt::ControlModifier);
        typeText(S("费用退款"));
        press(Qt::Key_U, Qt::AltModifier);
        // A refund is reported with its negative sign, while a discount or a reduction comes out
        // positive.
        EXPECT_EQ(sumOf(audit, "HJJE00", "BRXM00", "周八二"), Money::fromYuan(-20));
        // The demo's refund (a B超 of 60.00) and its reduction of 20.00.
        EXPECT_EQ(sumOf(audit, "HJJE00", "BRXM00", "稽核示例丙"), Money::fromYuan(-60));
        audit->combo(S("edBDYY00"))->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        typeText(S("费用减免"));
        press(Qt::Key_U, Qt::AltModifier);
        EXPECT_EQ(sumOf(audit, "HJJE00", "BRXM00", "稽核示例甲"), Money::fromYuan(20));
        press(Qt::Key_X, Qt::AltModifier);

        // The charge items: the discounted test on a row of its own, the lines behind them.
        auto* items = qobject_cast<reports::TfrmZYSF_YLXM00_JH0000*>(openWindow("Action_JH_XM", "frmZYSF_YLXM00_JH0000"));
        ASSERT_TRUE(items);
        // Enter goes from control to control up to the operator's look-up.
        items->edFromDate->setFocus();
        // Checks the focus after every Enter, so a failure names the control at which the chain
        // broke.
        for (QWidget* next : std::initializer_list<QWidget*>{items->edFromTime, items->edToDate, items->edToTime, items->edZXKSMC,
                                                              items->edCZY000}) {
            press(Qt::Key_Return);
            EXPECT_TRUE(next->hasFocus()) << next->objectName().toStdString();
        }
        // and on from the empty look-up, as from a filled one, with no pop-up.
        press(Qt::Key_Return);
        settle();
        EXPECT_TRUE(items->BtnQuery->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
        // Passing through the look-up must not choose an operator, for that would narrow the query
        // below.
        EXPECT_TRUE(items->edCZY000->text().isEmpty());
        // The times are widened to the whole day so that the stored hours, from 09:00 on, are
        // inside the period whenever the test runs.
        items->edFromTime->setTime(QTime(0, 0));
        items->edToTime->setTime(QTime(23, 59, 59));
        items->edZXKSMC->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        typeText(S("八院内科"));
        press(Qt::Key_U, Qt::AltModifier);
        QAbstractItemModel* summary = items->DBGridEh1->model();
        // The test's name alone would not do: the same item was also charged and refunded without
        // a discount. The row must carry both the name in column 1 and the discount mark in column
        // 4.
        int discounted = -1;
        for (int r = 0; r < summary->rowCount(); ++r)
            if (summary->index(r, 1).data().toString() == S("八院血常规") && summary->index(r, 4).data().toString() == S("优惠"))
                discounted = r;
        ASSERT_GE(discounted, 0) << "the discounted test on a row of its own";
        EXPECT_EQ(summary->index(discounted, 3).data().toString(), S("50.00"));
        // The four lines of the fixture: the drug, the discounted test, the refunded test and its
        // negative counterpart.
        EXPECT_EQ(items->DBGridEh2->model()->rowCount(), 4);
        EXPECT_EQ(items->DBGridEh2Footer->footerText(S("BRBLH0")), S("4")) << "the lines counted, not an amount";
        EXPECT_TRUE(items->BtnTSDY->isEnabled());
        press(Qt::Key_X, Qt::AltModifier);

        // The units: the member's charges of today.
        auto* units = qobject_cast<reports::UnitFeeWindow*>(openWindow("Action_BB_TYDWBB", "frmMZSF_TYDWFY_BB"));
        ASSERT_TRUE(units);
        units->edFromTime->setTime(QTime(0, 0));
        units->edToTime->setTime(QTime(23, 59, 59));
        press(Qt::Key_U, Qt::AltModifier);
        // The member's 30 and 50 before the discount. The refund of the other patient has no part
        // in it, since he belongs to no unit.
        EXPECT_EQ(sumOf(units, "AMOUNT", "DWMC00", "八院甲单位"), Money::fromYuan(80));
        EXPECT_EQ(sumOf(units, "AMOUNT", "DWMC00", "稽核示例单位"), Money::fromYuan(240)) << "the demo unit's two members";
        press(Qt::Key_X, Qt::AltModifier);
    });
}

// Tries the same menu entry twice on the same patient, first without the right to settle and then
// with it, to show that the right alone makes the difference.
TEST_F(FeeAuditRoad, PatientFeesSendAPatientToSettlementOnlyWithTheRight)
{
    // Rights hang on the user's group, so the group is found from the login number 5001 by way of
    // the employee's key.
    const QString group = db().queryValue(S("SELECT y.ZBDM00 FROM XT_YHZB00 y JOIN BM_YGBM00 g ON g.YGBH00 = y.YGBH00 WHERE g.XKH000 = '5001'"))
                              .toString();
    {
        db::SaveScope save(db());
        // Takes the right away before the login, whatever the demo data granted, so the first try
        // starts from a known state.
        save.exec(S("DELETE FROM XT_ZBQX00 WHERE ZBDM00 = :g AND MKDM00 IN (SELECT MKDM00 FROM XT_XTMK00 WHERE MKNBMC = 'Action_FY_FYREG')"),
                  {{S("g"), group}});
        save.commit();
    }
    start(loginAs(S("5001"), S("5678")), [&] {
        auto* fees = qobject_cast<reports::TfrmZYSF_ZYBRFY_TJ0000*>(openWindow("Action_TJ_BRFYTJ", "frmZYSF_ZYBRFY_TJ0000"));
        ASSERT_TRUE(fees);
        fees->edFromTime->setTime(QTime(0, 0));
        fees->edToTime->setTime(QTime(23, 59, 59));
        press(Qt::Key_U, Qt::AltModifier);
        // The gross amount again: 80, although the patient paid 75 after the discount.
        EXPECT_EQ(sumOf(fees, "XMHJ00", "BRBLH0", "R8801"), Money::fromYuan(80));
        QAbstractItemModel* m = fees->DBGridEh1->model();
        const int row = rowOf(m, 0, S("R8801"));
        ASSERT_GE(row, 0);
        // Selects the patient's row anew at each call, because the first try may have moved the
        // focus. The menu is opened by key, and two steps down and Enter choose the entry.
        const auto settleByMenu = [&] {
            fees->DBGridEh1->setFocus();
            fees->DBGridEh1->setCurrentIndex(m->index(row, 0));
            press(Qt::Key_Menu);
            // The pop-up menu takes the keys while it is open.
            QWidget* menu = QApplication::activePopupWidget();
            // Without an open menu there is no widget to send the keys to. A failure here leaves
            // only this lambda; the test goes on to its next check.
            ASSERT_TRUE(menu);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
            settle();
        };
        answer(ui::Answer::Ok);
        settleByMenu();
        EXPECT_TRUE(messages().join(u'\n').contains(S("您没有门诊病人费用结算的权限!")));
        // The refusal must leave the report in front, with no settlement window opened behind the
        // message.
        EXPECT_NE(activeChild()->objectName(), S("frmMZSF_FYJS00"));
        {
            db::SaveScope save(db());
            // The right is granted while the program is running. The second try succeeds without a
            // new login, so the right has to be looked up at the time of the try.
            save.exec(S("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) SELECT '4', :g, MKDM00 FROM XT_XTMK00 WHERE MKNBMC = 'Action_FY_FYREG'"),
                      {{S("g"), group}});
            save.commit();
        }
        // The settlement window loads the patient: today's fees only, and he has none unsettled.
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        settleByMenu();
        // From here on the name settle means this window and hides the helper function; the lambda
        // above, written earlier, still calls the function.
        QWidget* settle = activeChild();
        ASSERT_TRUE(settle);
        EXPECT_EQ(settle->windowTitle(), S("门诊病人费用结算"));
        auto* record = settle->findChild<QLineEdit*>(S("edBRBLH0"));
        ASSERT_TRUE(record);
        // The record number shows that the patient of the chosen row was handed over to the
        // settlement window.
        EXPECT_EQ(record->text(), S("R8801"));
    });
}

} // namespace
} // namespace his::test
