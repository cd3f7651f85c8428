/*
 * Opens four reports in turn under one login and compares them with fixed figures for the seeded
 * November 2026. They cover computer use, herbal share, one specialty clinic's income and
 * appointments, and each window is closed with Alt+X before the next one opens. Grid rows are read
 * as maps from caption to text, so the checks do not depend on column positions. The clinic part
 * changes session-wide print settings and puts them back; the appointment part adds its own rows
 * to the database just before its window opens.
 */
#include "Road.h"

#include "platform/core/Text.h"
#include "reports/RegistrationMonth.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"

#include <QComboBox>
#include <QDateEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimeEdit>
#include <algorithm>
#include <map>

namespace his::test {
namespace {

using reports::RegistrationMonth;

// 陈会计 (5001) counts November's work of the fixture's doctors: how much they entered at their
// own stations, their herbal share and syndrome-differentiation fees by both rules, one specialty
// clinic's income (printed on one sheet or split), and the appointments per doctor.
class DoctorWorkloadRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        RegistrationMonth::seed(db());
        RegistrationMonth::seedDoctorWork(db());
    }
    // Covers the whole of November, from the first second of the 1st to the last of the 30th. The
    // appointment window does not use this helper and sets its dates alone.
    static void setMonth(QWidget* w)
    {
        child<QDateEdit>(w, "edFromDate")->setDate(QDate(2026, 11, 1));
        child<QTimeEdit>(w, "edFromTime")->setTime(QTime(0, 0, 0));
        child<QDateEdit>(w, "edToDate")->setDate(QDate(2026, 11, 30));
        child<QTimeEdit>(w, "edToTime")->setTime(QTime(23, 59, 59));
    }
    // The texts of the grid's row whose `key` column holds `value`, by the visible column captions.
    static std::map<QString, QString> rowWhere(QTableView* grid, const QString& key, const QString& value, int skip = 0)
    {
        // Texts are trimmed, so labels with leading spaces match without them. If two visible
        // columns share a caption, the later one wins. Without a match the map is empty, and a
        // caller's lookup then yields an empty text that fails the comparison.
        QAbstractItemModel* m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            std::map<QString, QString> row;
            for (int c = 0; c < m->columnCount(); ++c)
                if (!grid->isColumnHidden(c))
                    row[m->headerData(c, Qt::Horizontal).toString()] = m->index(r, c).data().toString().trimmed();
            // skip is lowered only on rows that match, because && stops at the first false part.
            // With skip = 1 the first match brings it to 0 and the second is returned.
            if (row[key] == value && skip-- == 0)
                return row;
        }
        return {};
    }
    // Searches the actions under the menu bar at any depth. Hidden or disabled entries do not
    // count, so a menu the user cannot use gives nullptr. The main window must be a QMainWindow.
    QAction* menuByCaption(const QString& caption) const
    {
        for (QAction* a : qobject_cast<QMainWindow*>(mainWindow())->menuBar()->findChildren<QAction*>())
            if (a->text() == caption && a->isVisible() && a->isEnabled())
                return a;
        return nullptr;
    }
    void query()
    {
        press(Qt::Key_U, Qt::AltModifier);
        settle();
    }
};

