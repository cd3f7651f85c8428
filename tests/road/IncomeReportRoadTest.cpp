/*
 * Drives four finance windows through the keyboard as a logged-in operator, and checks their
 * grids, previews and exported sheets against three known charge lines. The fixture writes a
 * hospital, its departments, items and bills before each test; the test then logs in through
 * start() and does all its work inside that callback. Each report window is used in the same
 * order: pick the hospital, run the statistic with Alt+U, read the grid, then print or export that
 * result. The expected figures all come from the fixture's lines, so changing an amount there
 * changes expectations in several tests.
 */
#include "Road.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/report/Preview.h"
#include "printing/ui/GridLayouts.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "reports/ui/TFormZYSF_SetParams.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "support/PageAssert.h"
#include "support/XlsxReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QDateEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace his::test {
namespace {

// Finance's income reports over today's charges of two departments of the seventh hospital,
// and the accounting items' order set once for every accounting-item report.
class IncomeReportRoad : public Road {
protected:
    // The base SetUp has to come first, because everything after it writes through db(). The
    // report windows read these rows later, so they are committed before a test body logs in.
    void SetUp() override
    {
        Road::SetUp();
        // The date comes from the database server. The tests never set a start date, so they rely
        // on the range each window opens with taking in this day.
        const QString today = db().serverNow().date().toString(S("yyyyMMdd"));
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) VALUES ('760001', '岚舟第七医院', '岚舟七院', '1')"));
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00) VALUES (7691, '七院内科', '7691', '1', '760001'), "
                    "(7692, '七院外科', '7692', '1', '760001')"));
        save.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (76, '七院检查费', '76'), (77, '七院治疗费', '77')"));
        // Each charge item is tied to an invoice item: 七院CT to 76 and 七院针灸 to 77. This is why the
        // reports show the CT money under 七院检查费 and the acupuncture money under 七院治疗费.
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (7600001, '七院CT', 76), (7600002, '七院针灸', 77)"));
        // The two bills differ in JFLBID, 0 and 1, which is what the cash filter later tells
        // apart: only bill 7600001 stays when 现金 is chosen.
        save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, CZRQ00, CZSJ00) VALUES (7600001, 0, 0, :d, '09:00:00'), "
                    "(7600002, 0, 1, :d, '10:00:00')"),
                  {{S("d"), today}});
        // Each line holds bill, item, department, total yuan and self-paid yuan. By department the
        // totals are 120 + 60 = 180 for 7691 and 40 for 7692; by item they are 120 for the CT and
        // 40 + 60 = 100 for the acupuncture; both ways the sum is 220. Only the CT line has a part
        // not self-paid, 120 - 100 = 20, so the self-paid sum is 200.
        const std::tuple<qint64, qint64, int, int, int> lines[] = {
            {7600001, 7600001, 7691, 120, 100}, {7600001, 7600002, 7692, 40, 40}, {7600002, 7600002, 7691, 60, 60}};
        qint64 id = 7600000;
        // The same department goes into KDKS00 and ZXKS00, so a report gives the same split
        // whichever of the two it groups by. The quantity is 1 on every line, which makes the
        // count statistics equal the number of lines.
        for (const auto& [bill, item, dept, total, self] : lines)
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, KDKS00, ZXKS00, XMSL00, HJJE00, ZFJE00, JZJE00, JMJE00, CZRQ00, CZSJ00) "
                        "VALUES (:b, :id, :xm, :ks, :ks, 1, :hj, :zf, :jz, 0, :d, '09:00:00')"),
                      {{S("b"), bill}, {S("id"), ++id}, {S("xm"), item}, {S("ks"), dept}, {S("hj"), Money::fromYuan(total)},
                       {S("zf"), Money::fromYuan(self)}, {S("jz"), Money::fromYuan(total - self)}, {S("d"), today}});
        // The stored order is emptied so that the dialog has to build its first list from the
        // dictionary rows below.
        save.exec(S("DELETE FROM BM_PARAMS"));
        // The display numbers deliberately disagree with the codes: sorted by number the items run
        // Q2, Q3, Q1, while sorted by code Q1 would lead. The list test can therefore tell which
        // of the two was used.
        for (const auto& [code, name, order] : {std::tuple{"Q1", "七院化验", 3}, std::tuple{"Q2", "七院放射", 1}, std::tuple{"Q3", "七院理疗", 2}})
            save.exec(S("INSERT INTO BM_YYHSXM (BH0000, HXXMMC, HSXMID, HSXMMC, XSXLH0) VALUES (:c, :n, :o, :n, :o)"),
                      {{S("c"), S(code)}, {S("n"), S(name)}, {S("o"), order}});
        save.commit();
    }
    // Gives the text as displayed, not the stored value, so expectations must carry the formatting
    // too, such as "180.00" for an amount.
    static QString cell(QTableView* grid, int row, int column) { return grid->model()->index(row, column).data().toString(); }
    // The cell is scrolled into view and the events settled before its rectangle is read, since
    // visualRect gives viewport coordinates that change with scrolling. The clicks go to the
    // viewport for the same reason: it is the widget that receives an item view's mouse events.
    static void doubleClick(QTableView* grid, int row, int column)
    {
        const QModelIndex at = grid->model()->index(row, column);
        grid->scrollTo(at);
        settle();
        const QPoint point = grid->visualRect(at).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, point);
        settle();
    }
    // The row whose cell in `column` reads `text`; -1 when none.
    static int rowOf(QTableView* grid, int column, const QString& text)
    {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (cell(grid, r, column) == text)
                return r;
        return -1;
    }
    // The column whose header reads `caption` and is shown; -1 when none.
    static int columnOf(QTableView* grid, const QString& caption)
    {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c) && grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    }
    // Focus and Space click the button without depending on where it lies in the window.
    static void pressButton(QWidget* w, const char* name)
    {
        child<QPushButton>(w, name)->setFocus();
        press(Qt::Key_Space);
        settle();
    }
    // Space on the focused radio button selects it wherever its mark is drawn; a mouse click in
    // the middle of a wide one could miss the mark and caption.
    static void chooseRadio(QWidget* w, const char* name)
    {
        child<QRadioButton>(w, name)->setFocus();
        press(Qt::Key_Space);
        settle();
    }
    // Returns the document of the preview that `trigger` opens. The handler is registered before
    // the trigger runs, because the modal preview holds up the triggering key press until it is
    // closed. The document is taken before Escape ends the dialog. If the dialog is of another
    // type, the ASSERT leaves only the lambda and the caller gets an empty document.
    report::Document previewOf(const std::function<void()>& trigger)
    {
        report::Document shown;
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            shown = p->view().document();
            press(Qt::Key_Escape);
        });
        trigger();
        return shown;
    }
};

