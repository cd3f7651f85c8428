/*
 * Checks the statistics windows over a seeded November 2026: each test opens its windows by their
 * actions, sets the period, queries with Alt+U and compares what the grids show, in several tests
 * also the status line or the printed text. Expected registration counts are worked out from
 * RegistrationMonth's list through valid(), which leaves cancelled ones out, while patients, cards
 * and workload are held against fixed values. setMonth() gives each test the same period. Rows
 * that a test adds itself are stored before start() is called, so the windows find them at the
 * first query.
 */
#include "Road.h"

#include "platform/core/Text.h"
#include "platform/libs/Library.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "reports/RegistrationMonth.h"
#include "reports/ui/RegistrationVolumeWindows.h"
#include "reports/ui/TfrmMZSF_CardTJ.h"
#include "support/PageAssert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <map>

namespace his::test {
namespace {

using reports::RegistrationMonth;

// 陈会计 (5001) counts November's registrations by day and department, by department and class
// (with the clerks, opening one department's registrations), as the month's calendar, and the card
// desk's business of the month and of one card read from the reader.
class RegistrationVolumeRoad : public Road {
protected:
    // Road::SetUp() comes first because the seeding already uses db(). The tests build their
    // expected counts from the list of the same RegistrationMonth that seeds the rows here.
    void SetUp() override
    {
        Road::SetUp();
        RegistrationMonth::seed(db());
        RegistrationMonth::seedCards(db());
    }
    // Sets 1 November 00:00:00 to 30 November 23:59:59, 2026, so the last day counts up to its
    // last second. The window must have all four edits under these names; the printed 统计时间 line is
    // later checked against the same values.
    static void setMonth(QWidget* w)
    {
        child<QDateEdit>(w, "edFromDate")->setDate(QDate(2026, 11, 1));
        child<QTimeEdit>(w, "edFromTime")->setTime(QTime(0, 0, 0));
        child<QDateEdit>(w, "edToDate")->setDate(QDate(2026, 11, 30));
        child<QTimeEdit>(w, "edToTime")->setTime(QTime(23, 59, 59));
    }
    // The text of the grid's cell under the column captioned `caption`, on `row`.
    static QString cell(QTableView* grid, int row, const QString& caption)
    {
        // Finds the column by its heading, as some windows have columns that depend on the data;
        // hidden ones are passed over and the first match wins. A missing heading gives the text
        // "<no column ...>" rather than an empty string, so a caller can tell an absent column
        // from an empty cell. A row outside the model gives an empty string.
        QAbstractItemModel* m = grid->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (!grid->isColumnHidden(c) && m->headerData(c, Qt::Horizontal).toString() == caption)
                return m->index(row, c).data().toString();
        return S("<no column ") + caption + u'>';
    }
    // Copies the seeded registrations that weren't cancelled, in their order; the windows' counts
    // are held against these.
    static std::vector<RegistrationMonth::Registration> valid()
    {
        std::vector<RegistrationMonth::Registration> out;
        for (const RegistrationMonth::Registration& r : RegistrationMonth::registrations())
            if (!r.cancelled)
                out.push_back(r);
        return out;
    }
};

TEST_F(RegistrationVolumeRoad, RegistrationsAreCountedByDayDepartmentAndClassAndAsTheMonthsCalendar)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        // By day and department.
        click(S("Action_TJ_GHKSTJ"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_GHKS00_TJ0000"));
        EXPECT_EQ(w->windowTitle(), S("门诊挂号科室统计"));
        EXPECT_FALSE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        setMonth(w);
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        auto* grid = child<QTableView>(w, "DBGridEh1");
        // Each day's cells of the month's three departments (the road's own registrations of other
        // departments have columns of their own).
        std::map<QString, std::map<QString, qint64>> perDay;
        // operator[] starts a new day or department at 0, so a department without registrations on
        // a day has no entry at all, which the comparison below turns into an empty cell and not
        // "0".
        for (const RegistrationMonth::Registration& r : valid())
            perDay[r.date][RegistrationMonth::deptName(r.dept)] += 1;
        std::map<QString, int> rowOf;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            rowOf[cell(grid, row, S("挂号日期"))] = row;
        for (const auto& [date, counts] : perDay) {
            // Needed before rowOf[date] is used: for an unknown date operator[] would insert row
            // 0, and another day's cells would be compared.
            ASSERT_TRUE(rowOf.count(date)) << date.toStdString();
            for (const qint64 dept : {RegistrationMonth::DeptInternal, RegistrationMonth::DeptSurgery, RegistrationMonth::DeptSouth}) {
                const QString name = RegistrationMonth::deptName(dept);
                EXPECT_EQ(cell(grid, rowOf[date], name), counts.count(name) ? QString::number(counts.at(name)) : QString())
                    << date.toStdString() << name.toStdString();
            }
        }
        // Kept as shown text for the calendar further down, whose first day has to carry the same
        // total. It is read from the grid and not computed from valid(), because the total may
        // take in departments outside the seeded three.
        const QString firstDay = cell(grid, rowOf[S("20261101")], S("合计"));
        ASSERT_TRUE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        auto* byDept = qobject_cast<reports::TfrmMZSF_GHKS00_TJ0000*>(w);
        ASSERT_TRUE(byDept);
        const QString printed = pageTexts(byDept->listPrintForm()->prepare().pages[0]).join(u'|');
        EXPECT_TRUE(printed.contains(S("挂号科室统计表"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(S("单位：个"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(S("统计时间:2026-11-01 00:00:00 至 2026-11-30 23:59:59"))) << printed.toStdString();
        w->close();
        settle();

        // By department and class, each clerk apart.
        click(S("Action_TJ_GHLBTJ"));
        settle();
        w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_GHLBTJ"));
        setMonth(w);
        auto* clerks = child<QCheckBox>(w, "CBXSGHY");
        clerks->setFocus();
        press(Qt::Key_Space);
        ASSERT_TRUE(clerks->isChecked());
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        grid = child<QTableView>(w, "DBGridEh1");
        std::map<std::pair<QString, QString>, qint64> lines;
        for (const RegistrationMonth::Registration& r : valid())
            lines[{RegistrationMonth::deptName(r.dept), r.clerk}] += 1;
        std::map<std::pair<QString, QString>, qint64> shown;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            // Only the three seeded departments are gathered, so other rows of the list don't
            // disturb the comparison. Comparing the two maps whole catches a missing pair, an
            // extra pair and a wrong count at once.
            const std::pair<QString, QString> key{cell(grid, row, S("科室名称")), cell(grid, row, S("挂号员"))};
            if (key.first == RegistrationMonth::deptName(RegistrationMonth::DeptInternal)
                || key.first == RegistrationMonth::deptName(RegistrationMonth::DeptSurgery)
                || key.first == RegistrationMonth::deptName(RegistrationMonth::DeptSouth))
                shown[key] = cell(grid, row, S("合计")).toLongLong();
        }
        EXPECT_EQ(shown, lines);

        // A double click on the surgery's first row lists its registrations of the month.
        int surgery = 0;
        while (cell(grid, surgery, S("科室名称")) != RegistrationMonth::deptName(RegistrationMonth::DeptSurgery))
            ++surgery;
        // visualRect() is in the viewport's coordinates, so the row is scrolled into view first
        // and the clicks go to the viewport; a row outside it would not be hit.
        grid->scrollTo(grid->model()->index(surgery, 0));
        const QRect at = grid->visualRect(grid->model()->index(surgery, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at.center());
        settle();
        QWidget* list = activeChild();
        ASSERT_TRUE(list && list->objectName() == S("frmMZSF_GHQK00_BB")) << (list ? list->objectName().toStdString() : "none") << " row "
                                                                        << surgery << messages().join(u'\n').toStdString();
        qint64 surgeryCount = 0;
        for (const RegistrationMonth::Registration& r : valid())
            surgeryCount += r.dept == RegistrationMonth::DeptSurgery ? 1 : 0;
        const QString status = child<QLabel>(list, "StatusBar1")->text();
        EXPECT_TRUE(status.contains(S("[金额合计:]"))) << status.toStdString();
        // "[挂号次数:] class: n 人、..." nets each cancellation against its registration.
        qint64 net = 0;
        // Matches the number before each 人、 in the status text, with its minus sign if there is
        // one: a class with 3 and another with -1 make 2. The sum must equal the surgery's
        // uncancelled registrations.
        static const QRegularExpression perClass(S(": (-?\\d+) 人、"));
        for (auto m = perClass.globalMatch(status); m.hasNext();)
            net += m.next().captured(1).toLongLong();
        EXPECT_EQ(net, surgeryCount) << status.toStdString();
        list->close();
        settle();

        // The month's calendar: the from date moves to the first, the clerks' box goes.
        w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_GHLBTJ"));
        // A day in the middle of the month, so that the move to the 1st can be seen.
        child<QDateEdit>(w, "edFromDate")->setDate(QDate(2026, 11, 17));
        auto* monthly = child<QCheckBox>(w, "chk_yf");
        monthly->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(child<QDateEdit>(w, "edFromDate")->date(), QDate(2026, 11, 1));
        EXPECT_FALSE(clerks->isVisible());
        EXPECT_FALSE(clerks->isChecked());
        EXPECT_FALSE(child<QDateEdit>(w, "edToDate")->isVisible());
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        grid = child<QTableView>(w, "DBGridEh1");
        EXPECT_EQ(grid->model()->rowCount(), 13);
        // 1 November 2026 is a Sunday, so day 1 stands under 星期日 in the first week: row 0 holds
        // the day's label and row 1 its count.
        EXPECT_EQ(cell(grid, 0, S("星期日")), S("     1日     "));
        // The first of the month counts as the department report counted it.
        EXPECT_EQ(cell(grid, 1, S("星期日")).trimmed(), firstDay);
        auto* byClass = qobject_cast<reports::TfrmMZSF_GHLBTJ*>(w);
        ASSERT_TRUE(byClass);
        const report::Document doc = byClass->listPrintForm()->prepare();
        QString monthPage;
        for (const report::Page& page : doc.pages)
            monthPage += pageTexts(page).join(u'|') + u'|';
        EXPECT_TRUE(monthPage.contains(S("2026年11月门诊诊疗量情况表"))) << monthPage.toStdString();
        EXPECT_TRUE(monthPage.contains(S("病案室"))) << monthPage.toStdString();
        EXPECT_FALSE(monthPage.contains(S("制表人签名："))) << monthPage.toStdString();
        const reports::SplitTexts special = byClass->specialTexts();
        // QString(49, u' ') is 49 blanks: the footer's text is pushed to the right by leading
        // spaces, and their number is part of what is expected.
        EXPECT_TRUE(special.footer.startsWith(QString(49, u' ') + S("病案室: "))) << special.footer.toStdString();
        EXPECT_TRUE(special.period.isEmpty()) << special.period.toStdString();
        w->close();
    });
}

TEST_F(RegistrationVolumeRoad, EachDoctorsValidRegistrationsAreCountedAndHisRowListsThem)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_tj_ysyxghtj"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_ysyxghtj"));
        setMonth(w);
        // The surgery alone, chosen by keys.
        auto* department = child<QComboBox>(w, "ECB_ksmc");
        department->setFocus();
        // Goes down one entry at a time until the surgery is shown. The index check ends the loop
        // on the last entry when the name isn't there, and the assertion after it then reports
        // what was reached.
        while (department->currentText() != RegistrationMonth::deptName(RegistrationMonth::DeptSurgery)
               && department->currentIndex() + 1 < department->count())
            press(Qt::Key_Down);
        ASSERT_EQ(department->currentText(), RegistrationMonth::deptName(RegistrationMonth::DeptSurgery));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        auto* grid = child<QTableView>(w, "DBGridEh1");
        std::map<QString, std::pair<qint64, qint64>> expected;   // doctor: ordinary class, total
        for (const RegistrationMonth::Registration& r : valid())
            if (r.dept == RegistrationMonth::DeptSurgery) {
                // A doctor's pair starts at 0, 0. The first number counts regClass 37 alone, for
                // the column 普通, and the second every class, for 合计: two of class 37 and one of 38
                // give 2 and 3.
                auto& e = expected[RegistrationMonth::doctorName(r.doctor)];
                e.first += r.regClass == 37 ? 1 : 0;
                e.second += 1;
            }
        ASSERT_EQ(grid->model()->rowCount(), int(expected.size()));
        int first = -1;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QString doctor = cell(grid, row, S("医生名称"));
            ASSERT_TRUE(expected.count(doctor)) << doctor.toStdString();
            EXPECT_EQ(cell(grid, row, S("普通")).toLongLong(), expected[doctor].first);
            EXPECT_EQ(cell(grid, row, S("合计")).toLongLong(), expected[doctor].second);
            if (doctor == RegistrationMonth::doctorName(7812))
                first = row;
        }
        ASSERT_GE(first, 0);
        // His row lists his registrations of the month (every department's): not a department of his name.
        const QRect at = grid->visualRect(grid->model()->index(first, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at.center());
        settle();
        QWidget* list = activeChild();
        ASSERT_TRUE(list && list->objectName() == S("frmMZSF_GHQK00_BB"));
        // Counts doctor 7812 over all departments, unlike the grid above, which the department box
        // had narrowed to the surgery.
        qint64 his = 0;
        for (const RegistrationMonth::Registration& r : valid())
            his += r.doctor == 7812 ? 1 : 0;
        EXPECT_EQ(child<QTableView>(list, "DBGrid1")->model()->rowCount() > 0, true);
        const QString status = child<QLabel>(list, "StatusBar1")->text();
        qint64 net = 0;
        static const QRegularExpression perClass(S(": (-?\\d+) 人、"));
        for (auto m = perClass.globalMatch(status); m.hasNext();)
            net += m.next().captured(1).toLongLong();
        EXPECT_EQ(net, his) << status.toStdString();
        list->close();
        settle();
        auto* doctors = qobject_cast<reports::TfrmMZSF_ysyxghtj*>(activeChild());
        ASSERT_TRUE(doctors);
        QString printed;
        for (const report::Page& page : doctors->listPrintForm()->prepare().pages)
            printed += pageTexts(page).join(u'|');
        EXPECT_TRUE(printed.contains(S("医生有效挂号统计"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(S("   科室 ：") + RegistrationMonth::deptName(RegistrationMonth::DeptSurgery))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(S("单位：人次"))) << printed.toStdString();
        doctors->close();
    });
}

TEST_F(RegistrationVolumeRoad, EachDepartmentsSelfPayingAndInsuredRegistrationsAreCountedAndPrinted)
{
    {
        db::SaveScope save(db());
        // Moves the seeded registrations to fee classes 1 and 3: those with 781 become 1, the
        // others 3. CASE sees the old value, so no row is changed twice. The ids are bounded on
        // both sides, both ends excluded, to leave registrations outside that range alone, and the
        // commit comes before the window is opened.
        save.exec(S("UPDATE SF_BRXXB0 SET FBBH00 = CASE WHEN FBBH00 = 781 THEN 1 ELSE 3 END WHERE GHID00 > 780000 AND GHID00 < 789000"));
        save.commit();
    }
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_BB_KSGHSTJBB"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("FrmMZSF_BB_ksghstj"));
        EXPECT_EQ(w->windowTitle(), S("科室挂号数统计"));
        setMonth(w);
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        auto* grid = child<QTableView>(w, "DBGridEh1");
        std::map<QString, std::pair<qint64, qint64>> expected;
        for (const RegistrationMonth::Registration& r : valid()) {
            // The list in memory still carries the old fee classes, so 781 here stands for the
            // rows now stored as 1: they are expected under 自费病人, the others under 医保病人.
            auto& e = expected[RegistrationMonth::deptName(r.dept)];
            (r.feeClass == 781 ? e.first : e.second) += 1;
        }
        std::map<QString, std::pair<qint64, qint64>> shown;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (expected.count(cell(grid, row, S("科室名称"))))
                shown[cell(grid, row, S("科室名称"))] = {cell(grid, row, S("自费病人")).toLongLong(), cell(grid, row, S("医保病人")).toLongLong()};
        EXPECT_EQ(shown, expected);
        ASSERT_TRUE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        auto* window = qobject_cast<reports::ReportWindow*>(w);
        ASSERT_TRUE(window);
        QString printed;
        for (const report::Page& page : window->listPrintForm()->prepare().pages)
            printed += pageTexts(page).join(u'|');
        EXPECT_TRUE(printed.contains(S("挂号科室统计表"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(S("单位：个"))) << printed.toStdString();
        EXPECT_EQ(window->specialTexts().title.endsWith(S("门诊挂号科室统计表")), true);
        w->close();
    });
}

TEST_F(RegistrationVolumeRoad, APatientsRegistrationFeesAreListedWithinTheCountRangeAndHisRegistrationsBelow)
{
    {
        db::SaveScope save(db());
        // A patient of the test's own with two registrations, on 3 and 10 November, both inside
        // the month, so he just reaches the lower limit of 2 typed below.
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00) VALUES (78990, 'B78990', '常来病人', 781)"));
        save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, GHKS00, FBBH00, GHJE00, GHYXM0, THBZ00, SFYY00) VALUES "
                    "(789201, '789201', 78990, 37, '20261103', '09:00:00', 7801, 781, 5, '挂号员甲', '1', 'N'), "
                    "(789202, '789202', 78990, 38, '20261110', '09:00:00', 7801, 781, 15, '挂号员乙', '1', 'N')"));
        save.commit();
    }
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_TJ_GHFYQKTJ"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_GHFYQKTJ"));
        setMonth(w);
        // At least two registrations in the month.
        child<QLineEdit>(w, "edtGHCS00")->setFocus();
        typeText(S("2"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        auto* patients = child<QTableView>(w, "DBGrid1");
        // -1 means not found and is ruled out before the row is used; the name stands in model
        // column 1 and the number of registrations in column 5.
        int his = -1;
        for (int row = 0; row < patients->model()->rowCount(); ++row)
            if (patients->model()->index(row, 1).data().toString() == u"常来病人")
                his = row;
        ASSERT_GE(his, 0);
        EXPECT_EQ(patients->model()->index(his, 5).data().toString(), S("2"));
        // The cursor on his row: his two registrations below, the newest first.
        patients->setFocus();
        // The cursor starts on row 0 and goes down `his` times: for row 3 that is three presses,
        // for row 0 none, as his row is then already current. The lower grid has to follow the
        // current row as the keys move it.
        patients->setCurrentIndex(patients->model()->index(0, 1));
        for (int row = 0; row < his; ++row)
            press(Qt::Key_Down);
        settle();
        auto* registrations = child<QTableView>(w, "DBGrid2");
        ASSERT_EQ(registrations->model()->rowCount(), 2);
        EXPECT_EQ(registrations->model()->index(0, 1).data().toString(), S("20261110"));
        EXPECT_EQ(registrations->model()->index(1, 1).data().toString(), S("20261103"));
        // A count that is not a number is refused in the system's words.
        child<QLineEdit>(w, "edtGHCS00")->setFocus();
        // Without the selection the new text would join the 2 already there instead of replacing
        // it.
        child<QLineEdit>(w, "edtGHCS00")->selectAll();
        typeText(S("两"));
        // Queued ahead of Alt+U, because the message appears during the query and waits for its
        // answer.
        answer(ui::Answer::Ok);
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        ASSERT_FALSE(messages().isEmpty());
        EXPECT_TRUE(messages().last().contains(S("挂号次数范围必须是整数!"))) << messages().last().toStdString();
        w->close();
    });
}

