/*
 * Checks invoices that are issued again, here mostly a merged one, from their stored rows to the
 * preview and the print. The rows supply the patient and the items, while the totals come from the
 * global gMergedInv, which each test must set to suit. A second global, gReissuedInvoicePreview,
 * is Y while the ordinary preview is open and has to be N again however the call ends.
 */
#include "invoice/InvoiceSeed.h"
#include "invoice/engine/InvoiceValues.h"
#include "invoice/engine/ReissuedInvoice.h"
#include "invoice/ui/InvoiceForms.h"
#include "invoice/ui/InvoicePrinting.h"
#include "invoice/ui/TFormRpPreview.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/report/Printing.h"
#include "session/ChargeParameters.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"

#include <gtest/gtest.h>

namespace his::invoice {
namespace {

using namespace test::invoice_seed;

// A merged invoice: two invoices' western medicine in one row each, and an examination.
class ReissuedPages : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        seedPatients(db());
        db::SaveScope save(db());
        // Two headers are stored but only 8901 gets items; 8902 stays empty for the case in which
        // no item is found.
        save.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00, XM0000, DYRQ00, FBBH00, CZYXM0) "
                    "VALUES (8901, 8901, ' ', '0', '1', 'Y', 501, '张三', '20261215', '1', '收费员甲'), "
                    "(8902, 8902, ' ', '0', '1', 'Y', 501, '张三', '20261215', '1', '收费员甲')"));
        // Two rows of the same item, 10 and 12, must become one line of 22.00; with the
        // examination at 8 the total is 30.
        save.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (8901, 1, '西药费', 10, 1), "
                    "(8901, 1, '西药费', 12, 1), (8901, 6, '检查费', 8, 1)"));
        save.commit();
        session::chargeParameters.invoicePaper.invoiceTypeFlag = S("0");
        session::chargeParameters.invoicePaper.printReceiptToPort = S("N");
        // Has to match the rows above by hand, for nothing in the set-up adds them up.
        gMergedInv.patientTotal = gMergedInv.selfPay = Money::fromYuan(30);
        printing::setPrintOutput([this](const report::Document& d, const report::PrintJob& job) {
            printed.push_back(d);
            return report::PrintOutcome{job.printerName, {}};
        });
    }
    void TearDown() override
    {
        // The recorder points at this fixture and must not outlive it.
        printing::setPrintOutput({});
        DbTest::TearDown();
    }
    // Fills a sheet without opening a preview, so margins, marks and texts can be read directly.
    // It is empty when the invoice cannot be filled.
    std::optional<InvoiceSheet> sheet(const QString& serial, qint64 number = 8901)
    {
        return ReissuedInvoice(db(), dialogs, [](qint64) { return QString(); }).fill(true, serial, {}, number);
    }
    std::vector<report::Document> printed;
};

TEST_F(ReissuedPages, AMergedInvoicePrintsEachItemOnceAndPrintsAgainFromItsPreview)
{
    report::Document previewed;
    QString duringPreview;
    dialogs.drive([&](QDialog& d) {
        auto* p = dynamic_cast<TFormRpPreview*>(&d);
        EXPECT_TRUE(p);
        if (!p)
            return int(QDialog::Rejected);
        previewed = p->document();
        // Read while the window is open, because the mark is taken back before
        // PreviewReissuedInvoice returns.
        duringPreview = gReissuedInvoicePreview;
        p->BtnPrintClick();
        return int(p->result());
    });
    PreviewReissuedInvoice(S(" "), {}, 8901);
    EXPECT_EQ(duringPreview, S("Y"));
    EXPECT_EQ(gReissuedInvoicePreview, S("N"));
    // One hit each for the name and for 22.00 shows that the two medicine rows were added and not
    // listed twice.
    EXPECT_EQ(test::findText(previewed, S("西药费")).size(), 1u);
    EXPECT_EQ(test::findText(previewed, S("22.00")).size(), 1u);
    EXPECT_EQ(test::findText(previewed, S("叁拾元整")).size(), 1u);
    EXPECT_EQ(test::findText(previewed, S("张三")).size(), 1u);
    ASSERT_EQ(printed.size(), 1u) << "the print from the preview goes to the reissued invoice's own print";
    EXPECT_EQ(test::findText(printed[0], S("22.00")).size(), 1u);
    // No heading in the print: the full form was previewed, but the paper gets the overprint.
    EXPECT_TRUE(test::findText(printed[0], S("福建省医疗机构门诊收费票据")).empty());
}

