// Deposit receipts and refund slips as the desks print them: the print form over the pre-printed
// paper, the preview with its captions, and the layouts this workstation does not print.
#include "platform/libs/Library.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/report/Preview.h"
#include "slips/SlipSeed.h"
#include "platform/db/Connection.h"
#include "printing/ui/LayoutForm.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "slips/engine/DepositSlipRules.h"
#include "slips/ui/DepositSlipPrinting.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"

#include <QDialog>
#include <QFile>
#include <gtest/gtest.h>

namespace his::slips {
namespace {

using test::findText;
using test::hasTextAt;
using test::textNamed;


// Fixture that swaps the two output hooks for recorders, so a printed slip lands in `printed` and
// a slip opened in the overprint preview lands in `previewed`. The preview hook also keeps the
// OverprintDocument in `opened`, pushed in the same call, so equal indexes in `previewed` and
// `opened` belong to the same preview.
class DepositSlipPrinting : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        session::gOperatorName = S("张敏");
        // The hook captures this fixture, so TearDown has to remove it again. The outcome returns
        // the job's own printer name.
        printing::setPrintOutput([this](const report::Document& d, const report::PrintJob& job) {
            printed.push_back(d);
            return report::PrintOutcome{job.printerName, {}};
        });
        printing::setOverprintPreviewOpener([this](const report::Document& d, const printing::OverprintDocument& o, QWidget*) {
            previewed.push_back(d);
            opened.push_back(o);
        });
    }
    void TearDown() override
    {
        // Both hooks hold a pointer to this fixture; left in place, a later print would write into
        // destroyed vectors.
        printing::setPrintOutput({});
        printing::setOverprintPreviewOpener({});
        DbTest::TearDown();
    }
    // Builds the slip texts by position: 0 is the payment method, 1 the patient's name, 3 the
    // amount, 8 the document number, 9 the receipt serial and 10 the balance. The rules read them
    // by index, so the empty places must stay.
    QStringList texts(const char* method, const char* amount)
    {
        return {S(method), S("黄丽"), S("BL910002"), S(amount), S("4401910002"), QString(), QString(), QString(), S("17"),
                S("7170001"), S("300.5"), QString(), S("0")};
    }
    std::vector<report::Document> printed, previewed;
    std::vector<printing::OverprintDocument> opened;
};

TEST_F(DepositSlipPrinting, AReceiptPrintsOverThePrePrintedPaperAndIsKept)
{
    // An empty setting sends the slip straight to the print output; "N" in the tests below opens
    // the preview instead.
    session::chargeParameters.operatorPrinting.printDepositSlipDirect = S("");
    PrintDepositReceipt(texts("现金", "100.50"));
    ASSERT_EQ(printed.size(), 1u);
    const report::Page& page = printed[0].pages.at(0);
    // Band positions plus the 10 mm margins.
    EXPECT_TRUE(hasTextAt(page, S("黄丽"), {35.4, 25.6}));
    EXPECT_TRUE(hasTextAt(page, S("现金"), {110.5, 35.7}));
    // The amount is written in words with the figure in brackets: 100.50 becomes one hundred yuan,
    // zero, five jiao.
    EXPECT_TRUE(hasTextAt(page, S("壹佰元零伍角整(￥100.50)"), {35.4, 35.7}));
    EXPECT_TRUE(findText(printed[0], S("门诊预交金收款凭条")).empty()) << "the paper carries the title";
}

TEST_F(DepositSlipPrinting, APreviewedRefundOffersTheBankNoticeForMoneyNotPaidInCash)
{
    session::chargeParameters.operatorPrinting.printDepositSlipDirect = S("N");
    // The answer has to be registered before the call, because the question comes up while
    // PrintDepositRefundSlip is still running.
    dialogs.answer(Answer::No);   // 打印门诊预交金银行退款通知单吗?
    PrintDepositRefundSlip(texts("转账", "-50"));
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_EQ(opened[0].DocKind, S("5"));
    EXPECT_EQ(findText(previewed[0], S("门诊预交金退款凭条(转账)")).size(), 1u);
    // The refund arrives as -50 but this slip shows it without the sign, in words and in figures.
    EXPECT_EQ(findText(previewed[0], S("伍拾元整(￥50.00)")).size(), 1u);
    EXPECT_EQ(dialogs.last().text, S("打印门诊预交金银行退款通知单吗?"));
    // "套打(&T)" prints the kept texts on the pre-printed refund slip.
    opened[0].overprint();
    // The preview alone printed nothing, so the single document here comes from the overprint
    // callback.
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(findText(printed[0], S("黄丽")).size(), 1u);
    EXPECT_TRUE(findText(printed[0], S("门诊预交金退款凭条(转账)")).empty());
}

