/*
 * Runs two statistics in one workload window and opens the records behind their figures. The test
 * adds up its expected values from the same fixture lists that describe the seeded month, so they
 * follow changes to that data. It first checks the amounts per doctor, then switches to
 * registrations, and finally removes one grouping level in the setup dialog and counts again.
 * Detail windows are closed before the next step, because the active child window is what the test
 * works on.
 */
#include "Road.h"

#include "platform/core/Text.h"
#include "reports/WorkloadMonth.h"
#include "reports/engine/StatisticRun.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <map>

namespace his::test {
namespace {

using reports::RegistrationMonth;
using reports::WorkloadMonth;

// 陈会计 (5001) counts the doctors' work of November 3rd to 12th: the amount per doctor and item
// with the fee lines behind a cell, then the registrations by department, doctor and class with the
// registrations behind a total row, and the class level left out through the setup dialog.
class DoctorWorkloadReportRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        // This is the only seeding call, yet the test also relies on the registrations listed by
        // RegistrationMonth being in the database.
        WorkloadMonth::seed(db());
    }
    // The times run from 00:00:00 to 23:59:59 so that both end days count in full. These dates and
    // those in inPeriod must be changed together, or the expected sums no longer match the window.
    static void setPeriod(QWidget* w)
    {
        child<QDateEdit>(w, "edFromDate")->setDate(QDate(2026, 11, 3));
        child<QTimeEdit>(w, "edFromTime")->setTime(QTime(0, 0, 0));
        child<QDateEdit>(w, "edToDate")->setDate(QDate(2026, 11, 12));
        child<QTimeEdit>(w, "edToTime")->setTime(QTime(23, 59, 59));
    }
    // Dates written as yyyyMMdd sort as text in calendar order, so plain string comparison works;
    // 20261103 and 20261112 themselves are inside.
    static bool inPeriod(const QString& date) { return date >= S("20261103") && date <= S("20261112"); }
    // Hidden columns are passed over, so -1 means that the caption is either absent or not
    // visible. The check after the setup dialog builds on this.
    static int column(QTableView* grid, const QString& caption)
    {
        QAbstractItemModel* m = grid->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (!grid->isColumnHidden(c) && m->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    }
    // A missing column yields a marker text with its caption, so a failed comparison names the
    // column instead of reading an invalid index.
    static QString cell(QTableView* grid, int row, const QString& caption)
    {
        const int c = column(grid, caption);
        return c < 0 ? S("<no column ") + caption + u'>' : grid->model()->index(row, c).data().toString();
    }
    // An empty caption2 switches the second condition off. Texts are compared untrimmed, so a
    // label such as ' 合计' has to be passed with its leading space.
    static int rowWhere(QTableView* grid, const QString& caption, const QString& value, const QString& caption2 = {},
                        const QString& value2 = {})
    {
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (cell(grid, row, caption) == value && (caption2.isEmpty() || cell(grid, row, caption2) == value2))
                return row;
        return -1;
    }
    // The cell is scrolled into view first, since the click position is taken from its visible
    // rectangle and would otherwise miss the viewport. Row and column must be valid; a -1 from
    // column() would give an empty rectangle.
    static void doubleClick(QTableView* grid, int row, int col)
    {
        const QModelIndex at = grid->model()->index(row, col);
        grid->scrollTo(at);
        const QRect r = grid->visualRect(at);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        settle();
    }
    // Uses the report's own formatter, so expected and shown amounts follow the same rules for
    // digits and separators.
    static QString amount(qint64 fen) { return reports::formatAmount(db::Value(Money::fromFen(fen))); }
};

TEST_F(DoctorWorkloadReportRoad, TheAmountAndRegistrationStatisticsOpenTheFeeLinesAndRegistrationsBehindTheirRows)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_TJ_YSGZLTJ"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_YSGZL0_TJ0000"));
        EXPECT_EQ(w->windowTitle(), S("门诊医生工作量统计"));
        // Printing is possible only once a count has filled the grid; the same button is checked
        // again after the query.
        EXPECT_FALSE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        setPeriod(w);
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        auto* grid = child<QTableView>(w, "DBGridEh1");
        // 甲医生 in the internal medicine: his total and his material column.
        qint64 total = 0, material = 0;
        int materials = 0;
        // The row is identified by doctor and department together, so the sum takes only lines
        // matching both. Fen are added up for the amounts, while materials counts the lines that
        // the detail window should list.
        for (const WorkloadMonth::Line& l : WorkloadMonth::monthLines())
            if (inPeriod(l.date) && l.orderingDoctor == 7811 && l.orderingDept == RegistrationMonth::DeptInternal) {
                total += l.fen;
                if (l.item == WorkloadMonth::Material) {
                    material += l.fen;
                    ++materials;
                }
            }
        const QString doctor = RegistrationMonth::doctorName(7811), dept = RegistrationMonth::deptName(RegistrationMonth::DeptInternal);
        const int row = rowWhere(grid, S("医生姓名"), doctor, S("开单科室"), dept);
        ASSERT_GE(row, 0) << messages().join(u'\n').toStdString();
        EXPECT_EQ(cell(grid, row, S("合计")), amount(total));
        EXPECT_EQ(cell(grid, row, S("工作量材料")), amount(material));
        EXPECT_TRUE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        // Its material cell lists exactly his material lines (item column 101, not 10).
        doubleClick(grid, row, column(grid, S("工作量材料")));
        QWidget* lines = activeChild();
        ASSERT_TRUE(lines && lines->objectName() == S("frmMZSF_FYMX00_SHOW00")) << (lines ? lines->objectName().toStdString() : "none");
        // The detail window shows one row per fee line, so its row count is compared with the
        // number of lines, not with their amount.
        EXPECT_EQ(child<QTableView>(lines, "DBGridEh2")->model()->rowCount(), materials);
        lines->close();
        settle();

        // The registrations by department, doctor and class.
        w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_YSGZL0_TJ0000"));
        auto* registrations = child<QRadioButton>(w, "ckKSJE");
        // Space selects the focused radio button. The grid is fetched again after the new query,
        // since the earlier pointer belongs to the amount statistic.
        registrations->setFocus();
        press(Qt::Key_Space);
        settle();
        ASSERT_TRUE(registrations->isChecked());
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        grid = child<QTableView>(w, "DBGridEh1");
        std::map<QString, qint64> perDept;   // valid visits of the period
        std::map<std::pair<QString, QString>, qint64> perClass;
        // Cancelled registrations are left out here, as the window must leave them out of both the
        // headcount and the list behind it.
        for (const RegistrationMonth::Registration& r : RegistrationMonth::registrations())
            if (!r.cancelled && inPeriod(r.date)) {
                ++perDept[RegistrationMonth::deptName(r.dept)];
                ++perClass[{RegistrationMonth::deptName(r.dept), RegistrationMonth::className(r.regClass)}];
            }
        const QString surgery = RegistrationMonth::deptName(RegistrationMonth::DeptSurgery);
        // The department's total row carries ' 合计' in the doctor column, with a leading space.
        const int surgeryTotal = rowWhere(grid, S("挂号科室"), surgery, S("就诊医生"), S(" 合计"));
        ASSERT_GE(surgeryTotal, 0);
        EXPECT_EQ(cell(grid, surgeryTotal, S("挂号人数")).toLongLong(), perDept[surgery]);
        // Its total row lists the surgery's valid registrations of the period.
        doubleClick(grid, surgeryTotal, column(grid, S("挂号人数")));
        QWidget* list = activeChild();
        ASSERT_TRUE(list && list->objectName() == S("frmMZSF_GHQK00_BB")) << (list ? list->objectName().toStdString() : "none");
        EXPECT_EQ(child<QTableView>(list, "DBGrid1")->model()->rowCount(), perDept[surgery]);
        list->close();
        settle();

        // The setup dialog leaves the class out: no detail rows remain.
        w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_YSGZL0_TJ0000"));
        // Two Down presses lead from row 0 to row 2. The caption is checked before Space, so a
        // changed order of levels is reported rather than the wrong level being unchecked.
        nextModal([&](QDialog& d) {
            auto* items = child<QListWidget>(&d, "CheckListBox1");
            items->setFocus();
            items->setCurrentRow(0);
            press(Qt::Key_Down);
            press(Qt::Key_Down);
            ASSERT_EQ(items->currentItem()->text(), S("挂号类别"));
            press(Qt::Key_Space);
            ASSERT_EQ(items->currentItem()->checkState(), Qt::Unchecked);
            press(Qt::Key_Q, Qt::AltModifier);
        });
        pressButton(w, "btnSetup");
        settle();
        // The changed setup is checked on a fresh count, not on the rows already shown.
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        grid = child<QTableView>(w, "DBGridEh1");
        EXPECT_EQ(column(grid, S("挂号类别")), -1);
        // Column 2 is read by number because its caption can no longer be found. A row passes only
        // with ' 小计' or ' ' there; a row still showing a class name fails and reports its number.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            EXPECT_TRUE(grid->model()->index(r, 2).data().toString() == S(" 小计") || grid->model()->index(r, 2).data().toString() == S(" "))
                << r;
        // Doctor 7812 still has a row of his own under surgery, so only the class level has gone
        // and not the doctor level above it.
        const int surgeryDoctor = rowWhere(grid, S("挂号科室"), surgery, S("就诊医生"), RegistrationMonth::doctorName(7812));
        ASSERT_GE(surgeryDoctor, 0);
        w->close();
    });
}

} // namespace
} // namespace his::test