// Runs two separate jobs in one login: the summary window is closed before the order dialog is
// opened twice. The second opening depends on what the first one saved.
TEST_F(IncomeReportRoad, FinanceRunsTheDepartmentIncomeSummaryAndOrdersTheAccountingItems)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        QWidget* w = openWindow("Action_TJ_MZSR", "frmMZSF_MZSR00_RBB000");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("门诊科室收入汇总报表"));
        auto* grid = child<QTableView>(w, "DBGridEh1");
        EXPECT_FALSE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        // The row counts and totals below are exact, so the hospital is chosen first to limit the
        // result to the fixture's two departments.
        pickByKeys(child<QComboBox>(w, "edYYJC00"), S("岚舟七院"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        // Two department rows and the total row.
        ASSERT_EQ(grid->model()->rowCount(), 3) << messages().join(u'\n').toStdString();
        EXPECT_EQ(cell(grid, 0, 1), S("七院内科"));
        EXPECT_EQ(cell(grid, 0, 2), S("180.00"));
        EXPECT_EQ(cell(grid, 2, 0), S("合计"));
        EXPECT_EQ(cell(grid, 2, 2), S("220.00"));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_YYSFTJ")).toInt(), 0) << "the batch is rolled back";

        // Cash only, the self-paid part: the titles take both.
        pickByKeys(child<QComboBox>(w, "edZFLBMC"), S("现金"));
        child<QRadioButton>(w, "Ra_zf")->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(grid->model()->rowCount(), 0) << "a changed criterion closes the result";
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        ASSERT_EQ(grid->model()->rowCount(), 3);
        // Of department 7691 only the CT line's self-paid 100 passes both filters. Without the
        // cash filter bill 7600002 would add 60 and give 160; without the self-paid choice the
        // figure would be 120.
        EXPECT_EQ(cell(grid, 0, 2), S("100.00"));
        const QString title = S("岚舟七院门诊科室(现金)收入汇总报表(自付)");

        // Declared outside the handler so that the content can still be searched after the preview
        // has closed.
        report::Document listed;
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            listed = p->view().document();
            press(Qt::Key_Escape);
        });
        press(Qt::Key_P, Qt::AltModifier);
        settle();
        EXPECT_FALSE(findText(listed, title).empty());
        EXPECT_FALSE(findTextContaining(listed, S("统计时间:")).empty());
        EXPECT_FALSE(findText(listed, S("七院检查费")).empty());

        const QStringList special = sheetCellsOf([&] {
            press(Qt::Key_V, Qt::AltModifier);
            settle();
        });
        EXPECT_TRUE(special.contains(title)) << special.join(u'|').toStdString();
        EXPECT_TRUE(special.contains(S("七院外科")));
        const QStringList exported = sheetCellsOf([&] {
            child<QPushButton>(w, "btnExcel")->setFocus();
            press(Qt::Key_Space);
            settle();
        });
        // The footer is compared as one whole cell, so its spacing, the operator's name from the
        // session and the server's date must all match.
        EXPECT_TRUE(exported.contains(S("制表人: ") + session::gOperatorName + S("   制表时间:")
                                      + db().serverNow().date().toString(S("yyyy-MM-dd"))))
            << exported.join(u'|').toStdString();

        nextModal([&](QDialog& chooser) {
            EXPECT_EQ(chooser.windowTitle(), S("设置选项"));
            press(Qt::Key_Escape);
        });
        press(Qt::Key_O, Qt::AltModifier);
        settle();
        press(Qt::Key_X, Qt::AltModifier);
        settle();
        // Passes both when no child window is left and when another one has become active;
        // checking the pointer first avoids reading the name of a null child.
        EXPECT_FALSE(activeChild() && activeChild()->objectName() == S("frmMZSF_MZSR00_RBB000"));

        // The accounting items' order: rebuilt from the dictionary on opening, 化验 moved to the top.
        nextModal([&](QDialog& d) {
            auto* dialog = qobject_cast<reports::TFormZYSF_SetParams*>(&d);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(d.windowTitle(), S("核算项目次序设置"));
            QListWidget* list = dialog->ListBox2;
            // The demo's two slip items have no display order: they come last.
            ASSERT_EQ(list->count(), 5);
            EXPECT_EQ(list->item(0)->text(), S("七院放射(Q2)"));
            EXPECT_EQ(list->item(2)->text(), S("七院化验(Q1)"));
            list->setFocus();
            // Home and two Downs put the current row on 七院化验, third in the list because its
            // display number is 3. One press of SpeedButton7 then takes it from row 2 to row 0,
            // and the selection goes with it.
            press(Qt::Key_Home);
            press(Qt::Key_Down);
            press(Qt::Key_Down);
            EXPECT_EQ(list->currentRow(), 2);
            dialog->SpeedButton7->setFocus();
            press(Qt::Key_Space);
            EXPECT_EQ(list->item(0)->text(), S("七院化验(Q1)"));
            EXPECT_EQ(list->currentRow(), 0);
            // Alt+Q closes the dialog and keeps the new order; the second opening below leaves
            // with Alt+X instead, which drops the change.
            press(Qt::Key_Q, Qt::AltModifier);
        });
        click(S("Action_ZH_HSTJXM"));
        settle();
        QStringList order;
        for (const db::Row& r : db().query(S("SELECT XLH000, BH0000 FROM BM_PARAMS ORDER BY XLH000")))
            order << r.str(u"XLH000") + u'=' + r.str(u"BH0000");
        // Moving Q1 to the front pushes Q2 and Q3 down without swapping them, and the two demo
        // items stay last. The numbers are stored as two-digit text running from 01 without gaps.
        EXPECT_EQ(order, (QStringList{S("01=Q1"), S("02=Q2"), S("03=Q3"), S("04=HY01"), S("05=ZS01")}));

        // Cancel after a move leaves the order.
        nextModal([&](QDialog& d) {
            auto* dialog = qobject_cast<reports::TFormZYSF_SetParams*>(&d);
            ASSERT_TRUE(dialog);
            // The saved order now wins over the dictionary, where Q1 still has display number 3.
            EXPECT_EQ(dialog->ListBox2->item(0)->text(), S("七院化验(Q1)"));
            dialog->ListBox2->setFocus();
            press(Qt::Key_Home);
            dialog->SpeedButton8->setFocus();
            press(Qt::Key_Space);
            press(Qt::Key_X, Qt::AltModifier);
        });
        click(S("Action_ZH_HSTJXM"));
        settle();
        EXPECT_EQ(db().queryValue(S("SELECT BH0000 FROM BM_PARAMS WHERE XLH000 = '01'")).toString(), S("Q1"));
    });
}

