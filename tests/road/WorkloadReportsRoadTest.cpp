/*
 * Drives the outpatient fee and workload reports through the real windows, from the menu action to
 * the grid, the exported sheet and the print preview. Each test logs in as 5001, sets the
 * from-date 30 days back, runs the query from the keyboard and compares rows of the grid's own
 * result set with sums worked out by hand from the demo's daily figures. The rows and references a
 * test holds point into the grid's model, so they are fetched again after a new query. A handler
 * for a modal dialog is armed before the key or click that opens it.
 */
#include "Road.h"

#include "platform/core/Text.h"
#include "platform/report/Preview.h"
#include "printing/ui/GridData.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "support/PageAssert.h"
#include "support/XlsxReader.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

namespace his::test {
namespace {

// 陈会计 (5001) of the finance office counts the charging staff's work of the last month and the
// departments' labour fees: the demo's month of 刘晓's (1031) charges and registrations and of the
// physio room's (8701) treatments and electrocardiograms.
class WorkloadReportsRoad : public Road {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the next line already queries the database. The day
        // is the server's, so the dates typed into the pickers are counted from the server's clock
        // and not from this machine's.
        Road::SetUp();
        today = db().serverNow().date();
    }
    // One scalar as text, trimmed because fixed-width columns come back padded with blanks; a null
    // reads as an empty string.
    QString value(const QString& sql, const db::Params& p = {}) { return db().queryValue(sql, p).toString().trimmed(); }
    static void pressButton(QWidget* window, const char* name)
    {
        auto* b = child<QPushButton>(window, name);
        // A missing or disabled button fails the test here, but the assertion returns only from
        // this helper, so the caller goes on and its later checks fail as well.
        ASSERT_TRUE(b && b->isEnabled()) << name;
        // The button is pressed as an operator without a mouse would do it: Space acts on the
        // focused widget, so the focus has to be on the button before the key is sent.
        b->setFocus();
        press(Qt::Key_Space);
        settle();
    }
    // The from-date a month back, the way the operator sets it: the picker focused, the day typed.
    void monthBack(QWidget* window)
    {
        auto* from = child<QDateEdit>(window, "edFromDate");
        from->setFocus();
        // Thirty days back from the server's day. In the windows with a cut-off time this change
        // also sets the from-time, which is why the tests read that time only after calling this.
        from->setDate(today.addDays(-30));
        settle();
    }
    static const db::ResultSet& shownRows(QTableView* grid)
    {
        // Gives the model's own rows, not a copy, so a reference taken here belongs to the query
        // that filled the grid. The grid must already carry a ResultSetModel, since the cast would
        // give null for another model.
        return qobject_cast<printing::ResultSetModel*>(grid->model())->rows();
    }
    static const db::Row* rowOf(const db::ResultSet& rows, const char* column, const QString& value)
    {
        // The first matching row wins, and null means there is none, so callers assert the pointer
        // before using it. The pointer leads into the set passed in and lasts no longer than that
        // set.
        for (const db::Row& r : rows)
            if (r.str(QString::fromLatin1(column)).trimmed() == value)
                return &r;
        return nullptr;
    }
    static void doubleClick(QTableView* grid, const QModelIndex& cell)
    {
        // A cell outside the visible part has no usable click position, so the grid scrolls first
        // and the events settle before the rectangle is read. The rectangle is in viewport
        // coordinates, hence the clicks go to the viewport and not to the table.
        grid->scrollTo(cell);
        settle();
        const QPoint at = grid->visualRect(cell).center();
        // An item view accepts a double click only on the cell it was last pressed on, so a single
        // click on the same point goes ahead of it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        settle();
    }
    QDate today;
};

TEST_F(WorkloadReportsRoad, TheLabourFeesOfAMonthSplitByDepartmentAndDrillDownToTheirLines)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_TJ_KSGZLHS"));
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_KSGZL0_TJ0000"));
        EXPECT_EQ(w->windowTitle(), S("门诊科室劳务费核算"));
        EXPECT_FALSE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        monthBack(w);
        pressButton(w, "BtnQuery");
        auto* grid = child<QTableView>(w, "DBGridEh1");
        const db::ResultSet& rows = shownRows(grid);
        const db::Row* physio = rowOf(rows, "BMBH00", S("8701"));
        const db::Row* ecg = rowOf(rows, "BMBH00", S("8702"));
        ASSERT_TRUE(physio && ecg) << messages().join(u'\n').toStdString();
        // The month's 30 days: the room's own treatment (2 x 15 / 2), the electrocardiograms it
        // sends (25), its charged lines (30 and 25); the ECG room's examinations for it.
        EXPECT_EQ(physio->money(u"SFXM01"), Money::fromYuan(30 * 15));
        EXPECT_EQ(physio->money(u"SFXM12"), Money::fromYuan(30 * 25));
        EXPECT_EQ(physio->money(u"SFXM04"), Money::fromYuan(30 * 30));
        EXPECT_EQ(physio->money(u"SFXM14"), Money::fromYuan(30 * 25));
        // The four columns above make up the whole row: 450 + 750 + 900 + 750 = 2850 yuan, or 95 a
        // day. Money landing in a further column of this room would break the equality.
        EXPECT_EQ(physio->money(u"XMHJ00"), Money::fromYuan(30 * (15 + 25 + 30 + 25)));
        // The same 25 yuan a day appear here for the room that examines and in SFXM12 for the room
        // that sends, 750 yuan on each side.
        EXPECT_EQ(ecg->money(u"SFXM13"), Money::fromYuan(30 * 25));
        EXPECT_EQ(physio->str(u"YYJC00"), S("岚舟一院"));
        // Copied by value because the limited query at the end of the test fills the grid anew,
        // while physio points into the present rows.
        const Money physioTotal = physio->money(u"XMHJ00");
        const db::Row& total = rows[rows.size() - 1];
        // The label is compared with its blanks, the leading one included. Each window spells its
        // total row in its own way, so these texts are not interchangeable.
        EXPECT_EQ(total.str(u"BMMC00"), S(" 总 计"));
        Money all;
        // Stops one short of the end, since the last row is the total itself and would double the
        // sum.
        for (int i = 0; i + 1 < rows.size(); ++i)
            all += rows[i].money(u"XMHJ00");
        EXPECT_EQ(total.money(u"XMHJ00"), all);
        EXPECT_EQ(value(S("SELECT COUNT(*) FROM BM_YYSFTJ")), S("0")) << "the run leaves no batch";

