/*
 * Walks through the public-medical windows of the main menu with clicks and keys, and checks the
 * outcome in grids, labels, messages, saved sheets and the database. Most tests log in through
 * start(), open a window by its action name and work inside the lambda; the receipt test builds
 * its pages directly instead. Replies to message boxes and handlers of modal dialogs are queued
 * before the click that raises them, because the click does not return until the box is closed.
 * Data a test adds of its own is committed before start(), so that the windows find it.
 */
#include "Road.h"
#include "support/Stations.h"

#include "accounts/ui/PublicExpenseWindows.h"
#include "accounts/ui/PublicMedicalStatistics.h"
#include "platform/core/Text.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFooterRow.h"
#include "platform/report/Format.h"
#include "platform/report/Preview.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "support/PageAssert.h"
#include "support/XlsxReader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace his::test {
namespace {

// Public-medical accounting from the main window's menu: slip classes and certificate heads, the
// grouping of today's invoices into account slips with their print, the slip queries and
// statistics, the unit summary settlement and the split of a cost row.
class PublicMedicalRoad : public Road {
protected:
    // The statement is taken without parameters, so its values stand in the text as literals.
    // Where a value is known only at run time, call db().queryValue with bindings, as the split
    // test does.
    qint64 number(const char* sql) { return db().queryValue(S(sql)).toInt(); }
    static void clickButton(QWidget* w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }
    // Compares only the end, because a recorded message carries its kind and a bar before the
    // text. With no message recorded the result is false rather than an access to a missing last
    // element.
    bool lastMessageIs(const QString& text) const { return !messages().isEmpty() && messages().last().endsWith(text); }
    // Each of the fields (those the grid holds) shows its value of every row as "#,##0.00"; the
    // number of fields checked.
    static int expectAmountsShown(QTableView* grid, std::initializer_list<const char*> fields)
    {
        auto* model = qobject_cast<printing::ResultSetModel*>(grid->model());
        EXPECT_TRUE(model);
        if (!model)
            return 0;
        int checked = 0;
        for (const char* field : fields) {
            const int c = int(model->rows().columns().indexOf(S(field)));
            // A field the grid lacks is passed over without a failure. The caller must therefore
            // compare the returned count with the number of names it gave, or a misspelt name
            // would go unnoticed.
            if (c < 0)
                continue;
            ++checked;
            // The expected text is formatted from the model's own raw value, so this checks the
            // format and not the amount. The amounts themselves are pinned by the literal
            // comparisons made with shown().
            for (int r = 0; r < model->rowCount(); ++r)
                EXPECT_EQ(model->index(r, c).data().toString(), report::formatValue(model->rows()[r].value(S(field)), S("#,##0.00")))
                    << field << " row " << r;
        }
        return checked;
    }
    // The shown text of a field in a row.
    static QString shown(QTableView* grid, int row, const char* field)
    {
        auto* model = qobject_cast<printing::ResultSetModel*>(grid->model());
        // A grid with another kind of model and a field it does not hold both give -1 and so an
        // empty text, which fails the caller's comparison with an amount.
        const int c = model ? int(model->rows().columns().indexOf(S(field))) : -1;
        return c < 0 ? QString() : model->index(row, c).data().toString();
    }
};

// A slip class and a certificate head entered by keys.
TEST_F(PublicMedicalRoad, SlipClassesAndCertificateHeadsAreKept)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_ZD_GYJZDWH"));
        QWidget* classes = activeChild();
        ASSERT_TRUE(classes && classes->objectName() == S("frmMZSF_GYJZDWH"));
        auto* grid = child<QTableView>(classes, "DBGrid1");
        ASSERT_EQ(grid->model()->rowCount(), 2);
        auto* patientClasses = child<QListWidget>(classes, "CheckList_BRLB");
        clickButton(classes, "btnAdd");
        ASSERT_EQ(focused(), child<QLineEdit>(classes, "edFBMC00"));
        typeText(S("离休记帐单"));
        press(Qt::Key_Return);
        // Leaving the name filled the codes.
        EXPECT_FALSE(child<QLineEdit>(classes, "edPY0000")->text().isEmpty());
        // Two more Enters pass the code fields; the focus check below proves that they end in the
        // list of patient classes.
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), patientClasses);
        // Saved without a patient class: refused.
        answer(ui::Answer::Ok);
        // The answer has to be queued before this click, since the message box opens while the
        // click is still being handled.
        clickButton(classes, "btnSave");
        EXPECT_TRUE(lastMessageIs(S("该记帐单所包含的病人类别不能为空,请重新选择！")));
        // An exact match, so that a class whose name merely contains this text is not taken.
        const auto self = patientClasses->findItems(S("自费"), Qt::MatchExactly);
        ASSERT_FALSE(self.isEmpty());
        patientClasses->setCurrentItem(self.first());
        // Making an item current does not check it; the space bar does, and the save that was
        // refused now goes through.
        press(Qt::Key_Space);
        clickButton(classes, "btnSave");
        EXPECT_EQ(grid->model()->rowCount(), 3);
        EXPECT_EQ(number("SELECT COUNT(*) FROM BM_GYFPHZ WHERE HZDMC0 = '离休记帐单' AND SFYX00 = 'Y'"), 1);
        classes->close();
        settle();

        // The certificate heads open in a window of their own.
        click(S("Action_ZD_GYBRZTWH"));
        settle();
        QWidget* heads = nullptr;
        // The window is looked up among the top-level ones instead of with activeChild(). The
        // visibility test leaves out a hidden window of the same name.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == S("frmMZSF_GYBRZTWH") && top->isVisible())
                heads = top;
        ASSERT_TRUE(heads && heads->objectName() == S("frmMZSF_GYBRZTWH"));
        EXPECT_EQ(child<QTableView>(heads, "DBGrid1")->model()->rowCount(), 3);
        // Typed text goes to the focused widget, so the focus is set first, and clearing removes
        // whatever the field already held.
        child<QLineEdit>(heads, "EditBRLB")->setFocus();
        child<QLineEdit>(heads, "EditBRLB")->clear();
        typeText(S("GY67"));
        press(Qt::Key_Return);
        settle();
        // Checked before typing on: if Enter had left the focus elsewhere, the head number would
        // land in the wrong field.
        ASSERT_EQ(focused(), child<QLineEdit>(heads, "EditZT"));
        child<QLineEdit>(heads, "EditZT")->clear();
        // Six digits, one more than the limit of five. The refused text stays in the field, so a
        // single Backspace turns 440399 into 44039, the value the database check looks for.
        typeText(S("440399"));
        answer(ui::Answer::Ok);
        press(Qt::Key_Return);
        EXPECT_TRUE(lastMessageIs(S("病人的证头号不能超过5位!请重新输入病人的证头号")));
        press(Qt::Key_Backspace);
        press(Qt::Key_Return);
        // One more than the three heads counted when the window opened: the refused attempt added
        // no row.
        EXPECT_EQ(child<QTableView>(heads, "DBGrid1")->model()->rowCount(), 4);
        EXPECT_EQ(number("SELECT COUNT(*) FROM BM_GYZTWH WHERE BRLB00 = 'GY67' AND ZTBH00 = '44039'"), 1);
        heads->close();
        settle();
    });
}

