#include "Road.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "printing/ui/GridFooterRow.h"
#include "reports/ui/PatientGroupWindows.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <algorithm>
#include <map>
#include <vector>

namespace his::test {
namespace {

// 陈会计 (5001) runs the special groups' reports, the settlements and the fee control table over
// the demo's month: the demo patients of each group (示例离休干部, 示例职工家属, 示例慈善病人) with
// their settled bills, the retired cadre's doctor in charge and health-care fund part, and the
// in-house preparation dispensed today.
class PatientGroupRoad : public Road {
protected:
    // The shown texts of the grid's rows, each as caption -> text over the visible columns.
    static std::vector<std::map<QString, QString>> rowsOf(QTableView* grid)
    {
        std::vector<std::map<QString, QString>> out;
        QAbstractItemModel* m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            std::map<QString, QString> row;
            for (int c = 0; c < m->columnCount(); ++c)
                if (!grid->isColumnHidden(c))
                    row[m->headerData(c, Qt::Horizontal).toString()] = m->index(r, c).data().toString();
            out.push_back(row);
        }
        return out;
    }
    static const std::map<QString, QString>* rowWith(const std::vector<std::map<QString, QString>>& rows, const QString& caption,
                                                   const QString& text)
    {
        for (const auto& r : rows)
            if (r.count(caption) && r.at(caption) == text)
                return &r;
        return nullptr;
    }
    // This month from its first day to the end of today, then "统计(&U)" by its key.
    QWidget* runOverMonth(const char* action, const char* objectName)
    {
        click(S(action));
        settle();
        QWidget* w = activeChild();
        EXPECT_TRUE(w && w->objectName() == S(objectName)) << objectName;
        if (!w)
            return nullptr;
        const QDate today = db().serverNow().date();
        child<QDateEdit>(w, "edFromDate")->setDate(QDate(today.year(), today.month(), 1));
        child<QTimeEdit>(w, "edFromTime")->setTime(QTime(0, 0, 0));
        child<QDateEdit>(w, "edToDate")->setDate(today);
        child<QTimeEdit>(w, "edToTime")->setTime(QTime(23, 59, 59));
        child<QPushButton>(w, "BtnQuery")->setFocus();
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        return w;
    }
};

TEST_F(PatientGroupRoad, TheGroupsReportsListTheirDemoPatients)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        // Retired cadres: the total first, the doctor in charge beside the patient.
        QWidget* w = runOverMonth("Action_BB_BYLXBRTJBR", "FrmZYSF_TJ_BYLXBRTJBR");
        ASSERT_TRUE(w);
        auto rows = rowsOf(child<QTableView>(w, "DBGridEh1"));
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows.front().at(S("姓名")), S("合  计"));
        const auto* cadre = rowWith(rows, S("姓名"), S("示例离休干部"));
        ASSERT_TRUE(cadre);
        EXPECT_TRUE(cadre->count(S("负责医生")) && !cadre->at(S("负责医生")).isEmpty());
        EXPECT_EQ(cadre->at(S("合 计")), rows.front().at(S("合 计")));
        auto* print = child<QPushButton>(w, "btnTSPrint");
        ASSERT_TRUE(print);
        EXPECT_EQ(print->text(), S("打印(&P)"));
        EXPECT_TRUE(print->isEnabled());
        // A changed date closes the print until the next statistic.
        child<QDateEdit>(w, "edToDate")->setDate(child<QDateEdit>(w, "edToDate")->date().addDays(-1));
        EXPECT_FALSE(print->isEnabled());
        w->close();
        settle();

        // Staff dependants: the item list shows while the spread is by accounting item.
        click(S("Action_ZG_YLFYTJ"));
        settle();
        w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_ZGJSYL_TJ0000"));
        auto* items = child<QComboBox>(w, "edHSXM00");
        EXPECT_FALSE(items->isVisible());
        child<QRadioButton>(w, "ckHSXM00")->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_TRUE(items->isVisible());
        child<QRadioButton>(w, "ckFPXM")->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_FALSE(items->isVisible());
        // The cashier comes from the staff look-up.
        auto* cashier = child<widgets::TInputEditBDE>(w, "edCZY000");
        cashier->setFocus();
        typeText(S("1001"));
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(cashier->text(), S("张敏"));
        w->close();
        settle();
        w = runOverMonth("Action_ZG_YLFYTJ", "frmMZSF_ZGJSYL_TJ0000");
        ASSERT_TRUE(w);
        rows = rowsOf(child<QTableView>(w, "DBGridEh1"));
        const auto* dependant = rowWith(rows, S("姓名"), S("示例职工家属"));
        ASSERT_TRUE(dependant);
        EXPECT_EQ(dependant->at(S("自付金额")), dependant->at(S("合计")));
        ASSERT_TRUE(rowWith(rows, S("姓名"), S(" 合计 ")));
        w->close();
        settle();

        // Charity patients: numbered, the charity's two columns blank.
        w = runOverMonth("Action_BB_CSBRBB", "frmMZSF_MZCSSRBB");
        ASSERT_TRUE(w);
        rows = rowsOf(child<QTableView>(w, "DBGridEh1"));
        const auto* charity = rowWith(rows, S("病人姓名"), S("示例慈善病人"));
        ASSERT_TRUE(charity);
        EXPECT_EQ(charity->at(S("慈善会应收款")).trimmed(), QString());
        EXPECT_EQ(rows.front().at(S("序号")), S("1"));
        w->close();
        settle();

        // Health-care fees: the retired cadre's fund part, then the count and the total.
        w = runOverMonth("Action_BB_BJBRFYHZ", "FrmMZSF_BJBRFYHZBB");
        ASSERT_TRUE(w);
        rows = rowsOf(child<QTableView>(w, "DBGridEh1"));
        // The grid shows the result's own column names: the rows are found by their texts.
        const auto shows = [&](const QString& text) {
            return std::any_of(rows.begin(), rows.end(), [&](const auto& r) {
                return std::any_of(r.begin(), r.end(), [&](const auto& cell) { return cell.second == text; });
            });
        };
        EXPECT_TRUE(shows(S("示例离休干部")));
        EXPECT_TRUE(shows(S("总人数")));
        EXPECT_TRUE(child<QPushButton>(w, "btnTSPrint")->isEnabled());
        w->close();
        settle();

        // In-house preparations dispensed today (the statistic hours of today).
        click(S("Action_TJ_YLZJTJ"));
        settle();
        w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_MZYNZJ_TJ0000"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        rows = rowsOf(child<QTableView>(w, "DBGridEh1"));
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front().at(S("医生姓名")), S(" 合计"));
        EXPECT_EQ(rows.front().at(S("院内制剂")), S("62.50"));
        w->close();
        settle();
    });
}

