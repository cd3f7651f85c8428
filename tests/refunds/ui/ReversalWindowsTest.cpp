// The lost execution-slip declaration's page model and the reversal window's lists.
#include "refunds/ui/TfrmMZSF_CANCEL_BRJS00.h"
#include "refunds/ui/TfrmYJ_Xmcx.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "widgets/ui/TInputEditBDE.h"

#include "platform/core/Text.h"
#include "platform/report/Page.h"
#include "support/Fixtures.h"

#include <QTableWidget>

namespace his::refunds {
namespace {

// Seeds one patient with two rows in YJ_YW0000, so the declaration has two blocks to lay out.
class ReversalWindows : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00) VALUES (7301, 'B7301', '郑声明', '女', 1)"));
        db().exec(S("INSERT INTO YJ_YW0000 (YJDJH0, YJFZH0, BRID00, ZYGHID, ZYHGHH, ZLXMJC, SFDJH0, XMZT00, KDYSXM, KDRQ00, KDSJ00, "
                    "SL0000, CXSL00) VALUES (7301, 7301, 7301, 73, 'R7301', 'B超', 0, '1', '王医生', '20261214', '08:00:00', 1, 0), "
                    "(7302, 7302, 7301, 73, 'R7301', '胸片', 0, '1', '王医生', '20261214', '08:00:00', -1, 0)"));
        db().exec(S("UPDATE YJ_YW0000 SET SFDJH0 = 1 WHERE YJDJH0 = 7301"));
        // The row with quantity -1 refers back to row 7301 through CXDJH0.
        db().exec(S("UPDATE YJ_YW0000 SET CXDJH0 = 7301 WHERE YJDJH0 = 7302"));
        save.commit();
    }
};

TEST_F(ReversalWindows, TheDeclarationHasOneBlockPerRowWithItsLabelsAndSignatures)
{
    // The rows are read through the view, and the ordering fixes which one becomes the upper
    // block.
    const db::ResultSet rows = db().query(S("SELECT * FROM vw_SF_YJXMCX WHERE BRID00 = 7301 ORDER BY CFLSH0"));
    ASSERT_EQ(rows.size(), 2u);
    // The declaration is built as a page model in memory, so its texts and lines can be checked
    // without a printer.
    const report::Document doc = LostSlipDeclaration(rows);
    ASSERT_EQ(doc.pageCount(), 1);
    QStringList texts;
    for (const report::TextItem* t : doc.pages[0].texts())
        texts << t->text;
    EXPECT_EQ(texts.count(S("项目执行单遗失声明单")), 2);
    EXPECT_TRUE(texts.contains(S("2026年12月14日")));
    // These labels need to occur at least once; only the title is counted per block.
    for (const char* label : {"患者", "姓名", "开单", "科室", "医生", "退款", "项目", "原因", "医技科室负责人：", "收费员："})
        EXPECT_TRUE(texts.contains(S(label))) << label;
    EXPECT_TRUE(texts.contains(S("郑声明")));
    EXPECT_TRUE(texts.contains(S("胸片")));
    // The second block sits below the first, each closed by its dashed line.
    double firstTitle = -1, secondTitle = -1;
    // The start value -1 means not found yet, so the first title fills firstTitle and the next one
    // secondTitle. This relies on tops not being negative and on texts being listed block by
    // block.
    for (const report::TextItem* t : doc.pages[0].texts())
        if (t->text == S("项目执行单遗失声明单"))
            (firstTitle < 0 ? firstTitle : secondTitle) = t->rect.top();
    // The distance from one block to the next is 48 page units: a first title at 10 would put the
    // second at 58.
    EXPECT_DOUBLE_EQ(secondTitle - firstTitle, 48);
    int dashed = 0;
    // Page items are variants, so get_if skips texts, and the style test leaves out lines that are
    // not dashed.
    for (const report::Item& i : doc.pages[0].items)
        if (const auto* l = std::get_if<report::LineItem>(&i); l && l->style == report::PenStyle::Dash)
            ++dashed;
    EXPECT_EQ(dashed, 2);
}

// The cancel window picks its operator from the cashiers, and with the invoicing system in use its
// caption tells whether that system answers.
TEST_F(ReversalWindows, TheCancelWindowLooksTheOperatorUpAndNamesTheInvoicingState)
{
    struct Case {
        const char* invoicing;
        const char* caption;
    } cases[] = {{"N", "病人取消结算"}, {"Y", "病人取消结算-连接开票系统失败！"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invoicing);
        // Both settings are switched together, and before the window is created, so that it finds
        // them in place.
        session::chargeParameters.invoice.useFiscalBillInterface = S(c.invoicing);
        session::chargeParameters.operatorPrinting.useInvoicingSystem = S(c.invoicing);
        answers().clear();
        // The answer has to be queued before the window exists, since the box may appear while it
        // opens.
        if (*c.invoicing == 'Y')
            answers().answer(Answer::Ok); // no invoicing system here: its failure box
        TfrmMZSF_CANCEL_BRJS00 w;
        w.show();
        EXPECT_EQ(w.windowTitle(), S(c.caption));
        // The cast checks the control's real class; the assertion stops the test before a null
        // pointer is used.
        auto* op = qobject_cast<widgets::TInputEditBDE*>(w.edCZY000);
        ASSERT_TRUE(op);
        EXPECT_EQ(op->QueryOption.TableName, S("VW_SF_SFY000"));
        EXPECT_EQ(op->QueryOption.InputFieldBM, S("XKH000"));
    }
    // These settings are globals that outlive the window, so they are put back to "N" for later
    // tests.
    session::chargeParameters.invoice.useFiscalBillInterface = session::chargeParameters.operatorPrinting.useInvoicingSystem = S("N");
}

} // namespace
} // namespace his::refunds