// A preview left open prints its own slip again, even after another slip was printed.
TEST_F(DepositSlipPrinting, APreviewPrintsItsOwnSlipAgainAfterAnotherSlip)
{
    session::chargeParameters.operatorPrinting.printDepositSlipDirect = S("N");
    dialogs.answer(Answer::No);   // 打印门诊预交金银行退款通知单吗?
    PrintDepositRefundSlip(texts("转账", "-50"));
    ASSERT_EQ(opened.size(), 1u);
    // The second slip must go to the printer while the first preview stays open, hence the switch
    // from "N" to empty between the two calls. It is a cash refund, so no bank question needs an
    // answer.
    session::chargeParameters.operatorPrinting.printDepositSlipDirect = S("");
    QStringList other = texts("现金", "-80");
    other[1] = S("李四");
    PrintDepositRefundSlip(other);
    ASSERT_EQ(printed.size(), 1u);
    // The callback has to work from the texts of its own slip. If it read what the latest call
    // left behind, the page would name 李四 instead of 黄丽.
    opened[0].overprint();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(findText(printed[1], S("黄丽")).size(), 1u);
    EXPECT_TRUE(findText(printed[1], S("李四")).empty());
}

TEST_F(DepositSlipPrinting, ABlankAmountPrintsNothingAndLibraryLayoutsGoToTheLibrary)
{
    // An amount of one space counts as blank, and the call returns without output.
    PrintDepositReceipt(texts("现金", " "));
    EXPECT_TRUE(printed.empty());
    // The library is copied to the path from which the printing code loads it. It writes its calls
    // to PJDY.log in the workstation folder, which is how the test sees them.
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_PJDY_LIB), libs::libraryPath(S("PJDY.dll"))));
    session::chargeParameters.slips.yjjdgs0 = S("5");
    PrintDepositReceipt(texts("现金", "100"));
    session::chargeParameters.slips.yjjdgs0 = S("12");
    session::chargeParameters.operatorPrinting.printDepositSlipDirect = S("N");
    PrintDepositRefundSlip(texts("现金", "-50"));
    // Both slips went through the library, so the print hook saw neither of them.
    EXPECT_TRUE(printed.empty());
    const QStringList calls = test::slip_seed::loggedCalls(workstationDir.filePath(S("PJDY.log")));
    ASSERT_EQ(calls.size(), 2) << calls.join(u'\n').toStdString();
    // Layout 5 of a receipt, printed; its card variant as text 13 is "0" is not used.
    EXPECT_EQ(calls[0].section(u'|', 0, 3), S("MZSF_MZYJJD0_Print|5|0|0"));
    // Fields 9 to 11 are the name, the amount and the balance; the closing bar makes field 12
    // empty.
    EXPECT_EQ(calls[0].section(u'|', 9, 12), S("黄丽|壹佰元整(￥100.00 )|结存数：(￥300.50)|"));
    // Code "12" is layout 11, previewed; the refund has no method and the identity number last.
    EXPECT_EQ(calls[1].section(u'|', 0, 3), S("MZSF_MZYJJD0_Print|11|1|1"));
    // The amount sits in field 10 as on the receipt, but field 11, the receipt's balance, is
    // empty. Unlike the preview slip, the library text keeps the minus: -50 is written
    // 负伍拾元整(￥-50.00).
    EXPECT_EQ(calls[1].section(u'|', 10, 11), S("负伍拾元整(￥-50.00)|"));
}