TEST_F(PatientGroupRoad, SettlementsAreQueriedWithTheirInvoiceItemsAndSummedPerPatient)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_CX_JSQKCX"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_BRJSCX"));
        // The query opens on the whole of today.
        EXPECT_EQ(child<QTimeEdit>(w, "edFromTime")->time(), QTime(0, 0));
        EXPECT_EQ(child<QTimeEdit>(w, "edToTime")->time(), QTime(23, 59, 59));
        const QDate today = db().serverNow().date();
        child<QDateEdit>(w, "edFromDate")->setDate(QDate(today.year(), today.month(), 1));
        child<QDateEdit>(w, "edToDate")->setDate(today);
        pickByKeys(child<QComboBox>(w, "edBRFB"), S("慈善救助"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        auto* grid = child<QTableView>(w, "DBGridEh1");
        auto rows = rowsOf(grid);
        ASSERT_FALSE(rows.empty());
        for (const auto& r : rows)
            EXPECT_EQ(r.at(S("病人姓名")), S("示例慈善病人"));
        // The invoice items of the current settlement under the list.
        auto* box = child<QCheckBox>(w, "CheckBox1");
        box->setFocus();
        press(Qt::Key_Space);
        settle();
        auto* panel = child<QTableWidget>(w, "StringGrid1");
        ASSERT_TRUE(panel->isVisible());
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        settle();
        EXPECT_FALSE(panel->item(1, 0)->text().isEmpty());
        EXPECT_EQ(panel->item(1, 1)->text(), S("20.00"));
        // Every fee class, the operator picked by his badge from the staff look-up: the finance
        // demo's settlement of 稽核示例甲, the rows counted under "挂号号".
        pickByKeys(child<QComboBox>(w, "edBRFB"), QString());
        auto* who = child<widgets::TInputEditBDE>(w, "edCZY000");
        who->setFocus();
        typeText(S("1001"));
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(who->text(), S("张敏"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        rows = rowsOf(grid);
        ASSERT_FALSE(rows.empty());
        for (const auto& r : rows)
            EXPECT_EQ(r.at(S("操作员")), S("张敏"));
        EXPECT_TRUE(rowWith(rows, S("病人姓名"), S("稽核示例甲")));
        auto* footer = w->findChild<printing::GridFooterRow*>();
        ASSERT_TRUE(footer);
        EXPECT_EQ(footer->footerText(S("GHH000")), QString::number(rows.size())) << "a count, not an amount";
        w->close();
        settle();

        // The settled fees per patient, counted without the totals row.
        w = runOverMonth("Action_BB_SFJSBRFYBB", "frmZYSF_BB_JSBRFY");
        ASSERT_TRUE(w);
        rows = rowsOf(child<QTableView>(w, "DBGridEh1"));
        ASSERT_GE(rows.size(), 5u);
        EXPECT_EQ(child<QLabel>(w, "StatusBar1")->text(), S("合计人数:%1人").arg(rows.size() - 1));
        EXPECT_EQ(rows.back().at(S("挂号号")), S("合计"));
        // Sorted by a click on "合计": the mark stays on it over the next statistic.
        grid = child<QTableView>(w, "DBGridEh1");
        QHeaderView* header = grid->horizontalHeader();
        int total = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == S("合计"))
                total = c;
        ASSERT_GE(total, 0);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(total) + 4, header->height() / 2));
        settle();
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_EQ(header->sortIndicatorSection(), total);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
        w->close();
        settle();
    });
}