TEST_F(ReissuedPages, AnAuditCopyMovesLeftAndANegativeTotalIsARefund)
{
    session::chargeParameters.invoicePaper.invoiceLeftMargin = 10;
    std::optional<InvoiceSheet> s = sheet(S("NO:8901"));
    ASSERT_TRUE(s);
    // The margin of 10 becomes 4 on an audit copy, yet a margin of 6 further down stays 6. The
    // shift therefore does not apply to every margin.
    EXPECT_EQ(s->leftMm, 4);
    EXPECT_TRUE(s->auditMark);
    EXPECT_EQ(s->text(S("qrlbJI")) + s->text(S("qrlbHE")) + s->text(S("qrlbLIAN")), S("稽核联"));
    session::chargeParameters.invoicePaper.invoiceLeftMargin = 6;
    EXPECT_EQ(sheet(S("NO:8901"))->leftMm, 6);

    // Only the global totals turn negative; the stored items keep their sign. The amount in words
    // drops the minus and adds the refund note, while the digits show -30.00.
    gMergedInv.patientTotal = gMergedInv.selfPay = -Money::fromYuan(30);
    s = sheet(S(" "));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->text(S("qrlbHJDXJE")), S("叁拾元整(退款)"));
    EXPECT_EQ(s->text(S("qrlbHJJE")), S("-30.00"));
}

TEST_F(ReissuedPages, InTheGuangzhouFormatAMergedInvoiceShowsItsOwnItems)
{
    session::chargeParameters.invoicePaper.invoiceTypeFlag = S("2");
    report::Document previewed;
    dialogs.drive([&](QDialog& d) {
        if (auto* p = dynamic_cast<TFormRpPreview*>(&d))
            previewed = p->document();
        // Closes the window without printing; this test needs only the document it showed.
        return int(QDialog::Rejected);
    });
    PreviewReissuedInvoice(S(" "), {}, 8901, nullptr, ReissuedFrom::Merge);
    EXPECT_EQ(test::findText(previewed, S("张三")).size(), 1u);
    EXPECT_EQ(test::findText(previewed, S("30.00")).empty(), false);
    EXPECT_EQ(gReissuedInvoicePreview, S("N")) << "the Guangzhou branch leaves the mark alone";
}

TEST_F(ReissuedPages, ItemsPastTwelveRunOnToASecondPage)
{
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00, XM0000, DYRQ00, FBBH00) "
                    "VALUES (8903, 8903, ' ', '0', '1', 'Y', 501, '张三', '20261215', '1')"));
        // Numbers are padded to two digits, from 01 to 13, so each item has a name of its own and
        // the last one can be searched for.
        for (int i = 1; i <= 13; ++i)
            save.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (8903, :bh, :mc, 1, 1)"),
                      {{S("bh"), i}, {S("mc"), S("项目") + QString::number(i).rightJustified(2, u'0')}});
        save.commit();
    }
    // Prints directly, with no window to answer. Thirteen items are one more than a page holds.
    PrintReissuedInvoice(S(" "), {}, 8903);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(test::hasPageCount(printed[0], 2));
    EXPECT_EQ(test::findText(printed[0], S("项目13")).size(), 1u);
}

// Each case stops at a different stage: 9999 has no header row, a zero total is declined by the
// user, and 8902 has a header but no items.
TEST_F(ReissuedPages, EveryEarlyEndLeavesTheMarkDown)
{
    struct Case {
        const char* name;
        qint64 number;
        Money total;
        const char* text;
    };
    for (const Case& c : {Case{"F1 no row", 9999, Money::fromYuan(30), "系统查找不到满足条件的发票信息!"},
                          Case{"F2 zero declined", 8901, Money(), "发票的合计金额为零,是否打印该发票?"},
                          Case{"F3 no item", 8902, Money::fromYuan(30), "系统无法找到该发票对应的项目的信息!"}}) {
        // Only the patient total changes, the self-paid amount stays at 30, so the zero question
        // depends on the former.
        gMergedInv.patientTotal = c.total;
        // The zero total raises a question, answered No; the other two cases show a message to be
        // confirmed.
        dialogs.answer(c.total.isZero() ? Answer::No : Answer::Ok);
        PreviewReissuedInvoice(S(" "), {}, c.number);
        EXPECT_EQ(dialogs.last().text, S(c.text)) << c.name;
        EXPECT_EQ(gReissuedInvoicePreview, S("N")) << c.name;
    }
    EXPECT_TRUE(printed.empty());
}

} // namespace
} // namespace his::invoice