// Follows one window through a layout that depends on the fee kind: the same two items share a
// line for the full amounts and take a line each for the self-paid part, so the column positions
// checked differ between the two runs.
TEST_F(IncomeReportRoad, FinanceRunsTheOutpatientIncomeReportWithItsCardDepositBlock)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        QWidget* w = openWindow("Action_BB_MZSRBB", "frmMZSF_MZSR00_BB");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("门诊收入报表"));
        auto* grid = child<QTableView>(w, "DBGridEh1");
        EXPECT_FALSE(child<QComboBox>(w, "edHSXM00")->isVisible());
        pickByKeys(child<QComboBox>(w, "edYYJC00"), S("岚舟七院"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        // Two items to a line, then the total.
        ASSERT_EQ(grid->model()->rowCount(), 2) << messages().join(u'\n').toStdString();
        // The first item's name and amount stand in columns 2 and 3, the second's in 5 and 6. The
        // acupuncture amount joins both bills, 40 + 60 = 100.
        EXPECT_EQ(cell(grid, 0, 2), S("七院检查费"));
        EXPECT_EQ(cell(grid, 0, 3), S("120.00"));
        EXPECT_EQ(cell(grid, 0, 5), S("七院治疗费"));
        EXPECT_EQ(cell(grid, 0, 6), S("100.00"));
        EXPECT_EQ(cell(grid, 1, 2), S("合计"));
        EXPECT_EQ(cell(grid, 1, 3), S("220.00"));

        // The self-paid part: one item to a line.
        chooseRadio(w, "Ra_zf");
        EXPECT_EQ(grid->model()->rowCount(), 0) << "a changed fee kind closes the result";
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        // Two item lines and the total. The sum is 100 for the CT and 100 for the acupuncture, 20
        // less than the full 220.
        ASSERT_EQ(grid->model()->rowCount(), 3);
        EXPECT_EQ(grid->model()->columnCount(), 5);
        EXPECT_EQ(cell(grid, 2, 3), S("200.00"));
        // The accounting items show with "按核算项目".
        chooseRadio(w, "ckHSXM00");
        EXPECT_TRUE(child<QComboBox>(w, "edHSXM00")->isVisible());
        chooseRadio(w, "ckFPXM");
        EXPECT_FALSE(child<QComboBox>(w, "edHSXM00")->isVisible());
        // Run again after the two grouping changes, so that the print below is taken from a
        // current result by invoice item.
        press(Qt::Key_U, Qt::AltModifier);
        settle();

        // The list print with the visit-card deposit of the card-fee item (七院针灸 here).
        session::chargeParameters.reports.mzrsrbbsfxsjzkyj = S("Y");
        session::chargeParameters.patients.cardFeeItemId = 7600002;
        const report::Document listed = previewOf([&] {
            press(Qt::Key_P, Qt::AltModifier);
            settle();
        });
        EXPECT_FALSE(findText(listed, S("岚舟七院门诊收入报表(自付)")).empty());
        EXPECT_FALSE(findTextContaining(listed, S("    所有病人")).empty());
        EXPECT_FALSE(findText(listed, S("就诊卡押金")).empty());
        EXPECT_FALSE(findText(listed, S("前期结存")).empty());
        EXPECT_FALSE(findText(listed, S(".00")).empty()) << "nothing before the period";
        // The acupuncture item stands in for the card fee, and its two lines of today, 40 and 60,
        // make the 100.00.
        EXPECT_FALSE(findText(listed, S("100.00")).empty()) << "what the period added";
        session::chargeParameters.reports.mzrsrbbsfxsjzkyj = S("N");

        const QStringList special = sheetCellsOf([&] {
            press(Qt::Key_T, Qt::AltModifier);
            settle();
        });
        EXPECT_TRUE(special.contains(S("岚舟七院门诊收入报表(自付)"))) << special.join(u'|').toStdString();
        press(Qt::Key_X, Qt::AltModifier);
        settle();
    });
}