        // A double click on the room's own treatments: its 30 executions in the fee detail window.
        int physioRow = -1;
        // The row's position is found by its address, which works because physio points into this
        // very set. The position then serves as the row of the grid's model.
        for (int r = 0; r < rows.size(); ++r)
            if (&rows[r] == physio)
                physioRow = r;
        // Column 3, counted from zero, is the money cell of the room's own treatments: the detail
        // lines it opens are checked below against SFXM01, 30 lines adding up to 450 yuan.
        const QModelIndex cell = grid->model()->index(physioRow, 3);
        doubleClick(grid, cell);
        QWidget* detail = activeChild();
        ASSERT_TRUE(detail && detail->objectName() == S("frmMZSF_FYMX00_SHOW00"))
            << (detail ? detail->objectName().toStdString() : std::string("none")) << " " << messages().join(u'\n').toStdString();
        auto* lines = child<QTableView>(detail, "DBGridEh2");
        EXPECT_EQ(lines->model()->rowCount(), 30);
        EXPECT_EQ(lines->model()->headerData(0, Qt::Horizontal).toString(), S("挂号号"));
        Money sum;
        for (const db::Row& l : shownRows(lines))
            sum += l.money(u"HJJE00");
        EXPECT_EQ(sum, physio->money(u"SFXM01"));
        EXPECT_TRUE(child<QPushButton>(detail, "btnExit")->isEnabled());
        child<QPushButton>(detail, "btnExit")->setFocus();
        press(Qt::Key_Space);
        settle();

        // The total row has nothing behind it.
        mdi()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        const QModelIndex totalCell = grid->model()->index(rows.size() - 1, 3);
        doubleClick(grid, totalCell);
        // The report is still the active child, so no detail window came up over it.
        EXPECT_EQ(activeChild(), w);
        // Off the money cells a double click opens the column filter.
        bool filtered = false;
        // Armed before the double click, because a modal dialog holds up the call that opens it
        // until it is closed. The flag stays false if no dialog appears, and so tells that case
        // apart.
        nextModal([&](QDialog& filter) {
            filtered = filter.objectName() == S("FrmLookFor_GridEh");
            press(Qt::Key_Escape);
        });
        doubleClick(grid, grid->model()->index(physioRow, 2));
        EXPECT_TRUE(filtered);

