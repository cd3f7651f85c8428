// The department-income print routine: the grid's rows under the caller's title, period and
// footer on the user's paper, portrait only when the orientation setting is "0", the unit blank.
#include "platform/core/Text.h"
#include "printing/engine/PrintSettings.h"
#include "printing/ui/GridData.h"
#include "reports/ui/DeptIncomePrint.h"
#include "support/PageAssert.h"

#include <QTableView>
#include <gtest/gtest.h>

namespace his::reports {
namespace {

using test::pageTexts;
using test::textNamed;

// Prints a two-row grid through deptIncomeReport and reads the prepared pages back. The paper
// comes from the shared print settings, which are filled before each prepare, while the title,
// period and footer come from the caller. The same grid is printed once per orientation value, so
// the cases differ in that setting alone.
TEST(DeptIncomePrint, TheGridPrintsUnderTheCallersTextsOnTheUsersPaper)
{
    db::ResultSet rows({S("YSXM00"), S("GZL000")});
    rows.append({db::Value(S("甲医生")), db::Value(qint64(12))});
    rows.append({db::Value(S("乙医生")), db::Value(qint64(7))});
    printing::ResultSetModel model;
    model.setRows(rows, {S("医生"), S("工作量")});
    // A QTableView does not own its model. Declared after the model, the grid is destroyed first
    // and never points at a dead one.
    QTableView grid;
    grid.setModel(&model);
    const QString title = S("示范医院门诊医生部分工作量统计(一级核算)");
    const QString period = S("统计时间:2026-11-01 00:00:00 至 2026-11-30 23:59:59");
    const QString footer = S("统计人: 陈会计   打印日期:2026-12-01");
    struct Case {
        const char* orientation;
        QPageLayout::Orientation expected;
    } cases[] = {{"0", QPageLayout::Portrait}, {"1", QPageLayout::Landscape}, {"2", QPageLayout::Landscape}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        // The settings are shared by the whole program, so each pass writes all three and the
        // reset at the end keeps them from reaching other tests.
        printing::printSettings().userPageWidth = S("230");
        printing::printSettings().userPageHeight = S("150");
        printing::printSettings().userPageOrientation = S(c.orientation);
        const report::Document doc = deptIncomeReport(grid, title, period, footer)->prepare();
        ASSERT_FALSE(doc.pages.empty());
        const report::Page& page = doc.pages[0];
        EXPECT_EQ(page.paper.orientation, c.expected);
        // Turning the page does not swap the sides: width stays 230 and length 150 in portrait and
        // landscape alike.
        EXPECT_NEAR(page.paper.widthMm, 230.0, 0.01);
        EXPECT_NEAR(page.paper.lengthMm, 150.0, 0.01);
        const QString texts = pageTexts(page).join(u'|');
        for (const QString& t : {title, period, S("甲医生"), S("乙医生"), S("工作量")})
            EXPECT_TRUE(texts.contains(t)) << t.toStdString() << " in " << texts.toStdString();
        EXPECT_FALSE(texts.contains(S("单位：元"))) << texts.toStdString();
        // The footer may land on a later page than the first, so it is looked for in the text of
        // all pages together.
        QString all;
        for (const report::Page& p : doc.pages)
            all += pageTexts(p).join(u'|');
        EXPECT_TRUE(all.contains(footer)) << all.toStdString();
        // The page count is written into its label before the preview.
        const report::TextItem* count = textNamed(doc.pages.front(), S("qrlbZGYS"));
        ASSERT_TRUE(count);
        EXPECT_TRUE(count->text.contains(QString::number(doc.pages.size()))) << count->text.toStdString();
    }
    printing::resetPrintSettings();
}

} // namespace
} // namespace his::reports