// Checks that the window's buttons follow its result: they are enabled with rows in the grid and
// disabled once a criterion changes. It then switches to the item layout, where the columns shift.
TEST_F(IncomeReportRoad, FinanceRunsTheDepartmentDailyReportInBothLayouts)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        QWidget* w = openWindow("Action_BB_KSSRBB", "frmZYSF_KDBQ00_RBB000");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("门诊科室收入日报表"));
        auto* grid = child<QTableView>(w, "DBGridEh1");
        pickByKeys(child<QComboBox>(w, "edYYJC00"), S("岚舟七院"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        ASSERT_EQ(grid->model()->rowCount(), 3) << messages().join(u'\n').toStdString();
        EXPECT_EQ(cell(grid, 0, 1), S("七院内科"));
        EXPECT_EQ(cell(grid, 0, 2), S("180.00"));
        EXPECT_EQ(cell(grid, 2, 1), S(" 总 计"));
        EXPECT_EQ(cell(grid, 2, 2), S("220.00"));
        // A new end date closes the result and both prints until the next statistic.
        ASSERT_TRUE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        // Up moves the end date forward, so today's charges stay inside the range and the next
        // statistic brings back the same three rows.
        child<QDateEdit>(w, "edToDate")->setFocus();
        press(Qt::Key_Up);
        settle();
        EXPECT_EQ(grid->model()->rowCount(), 0);
        EXPECT_FALSE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(w, "btnTSPrint")->isEnabled());
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        ASSERT_EQ(grid->model()->rowCount(), 3);
        EXPECT_TRUE(child<QPushButton>(w, "btnTSPrint")->isEnabled());
        EXPECT_GE(columnOf(grid, S("挂号人次")), 0);
        // columnOf skips hidden columns, so a negative result means the department number is not
        // shown, whether the column is hidden or absent.
        EXPECT_LT(columnOf(grid, S("科室编号")), 0);

        const QStringList special = sheetCellsOf([&] { pressButton(w, "btnTSPrint"); });
        EXPECT_TRUE(special.contains(S("岚舟七院门诊科室收入日报表(所有病人,按开单科室统计)"))) << special.join(u'|').toStdString();

        // One line per item and department, with the department numbers.
        chooseRadio(w, "CK_XM");
        child<QCheckBox>(w, "CheckBox1")->setFocus();
        press(Qt::Key_Space);
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        // The three charge lines are three different pairs of item and department, so none of them
        // merge: the CT in 7691, and the acupuncture in 7691 and in 7692.
        ASSERT_EQ(grid->model()->rowCount(), 3);
        EXPECT_EQ(cell(grid, 0, 0), S("七院检查费"));
        EXPECT_EQ(cell(grid, 0, 2), S("七院内科"));
        // Ticking CheckBox1 shows the number in column 1, which puts the department name in column
        // 2.
        EXPECT_EQ(columnOf(grid, S("科室编号")), 1);
        EXPECT_EQ(cell(grid, 0, 1), S("7691"));
        press(Qt::Key_X, Qt::AltModifier);
        settle();
    });
}