TEST_F(RegistrationVolumeRoad, TheDoctorsWorkloadWithoutDrugsIsSummedByAccountingItemAndPrintedWithItsLevel)
{
    // Only this test adds the workload lines, so they are seeded here and not in SetUp; they have
    // to be there before the window is queried.
    RegistrationMonth::seedWorkloadLines(db());
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_TJ_MZYSBFGZLTJ"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_MZYSBFGZLTJ"));
        setMonth(w);
        // The second level, chosen by keys.
        auto* level = child<QComboBox>(w, "ExpandComboBox1");
        level->setFocus();
        press(Qt::Key_Down);
        ASSERT_EQ(level->currentText(), S("二级核算项目"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        auto* grid = child<QTableView>(w, "DBGridEh1");
        // Both the department and the doctor must match, since one doctor's name may stand under
        // several departments.
        int surgeon = -1;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (cell(grid, row, S("开单科室")) == RegistrationMonth::deptName(RegistrationMonth::DeptSurgery)
                && cell(grid, row, S("开单医生")) == RegistrationMonth::doctorName(7812))
                surgeon = row;
        ASSERT_GE(surgeon, 0);
        EXPECT_EQ(cell(grid, surgeon, S("CT")), S("100.00"));
        // This rests on cell() giving its "<no column" text for a missing heading; an empty cell
        // would mean that the column is there.
        EXPECT_TRUE(cell(grid, surgeon, S("中药代煎")).startsWith(S("<no column"))) << "a drug item never shows";
        auto* window = qobject_cast<reports::TfrmMZSF_MZYSBFGZLTJ*>(w);
        ASSERT_TRUE(window);
        QString printed;
        for (const report::Page& page : window->workloadPrintForm()->prepare().pages)
            printed += pageTexts(page).join(u'|');
        EXPECT_TRUE(printed.contains(S("门诊医生部分工作量统计(二级核算项目)"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(S("统计时间:2026-11-01 00:00:00 至 2026-11-30 23:59:59"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(S("统计人: "))) << printed.toStdString();
        w->close();
    });
}

TEST_F(RegistrationVolumeRoad, TheCardDesksBusinessIsListedByOperationAndOneCardsHistoryIsReadFromTheReader)
{
    // Puts the card library into the workstation's directory under the name libraryFileName()
    // gives for it. copy() returns false when the source is missing or the target exists, and the
    // test then stops before a window is opened.
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_CARD_LIB), workstationDir.filePath(libs::libraryFileName(S("ICK_DLL.dll")))));
    {
        // The end of this block closes the file, so the ini is written out in full before the
        // program starts.
        QFile ini(workstationDir.filePath(S("ICK_DLL.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[PORT1]\r\nCard=1\r\nKind=\r\nCardNo=C78001\r\n");
        db::SaveScope save(db());
        // After this both columns hold the same number on every row, so the C78001 set in the ini
        // can match a card by either.
        save.exec(S("UPDATE IC_YHXX00 SET ICKNBH = ICKH00"));
        save.exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, SFDJ00) VALUES (78901, 1, '0')"));
        save.commit();
    }
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_TJ_STCard"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_CardTJ"));
        EXPECT_EQ(w->windowTitle(), S("就诊卡业务信息统计"));
        setMonth(w);
        // The operation typed over the start text "售病人卡".
        auto* operation = child<QComboBox>(w, "edCZLB00");
        EXPECT_EQ(operation->currentText(), S("售病人卡"));
        operation->setFocus();
        // The combo box is editable, which is what gives it a lineEdit(); with its text selected,
        // typing replaces 售病人卡 instead of adding to it.
        operation->lineEdit()->selectAll();
        typeText(S("退卡"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        auto* grid = child<QTableView>(w, "DBGridEh1");
        // One return only: C78001 was returned too, but on 1 December, outside the period, as its
        // history below shows.
        ASSERT_EQ(grid->model()->rowCount(), 1);
        EXPECT_EQ(cell(grid, 0, S("就诊卡号")), S("C78002"));
        EXPECT_EQ(cell(grid, 0, S("操作员")), S("卡务员甲"));
        EXPECT_EQ(child<QLabel>(w, "lblFooter")->text(), S("合计:  卡面号 1  金额 -10.00"));

        // The card in the reader: its whole history, whatever the filters say.
        press(Qt::Key_R, Qt::AltModifier);
        settle();
        // Four rows although the window was last set to 退卡 and November: row 0 is a sale and row 3
        // is dated 1 December, so neither filter was applied.
        ASSERT_EQ(grid->model()->rowCount(), 4) << messages().join(u'\n').toStdString();
        EXPECT_EQ(cell(grid, 0, S("操作类别")), S("售病人卡"));
        EXPECT_EQ(cell(grid, 3, S("操作类别")), S("退卡"));
        EXPECT_EQ(cell(grid, 3, S("操作日期")), S("20261201"));
        // The 4 counts the rows, not different cards, as all four belong to one card; their
        // amounts cancel out to 0.00.
        EXPECT_EQ(child<QLabel>(w, "lblFooter")->text(), S("合计:  卡面号 4  金额 0.00"));
        auto* cardWindow = qobject_cast<reports::TfrmMZSF_CardTJ*>(w);
        ASSERT_TRUE(cardWindow);
        const QString printed = pageTexts(cardWindow->listPrintForm()->prepare().pages[0]).join(u'|');
        EXPECT_TRUE(printed.contains(S("就诊卡业务信息统计表"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(S("单位：元"))) << printed.toStdString();
        w->close();
    });
}

} // namespace
} // namespace his::test