        expectSheet([&] { pressButton(w, "BtnTSPrint"); }, {S("岚舟一院(全部)门诊科室劳务费核算表"), S("理疗科"), S("心电图室")});
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            const report::Document& d = p->view().document();
            for (const QString& t : {S("岚舟一院(全部)门诊科室劳务费核算表"), S("理疗科")})
                EXPECT_FALSE(findText(d, t).empty()) << t.toStdString();
            EXPECT_FALSE(findTextContaining(d, S("分管领导:")).empty());
            // The title heads the first page, above the period line and the room's row.
            const auto title = findText(d, S("岚舟一院(全部)门诊科室劳务费核算表"));
            const auto period = findTextContaining(d, S("统计时间:"));
            const auto room = findText(d, S("理疗科"));
            // Guards the [0] accesses that follow, since a text that was not found gives an empty
            // list. A smaller top means higher on the page.
            if (!title.empty() && !period.empty() && !room.empty()) {
                EXPECT_EQ(title[0].page, 0);
                EXPECT_LT(title[0].item->rect.top(), period[0].item->rect.top());
                EXPECT_LT(period[0].item->rect.top(), room[0].item->rect.top());
                EXPECT_LT(title[0].item->rect.top(), 40.0) << "at the head of the page";
            }
            press(Qt::Key_Escape);
        });
        pressButton(w, "BtnPrint");

        // The branch chosen lists its departments; back on "全 部" the list stays, and the room
        // chosen from it limits the run.
        auto* branch = child<QComboBox>(w, "edYYJC00");
        auto* department = child<QComboBox>(w, "edZXKSMC");
        EXPECT_EQ(department->currentText(), S("全部"));
        branch->setFocus();
        press(Qt::Key_Down);
        settle();
        // The blank inside the text matters: the list starts out with "全部", and the one loaded for
        // a branch begins with "全 部", so this shows that the list was replaced.
        EXPECT_EQ(department->currentText(), S("全 部"));
        department->setFocus();
        // Each Down moves on by one entry, and the count bounds the walk, so a list without the
        // room ends the loop and fails the assertion below.
        for (int i = 0; i < department->count() && department->currentText() != S("理疗科"); ++i)
            press(Qt::Key_Down);
        ASSERT_EQ(department->currentText(), S("理疗科"));
        branch->setFocus();
        press(Qt::Key_Up);
        settle();
        EXPECT_EQ(branch->currentText(), S("全 部"));
        EXPECT_EQ(department->currentText(), S("理疗科"));
        pressButton(w, "BtnQuery");
        const db::ResultSet& limited = shownRows(grid);
        // One department and the total row. With a single room in the run the total must equal
        // that room's earlier 2850 yuan.
        ASSERT_EQ(limited.size(), 2);
        EXPECT_EQ(limited[0].str(u"BMBH00"), S("8701"));
        EXPECT_EQ(limited[1].money(u"XMHJ00"), physioTotal);
    });
}