// Here the departments are columns and the items are rows. Cells are found by caption and row text
// instead of fixed positions, and looked up again after each new statistic.
TEST_F(IncomeReportRoad, FinanceRunsTheDepartmentItemStatisticsAsIncomeAndAsCounts)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        QWidget* w = openWindow("Action_BB_ZYKSXMBB", "frmZYSF_ZYKSXM_BB");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("门诊科室项目统计"));
        auto* grid = child<QTableView>(w, "DBGridEh1");
        EXPECT_FALSE(child<QCheckBox>(w, "CheckBox1")->isEnabled());
        pickByKeys(child<QComboBox>(w, "edYYJC00"), S("岚舟七院"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        ASSERT_EQ(grid->model()->rowCount(), 3) << messages().join(u'\n').toStdString();
        const int internal = columnOf(grid, S("七院内科")), total = columnOf(grid, S("合计"));
        ASSERT_GE(internal, 0);
        ASSERT_GE(columnOf(grid, S("七院外科")), 0);
        // The total row's caption is matched exactly, including its leading space and the space
        // between the two characters.
        const int check = rowOf(grid, 0, S("七院检查费")), sum = rowOf(grid, 0, S(" 总 计"));
        ASSERT_GE(check, 0);
        ASSERT_GE(sum, 0);
        EXPECT_EQ(cell(grid, check, internal), S("120.00"));
        EXPECT_EQ(cell(grid, sum, total), S("220.00"));
        EXPECT_LT(columnOf(grid, S("单价")), 0);
        // The grid filter opens on the item name only: a department cell opens nothing.
        doubleClick(grid, check, internal);
        int filters = 0;
        // The handler is set only after the double click on the department cell, so the count of 1
        // belongs to the item name. Escape leaves the filter unused, and all three rows remain.
        nextModal([&](QDialog&) {
            ++filters;
            press(Qt::Key_Escape);
        });
        doubleClick(grid, check, 0);
        EXPECT_EQ(filters, 1);
        EXPECT_EQ(grid->model()->rowCount(), 3);

        // By the ordering department "医技科室执行" may be ticked.
        chooseRadio(w, "rbKDKS");
        EXPECT_TRUE(child<QCheckBox>(w, "CheckBox1")->isEnabled());
        chooseRadio(w, "ckSLTJ");
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        ASSERT_EQ(grid->model()->rowCount(), 3);
        // Counting replaces the money: three lines with quantity 1 each give 3, shown without
        // decimals.
        EXPECT_EQ(cell(grid, rowOf(grid, 0, S(" 总 计")), columnOf(grid, S("合计"))), S("3"));

        const report::Document listed = previewOf([&] {
            press(Qt::Key_P, Qt::AltModifier);
            settle();
        });
        // The unit line tells the reader that the printed figures are counts, while the title is
        // the same one that the special export carries.
        EXPECT_FALSE(findText(listed, S("单位: 次")).empty());
        EXPECT_FALSE(findText(listed, S("岚舟七院门诊科室项目报表")).empty());
        const QStringList special = sheetCellsOf([&] {
            press(Qt::Key_V, Qt::AltModifier);
            settle();
        });
        EXPECT_TRUE(special.contains(S("岚舟七院门诊科室项目报表"))) << special.join(u'|').toStdString();
        press(Qt::Key_X, Qt::AltModifier);
        settle();
    });
}

} // namespace
} // namespace his::test