// Today's provincial invoices grouped with a limit of two: one merged (printed) and still open, a
// batch of two refused, one more added, the limit refused, the last taken out again, merged again
// under group 1.
TEST_F(PublicMedicalRoad, InvoicesAreGroupedIntoNumberedSlipsAndPrinted)
{
    // The limit is committed before the login so that it is in force when the window opens. With
    // two per slip, the three invoices on offer are enough to go over it.
    commitSystemParameters(db(), {S("SF_JZDFPS"), S("2")});
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_ZH_JZDGL0"));
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_JZDGL0"));
        EXPECT_EQ(child<QComboBox>(w, "COM_JZDLB")->currentText(), S("省公医记帐单"));
        auto* available = child<QTableWidget>(w, "DBGridEh1");
        auto* group = child<QTableWidget>(w, "SGrid");
        auto* counter = child<QLabel>(w, "LBLXZFPS");
        clickButton(w, "BtnQuery");
        ASSERT_EQ(available->rowCount(), 3) << messages().join(u'\n').toStdString();
        EXPECT_EQ(child<QLabel>(w, "L_zb")->text(), S("第 1 组"));
        available->setFocus();
        available->setCurrentCell(0, 1);
        clickButton(w, "btnAdd");
        EXPECT_EQ(counter->text(), S("共1张 "));
        // Three invoices were offered and one is now in the group, which leaves two.
        EXPECT_EQ(child<QLabel>(w, "LblKXFPS")->text(), S("共2张"));
        // Merged and printed: the slip sheet, then the open slip is back in the group list.
        answer(ui::Answer::Yes);
        // Queued after the Yes that confirms the merge and before the click that starts it. The
        // page check applies if the dialog is the print grid; the checks on the saved cells run in
        // either case.
        nextModal([&](QDialog& d) {
            // The slip's pages as the sheet prints them.
            if (auto* sheetWindow = qobject_cast<printing::TfrmPrintGrid*>(&d)) {
                EXPECT_FALSE(findText(sheetWindow->sheet().toDocument(S("公医记帐单")), S("省公医记帐单(第1组)")).empty());
            }
            const QStringList texts = savedSheetCells(d);
            const QString all = texts.join(u'|');
            EXPECT_TRUE(all.contains(S("公医记帐单"))) << all.toStdString();
            EXPECT_TRUE(texts.contains(S("省公医记帐单(第1组)"))) << all.toStdString();
            EXPECT_TRUE(texts.contains(S("合  计"))) << all.toStdString();
            press(Qt::Key_Escape);
        });
        clickButton(w, "BtnMerge");
        settle();
        // One slip is stored, and its single invoice stays in the group list with the group number
        // still 1, so the steps below go on with the same slip.
        EXPECT_EQ(number("SELECT COUNT(*) FROM SF_GYJZDH"), 1);
        EXPECT_EQ(counter->text(), S("共1张 "));
        EXPECT_EQ(child<QLabel>(w, "L_zb")->text(), S("第 1 组"));
        // Both remaining invoices marked by the space bar: one too many for the slip.
        ASSERT_EQ(available->rowCount(), 2);
        available->setFocus();
        for (int r = 0; r < 2; ++r) {
            // The space bar marks the row of the current cell, so the current cell must be moved
            // to each row before the key is pressed.
            available->setCurrentCell(r, 0);
            press(Qt::Key_Space);
        }
        answer(ui::Answer::Ok);
        // One invoice in the group and two marked make three, above the limit of two. The batch is
        // refused as a whole: the counter stays at one, and neither marked invoice is taken.
        clickButton(w, "BtnBatAdd");
        EXPECT_TRUE(lastMessageIs(S("选中的发票2张,已添加的发票1张,分组的发票数不能超过2张，请重新选择发票！")))
            << messages().join(u'\n').toStdString();
        EXPECT_EQ(counter->text(), S("共1张 "));
        // One more fills it; the next is refused.
        available->setCurrentCell(0, 1);
        clickButton(w, "btnAdd");
        EXPECT_EQ(counter->text(), S("共2张 "));
        answer(ui::Answer::Ok);
        // The group now holds two, which equals the limit, so even a single further invoice is
        // refused.
        clickButton(w, "btnAdd");
        EXPECT_TRUE(lastMessageIs(S("分组的发票数已经达到了2张，请进行发票合并操作！"))) << messages().join(u'\n').toStdString();
        // The last invoice taken out by keys in the group list: offered again.
        group->setFocus();
        group->setCurrentCell(0, 1);
        // Down moves from row 0 to row 1, the invoice added last, so the removal takes that one
        // and leaves the invoice merged first.
        press(Qt::Key_Down);
        clickButton(w, "btnDel");
        EXPECT_EQ(counter->text(), S("共1张 "));
        // Adding took the offer from two to one, and taking the invoice out again brings it back
        // to two.
        EXPECT_EQ(available->rowCount(), 2);
        answer(ui::Answer::Yes);
        nextModal([&](QDialog&) { press(Qt::Key_Escape); });
        clickButton(w, "BtnMerge");
        settle();
        // Merging the reopened slip again keeps its one row instead of adding a second; the
        // invoice count and the group number are both 1.
        EXPECT_EQ(number("SELECT COUNT(*) FROM SF_GYJZDH"), 1);
        EXPECT_EQ(number("SELECT FPZS00 FROM SF_GYJZDH"), 1);
        EXPECT_EQ(number("SELECT ZH0000 FROM SF_GYJZDH"), 1);
        EXPECT_EQ(counter->text(), S("共1张 "));
        // A month after this one is refused; merging without a new query names the queried month.
        auto* month = child<QLineEdit>(w, "UserMaskEdit1");
        month->setFocus();
        month->selectAll();
        typeText(S("209901"));
        answer(ui::Answer::Ok);
        clickButton(w, "BtnQuery");
        EXPECT_TRUE(lastMessageIs(S("合并年月不能是未来时间")));
        answer(ui::Answer::Ok);
        // The refused query left 209901 in the month field while the list still belongs to the
        // earlier query. Merging now would mix the two, so the window asks for a new query first.
        clickButton(w, "BtnMerge");
        EXPECT_TRUE(lastMessageIs(S("\"已经变更，请点击\"查询\"按钮后再重试！")));
    });
}

