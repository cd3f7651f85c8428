// The quota-item declaration form: the summary rows under a two-level ruled header, the month of
// the cut-off, the amount applied for in capitals and the preparer.
#include "common/engine/MoneyConversions.h"
#include "platform/core/Text.h"
#include "reports/ui/TfrmMZSF_XEXMFYHZXX.h"
#include "support/PageAssert.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace his::reports {
namespace {

using test::pageTexts;
using test::textNamed;

// Values are matched to the thirteen column names by position, so a change in the name list needs
// the same change in the row lambda.
std::shared_ptr<report::TableRows> summaryRows()
{
    auto rows = std::make_shared<report::TableRows>(QStringList{S("BZMC00"), S("ZZRC"), S("ZZYLFYZE"), S("ZZZFJE"), S("ZZTCJZJE"),
                                                                S("TXRC"), S("TXYLFYZE"), S("TXZFJE"), S("TXTCJZJE"), S("ZRC"),
                                                                S("SQJJBFJE"), S("BZ"), S("JJYWH")});
    // The applied amount is in fen while the fixed amounts are in yuan. ZRC is ZZRC plus the fixed
    // TXRC of 1, so an employed count of 2 gives 3.
    const auto row = [&](const char* name, int employed, qint64 applied, const char* remark) {
        rows->add({db::Value(S(name)), db::Value(employed), db::Value(Money::fromYuan(300)), db::Value(Money::fromYuan(20)),
                   db::Value(Money::fromYuan(250)), db::Value(1), db::Value(Money::fromYuan(100)), db::Value(Money()),
                   db::Value(Money::fromYuan(90)), db::Value(employed + 1), db::Value(Money::fromFen(applied)), db::Value(S(remark)),
                   db::Value(S("QX000001"))});
    };
    row("恶性肿瘤", 2, 34000, "");
    row("肾移植", 0, 6050, "复查");
    // The applied amounts add up, 34000 + 6050 = 40050 fen. The fixed amounts are the same in this
    // row as in the others, so a check on them could not tell the rows apart.
    row("合计", 2, 40050, " ");
    return rows;
}

TEST(QuotaDeclarationForm, TheSummaryPrintsUnderItsTwoLevelHeaderWithTheCapitalTotal)
{
    TfrmMZSF_XEXMFYHZXX_print form;
    form.setRows(summaryRows());
    // Three inputs are kept apart here: the cut-off 20261130 gives the heading 2026年11月, the later
    // date gives 制表日期, and the total is passed in beside the rows.
    form.fill(S("20261130"), S("岚舟市第一人民医院"), S("QX000001"), Money::fromFen(40050), QDate(2026, 12, 4), S("张敏"));
    const report::Document doc = form.prepare();
    // This has to stop the test on failure, because the first page is read right after it.
    ASSERT_TRUE(test::hasPageCount(doc, 1));
    const report::Page& page = doc.pages[0];
    // The tolerance is smaller than the distance to plain A4 (210 by 297 mm), so a page set to
    // exact A4 would fail.
    EXPECT_NEAR(page.paper.widthMm, 210.08, 0.01);
    EXPECT_NEAR(page.paper.lengthMm, 296.86, 0.01);
    EXPECT_EQ(page.paper.orientation, QPageLayout::Portrait);

    const QStringList lines = pageTexts(page);
    const QString all = lines.join(u'|');
    // The joined text is searched for parts, so a label matches inside a longer item too. 34000
    // and 6050 fen must appear as 340.00 and 60.50.
    for (const QString& t : {QuotaDeclarationTitle, S("2026年11月"), S("定点医疗机构名称:（盖章） 岚舟市第一人民医院"), S("交接业务号：QX000001"),
                             S("单位：元"), S("制表日期：2026年12月04日"), S("制表人：张敏"), S("复核人："), S("单位负责人："),
                             S("注：1、此表由医院电脑系统打印"), S("恶性肿瘤"), S("复查"), S("340.00"), S("60.50"), S("400.50")})
        EXPECT_TRUE(all.contains(t)) << t.toStdString() << " in " << all.toStdString();
    const report::TextItem* capitals = textNamed(page, S("qrlbDXHJJE"));
    ASSERT_TRUE(capitals);
    // The capitals are built with the same conversion, so this pins the label and the amount, not
    // the wording of the conversion itself.
    EXPECT_EQ(capitals->text, S("申请拨付金额合计（大写）：") + *common::MoneyToChinese(Money::fromFen(40050)));

    // 申报数 over 在职 and 退休, each over its own four columns; 类别 and the totals span all three rows.
    const report::TextItem* declared = textNamed(page, S("qrlbSBS"));
    const report::TextItem* employed = textNamed(page, S("qrlbZZ"));
    const report::TextItem* retired = textNamed(page, S("qrlbTX"));
    const report::TextItem* employedCount = textNamed(page, S("qrlbZZ1"));
    const report::TextItem* retiredQuota = textNamed(page, S("qrlbTX4"));
    const report::TextItem* kind = textNamed(page, S("qrlbLB"));
    ASSERT_TRUE(declared && employed && retired && employedCount && retiredQuota && kind);
    // Tops grow down the page, so a smaller top means a higher header level.
    EXPECT_LT(declared->rect.top(), employed->rect.top());
    EXPECT_LT(employed->rect.top(), employedCount->rect.top());
    // Only the outer edges are compared: 在职 starts flush with the left of 申报数 and 退休 ends flush
    // with its right. The next two checks do the same one level down.
    EXPECT_NEAR(employed->rect.left(), declared->rect.left(), 0.01);
    EXPECT_NEAR(retired->rect.right(), declared->rect.right(), 0.01);
    EXPECT_NEAR(employedCount->rect.left(), employed->rect.left(), 0.01);
    EXPECT_NEAR(retiredQuota->rect.right(), retired->rect.right(), 0.01);
    EXPECT_EQ(retiredQuota->text, S("门诊限额"));
    EXPECT_EQ(textNamed(page, S("qrlbTX4B"))->text, S("记帐项目"));
    EXPECT_GT(kind->rect.top(), declared->rect.top()) << "类别 stands in the middle of the three header rows";
    // The header's rules: the frame and the lines between the levels.
    const auto rules = std::count_if(page.items.begin(), page.items.end(), [](const report::Item& i) {
        return std::holds_alternative<report::LineItem>(i) || std::holds_alternative<report::BoxItem>(i);
    });
    // Lines and boxes are counted over the whole page, not just the header, so this is a lower
    // bound.
    EXPECT_GE(rules, 10);

    // The total row last, under the classes.
    const auto total = test::findText(doc, S("合计"));
    const auto tumour = test::findText(doc, S("恶性肿瘤"));
    // 合计 may be found more than once, so the last match is taken as the total row, while the class
    // name must occur exactly once.
    ASSERT_FALSE(total.empty());
    ASSERT_EQ(tumour.size(), 1u);
    EXPECT_GT(total.back().item->rect.top(), tumour[0].item->rect.top());
}

} // namespace
} // namespace his::reports