TEST_F(PatientGroupRoad, TheFeeControlTableTakesTypedEntryLinesAndRecomputes)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_SF_YLFYKZQK"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("FrmMZSF_YLFYKZQK"));
        const QDate today = db().serverNow().date();
        const QDate previous = QDate(today.year(), today.month(), 1).addMonths(-1);
        EXPECT_EQ(child<QDateEdit>(w, "edFromDate")->date(), previous);
        // By day: both dates today.
        child<QRadioButton>(w, "RBday")->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(child<QDateEdit>(w, "edFromDate")->date(), today);
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        auto* grid = child<QTableWidget>(w, "DBGridEh1");
        ASSERT_GE(grid->rowCount(), 29);
        EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), S("本日数"));
        const auto value = [&](int line) { return grid->item(line - 1, 3)->text(); };
        const Money line1 = Money::parse(value(1).remove(u',')).value_or(Money());
        // A letter into an entry line and a digit into a computed line are ignored.
        grid->setFocus();
        grid->setCurrentCell(11, 3);
        const QString line12 = value(12);
        typeText(S("7"));
        settle();
        EXPECT_EQ(value(12), line12);
        grid->setCurrentCell(2, 3);
        typeText(S("x"));
        settle();
        EXPECT_EQ(value(3), S("0.00"));
        // 100 into line 3 and Enter: line 1 takes it at once.
        typeText(S("100"));
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(value(3), S("100.00"));
        EXPECT_EQ(Money::parse(value(1).remove(u',')).value_or(Money()), line1 + Money::fromYuan(100));
        w->close();
        settle();
    });
}

} // namespace
} // namespace his::test
