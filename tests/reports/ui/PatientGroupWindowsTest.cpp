// The prints of the deposit audit and the settled fee report, and the fee control grid's typed
// values, on the windows themselves.
#include "platform/core/Text.h"
#include "platform/registry/Registry.h"
#include "printing/ui/GridData.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "reports/ui/PatientGroupWindows.h"
#include "session/LoginValues.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace his::reports {
namespace {

// Both seeded rows belong to patient 1 and fall in December 2026, inside the range runDecember
// sets. The base set-up runs first, because the insert goes through db().
class PatientGroupWindowsTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        session::gHospitalShortName = S("岚舟");
        session::gOperatorName = S("陈会计");
        db::SaveScope save(db());
        // The refund is a negative amount on the following day. The net would be 250.00, so the
        // 300.00 expected on the audit's page must come from a figure that leaves the refund out.
        save.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC) VALUES "
                    "(1, 1, 1, 300, '20261202', '10:00:00', 1, '现金'), (2, 1, 1, -50, '20261203', '10:00:00', 1, '现金')"));
        save.commit();
    }
    // className must be registered and must create a W, because both the lookup and the cast are
    // used without a check. The window gets no parent, so the returned pointer is its only owner.
    template <typename W = ReportWindow>
    std::unique_ptr<W> open(const char* className)
    {
        std::unique_ptr<W> w(qobject_cast<W*>((*registry().findWindow(S(className)))(nullptr)));
        // With this attribute set, Qt would delete the window on close and the unique_ptr would
        // then delete it again.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }
    // The fields are set before the click, because the statistic reads them and a later date
    // change can disable the prints again.
    static void runDecember(ReportWindow& w)
    {
        w.edFromDate->setDate(QDate(2026, 12, 1));
        w.edToDate->setDate(QDate(2026, 12, 31));
        w.edFromTime->setTime(QTime(0, 0));
        w.edToTime->setTime(QTime(23, 59, 59));
        w.BtnQuery->click();
    }
};

TEST_F(PatientGroupWindowsTest, TheDepositAuditPrintsItsItemsUnderTheDoubledTitleAndItsDays)
{
    const auto w = open("TfrmMZSF_YJJSK_TJ0000");
    EXPECT_FALSE(w->BtnPrint->isEnabled());
    runDecember(*w);
    ASSERT_TRUE(w->BtnPrint->isEnabled());
    const QStringList page = test::pageTexts(w->listPrintForm()->prepare().pages.at(0));
    const QString all = page.join(u'|');
    // 门诊 stands twice in a row, and the test pins that wording for the page and for the sheet.
    EXPECT_TRUE(all.contains(S("岚舟门诊门诊预交审核表统计"))) << all.toStdString();
    EXPECT_TRUE(all.contains(S("统计时间:2026-12-01 至 2026-12-31"))) << all.toStdString();
    EXPECT_TRUE(all.contains(S("预交金收款合计"))) << all.toStdString();
    EXPECT_TRUE(all.contains(S("300.00"))) << all.toStdString();
    const SplitTexts sheet = w->specialTexts();
    EXPECT_EQ(sheet.title, S("岚舟门诊门诊预交审核表统计"));
    // The sheet's period has two spaces before 至 where the printed page has one, so the two texts
    // can't share one expected string.
    EXPECT_EQ(sheet.period, S("统计时间:2026-12-01  至 2026-12-31"));
    // Only the start is compared, since what follows 制表时间 is the time of making.
    EXPECT_TRUE(sheet.footer.startsWith(S("审核人:_________    制表人: 陈会计   制表时间:")));
}

TEST_F(PatientGroupWindowsTest, TheSettledFeeReportPrintsItsPatientCount)
{
    const auto w = open<TfrmZYSF_BB_JSBRFY>("TfrmZYSF_BB_JSBRFY");
    runDecember(*w);
    EXPECT_EQ(w->StatusBar1->text(), S("合计人数:0人"));
    QStringList texts;
    // The texts of all pages are gathered, so the checks don't depend on which page carries the
    // count.
    for (const report::Page& page : w->listPrintForm()->prepare().pages)
        texts << test::pageTexts(page);
    const QString all = texts.join(u'|');
    EXPECT_TRUE(all.contains(S("合计人数:0人"))) << all.toStdString();
    EXPECT_TRUE(all.contains(S("岚舟病人结算费用报表所有病人"))) << all.toStdString();
    EXPECT_TRUE(all.contains(S("结算时间:2026-12-01 00:00:00 至 2026-12-31 23:59:59"))) << all.toStdString();
    // A changed date disables the prints until the next statistic.
    w->edToDate->setDate(QDate(2026, 12, 30));
    EXPECT_FALSE(w->BtnPrint->isEnabled());
}

TEST_F(PatientGroupWindowsTest, TheFeeControlGridTakesDigitsOnItsEntryLinesAndRecomputes)
{
    const auto w = open<TFrmMZSF_YLFYKZQK>("TFrmMZSF_YLFYKZQK");
    runDecember(*w);
    QTableWidget* grid = w->LinesGrid;
    ASSERT_EQ(grid->rowCount(), 29);
    EXPECT_EQ(w->titleLine(), S("查询时间段:2026-12-01--2026-12-31 制表单位:岚舟(全部)"));
    // Lines count from 1 but columns from 0, so text(12, 3) reads item(11, 3).
    const auto text = [&](int line, int column) { return grid->item(line - 1, column)->text(); };
    // No visits: the ratio lines are blank, not divided by 1.
    EXPECT_EQ(text(12, 3), QString());
    grid->setFocus();
    grid->setCurrentCell(2, 3);
    QTest::keyClicks(grid, S("x"));
    EXPECT_EQ(text(3, 3), S("0.00"));
    // The first digit opens the cell's editor, which takes the rest.
    QTest::keyClick(grid, Qt::Key_1);
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    // Selecting everything lets the typing replace the digit that opened the editor. Of "1a00" the
    // letter is dropped, which leaves 100.
    editor->selectAll();
    QTest::keyClicks(editor, S("1a00"));
    EXPECT_EQ(editor->text(), S("100"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(text(3, 3), S("100.00"));
    EXPECT_EQ(text(1, 3), S("100.00"));
    // A digit on a computed line is refused.
    grid->setCurrentCell(11, 3);
    QTest::keyClicks(grid, S("5"));
    EXPECT_EQ(text(12, 3), QString());
    // The special print's sheet holds the typed and recomputed values.
    const printing::GridData sheet = printing::gridOf(*grid);
    EXPECT_EQ(sheet.rows.at(0).at(3), S("100.00"));
    EXPECT_EQ(sheet.rows.at(2).at(3), S("100.00"));
}

} // namespace
} // namespace his::reports