TEST_F(WorkloadReportsRoad, TheCashierWorkloadCountsTheMonthOfTheChosenCashier)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_SF_SFYGZLTJ"));
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_SFYGZL_TJ0000"));
        auto* cashier = child<QLineEdit>(w, "edSFY000");
        EXPECT_EQ(cashier->text(), S("陈会计"));
        monthBack(w);
        // Her own name, never chosen from the list: her own work, which is none.
        pressButton(w, "BtnQuery");
        auto* grid = child<QTableView>(w, "DBGrid1");
        // A run without work still shows its total row, so one row stands for an empty result.
        ASSERT_EQ(shownRows(grid).size(), 1);
        EXPECT_EQ(shownRows(grid)[0].str(u"SRLX00"), S("合计"));

        // The edit cleared: every cashier. The from-time followed the date to just after that
        // day's cut-off, so 刘晓's month is 29 days of charges, 9 of them insured.
        EXPECT_EQ(child<QTimeEdit>(w, "edFromTime")->time(), QTime(23, 0, 1));
        cashier->setFocus();
        // One Backspace has to be enough to lift the limit to her own name, as the next run is
        // expected to list 刘晓.
        press(Qt::Key_Backspace);
        pressButton(w, "BtnQuery");
        const db::ResultSet& rows = shownRows(grid);
        const db::Row* liu = rowOf(rows, "SRLX00", S("刘晓"));
        ASSERT_TRUE(liu);
        // The charge of the first day lies before 23:00:01 and drops out, which leaves 30 - 1 =
        // 29.
        EXPECT_EQ(liu->integer(u"SFRC00"), 29);
        EXPECT_EQ(liu->integer(u"CFSL00"), 29);
        EXPECT_EQ(liu->integer(u"ZLXMSL"), 29);
        EXPECT_EQ(liu->integer(u"YBRS00"), 1) << "one insured patient";
        EXPECT_EQ(liu->integer(u"YBCFS0"), 9);
        const db::Row& total = rows[rows.size() - 1];
        EXPECT_EQ(total.str(u"SRLX00"), S("合计"));
        qint64 charges = 0;
        for (int i = 0; i + 1 < rows.size(); ++i)
            charges += rows[i].integer(u"SFRC00");
        EXPECT_EQ(total.integer(u"SFRC00"), charges);
        // The run's work table must be empty again afterwards, so that one run's rows cannot be
        // counted in the next.
        EXPECT_EQ(value(S("SELECT COUNT(*) FROM BM_SFYGZL_TEMP00")), S("0"));

        expectSheet([&] { pressButton(w, "BtnTSPrint"); }, {S("岚舟一院(全部)收费员工作量统计表"), S("刘晓")});
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            const report::Document& d = p->view().document();
            EXPECT_FALSE(findText(d, S("岚舟一院(全部)收费员工作量统计表")).empty());
            EXPECT_FALSE(findTextContaining(d, S("收费员:全部")).empty());
            press(Qt::Key_Escape);
        });
        pressButton(w, "BtnPrint");

        // A date changed disables only the list print; a branch chosen empties the grid.
        auto* to = child<QDateEdit>(w, "edToDate");
        to->setFocus();
        to->setDate(today.addDays(-1));
        settle();
        EXPECT_FALSE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(w, "BtnTSPrint")->isEnabled());
        // The period ends on the cut-off second and begins one second after it, so adjoining
        // periods share no second.
        EXPECT_EQ(child<QTimeEdit>(w, "edToTime")->time(), QTime(23, 0, 0)) << "the to-time follows that day's cut-off";
        auto* branch = child<QComboBox>(w, "edYYJC00");
        branch->setFocus();
        press(Qt::Key_Down);
        settle();
        EXPECT_EQ(branch->currentText(), S("岚舟一院"));
        EXPECT_EQ(grid->model()->rowCount(), 0);
        EXPECT_FALSE(child<QPushButton>(w, "BtnTSPrint")->isEnabled());
    });
}

