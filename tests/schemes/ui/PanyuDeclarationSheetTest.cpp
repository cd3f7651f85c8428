// The residents' chronic-disease declaration sheet as a page model: its labels as the print sets
// them, the month without a leading zero, the capital total, the page footer on the only page,
// and a sheet without rows still printed.
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "schemes/engine/PanyuSummaries.h"
#include "schemes/ui/PanyuSummaryWindows.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::schemes;

namespace {

class PanyuDeclarationSheetTest : public test::DbTest {};

TEST_F(PanyuDeclarationSheetTest, AJanuarySummaryPrintsItsLabelsAndTotalOnOnePage)
{
    const DeclarationSheet sheet =
        declarationSheet(db(), S("JJ20260131"), S("20260131"), QDate(2026, 2, 3), S("岚舟市第一人民医院"), S("张敏"));
    const report::Document doc = TfrmMZSF_PYJMMMXMFYHZXX_print::document(sheet);
    ASSERT_EQ(doc.pageCount(), 1) << "printed also without rows";
    const report::Page& page = doc.pages[0];
    const std::pair<const char*, const char*> labels[] = {
        {"qrlbNY", "2026年1月"},
        {"qrlbHOSNAME", "定点医疗机构名称:（盖章） 岚舟市第一人民医院"},
        {"qrlbJJYWH", "交接业务号：JJ20260131"},
        {"qrlbDXHJJE", "申请拨付金额合计（大写）：零元"},
        {"qrlbZBRQ", "制表日期：2026年02月03日"},
        {"qrlbZBR", "制表人：张敏"}};
    for (const auto& [name, text] : labels) {
        const report::TextItem* item = test::textNamed(page, S(name));
        ASSERT_TRUE(item) << name;
        EXPECT_EQ(item->text, S(text)) << name;
    }
    EXPECT_EQ(test::findText(doc, S("广州市番禺区医疗保险定点医疗机构医疗费月结申报表（门特限额项目）")).size(), 1u);
    EXPECT_EQ(test::findText(doc, S("注：1、此表由医院电脑系统打印")).size(), 1u);
    EXPECT_EQ(test::findText(doc, S("合计")).size(), 1u) << "the total row";
    EXPECT_EQ(test::findText(doc, S("0.00")).size(), 7u) << "six amounts and the granted total of the total row";
    EXPECT_EQ(doc.pages[0].paper, (report::Paper{210.08, 296.86, QPageLayout::Portrait}));
}

} // namespace
