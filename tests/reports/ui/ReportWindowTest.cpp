// The department income summary's window on the frame: what it shows on opening, the statistic
// into the grid, a refusal keeping the previous result, a watched change closing the result, the
// list print's page model and the special print's choice between the sheet and the split.
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "reports/IncomeDay.h"
#include "reports/ui/ReportWindow.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace his::reports {
namespace {

// The session values are set before the window is created, since it takes its default times from
// them when it opens. Each test gets a fresh window that has run no statistic yet.
class ReportWindowTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        seedIncomeDay(db());
        session::gHospitalShortName = S("人民医院");
        session::gOperatorName = S("张收费");
        session::chargeParameters.lists.statStartTime = S("08:00:00");
        session::chargeParameters.lists.statEndTime = S("17:00:00");
        window.reset(qobject_cast<ReportWindow*>((*registry().findWindow(S("TfrmMZSF_MZSR00_RBB000")))(nullptr)));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
    }
    // The window goes first, so it no longer exists when the base class takes down what the test
    // ran on.
    void TearDown() override
    {
        window.reset();
        DbTest::TearDown();
    }
    std::unique_ptr<ReportWindow> window;
};

TEST_F(ReportWindowTest, OpensWithTheDefaultsAndTheFilterLists)
{
    EXPECT_EQ(window->windowTitle(), S("门诊科室收入汇总报表"));
    EXPECT_EQ(window->edFromDate->date(), QDate(2026, 12, 14));
    EXPECT_EQ(window->edFromTime->time(), QTime(8, 0));
    EXPECT_EQ(window->edToTime->time(), QTime(17, 0));
    EXPECT_EQ(window->combo(S("edZXKSMC"))->currentText(), S("所有科室"));
    EXPECT_EQ(window->combo(S("edZXKSMC"))->count(), 3);
    EXPECT_EQ(window->combo(S("edYYJC00"))->itemText(2), S("分院"));
    EXPECT_EQ(window->combo(S("edYYJC00"))->currentText(), S("全部"));
    EXPECT_TRUE(window->radio(S("Ra_all"))->isChecked());
    EXPECT_TRUE(window->radio(S("ckJZSJ"))->isChecked());
    // isHidden tells whether the box itself was hidden, whereas isVisible would also depend on its
    // parents.
    EXPECT_TRUE(window->combo(S("ExpandComboBox2"))->isHidden());
    for (QPushButton* b : {window->btnShow, window->btnTSPrint, window->BtnPrint, window->btnExcel})
        EXPECT_FALSE(b->isEnabled());
}

TEST_F(ReportWindowTest, TheFirstLevelWayShowsTheDisabledItemBox)
{
    window->combo(S("ExpandComboBox1"))->setCurrentIndex(1);
    QComboBox* items = window->combo(S("ExpandComboBox2"));
    EXPECT_FALSE(items->isHidden());
    EXPECT_FALSE(items->isEnabled());
    EXPECT_EQ(items->itemText(0), S("       "));
    EXPECT_FALSE(window->labelOf(S("ExpandComboBox2"))->isHidden());
    // Only the way at index 1 shows the item box. Index 2 must hide it again, so the test goes
    // through both.
    window->combo(S("ExpandComboBox1"))->setCurrentIndex(2);
    EXPECT_TRUE(items->isHidden());
}

TEST_F(ReportWindowTest, AStatisticFillsTheGridAndAWatchedChangeClosesIt)
{
    window->BtnQueryClick();
    // The model is read at fixed rows below, so the test stops here if no result is open.
    ASSERT_TRUE(window->resultOpen());
    EXPECT_EQ(window->DBGridEh1->model()->rowCount(), 3);
    EXPECT_EQ(window->DBGridEh1->model()->headerData(0, Qt::Horizontal).toString(), S("项目"));
    EXPECT_EQ(window->DBGridEh1->model()->index(2, 0).data().toString(), S("合计"));
    EXPECT_EQ(window->DBGridEh1->model()->index(2, 2).data().toString(), S("187.00"));
    for (QPushButton* b : {window->btnShow, window->btnTSPrint, window->BtnPrint, window->btnExcel})
        EXPECT_TRUE(b->isEnabled());
    // Ra_all is checked on opening, so this is a real change of state and sets off the watch.
    window->radio(S("Ra_zf"))->setChecked(true);
    EXPECT_FALSE(window->resultOpen());
    EXPECT_EQ(window->DBGridEh1->model()->rowCount(), 0);
    // Closing the result empties the grid but leaves the print button enabled, so an enabled
    // button does not prove that a result is open.
    EXPECT_TRUE(window->BtnPrint->isEnabled());
}

TEST_F(ReportWindowTest, ARefusalKeepsThePreviousResult)
{
    window->BtnQueryClick();
    ASSERT_EQ(window->DBGridEh1->model()->rowCount(), 3);
    // The definition is copied, because registering the refusing one under the same name takes its
    // place.
    const db::ProcedureDef real = *db::findProcedure(S("SP_SF_KSSRMX_RBB000"));
    db::ProcedureDef refusing = real;
    refusing.body = [](db::ProcCall& call) { call.refuse(S("统计数据正在整理"), S("SYS-1")); };
    db::registerProcedure(refusing);
    // The answer is queued before the statistic runs, since the refusal opens its dialog inside
    // that call.
    dialogs.answer(Answer::Ok);
    window->BtnQueryClick();
    // The registration is shared beyond this test, so the real procedure goes back before any
    // check is made.
    db::registerProcedure(real);
    // The caption is the window's title followed by 统计失败!, while the text is the procedure's own
    // message.
    EXPECT_EQ(dialogs.last().caption, S("门诊科室收入汇总报表统计失败!"));
    EXPECT_EQ(dialogs.last().text, S("统计数据正在整理"));
    EXPECT_EQ(window->DBGridEh1->model()->rowCount(), 3);
    EXPECT_TRUE(window->BtnPrint->isEnabled());
}