// The slips made are found by the query and totalled by head and by group; the group cards of
// three result rows fill fifteen sheet rows.
TEST_F(PublicMedicalRoad, SlipsAreQueriedAndTotalled)
{
    {
        // The scope closes before start(), so the rows are committed by the time the windows query
        // them.
        db::SaveScope save(db());
        // Two invoices go to slip 96701 and one to 96702, in step with the invoice counts 2 and 1
        // written to the slips below.
        db().exec(S("UPDATE SF_PJSYQK SET GYJZD0 = 96701 WHERE PJH000 IN (967101, 967102)"));
        db().exec(S("UPDATE SF_PJSYQK SET GYJZD0 = 96702 WHERE PJH000 = 967105"));
        // 黎文清's examination of today above a thousand, so the amounts show their grouping.
        db().exec(S("UPDATE SF_PJSYMX SET XMJE00 = 1120 WHERE PJH000 = 967101 AND XMBH00 = 3"));
        // Taken from the server's clock, not the local one, so the slips carry the server's day.
        // The month is its first six characters: 20261214 gives 202612.
        const QString today = db().serverNow().toString(S("yyyyMMdd"));
        db().exec(S("INSERT INTO SF_GYJZDH (GYJZD0, JZDLB0, HBRQ00, HBSJ00, CZR000, DJZT00, DYBZ00, FPNY00, ZH0000, FPZS00) VALUES "
                    "(96701, 9671, :d, '10:00:00', 1001, '0', '0', :m, 1, 2), (96702, 9672, :d, '11:00:00', 1001, '0', '0', :m, 1, 1)"),
                  {{S("d"), today}, {S("m"), today.left(6)}});
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_CX_MZJZDCX"));
        QWidget* query = activeChild();
        ASSERT_TRUE(query && query->objectName() == S("frmMZSF_MZJZDCX"));
        clickButton(query, "BtnQuery");
        auto* slips = child<QTableView>(query, "DBGrid1");
        ASSERT_EQ(slips->model()->rowCount(), 2) << messages().join(u'\n').toStdString();
        EXPECT_EQ(child<QTableView>(query, "DBGridEh2")->model()->rowCount(), 2);
        // The invoices' and the items' footers: "合计", the count of invoices and the sums of each amount.
        const auto columnSum = [](QTableView* grid, int column) {
            Money sum;
            // Adds up the texts the grid shows, so the footer is compared with what the user sees.
            // A text that is no amount counts as zero, and the sum is written with two decimals
            // like the footer.
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                sum += Money::parse(grid->model()->index(r, column).data().toString()).value_or(Money());
            return sum.toString(2);
        };
        auto* invoiceFooter = child<printing::GridFooterRow>(query, "DBGridEh2Footer");
        auto* itemFooter = child<printing::GridFooterRow>(query, "DBGridEh1Footer");
        ASSERT_TRUE(invoiceFooter && itemFooter);
        EXPECT_EQ(invoiceFooter->footerText(S("PJXH00")), S("合计"));
        EXPECT_EQ(invoiceFooter->footerText(S("XM0000")), S("2"));
        // Pairs each footer field with the position of its column in the grid. A change in the
        // column order has to be followed here, or the sum is taken over another amount.
        for (const auto& [field, column] : {std::pair{"HJJE00", 3}, std::pair{"XJJE00", 4}, std::pair{"ZZJE00", 5}})
            EXPECT_EQ(invoiceFooter->footerText(S(field)), columnSum(child<QTableView>(query, "DBGridEh2"), column)) << field;
        EXPECT_EQ(itemFooter->footerText(S("XMMC00")), S("合计"));
        for (const auto& [field, column] : {std::pair{"XMJE00", 1}, std::pair{"XMZFJE", 2}, std::pair{"XMJZJE", 3}})
            EXPECT_EQ(itemFooter->footerText(S(field)), columnSum(child<QTableView>(query, "DBGridEh1"), column)) << field;
        // Without this check the footer comparisons above would also pass if every amount were
        // zero.
        EXPECT_NE(invoiceFooter->footerText(S("HJJE00")), S("0.00")) << "the fixture's invoices carry amounts";
        slips->setFocus();
        // Down moves from the slip with two invoices to the one with a single invoice, and the
        // invoice grid follows the current slip.
        press(Qt::Key_Down);
        EXPECT_EQ(child<QTableView>(query, "DBGridEh2")->model()->rowCount(), 1);
        query->close();
        settle();

        click(S("Action_TJ_GYJZDTJZT"));
        QWidget* heads = activeChild();
        ASSERT_TRUE(heads && heads->objectName() == S("FrmMZSF_GYJZDTJZT"));
        // Enter walks the period's controls.
        child<QWidget>(heads, "edFromDate")->setFocus();
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), child<QWidget>(heads, "edFromTime"));
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), child<QWidget>(heads, "edToDate"));
        clickButton(heads, "BtnQuery");
        auto* rows = child<QTableView>(heads, "DBGridEh1");
        // 4401 (two invoices), 5501 (one) and the total.
        ASSERT_EQ(rows->model()->rowCount(), 3) << messages().join(u'\n').toStdString();
        // The heads' rows come first and the total last, so with two heads the total is row 2.
        EXPECT_EQ(rows->model()->index(2, 0).data().toString(), S("合  计"));
        EXPECT_EQ(rows->model()->headerData(1, Qt::Horizontal).toString(), S("张  数"));
        // The amounts from the third column on show "#,##0.00"; the count stays whole.
        EXPECT_EQ(expectAmountsShown(rows, {"XMHJ00", "GHKS51", "SJJZ00", "GHKS01", "GHKS03"}), 5);
        EXPECT_EQ(shown(rows, 2, "XMHJ00"), S("1,320.70"));
        EXPECT_EQ(shown(rows, 2, "GHKS03"), S("1,200.00"));
        // Two invoices of the first head and one of the second, shown without decimals.
        EXPECT_EQ(rows->model()->index(2, 1).data().toString(), S("3"));
        heads->close();
        settle();

        click(S("Action_TJ_GYJZDTJZB"));
        auto* groups = qobject_cast<accounts::SlipStatisticsWindow*>(activeChild());
        ASSERT_TRUE(groups);
        clickButton(groups, "BtnQuery");
        EXPECT_EQ(child<QTableView>(groups, "DBGridEh1")->model()->rowCount(), 3);
        EXPECT_EQ(groups->sheet().MaxRow, 15);
        // Fifteen sheet rows for three cards make five rows a card, so the third card begins at
        // row 2 × 5 + 1 = 11.
        EXPECT_EQ(groups->sheet().text(11, 1).left(3), S("组号:"));
        EXPECT_EQ(child<QTableWidget>(groups, "F1Book1")->rowCount(), 15);
        groups->close();
        settle();

        click(S("Action_BB_GYYLFHZ"));
        QWidget* table = activeChild();
        ASSERT_TRUE(table && table->objectName() == S("frmMZSF_SGYSBB_TJ0000"));
        clickButton(table, "BtnQuery");
        auto* list = child<QTableView>(table, "DBGrid1");
        // 黎文清, 韦国栋, 容素梅 today, and the total.
        ASSERT_EQ(list->model()->rowCount(), 4);
        EXPECT_EQ(expectAmountsShown(list, {"YPHJ00", "SFXM01", "SFXM02", "SFXM03", "SFXM79", "SFXM80", "XMHJ00"}), 7);
        EXPECT_EQ(shown(list, 3, "XMHJ00"), S("1,271.70"));
        EXPECT_TRUE(child<QPushButton>(table, "BtnPrint")->isEnabled());
        // Changing the kind of report empties the list and disables printing, so rows queried for
        // one kind cannot be printed under the other. A new query fills the list again.
        QTest::mouseClick(child<QWidget>(table, "RadioButton2"), Qt::LeftButton);
        EXPECT_EQ(list->model()->rowCount(), 0);
        EXPECT_FALSE(child<QPushButton>(table, "BtnPrint")->isEnabled());
        clickButton(table, "BtnQuery");
        ASSERT_EQ(list->model()->rowCount(), 3);
        // The handler is queued before BtnTSDY is clicked. It reads the cells from the saved sheet
        // and then closes the dialog with Escape, which lets the click return.
        nextModal([&](QDialog& d) {
            const QString all = savedSheetCells(d).join(u'|');
            EXPECT_TRUE(all.contains(S("市公医公医委托门诊医疗费报销表"))) << all.toStdString();
            EXPECT_TRUE(all.contains(S("庞志坚"))) << all.toStdString();
            press(Qt::Key_Escape);
        });
        clickButton(table, "BtnTSDY");
        settle();
    });
}