TEST_F(DepositSlipPrinting, OtherCodesPrintTheTwoPartSlip)
{
    session::chargeParameters.slips.yjjdgs0 = S("99");
    // With this switch on "Y" the figure is expected with its minus, "-50.00", while the words
    // further down carry no sign.
    session::chargeParameters.slips.yjjtkjesfxsfs = S("Y");
    PrintDepositRefundSlip(texts("现金", "-50"));
    ASSERT_EQ(printed.size(), 1u);
    const report::Page& page = printed[0].pages.at(0);
    // Both parts, at their places on the paper (plus the margins).
    EXPECT_TRUE(hasTextAt(page, S("黄丽"), {30.9, 39.9}));
    // The second part repeats the name at the same height, 133.6 - 30.9 = 102.7 mm further right.
    EXPECT_TRUE(hasTextAt(page, S("黄丽"), {133.6, 39.9}));
    EXPECT_TRUE(hasTextAt(page, S("-50.00"), {30.9, 49.4}));
    EXPECT_TRUE(hasTextAt(page, S("伍拾元整"), {142.0, 58.7}));
    EXPECT_TRUE(hasTextAt(page, S("17"), {30.9, 30.6}));
}

TEST_F(DepositSlipPrinting, CodeFourPrintsTwoCopiesSideBySide)
{
    session::chargeParameters.slips.yjjdgs0 = S("4");
    PrintDepositReceipt(texts("现金", "100"));
    ASSERT_EQ(printed.size(), 1u);
    const report::Page& page = printed[0].pages.at(0);
    EXPECT_TRUE(hasTextAt(page, S("黄丽"), {78.3, 35.4}));
    // The second copy lies 194.4 - 78.3 = 116.1 mm to the right of the first, at the same height.
    EXPECT_TRUE(hasTextAt(page, S("黄丽"), {194.4, 35.4}));
    EXPECT_TRUE(hasTextAt(page, S("￥100.00"), {80.6, 56.0}));
    EXPECT_TRUE(findText(printed[0], S("17")).empty()) << "the document number lies off the paper";
}

TEST_F(DepositSlipPrinting, TheBalanceGoesOnTheInvoicePaperOfTheWorkstation)
{
    {
        db::SaveScope save(db());
        // The balance slip looks the account up by patient id, so this row must be committed
        // before the call. Its 250.5 is printed with two decimals as 250.50.
        db().exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, SFDJ00) VALUES (910002, 1, 250.5, 250.5, 0, '0')"));
        save.commit();
    }
    // Fixed margins, since the coordinates expected below depend on them.
    session::chargeParameters.invoicePaper.invoiceTopMargin = 10;
    session::chargeParameters.invoicePaper.invoiceLeftMargin = 10;
    // Both switches are off for the first slip, which selects the old invoice paper; "Y" before
    // the second selects the new one.
    session::chargeParameters.operatorPrinting.useNewInvoiceFormat = QString();
    session::chargeParameters.invoicePaper.paramNewfpgs = false;
    PrintDepositBalanceSlip(S("0001007"), 0, 910002);
    session::chargeParameters.operatorPrinting.useNewInvoiceFormat = S("Y");
    PrintDepositBalanceSlip(S("0001008"), 0, 910002);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_TRUE(hasTextAt(printed[0].pages.at(0), S("0001007"), {132.8, 14.8}));
    EXPECT_TRUE(hasTextAt(printed[0].pages.at(0), S("预交金账户余额:250.50"), {113.7, 81.4}));
    // Same height as on the old paper, but the number moves from 132.8 to 140.4 mm.
    EXPECT_TRUE(hasTextAt(printed[1].pages.at(0), S("0001008"), {140.4, 14.8})) << "the new paper's places";
}

TEST_F(DepositSlipPrinting, TheReportFileReceiptNeedsItsFile)
{
    // "Y" sends receipts through the site's report file, which does not exist in this test, so the
    // message box must have its answer ready.
    session::chargeParameters.slips.yjjfpsfsyxgs = S("Y");
    dialogs.answer(Answer::Ok);
    PrintDepositReceipt(texts("现金", "100"));
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(dialogs.last().text, S("门诊预缴金格式.fr3 打印模板不存在，请和管理员联系！"));
    // A refund slip never uses it.
    PrintDepositRefundSlip(texts("现金", "-100"));
    EXPECT_EQ(printed.size(), 1u);
}