TEST_F(ReportWindowTest, TheListPrintCarriesTitlePeriodAndPageCount)
{
    // Both filters are set before the statistic, as a watched change afterwards would close the
    // result. They also show in the title, as (现金) and (自付).
    window->combo(S("edZFLBMC"))->setCurrentIndex(1);
    window->radio(S("Ra_zf"))->setChecked(true);
    window->BtnQueryClick();
    std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> form = window->listPrintForm();
    EXPECT_EQ(form->label(S("QRLabel1")).text, S("人民医院(全部)门诊科室(现金)收入汇总报表(自付)"));
    EXPECT_EQ(form->label(S("lblYY")).text, S("统计时间:2026-12-14 08:00:00 至 2026-12-14 17:00:00"));
    const report::Document doc = form->prepare();
    ASSERT_TRUE(test::hasPageCount(doc, 2));
    EXPECT_FALSE(test::findText(doc, S("科室")).empty());
    EXPECT_FALSE(test::findText(doc, S("检查费")).empty());
    EXPECT_TRUE(test::findText(doc, S("西药费")).empty());
    EXPECT_FALSE(test::findText(doc, S("137.00")).empty());
    // The page total is read after prepare has laid the pages out, and must agree with the two
    // pages counted above.
    EXPECT_EQ(form->label(S("qrlbZGYS")).text, S("2"));
}

// The last two fields of a case are the column limit and whether the plain sheet is expected. With
// "Y" a limit of 6 keeps the sheet while 5 splits, so reaching the limit exactly is enough. With
// "N" even a limit of 3 keeps the sheet.
TEST_F(ReportWindowTest, TheSpecialPrintSplitsOnlyWhenAskedAndWideEnough)
{
    window->BtnQueryClick();
    struct Case {
        const char* split;
        int columns;
        bool sheet;
    } cases[] = {{"N", 3, true}, {"Y", 6, true}, {"Y", 5, false}, {"Y", 3, false}};
    for (const Case& c : cases) {
        session::chargeParameters.lists.subReportSplit = S(c.split);
        session::chargeParameters.lists.subReportSplitColumns = c.columns;
        // The row count must be usable here, because 0 makes the split fail with a message, as the
        // next test shows.
        session::chargeParameters.lists.subReportSplitRows = 25;
        QString shown;
        // The callback is set before the click because it runs while the print dialog is up. It
        // notes the title, adds the period cell at row 2, column 1 after a bar, and ends the
        // dialog with Rejected.
        dialogs.drive([&](QDialog& d) {
            shown = d.windowTitle();
            if (auto* grid = qobject_cast<printing::TfrmPrintGrid*>(&d)) {
                grid->FormShow();
                shown += S("|") + grid->sheet().text(2, 1);
            }
            return int(QDialog::Rejected);
        });
        window->btnTSPrintClick();
        // section drops the title before the bar. If no print grid came up there is no bar, the
        // section is empty and the check fails. The page number after the period is what tells the
        // split from the sheet.
        EXPECT_EQ(shown.section(u'|', 1), c.sheet ? S("统计时间:2026-12-14 08:00:00 至 2026-12-14 17:00:00")
                                                   : S("统计时间:2026-12-14 08:00:00 至 2026-12-14 17:00:00  第1页"))
            << c.split << c.columns;
    }
}

TEST_F(ReportWindowTest, TheSplitPrintRefusesUnusableSettings)
{
    window->BtnQueryClick();
    session::chargeParameters.lists.subReportSplit = S("Y");
    session::chargeParameters.lists.subReportSplitColumns = 3;
    session::chargeParameters.lists.subReportSplitRows = 0;
    dialogs.answer(Answer::Ok);
    window->btnTSPrintClick();
    // Exactly one dialog means that the message came up and no print window with it.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().caption, S("提示"));
    EXPECT_EQ(dialogs.last().text, S("拆分打印失败!"));
}

TEST_F(ReportWindowTest, AtSite950137TheStatisticRunsOnOpeningAndOnEveryAutoFitClick)
{
    // The fixture's window was opened before the site was set, so it shows the ordinary case: no
    // statistic on opening.
    EXPECT_FALSE(window->resultOpen());
    // The site is set before the second window is created, as the statistic is to run while that
    // window opens.
    session::gSiteHospitalId = S("950137");
    std::unique_ptr<ReportWindow> site(qobject_cast<ReportWindow*>((*registry().findWindow(S("TfrmMZSF_MZSR00_RBB000")))(nullptr)));
    site->setAttribute(Qt::WA_DeleteOnClose, false);
    site->show();
    EXPECT_TRUE(site->Cb_Auto->isChecked());
    ASSERT_TRUE(site->resultOpen());
    EXPECT_EQ(site->result().rows.size(), 3);
    site->radio(S("Ra_jm"))->setChecked(true);
    EXPECT_FALSE(site->resultOpen());
    // The click turns the box off, yet the statistic still runs, so it hangs on the click and not
    // on the box's new state.
    site->Cb_Auto->click();
    EXPECT_FALSE(site->Cb_Auto->isChecked());
    ASSERT_TRUE(site->resultOpen());
    // The total belongs to the Ra_jm filter chosen above, so the result was computed again and not
    // brought back.
    EXPECT_EQ(site->DBGridEh1->model()->index(2, 2).data().toString(), S("5.00"));
}

} // namespace
} // namespace his::reports