TEST_F(WorkloadReportsRoad, TheStaffWorkloadAndTheCashRegistrationsOfTheMonth)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_BB_SFYGHLTJ"));
        QWidget* staff = activeChild();
        ASSERT_TRUE(staff && staff->objectName() == S("FrmMZSF_BB_SFYGZLTJ"));
        monthBack(staff);
        pressButton(staff, "BtnQuery");
        auto* grid = child<QTableView>(staff, "DBGridEh1");
        const db::Row* liu = rowOf(shownRows(grid), "SFY000", S("刘晓"));
        ASSERT_TRUE(liu);
        // Charges and registrations together: 30 x 55 + 30 x 5 = 1650 + 150 = 1800 yuan. All 30
        // days count in this window, against 29 in the cash registrations below.
        EXPECT_EQ(liu->money(u"XMHJ00"), Money::fromYuan(30 * 55 + 30 * 5));
        EXPECT_EQ(liu->money(u"GHKS06"), Money::fromYuan(10 * 20));
        EXPECT_TRUE(child<QPushButton>(staff, "BtnSetup")->isEnabled());
        expectSheet([&] { pressButton(staff, "BtnPrint"); }, {S("岚舟一院门诊收费人员工作量统计"), S("刘晓")});

        // 收费员现金挂号统计表: from just after the cut-off a month back; the first day's 09:30
        // registration falls before it.
        click(S("Action_BB_SFYXJGHTJ"));
        QWidget* cash = activeChild();
        ASSERT_TRUE(cash && cash->objectName() == S("FrmBB_SFYXJGHTJ"));
        EXPECT_EQ(child<QDateEdit>(cash, "edFromDate")->date(), today.addDays(-1)) << "the demo has cut-off times";
        EXPECT_EQ(child<QTimeEdit>(cash, "edFromTime")->time(), QTime(23, 0, 1));
        monthBack(cash);
        EXPECT_EQ(child<QTimeEdit>(cash, "edFromTime")->time(), QTime(23, 0, 1));
        pressButton(cash, "BtnQuery");
        auto* regs = child<QTableView>(cash, "DBGrid1");
        const db::ResultSet& rows = shownRows(regs);
        const db::Row* cashier = rowOf(rows, "ZWXM00", S("刘晓"));
        ASSERT_TRUE(cashier) << messages().join(u'\n').toStdString();
        // 14 of the 29 registrations fall in this column, 70 yuan out of the row's 145.
        EXPECT_EQ(cashier->money(u"SFXM77"), Money::fromYuan(14 * 5));
        EXPECT_EQ(cashier->money(u"XMHJ00"), Money::fromYuan(29 * 5));
        EXPECT_EQ(cashier->money(u"YPHJ00"), Money::fromYuan(29));
        QStringList titles;
        for (int c = 0; c < regs->model()->columnCount(); ++c)
            titles << regs->model()->headerData(c, Qt::Horizontal).toString();
        // Looked up by title and not by position; only the cashier's column has a fixed place, the
        // first.
        EXPECT_TRUE(titles.contains(S("理疗挂号"))) << titles.join(u'|').toStdString();
        EXPECT_EQ(titles.first(), S("收费员"));
        const db::Row& total = rows[rows.size() - 1];
        EXPECT_EQ(total.str(u"ZWXM00"), S("合  计"));
        Money all;
        for (int i = 0; i + 1 < rows.size(); ++i)
            all += rows[i].money(u"XMHJ00");
        EXPECT_EQ(total.money(u"XMHJ00"), all);
        expectSheet([&] { pressButton(cash, "BtnPrint"); }, {S("岚舟一院门诊收费员现金挂号统计表"), S("理疗挂号")});
    });
}

TEST_F(WorkloadReportsRoad, ThePlainFormatCountsTheStaffsEventsWithoutTheProcedure)
{
    {
        // The parameter is committed in a block of its own before the login, so the program finds
        // it in place from its start.
        db::SaveScope save(db());
        db().exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('MZSF_SFYGZLBBGS', 'PT', '4')"));
        save.commit();
    }
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_BB_SFYGHLTJ"));
        QWidget* staff = activeChild();
        ASSERT_TRUE(staff && staff->objectName() == S("FrmMZSF_BB_SFYGZLTJ"));
        monthBack(staff);
        pressButton(staff, "BtnQuery");
        auto* grid = child<QTableView>(staff, "DBGridEh1");
        QStringList titles;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        // The whole list is compared, so an added, missing or reordered column fails, not only a
        // renamed one.
        EXPECT_EQ(titles, QStringList({S("收费员"), S("挂号次数"), S("结算次数"), S("结算金额"), S("预交金收款票据数"), S("预交金收款金额"),
                                       S("预交金退款票据数"), S("预交金退款金额"), S("建卡次数")}));
        const db::Row* liu = rowOf(shownRows(grid), "SFY000", S("刘晓"));
        ASSERT_TRUE(liu);
        EXPECT_EQ(liu->integer(u"GHCS00"), 30);
        EXPECT_EQ(liu->integer(u"JSCS00"), 30);
        // Settlements alone, 1650 yuan; the 150 yuan of registrations that the other format adds
        // into its sum are left out here.
        EXPECT_EQ(liu->money(u"JSJE00"), Money::fromYuan(30 * 55));
        EXPECT_EQ(value(S("SELECT COUNT(*) FROM BM_GHKSTJ")), S("0"));
    });
}

} // namespace
} // namespace his::test