// 卓立行's unsettled fees of 岚舟船舶公司 settled once and printed on the invoice paper.
TEST_F(PublicMedicalRoad, AUnitsPublicExpenseFeesAreSettledOnce)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_BB_MZGFBRHZJS"));
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_MZGFBRHZJS"));
        answer(ui::Answer::Ok);
        clickButton(w, "btnQuery");
        EXPECT_TRUE(lastMessageIs(S("请先选择公费病人对应的一个特约单位！")));
        // The click puts the focus in the box's edit field, where the typed unit name then goes.
        QTest::mouseClick(child<QComboBox>(w, "ExcTYDW")->lineEdit(), Qt::LeftButton);
        typeText(S("岚舟船舶公司"));
        clickButton(w, "btnQuery");
        EXPECT_EQ(child<QTableView>(w, "DBGridEh1")->model()->rowCount(), 3);
        // 1.95 paid by the patient and 197.55 charged to the account make 199.50, the amount
        // looked for on the receipt below.
        EXPECT_EQ(child<QLabel>(w, "lbJE")->text(), S("自费金额:1.95 记帐金额:197.55 减免金额:0"));
        ASSERT_TRUE(child<QPushButton>(w, "BtnConfirm")->isEnabled());
        // This OK is for the message box and the handler below is for the preview; both are queued
        // before the confirming click, which raises the two of them.
        answer(ui::Answer::Ok);
        nextModal([&](QDialog& d) {
            auto* p = qobject_cast<report::PreviewDialog*>(&d);
            ASSERT_TRUE(p);
            const report::Document& doc = p->view().document();
            // The unit, the sum and two fee kinds must each stand on the page as a text of their
            // own.
            for (const char* t : {"岚舟船舶公司", "199.50", "西药费", "检查费"})
                EXPECT_FALSE(findText(doc, S(t)).empty()) << t;
            press(Qt::Key_Escape);
        });
        clickButton(w, "BtnConfirm");
        settle();
        EXPECT_TRUE(lastMessageIs(S("公费病人汇总结算成功！,请插入发票打印！")));
        EXPECT_EQ(number("SELECT COUNT(*) FROM SF_TYBRJZ"), 1);
        EXPECT_FALSE(child<QPushButton>(w, "BtnConfirm")->isEnabled());
        clickButton(w, "btnQuery");
        // The settled fees no longer come up in the query and the confirm button stays disabled,
        // so the same fees cannot be settled a second time.
        EXPECT_EQ(child<QTableView>(w, "DBGridEh1")->model()->rowCount(), 0);
        EXPECT_FALSE(child<QPushButton>(w, "BtnConfirm")->isEnabled());
    });
}