// The site's report file: its memos take the serial and the amounts in words, its fields the
// deposit row of the document and the patient's card, age and cash balance.
TEST_F(DepositSlipPrinting, TheReportFileReceiptIsFilledFromTheDepositRow)
{
    {
        db::SaveScope save(db());
        // Born on 1 March 1990, the patient is 36 on 14 December 2026, the date of the deposit
        // row.
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ) VALUES (910002, 'BL910002', '黄丽', '女', '19900301')"));
        db().exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, SFDJ00) VALUES (910002, 1, 300.5, 300.5, 0, '0')"));
        db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00) VALUES ('66910002', 910002)"));
        // DJH000 17 and the patient's name tie this row to texts 8 and 1 of the slip.
        db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, ZFFS00, ZFFSMC, CZYXM0, PJXH00) "
                    "VALUES (17, 910002, 1, 100, '20261214', 1, '现金', '张敏', '7170001')"));
        save.commit();
    }
    QFile file(workstation::filePath(S("门诊预缴金格式.fr3")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Object positions are relative to the margins: M_XLH00 at 140, 0 is expected at 150, 10 on
    // the page. Names in square brackets are replaced by field values and the text between them
    // stays.
    file.write(R"({"paper": {"widthMm": 180, "lengthMm": 90}, "margins": {"leftMm": 10, "topMm": 10},
      "objects": [
        {"name": "M_XLH00", "x": 140, "y": 0, "w": 30, "h": 5},
        {"name": "Line", "x": 0, "y": 10, "w": 120, "h": 5, "text": "[BRXM00] [BRXB00] [BRNL00]岁 卡号:[ICKH00] [ZFFSMC]", "fixed": true},
        {"name": "M_jkdx", "x": 0, "y": 20, "w": 80, "h": 5},
        {"name": "M_zhjedx", "x": 0, "y": 30, "w": 80, "h": 5}]})");
    file.close();
    session::chargeParameters.slips.yjjfpsfsyxgs = S("Y");
    session::chargeParameters.operatorPrinting.printDepositSlipDirect = S("Y");
    PrintDepositReceipt(texts("现金", "100"));
    ASSERT_EQ(printed.size(), 1u);
    const report::Page& page = printed[0].pages.at(0);
    EXPECT_TRUE(hasTextAt(page, S("7170001"), {150, 10}));
    EXPECT_TRUE(hasTextAt(page, S("黄丽 女 36岁 卡号:66910002 现金"), {10, 20}));
    EXPECT_TRUE(hasTextAt(page, S("壹佰元整"), {10, 30}));
    EXPECT_TRUE(hasTextAt(page, S("叁佰元零伍角整"), {10, 40}));

    // Another name finds no row: the words are those of 0.
    printed.clear();
    // Only the name differs in what the lookup needs: document 17 exists, but for 黄丽. The receipt
    // is still printed, with zero as its amount in words.
    PrintDepositReceipt({S("现金"), S("黄立"), S("BL910002"), S("100"), {}, {}, {}, {}, S("17"), S("7170001"), {}, {}, S("0")});
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(hasTextAt(printed[0].pages.at(0), S("零元"), {10, 30}));

    // A file without one of the three memos prints nothing and says why.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file now holds M_XLH00 alone, without M_jkdx and M_zhjedx.
    file.write(R"({"paper": {"widthMm": 180, "lengthMm": 90}, "objects": [{"name": "M_XLH00", "x": 0, "y": 0, "w": 30, "h": 5}]})");
    file.close();
    printed.clear();
    EXPECT_THROW(PrintDepositReceipt(texts("现金", "100")), std::exception);
    EXPECT_TRUE(printed.empty());
}

TEST_F(DepositSlipPrinting, TheBankNoticeFollowsANonCashRefundWhenWanted)
{
    session::chargeParameters.operatorPrinting.printDepositSlipDirect = S("N");
    dialogs.answer(Answer::Yes);   // 打印门诊预交金银行退款通知单吗?
    // The bank notice opens in a standard PreviewDialog; Rejected closes it so that the call can
    // return.
    dialogs.drive([](QDialog& d) {
        EXPECT_TRUE(dynamic_cast<report::PreviewDialog*>(&d));
        return int(QDialog::Rejected);
    });
    PrintDepositRefundSlip(texts("转账", "-50"));
    // The notice does not pass through the overprint opener, so it is not counted here.
    EXPECT_EQ(previewed.size(), 1u) << "the refund slip in the overprint preview";
    EXPECT_EQ(dialogs.last().text, S("PreviewDialog"));
    // A cash refund never asks.
    PrintDepositRefundSlip(texts("现金", "-50"));
    // The cash refund adds its own preview and nothing else; no further answer was registered for
    // it.
    EXPECT_EQ(previewed.size(), 2u);
}

} // namespace
} // namespace his::slips