TEST_F(DoctorWorkloadRoad, TheDoctorsWorkIsCountedByStationByHerbalShareBySpecialtyAndByAppointment)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        // Computer use.
        QWidget* w = openWindow("Action_tj_ysdnsyqktj", "frmMZSF_ysdnsyqktj");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("医生电脑使用情况统计"));
        setMonth(w);
        query();
        auto* grid = child<QTableView>(w, "DBGridEh1");
        std::map<QString, QString> station = rowWhere(grid, S("医生姓名"), S("甲医生"));
        EXPECT_EQ(station[S("类型")], S("医生站"));
        EXPECT_EQ(station[S("处方数量")], S("2"));
        EXPECT_EQ(station[S("诊疗项目数")], S("1"));
        EXPECT_EQ(station[S("中成药")], S("1"));
        // The usage rate itself is the search key. A rate other than 75.00% finds no row, and the
        // count then comes back empty instead of 3.
        EXPECT_EQ(rowWhere(grid, S("备注"), S("电脑使用率75.00%"))[S("处方数量")], S("3"));
        press(Qt::Key_X, Qt::AltModifier);
        settle();

        // The herbal share and the syndrome-differentiation fees, by the new rule then the old one.
        QAction* tcm = menuByCaption(S("门诊医师工作量统计(芸二)"));
        ASSERT_TRUE(tcm);
        tcm->trigger();
        settle();
        w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_YSGZL0"));
        setMonth(w);
        query();
        grid = child<QTableView>(w, "DBGridEh1");
        // These figures belong to the rule in force when the window opens. 甲医生 has two fees and is
        // not assessed by share (不考核), yet receives 45.00.
        std::map<QString, QString> first = rowWhere(grid, S("姓名"), S("甲医生"));
        EXPECT_EQ(first[S("辨证论治费次数")], S("2"));
        EXPECT_EQ(first[S("中药比率")], S("不考核"));
        EXPECT_EQ(first[S("实得数")], S("45.00"));
        EXPECT_EQ(rowWhere(grid, S("姓名"), S("乙医生"))[S("实得数")], S("12.00"));
        auto* old = child<QRadioButton>(w, "RB_ORD");
        old->setFocus();
        press(Qt::Key_Space);
        ASSERT_TRUE(old->isChecked());
        query();
        // The old rule does assess the share: 66.67 is two thirds in percent and reaches the mark.
        // 乙医生 misses it and drops from the 12.00 of the new rule to 0.00.
        first = rowWhere(grid, S("姓名"), S("甲医生"));
        EXPECT_EQ(first[S("草药处方数")], S("2"));
        EXPECT_EQ(first[S("中药比率")], S("66.67"));
        EXPECT_EQ(first[S("是否达标")], S("达标"));
        std::map<QString, QString> second = rowWhere(grid, S("姓名"), S("乙医生"));
        EXPECT_EQ(second[S("是否达标")], S("不达标"));
        EXPECT_EQ(second[S("实得数")], S("0.00"));
        // The capture must be requested before the key that opens the sheet. The shared list is
        // filled when the dialog appears, so it may be read only after that.
        std::shared_ptr<QStringList> sheet = sheetCellsOfNextModal();
        press(Qt::Key_T, Qt::AltModifier);
        settle();
        // The title has to fill a cell exactly, with the hospital's short name read at run time.
        // The 制表人 cell is matched by its beginning only, because a name may follow the label.
        EXPECT_TRUE(sheet->contains(session::gHospitalShortName + S("门诊医生工作量统计表"))) << sheet->join(u'|').toStdString();
        EXPECT_TRUE(std::any_of(sheet->begin(), sheet->end(), [](const QString& c) { return c.startsWith(S("制表人:")); }))
            << sheet->join(u'|').toStdString();
        press(Qt::Key_X, Qt::AltModifier);
        settle();

        // One specialty clinic's income, on one sheet or split across pages.
        w = openWindow("Action_BB_MZZKGHTJ", "FrmMZSF_MZZKGH_TJ0000");
        ASSERT_TRUE(w);
        setMonth(w);
        pickByKeys(child<QComboBox>(w, "edZKMC"), S("挂号心内专科"));
        query();
        grid = child<QTableView>(w, "DBGridEh1");
        EXPECT_EQ(rowWhere(grid, S("科室"), S("挂号内科"))[S("治疗费")], S("30.00"));
        EXPECT_EQ(rowWhere(grid, S("项目"), S("合计"))[S("合计")], S("30.00"));
        // These settings belong to the session and outlive this window, so they are kept and
        // restored after the loop. Only EXPECT checks stand in between; a failing ASSERT would
        // leave the lambda before the restore.
        const QString splitBefore = session::chargeParameters.lists.subReportSplit;
        const int rowsBefore = session::chargeParameters.lists.subReportSplitRows, columnsBefore = session::chargeParameters.lists.subReportSplitColumns;
        // Splitting is switched on in both passes and only the column limit differs. With 40
        // columns the report stays on one sheet; with 2 it is too wide and is divided, which the
        // page mark '  第1页' shows.
        for (const bool wide : {false, true}) {
            session::chargeParameters.lists.subReportSplit = S("Y");
            session::chargeParameters.lists.subReportSplitRows = 20;
            session::chargeParameters.lists.subReportSplitColumns = wide ? 2 : 40;
            sheet = sheetCellsOfNextModal();
            press(Qt::Key_V, Qt::AltModifier);
            settle();
            const bool split = std::any_of(sheet->begin(), sheet->end(), [](const QString& c) { return c.contains(S("  第1页")); });
            EXPECT_EQ(split, wide) << sheet->join(u'|').toStdString();
            EXPECT_TRUE(std::any_of(sheet->begin(), sheet->end(), [](const QString& c) { return c.endsWith(S("专科工作量报表")); }))
                << sheet->join(u'|').toStdString();
        }
        session::chargeParameters.lists.subReportSplit = splitBefore;
        session::chargeParameters.lists.subReportSplitRows = rowsBefore;
        session::chargeParameters.lists.subReportSplitColumns = columnsBefore;
        press(Qt::Key_X, Qt::AltModifier);
        settle();

        // The appointments: the inpatient system is refused, a backward period too.
        {
            // Creates the booking category 电话预约 and assigns it to one seeded visit. It is
            // committed in its own scope, before the window is opened and queried.
            db::SaveScope save(db());
            save.exec(S("INSERT INTO BM_TYZD00 (NBBH00, ZDMC00, MC0000, YXBZ00, BZ0000) VALUES (7901, '医生预约', '电话预约', '1', '1')"));
            save.exec(S("UPDATE SF_BRXXB0 SET YYLBID = 7901 WHERE GHID00 = :id"), {{S("id"), RegistrationMonth::doctorWorkVisits().v0}});
            save.commit();
        }
        w = openWindow("Action_TJ_YSYYQKB", "FrmMZSF_YYQKB");
        ASSERT_TRUE(w);
        const QDate today = db().serverNow().date();
        // The window proposes the whole previous month. With a server date of 14 December this is
        // 1 to 30 November; going back one day from the 1st gives the right end for months of any
        // length.
        EXPECT_EQ(child<QDateEdit>(w, "edFromDate")->date(), QDate(today.year(), today.month(), 1).addMonths(-1));
        EXPECT_EQ(child<QDateEdit>(w, "edToDate")->date(), QDate(today.year(), today.month(), 1).addDays(-1));
        EXPECT_FALSE(child<QPushButton>(w, "btnTSPrint")->isEnabled());
        child<QDateEdit>(w, "edFromDate")->setDate(QDate(2026, 11, 1));
        child<QDateEdit>(w, "edToDate")->setDate(QDate(2026, 11, 1));
        auto* inpatient = child<QRadioButton>(w, "rbZY");
        inpatient->setFocus();
        press(Qt::Key_Space);
        // The answer is queued first, as the query raises a message that has to be confirmed.
        // Afterwards the window must have gone back to rbMZ by itself, and the next queries rely
        // on that.
        answer(ui::Answer::Ok);
        query();
        EXPECT_TRUE(messages().contains(S("提示|住院系统查询尚未定义,待开发完毕后可去除此提示！"))) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(child<QRadioButton>(w, "rbMZ")->isChecked());
        // Moving the start to the 2nd while the end stays on the 1st makes the period run
        // backwards. The start is set back afterwards for the query that should succeed.
        child<QDateEdit>(w, "edFromDate")->setDate(QDate(2026, 11, 2));
        answer(ui::Answer::Ok);
        query();
        EXPECT_TRUE(messages().contains(S("提示|查询开始日期不能大于结束日期!")));
        child<QDateEdit>(w, "edFromDate")->setDate(QDate(2026, 11, 1));
        // Return leads from the start date to the end date and on to the query button, so Space
        // runs this query from the button instead of through Alt+U.
        child<QDateEdit>(w, "edFromDate")->setFocus();
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), child<QDateEdit>(w, "edToDate"));
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), child<QPushButton>(w, "BtnQuery"));
        press(Qt::Key_Space);
        settle();
        grid = child<QTableView>(w, "DBGridEh1");
        // Takes the first registration of the fixture to be the visit that was given the category
        // above; department and doctor are expected from it.
        const RegistrationMonth::Registration v0 = RegistrationMonth::registrations().front();
        const QString dept = RegistrationMonth::deptName(v0.dept), doctor = RegistrationMonth::doctorName(v0.doctor);
        // The row is found by its category name, so it appears only if the assignment made above
        // reached the report. One visit on the single day gives the count 1.
        std::map<QString, QString> booked = rowWhere(grid, S("预约类别名称"), S("电话预约"));
        EXPECT_EQ(booked[S("科室")], dept);
        EXPECT_EQ(booked[S("医生")], doctor);
        EXPECT_EQ(booked[S("数量")], S("1"));
        EXPECT_FALSE(rowWhere(grid, S("科室"), S("总合计")).empty());
        ASSERT_TRUE(child<QPushButton>(w, "btnTSPrint")->isEnabled());
        sheet = sheetCellsOfNextModal();
        press(Qt::Key_T, Qt::AltModifier);
        settle();
        // Start and end are both 1 November, so the sheet names the same day twice.
        EXPECT_TRUE(sheet->contains(S("统计时间:2026-11-01 至 2026-11-01"))) << sheet->join(u'|').toStdString();
        EXPECT_TRUE(std::any_of(sheet->begin(), sheet->end(), [](const QString& c) { return c.startsWith(S("审核:")); }));
        press(Qt::Key_X, Qt::AltModifier);
        settle();
    });
}

} // namespace
} // namespace his::test
