/*
 * Sets the grouping, counts registrations, narrows the count to one class and prints the result,
 * all by driving the window with keys. The expected figures are computed from the same
 * registration list that seeds the database, so the test holds no fixed counts. Grid rows and
 * expected figures are both reduced to maps keyed "class|department" and compared whole. The steps
 * depend on each other: the second count keeps the dates, branch and grouping set for the first,
 * and both prints follow it.
 */
#include "Road.h"

#include "platform/core/Text.h"
#include "printing/ui/GridData.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "reports/RegistrationMonth.h"
#include "reports/ui/TfrmMZSF_GHTJ00.h"
#include "support/PageAssert.h"
#include "support/XlsxReader.h"

#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <map>

namespace his::test {
namespace {

using reports::RegistrationMonth;

// 陈会计 (5001) counts November's registrations of the north branch by class and department, the
// grouping set in the grouping dialog, then only the specialists' ones, and prints them.
class RegistrationGroupRoad : public Road {
protected:
    void SetUp() override
    {
        // The base comes first because the seeding writes through db().
        Road::SetUp();
        RegistrationMonth::seed(db());
    }
    static const db::ResultSet& shownRows(QTableView* grid)
    {
        return qobject_cast<printing::ResultSetModel*>(grid->model())->rows();
    }
    // Valid registrations of the north branch by class and department.
    static std::map<QString, qint64> northCounts(int onlyClass = 0)
    {
        // With onlyClass 0 each class counts, and north means any department but DeptSouth. Two
        // valid registrations of one class in one department give one entry of 2; a pair without
        // registrations gets no entry at all.
        std::map<QString, qint64> out;
        for (const RegistrationMonth::Registration& r : RegistrationMonth::registrations())
            if (!r.cancelled && r.dept != RegistrationMonth::DeptSouth && (!onlyClass || r.regClass == onlyClass))
                out[RegistrationMonth::className(r.regClass) + u'|' + RegistrationMonth::deptName(r.dept)] += 1;
        return out;
    }
    // Turns the grid into the same shape as northCounts(). The total row goes to *total instead of
    // the map, and *total keeps its old value when the grid has no such row.
    static std::map<QString, qint64> shownCounts(QTableView* grid, qint64* total)
    {
        std::map<QString, qint64> out;
        for (const db::Row& r : shownRows(grid)) {
            // The label in the total row begins with a space, and the comparison needs it.
            if (r.str(u"GHLBMC") == u" 合计") {
                *total = r.integer(u"SL0000");
                continue;
            }
            // Zero rows are dropped since northCounts() has no zero entries. The count is
            // assigned, not added, so a grid still split by date would overwrite its own entries
            // and fail the comparison.
            if (r.integer(u"SL0000") != 0)
                out[r.str(u"GHLBMC") + u'|' + r.str(u"GHKSMC")] = r.integer(u"SL0000");
        }
        return out;
    }
    static qint64 sumOf(const std::map<QString, qint64>& m)
    {
        qint64 n = 0;
        for (const auto& [k, v] : m)
            n += v;
        return n;
    }
};

TEST_F(RegistrationGroupRoad, RegistrationsAreCountedByTheGroupingTheDialogSet)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_TJ_GHQK"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_GHTJ00"));
        EXPECT_EQ(w->windowTitle(), S("门诊挂号情况统计"));
        // Nothing is counted yet, so printing is off; the button is checked again after the first
        // count.
        EXPECT_FALSE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        child<QDateEdit>(w, "edFromDate")->setDate(QDate(2026, 11, 1));
        child<QTimeEdit>(w, "edFromTime")->setTime(QTime(0, 0, 0));
        child<QDateEdit>(w, "edToDate")->setDate(QDate(2026, 11, 30));
        child<QTimeEdit>(w, "edToTime")->setTime(QTime(23, 59, 59));
        auto* branch = child<QComboBox>(w, "edYYJC00");
        branch->setFocus();
        // The index bound ends the loop at the last item when the branch isn't listed, and the
        // assertion after it then fails.
        while (branch->currentText() != u"北院" && branch->currentIndex() + 1 < branch->count())
            press(Qt::Key_Down);
        ASSERT_EQ(branch->currentText(), S("北院"));

        // The dialog: the date and the patient class unticked, the class moved to the top and ticked.
        nextModal([&](QDialog& d) {
            // A failed ASSERT leaves only this handler, not the whole test.
            auto* dialog = qobject_cast<reports::TfrmMZSF_GHGroupSetup*>(&d);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(d.windowTitle(), S("分组记数"));
            QListWidget* list = dialog->lstGroup;
            list->setFocus();
            // NoUpdate moves the current row and leaves the selection alone, so the Space that
            // follows makes the only change.
            list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
            press(Qt::Key_Space);   // 挂号日期 off
            press(Qt::Key_Down);
            press(Qt::Key_Down);
            ASSERT_EQ(list->currentItem()->text(), S("挂号类别"));
            press(Qt::Key_Space);   // 挂号类别 on
            dialog->moveCurrentTo(0);   // dragged onto the first item
            // Moving row 2 to the top shifts only rows 0 and 1, so row 5 is still the patient
            // class.
            list->setCurrentRow(5, QItemSelectionModel::NoUpdate);
            ASSERT_EQ(list->currentItem()->text(), S("病人类别"));
            press(Qt::Key_Space);   // 病人类别 off
            press(Qt::Key_S, Qt::AltModifier);
        });
        // This key opens the dialog, so its handler has to be queued beforehand.
        press(Qt::Key_F, Qt::AltModifier);
        settle();
        auto* order = child<QListWidget>(w, "lstGroupBy");
        EXPECT_EQ(order->item(0)->text(), S("挂号类别"));
        EXPECT_TRUE(order->item(0)->isSelected());

        press(Qt::Key_U, Qt::AltModifier);
        settle();
        auto* grid = child<QTableView>(w, "DBGrid1");
        // The class leads because it was moved above the department, which stayed ticked.
        EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), S("挂号类别"));
        EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), S("挂号科室"));
        EXPECT_EQ(grid->model()->columnCount(), 4);
        // A sum of counts can't be negative, so -1 fails the check if the total row is missing.
        qint64 total = -1;
        EXPECT_EQ(shownCounts(grid, &total), northCounts());
        EXPECT_EQ(total, sumOf(northCounts()));
        EXPECT_TRUE(child<QPushButton>(w, "BtnPrint")->isEnabled());

        // Only the specialists' registrations, the class typed.
        auto* cls = child<QComboBox>(w, "edGHLB00");
        cls->setFocus();
        typeText(S("挂号专家"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        EXPECT_EQ(shownCounts(grid, &total), northCounts(38));
        EXPECT_EQ(total, sumOf(northCounts(38)));

        // The special print on the spreadsheet print window.
        nextModal([&](QDialog& sheetWindow) {
            auto* sheet = qobject_cast<printing::TfrmPrintGrid*>(&sheetWindow);
            ASSERT_TRUE(sheet);
            // The folder and its file go when the handler ends, so the sheet is read back inside
            // it.
            QTemporaryDir dir;
            const QString path = dir.filePath(S("ghtj.xlsx"));
            sheet->sheet().writeXlsx(path);
            QStringList cells;
            for (const auto& [ref, text] : readXlsx(path).cells)
                cells << text;
            // A cell must equal the text exactly; its position isn't checked.
            EXPECT_TRUE(cells.contains(S("北院门诊挂号情况统计"))) << cells.join(u'|').toStdString();
            EXPECT_TRUE(cells.contains(S("统计时间:2026-11-01 00:00:00 至 2026-11-30 23:59:59"))) << cells.join(u'|').toStdString();
            EXPECT_TRUE(cells.contains(S("挂号专家"))) << cells.join(u'|').toStdString();
            press(Qt::Key_Escape);
        });
        press(Qt::Key_V, Qt::AltModifier);
        settle();

        // The list print: the rows on the first page, the signatures on a page of their own.
        auto* window = qobject_cast<reports::TfrmMZSF_GHTJ00*>(w);
        ASSERT_TRUE(window);
        const report::Document doc = window->listPrintForm()->prepare();
        // Both pages are indexed below, so a wrong count has to stop here.
        ASSERT_TRUE(hasPageCount(doc, 2));
        EXPECT_NEAR(doc.pages[0].paper.sizeMm().width(), 200.0, 0.1);
        EXPECT_NEAR(doc.pages[0].paper.sizeMm().height(), 210.0, 0.1);
        const QStringList first = pageTexts(doc.pages[0]);
        EXPECT_TRUE(first.join(u'|').contains(S("北院门诊挂号统计表"))) << first.join(u'|').toStdString();
        // The list print shows dates alone, where the spreadsheet shows times too. The text must
        // lie in one piece, as a split one would have a bar inside it.
        EXPECT_TRUE(first.join(u'|').contains(S("统计时间:2026-11-01 至 2026-11-30"))) << first.join(u'|').toStdString();
        EXPECT_FALSE(first.join(u'|').contains(S("制表人签名：")));
        EXPECT_TRUE(pageTexts(doc.pages[1]).join(u'|').contains(S("制表人签名："))) << pageTexts(doc.pages[1]).join(u'|').toStdString();
    });
}

} // namespace
} // namespace his::test
