// The card reports' prints as page models: the card business list on the shared report window and
// the card sales layout.
#include "cards/ui/CardReportWindows.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "printing/ui/GridReport.h"
#include "session/LoginValues.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"

#include <QDateEdit>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace his::cards {
namespace {

class CardReportPrintTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        session::gHospitalShortName = S("鹭岛医院");
        session::gOperatorName = S("王收费");
        db::SaveScope seed(db());
        db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00) VALUES (2101, 'Z21', '周一'), (2102, 'Z22', '吴二')"));
        db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, ZT0000, ICKLB0) VALUES ('P1', '1', '0'), ('P2', '2', '0'), ('P3', '1', '2')"));
        // Operator 2101 books operation 1 twice, on cards with ICKLB0 '0'. Operator 2102 books
        // operation 3 once on such a card and operation 1 once on a card with ICKLB0 '2'. These
        // four rows are the source of the counts checked in the business list.
        db().exec(S("INSERT INTO IC_YWLS00 (YWID00, ICKH00, YWCZ00, FSJE00, YGBH00, CZRQ00, CZSJ00) VALUES "
                    "(1, 'P1', '1', 0, 2101, '20261201', '09:00:00'), (2, 'P2', '1', 5, 2101, '20261202', '09:00:00'), "
                    "(3, 'P2', '3', 0, 2102, '20261203', '09:00:00'), (4, 'P3', '1', 0, 2102, '20261204', '09:00:00')"));
        seed.commit();
    }
};

TEST_F(CardReportPrintTest, TheCardBusinessList)
{
    TfrmMZSF_ICKH00_QKTJ00 w;
    w.show();
    // The bounds enclose the four seeded bookings, made at 09:00 on 1 to 4 December, and are set
    // before the query that uses them.
    w.edFromDate->setDate(QDate(2026, 12, 1));
    w.edToDate->setDate(QDate(2026, 12, 31));
    w.edFromTime->setTime(QTime(8, 0));
    w.edToTime->setTime(QTime(17, 0));
    w.BtnQueryClick();
    printing::TfrmMZSF_PreviewSFRBB form;
    printing::FillGridReport(form, w.listPrintParam());
    const report::Document doc = form.prepare();
    // Texts are collected page by page into one flat list, so the entries after a name are the
    // rest of its row; the checks of six entries from the name on rely on that order.
    QStringList texts;
    for (const report::Page& page : doc.pages)
        texts += test::pageTexts(page);
    const QString all = texts.join(u'\n');
    EXPECT_TRUE(all.contains(S("鹭岛医院门诊就诊卡汇总统计"))) << all.toStdString();
    EXPECT_TRUE(all.contains(S("统计时间:2026-12-01 08:00:00 至 2026-12-31 17:00:00"))) << all.toStdString();
    EXPECT_TRUE(all.contains(S("打 印 人："))) << all.toStdString();
    EXPECT_FALSE(all.contains(S("复核员签名："))) << all.toStdString();
    EXPECT_FALSE(test::findText(doc, S("院内IC卡售出(张数)")).empty());
    EXPECT_FALSE(test::findText(doc, S("合  计")).empty());
    const qsizetype row = texts.indexOf(S("吴二"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(texts.mid(row, 6), (QStringList{S("吴二"), S("0"), S("1"), S("0"), S("1"), S("0")}));
    // The totals are the sum of both operators: 周一's 2 plus 吴二's 0 in the first column, and 吴二's
    // two single counts carried down in the second and fourth.
    EXPECT_EQ(texts.mid(texts.indexOf(S("合  计")), 6), (QStringList{S("合  计"), S("2"), S("1"), S("0"), S("1"), S("0")}));
}

TEST_F(CardReportPrintTest, TheCardSalesLayout)
{
    // Literal rows are enough, because the layout prints what the result set holds; the total is
    // simply its second row and is not added up by the layout.
    const db::ResultSet rows = db().query(S("SELECT '周一' AS YGBH00, 2 AS ZMCS00, 0 AS ZTKS00, 0 AS ZBFS00, 1 AS ZYXS00 "
                                            "UNION ALL SELECT '合计', 2, 0, 0, 1"));
    TfrmMZSF_ICKXSQK_Print layout;
    layout.fill(rows, S("统计时间：2026-12-01 至 2026-12-31"), S("收费员：全部"), S("打印时间：2026-12-16 10:00:00"));
    const report::Document doc = layout.prepare();
    ASSERT_TRUE(test::hasPageCount(doc, 1));
    const QStringList texts = test::pageTexts(doc.pages[0]);
    // Comparing the whole list fixes the order of the texts and rules out extra ones. The title
    // starts with the short name set in SetUp.
    EXPECT_EQ(texts, (QStringList{S("鹭岛医院门诊收费员IC卡销售情况统计表"), S("统计时间：2026-12-01 至 2026-12-31"), S("收费员：全部"),
                                  S("收费员"), S("总卖出(张)"), S("总退卡(张)"), S("总报废(张)"), S("当前病人持卡(张)"),
                                  S("周一"), S("2"), S("0"), S("0"), S("1"), S("合计"), S("2"), S("0"), S("0"), S("1"),
                                  S("打印时间：2026-12-16 10:00:00")}));
}

} // namespace
} // namespace his::cards