// The receipt's page model: thirteen item lines print on two pages; a negative total is a refund.
TEST_F(PublicMedicalRoad, TheSummaryReceiptPrintsEveryLineAndMarksARefund)
{
    // This test calls the page function directly and never start(), so the fixture must not expect
    // a walk through the program.
    expectWalk = false;
    accounts::SummaryReceipt r;
    r.unitName = S("岚舟港务集团");
    r.number = 7;
    r.total = -Money::fromYuan(13);
    // Item 3 alone has a zero amount and is to be left off the pages, which leaves twelve items of
    // minus one yuan to place on the two pages.
    for (int i = 1; i <= 13; ++i)
        r.items.push_back({S("项目%1").arg(i), i == 3 ? Money() : -Money::fromYuan(1)});
    const report::Document doc = accounts::SummarySettlementPages(r, QDate(2026, 12, 14), S("张敏"));
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_TRUE(findText(doc, S("项目3")).empty());
    // The last two items are looked for because they are the ones that would be lost if the page
    // break dropped lines.
    EXPECT_FALSE(findText(doc, S("项目12")).empty());
    EXPECT_FALSE(findText(doc, S("项目13")).empty());
    EXPECT_FALSE(findTextContaining(doc, S("(退款)")).empty());
}

// A cost row of 张敏's split by keys: its Western and Chinese medicine moved whole. Her rows are not
// handed in yet: the hand-in time is no condition.
TEST_F(PublicMedicalRoad, ACostRowIsSplitIntoANewRow)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_FY_GYFYCF"));
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("FrmMZSF_MZGYFYCF"));
        // No query has been made yet, so the split is refused with a message; its OK is queued
        // first.
        answer(ui::Answer::Ok);
        clickButton(w, "Button2");
        EXPECT_TRUE(lastMessageIs(S("统计完在进行拆分操作")));
        // Ticking the box disables the period's date field, so that the query that follows does
        // not depend on when the rows were handed in.
        QTest::mouseClick(child<QCheckBox>(w, "CheckBox1"), Qt::LeftButton);
        EXPECT_FALSE(child<QWidget>(w, "edFromDate")->isEnabled());
        clickButton(w, "Button1");
        auto* grid = child<QTableView>(w, "DBGridEh1");
        ASSERT_EQ(grid->model()->rowCount(), 2) << messages().join(u'\n').toStdString();
        // The row's key is copied before the split, as the checks afterwards need it to find both
        // the old row and the new one.
        const QString old = grid->model()->index(0, 1).data().toString();
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("拆分操作"));
            EXPECT_EQ(child<QLineEdit>(&d, "EdXYF00")->text(), S("36.5"));
            ASSERT_EQ(focused(), child<QLineEdit>(&d, "EdXYFCF"));
            // 36.50 is the whole of the 36.5 shown, so nothing of this amount stays behind. Enter
            // then moves on to the next field, which takes the 24.
            typeText(S("36.50"));
            press(Qt::Key_Return);
            typeText(S("24"));
            answer(ui::Answer::Ok);
            clickButton(&d, "BtOk");
        });
        clickButton(w, "Button2");
        settle();
        EXPECT_TRUE(lastMessageIs(S("拆分费用成功!")));
        // The new row's key is the old one with its last three characters replaced by 013.
        const QString next = old.left(old.size() - 3) + S("013");
        // The new row's total is what was moved, 36.50 + 24 = 60.50; the old row keeps the
        // remaining 10.
        EXPECT_EQ(db().queryValue(S("SELECT HJJE00 FROM SF_GYBB00 WHERE SXH000 = :s"), {{S("s"), next}}).toMoney(), *Money::parse(u"60.5"));
        EXPECT_EQ(db().queryValue(S("SELECT HJJE00 FROM SF_GYBB00 WHERE SXH000 = :s"), {{S("s"), old}}).toMoney(), Money::fromYuan(10));
        nextModal([&](QDialog& d) {
            EXPECT_TRUE(savedSheetCells(d).join(u'|').contains(S("门诊公医费用拆分日报表")));
            press(Qt::Key_Escape);
        });
        clickButton(w, "Button4");
        settle();
    });
}

} // namespace
} // namespace his::test
