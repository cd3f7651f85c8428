// The cashier daily report of one seeded hand-in sheet through every format and path, the
// voided-invoice list, the low-income report and the reports beside format 6, on the page model.
#include "slips/HandInSeed.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/report/Preview.h"
#include "printing/ui/LayoutForm.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "slips/engine/HandInReportData.h"
#include "slips/ui/HandInReports.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"

#include <QDialog>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace his::slips {
namespace {

using test::findText;
using test::findTextContaining;
using test::hasPageCount;
using test::hasTextAt;
using test::textNamed;

// Fixture around the seeded hand-in sheet 501 with three places to catch output: `printed` for the
// print hook, `previewed` with `opened` for the overprint preview, and `standard` for ordinary
// preview dialogs. A test tells by which vector grew what path a report took. Format "0" with
// direct printing is the starting state, and the tests change the settings they need before
// calling a report.
class HandInReports : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The seed needs the database that the base SetUp provides, so it comes second.
        test::handin_seed::seedSheet(db());
        session::gHospitalShortName = S("岚舟医院");
        session::gOperatorName = S("张敏");
        session::chargeParameters.slips.handInSlipFormat = S("0");
        session::chargeParameters.operatorPrinting.printDailyListDirect = S("");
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
        // The hooks point at this fixture and must be gone before its vectors are.
        printing::setPrintOutput({});
        printing::setOverprintPreviewOpener({});
        DbTest::TearDown();
    }
    // Standard previews (account detail, city list, template report): kept and closed.
    void keepStandardPreviews(int count)
    {
        // One handler is registered for each dialog expected, and this must happen before the
        // report call, because the dialogs open inside it. The count therefore has to match the
        // number of standard previews the call will show.
        for (int i = 0; i < count; ++i)
            dialogs.drive([this](QDialog& d) {
                auto* p = dynamic_cast<report::PreviewDialog*>(&d);
                EXPECT_TRUE(p);
                // A dialog of another kind fails the expectation above but is still closed, so the
                // test does not hang or dereference null.
                if (p)
                    standard.push_back(p->view().document());
                return int(QDialog::Rejected);
            });
    }
    // Reads an item by name on a page counted from 0. The text "<missing>" keeps an absent item
    // apart from one that is there but blank, so comparing with QString() below proves that the
    // item exists. A page beyond the last one throws from at().
    static QString named(const report::Document& d, const char* name, int page = 0)
    {
        const report::TextItem* t = textNamed(d.pages.at(size_t(page)), S(name));
        return t ? t->text : S("<missing>");
    }
    std::vector<report::Document> printed, previewed, standard;
    std::vector<printing::OverprintDocument> opened;
};

TEST_F(HandInReports, FormatZeroPreviewsWithAndWithoutTheRegistrationColumnAndPagesOnPastTwentyItems)
{
    struct Case {
        const char* setting;
        const char* column, *cashRefund, *registrationRefund;
    };
    // The refunds total 25.00. With "N" they stand in one figure; with "Y" the registration part
    // gets its own column, -5.00 and -20.00, so the net of 75.00 does not change.
    const Case cases[] = {{"N", "", "-25.00", ""}, {"Y", "挂号", "-5.00", "-20.00"}};
    for (const Case& c : cases) {
        // Both rounds check index 0, so the results of the previous setting must go first.
        previewed.clear();
        opened.clear();
        session::chargeParameters.slips.jkrbbsfxsghf = S(c.setting);
        session::chargeParameters.operatorPrinting.printDailyListDirect = S("N");
        PrintCashierDailyReport(S("501"), S("0012"));
        ASSERT_EQ(previewed.size(), 1u) << c.setting;
        const report::Document& d = previewed[0];
        EXPECT_EQ(opened[0].DocKind, S("3"));
        EXPECT_EQ(opened[0].DocNo, S("501"));
        EXPECT_EQ(opened[0].DocSerial, S("0012"));
        // This format marks its preview as modeless, whereas the receipt-kind formats further down
        // expect false.
        EXPECT_TRUE(opened[0].modeless);
        // Twenty-two items: the last two on a second page, nothing lost.
        ASSERT_TRUE(hasPageCount(d, 2));
        EXPECT_EQ(named(d, "qrlbRBB_NAME"), S("岚舟医院收费员日报表(门诊)"));
        // Format 0 takes its period from the first and last payment, 08:10 to 15:00. The
        // receipt-kind formats show 08:00 to 17:30 for the same sheet.
        EXPECT_EQ(named(d, "qrlbCZRQ00"), S("20261214 08:10:00至20261214 15:00:00")) << "the payments' span";
        EXPECT_EQ(named(d, "LBXJ_XT01"), S(c.column));
        EXPECT_EQ(named(d, "qrXJ_XT"), S(c.cashRefund));
        EXPECT_EQ(named(d, "qrXJ_XT01"), S(c.registrationRefund));
        EXPECT_EQ(named(d, "qrXJ_XH"), S("75.00")) << "the net is the same either way";
        EXPECT_EQ(named(d, "qrlbYJJHSXX"), S("回收的挂号单票据总额:27元,票据数:3"));
        EXPECT_EQ(named(d, "qrlb_FP1"), S("项目01"));
        EXPECT_EQ(named(d, "qrlb_VU1"), S("10.5")) << "the amount as stored";
        // A page has twenty item places, so item 21 takes place 1 of the second page, item 22
        // place 2, and place 3 stays blank.
        EXPECT_EQ(named(d, "qrlb_FP1", 1), S("项目21"));
        EXPECT_EQ(named(d, "qrlb_FP3", 1), QString());
        EXPECT_EQ(findText(d, S("不打印")).size(), 0u);
        // The detail band lists both receipt kinds; the header from the first line.
        EXPECT_EQ(findText(d, S("门诊发票")).size(), 2u);
        EXPECT_EQ(findText(d, S("预交金收据")).size(), 2u);
        EXPECT_EQ(named(d, "qrlbZBSJ00"), S("2026年12月14日 17:30:00"));
        EXPECT_EQ(named(d, "qrlbSFY000"), S("张敏"));
        EXPECT_EQ(named(d, "qrlbCZY000"), S("李会计"));
    }
    // "套打(&T)" prints the shown sheet on the pre-printed paper.
    ASSERT_TRUE(opened.back().overprint);
    // The callback fills the pre-printed sheet, which already carries the title; the title must
    // therefore be absent while the sheet number is present.
    opened.back().overprint();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(named(printed[0], "qrlbPJH000"), S("501"));
    EXPECT_TRUE(findText(printed[0], S("岚舟医院收费员日报表(门诊)")).empty());
}

TEST_F(HandInReports, FormatZeroDirectFillsThePrePrintedSheetAtItsPlaces)
{
    PrintCashierDailyReport(S("501"), S("0012"));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(previewed.empty());
    const report::Document& d = printed[0];
    ASSERT_TRUE(hasPageCount(d, 2));
    const report::Page& p = d.pages[0];
    // The sheet's places plus the 10 mm margins; amounts right-aligned in their widths.
    struct Case {
        const char* text;
        double left, top;
    };
    // Item 01 and item 05 share the left edge 12.1, one line apart, so the items run four to a row
    // and twenty of them fill five rows.
    const Case cases[] = {
        {"501", 160.5, 10.5},        {"20261214 08:10:00至20261214 15:00:00", 30.1, 14.2}, {"0012", 166.4, 15.0},
        {"门诊发票", 12.1, 26.9},    {"0001001", 50.2, 26.9},   {"0001050", 83.6, 26.9},       {"预交金收据", 12.1, 33.3},
        {"回收的挂号单票据总额:27元,票据数:3", 12.4, 50.2},     {"项目01", 12.1, 55.5},       {"项目05", 12.1, 61.1},
        {"300.00", 43.6, 95.5},      {"-25.00", 89.4, 100.8},   {"叁佰柒拾伍元整(￥375.00)", 53.9, 106.0},
        {"张敏", 30.4, 112.7},       {"李会计", 87.5, 112.7},   {"2026年12月14日 17:30:00", 134.4, 113.5},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(hasTextAt(p, S(c.text), {c.left, c.top})) << c.text;
    const report::TextItem* cash = textNamed(p, S("qrlb_XJJE1"));
    ASSERT_TRUE(cash);
    EXPECT_EQ(cash->text, S("800.00"));
    // For a right-aligned amount the rectangle is the whole cell, here 139.6 to 158.4 mm, so the
    // edge and the width are checked instead of the place of the digits.
    EXPECT_NEAR(cash->rect.left(), 139.6, 0.01);
    EXPECT_NEAR(cash->rect.width(), 18.8, 0.01);
    EXPECT_TRUE(cash->align & Qt::AlignRight);
    EXPECT_EQ(named(d, "qrlb_grzh2"), QString()) << "a zero amount is blank";
    EXPECT_EQ(named(d, "qbZZ_YS"), QString()) << "a cell no payment reached is blank";
    // The overlay formats the amount with two decimals, where the preview of the same item shows
    // 10.5.
    EXPECT_EQ(named(d, "qrlb_VU1"), S("10.50"));
    // The items beyond twenty on a second sheet, without the grid again.
    EXPECT_EQ(named(d, "qrlb_FP1", 1), S("项目21"));
    // The grid cell exists on the second sheet but is blank, so its amounts are not printed twice.
    EXPECT_EQ(named(d, "qbXJ_YS", 1), QString());
    EXPECT_TRUE(findText(d, S("收费员日报表(门诊)")).empty()) << "the paper carries the captions";
}

TEST_F(HandInReports, TheOverlayPrintsAFifthReceiptKindOnAFurtherSheet)
{
    {
        db::SaveScope s(db());
        // Five receipt kinds under sheet number 503, one more than the paper has lines for.
        for (int k = 1; k <= 5; ++k)
            db().exec(S("INSERT INTO BM_JKB000 (JKDH00, JKRQ00, JKSJ00, SFY000, MZBZ00, PJH000, PJBH00, PJMC00, XJJE00) "
                        "VALUES (503, '20261214', '19:00:00', '1003', '0', 9910, :bh, :mc, 1)"),
                      {{S("bh"), S("K%1").arg(k)}, {S("mc"), S("种类%1").arg(k)}});
        s.commit();
    }
    PrintCashierDailyReportDirect(S("503"), S("0013"));
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_TRUE(hasPageCount(printed[0], 2));
    // Kind 4 takes the last line of the first sheet; kind 5 starts again at 26.9, the height of
    // the first line.
    EXPECT_TRUE(hasTextAt(printed[0].pages[0], S("种类4"), {12.1, 44.9}));
    EXPECT_TRUE(hasTextAt(printed[0].pages[1], S("种类5"), {12.1, 26.9}));
    EXPECT_EQ(named(printed[0], "qrlbPJH000", 1), S("503")) << "each sheet names the hand-in sheet";
}

TEST_F(HandInReports, ReceiptKindFormatsUseOnePeriodOnBothPathsAndTheirTotals)
{
    // One run of a format. `direct` chooses the function called and `printsDirect` the output
    // expected; format 5 has them differ, because its direct call ends in a preview. `suffix` is
    // the ending that the layout's common label names carry, while `labels` holds full names with
    // their expected texts.
    struct Case {
        const char* format;
        bool direct;
        bool printsDirect;
        const char* suffix;
        std::vector<std::pair<const char*, const char*>> labels;
    };
    // Cash of 1100.00 less 25.00 refunded gives the 1075.00 to hand in, and in format 6 the total
    // 1500.00 less 30.00 gives 1470. Format 4 groups thousands where format 2 does not. For format
    // 2 the direct slip lists both voided invoices, 0001005 and 0001006, while the preview lists
    // the first and has a separate label for the voided registration.
    const std::vector<Case> cases = {
        {"2", true, true, "", {{"qrlbXJJE", "1100.00"}, {"qrlbJKJE00", "1075.00"}, {"qrlbHSZS", "1"}, {"qrlbJZJE", "40.00"},
                               {"qrlbXJJE00", "壹仟零柒拾伍元整(￥1,075.00)"}, {"qrlbYHKJE00", "壹佰玖拾伍元整(￥195.00)"},
                               {"qrlbZFFPD0", "作废的发票:   票据序号:0001005(-15元);票据序号:0001006(8元);"},
                               {"qrlabfpqzh", ""}}},
        {"2", false, false, "", {{"qrlbXJJE", "1100.00"}, {"qrlbZFFPD0", "作废的发票:   票据序号:0001005(-15元);"},
                                 {"qrlbZFGHD0", "作废的挂号单：票据序号:000301(-20元);"}}},
        {"4", true, true, "", {{"qrlbXJJE", "1,100.00"}, {"qrlbHJJE", "1,500.00"}, {"qrlbYHKJE00", "壹佰玖拾伍元整(￥195.00)"}}},
        {"4", false, false, "", {{"qrlbXJJE", "1,100.00"}}},
        {"5", true, false, "_1", {{"qrlbHJJE_1", "1170.00"}, {"ybzf00", "30.00"}, {"qrlbJKJE00_1", "1075.00"},
                                  {"qrlbXJJE00_1", "壹仟零柒拾伍元整(￥1,075.00)"}}},
        {"5", false, false, "_1", {{"qrlbHSZS_1", "1"}}},
        {"6", false, false, "_2", {{"qrlbHJJE_2", "1500.00"}, {"HSHJJE_2", "-30.00"}, {"YJZJ00_2", "1470"}, {"ZZZJE0_2", "100.00"},
                                   {"YJYKH0_2", "195"}, {"QTJE00_2", "10.00"}, {"qrlbHSYHKJE_2", "-5.00"}}},
    };
    session::chargeParameters.slips.printSpecialHandInSlip = true;
    for (const Case& c : cases) {
        printed.clear();
        previewed.clear();
        opened.clear();
        // The period text is a global that outlives a call. Emptying it makes the check below
        // prove that this run wrote it.
        gHandInDateText.clear();
        session::chargeParameters.slips.handInSlipFormat = S(c.format);
        // Format 6 opens one more window after the report itself, and it needs its handler before
        // the call.
        if (QByteArray(c.format) == "6")
            keepStandardPreviews(1);   // the account detail follows
        (c.direct ? PrintCashierDailyReportDirect : PreviewCashierDailyReport)(S("501"), S("0012"));
        const std::string what = std::string("format ") + c.format + (c.direct ? " direct" : " preview");
        // The report must arrive on exactly one of the two paths, so both counts are checked
        // before either vector is read.
        ASSERT_EQ(printed.size(), c.printsDirect ? 1u : 0u) << what;
        ASSERT_EQ(previewed.size(), c.printsDirect ? 0u : 1u) << what;
        const report::Document& d = c.printsDirect ? printed[0] : previewed[0];
        if (!c.printsDirect) {
            EXPECT_EQ(opened[0].DocKind, S("3")) << what;
            EXPECT_EQ(opened[0].DocNo, S("501")) << what;
            EXPECT_FALSE(opened[0].modeless) << what;
        }
        const QString sx = S(c.suffix);
        // The same period is expected on the direct and the preview path, in the global as well as
        // on the sheet.
        EXPECT_EQ(gHandInDateText, S("20261214 08:00:00至 20261214 17:30:00")) << what;
        EXPECT_EQ(named(d, ("qrlbCZRQ00" + std::string(c.suffix)).c_str()), gHandInDateText) << what;
        EXPECT_EQ(named(d, ("qrlbRBB_NAME" + std::string(c.suffix)).c_str()), S("岚舟医院门诊收费员交款日报表")) << what;
        EXPECT_EQ(named(d, ("bz001" + std::string(c.suffix)).c_str()),
                  S("公医病人次:1人/次 记账金额:30.00元;医保病人次:1人/次 实收金额:30.00元;低保病人次:1人/次 实收金额:95.00元;"))
            << what;
        // These names already include the suffix, so nothing is appended.
        for (const auto& [label, text] : c.labels)
            EXPECT_EQ(named(d, label), S(text)) << what << " " << label;
    }
}

TEST_F(HandInReports, TheFormatsWithoutADirectLayoutPreviewAndFormatThreePrintsNothing)
{
    // Format 1 on the direct path: the preview instead of nothing.
    session::chargeParameters.slips.handInSlipFormat = S("1");
    PrintCashierDailyReportDirect(S("501"), S("0012"));
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_TRUE(printed.empty());
    const report::Document& d = previewed[0];
    EXPECT_EQ(named(d, "qrlbRBB_NAME"), S("岚舟医院收费员日报表(门诊)"));
    EXPECT_EQ(named(d, "QRLabel28"), QString());
    // The figure after the words has no thousands separator here, unlike the ￥1,075.00 of formats
    // 2 and 5.
    EXPECT_EQ(named(d, "qrlbXJJE00"), S("壹仟零柒拾伍元整(￥1075.00)"));
    EXPECT_EQ(named(d, "qrlbZFZS"), S("1"));
    EXPECT_EQ(named(d, "qrlbDZQB"), S("50.00"));
    EXPECT_EQ(findText(d, S("1,200.00")).size(), 1u) << "detail amounts grouped";
    // Format 3 opens the cash-income audit window instead of a printout (walked in the closing road).
    session::chargeParameters.slips.handInSlipFormat = S("3");
    PrintCashierDailyReportDirect(S("501"), S("0012"));
    // The one preview is still that of format 1; format 3 added none.
    EXPECT_EQ(previewed.size(), 1u);
    EXPECT_TRUE(printed.empty());
    // A sheet number that is no number is refused before any SQL.
    session::chargeParameters.slips.handInSlipFormat = S("2");
    EXPECT_THROW(PreviewCashierDailyReport(S("501 OR 1=1"), S("x")), std::exception);
}

TEST_F(HandInReports, FormatSixEndsWithTheAccountDetailAndTheCityList)
{
    session::chargeParameters.slips.handInSlipFormat = S("6");
    // "Y" adds the city list after the account detail, so two standard previews have to be
    // expected instead of one.
    session::chargeParameters.slips.sfdygedzbb = S("Y");
    keepStandardPreviews(2);
    PrintCashierDailyReportDirect(S("501"), S("0012"));
    // The report itself goes to the overprint preview even though the direct function was called;
    // the two extra reports land in `standard` in the order they open.
    ASSERT_EQ(previewed.size(), 1u);
    ASSERT_EQ(standard.size(), 2u);
    const report::Document& detail = standard[0];
    EXPECT_EQ(named(detail, "QRLabel1"), S("收费员:张敏"));
    EXPECT_TRUE(named(detail, "GYJZ00").startsWith(S("公医记账明细(单位:元)\n1. 合计:")));
    EXPECT_TRUE(named(detail, "YBJZ00").contains(S("市医保:")));
    const report::Document& city = standard[1];
    EXPECT_EQ(named(city, "QRLabel1"), S("市公医病人医疗费用"));
    // Both amounts must occur exactly once, or the column checks below could measure the wrong
    // cell.
    ASSERT_EQ(findText(city, S("12.50")).size(), 1u);
    ASSERT_EQ(findText(city, S("30.00")).size(), 1u);
    // The transfusion fee stands under "输血费", the Western medicine under "西药费".
    const auto columnOf = [&](const char* head) { return findText(city, S(head)).at(0).item->rect.left(); };
    EXPECT_NEAR(findText(city, S("12.50")).at(0).item->rect.left(), columnOf("输血费") + 0.2, 0.01);
    EXPECT_NEAR(findText(city, S("30.00")).at(0).item->rect.left(), columnOf("西药费") + 0.2, 0.01);
}

TEST_F(HandInReports, FormatSevenFillsTheWorkstationsTemplate)
{
    session::chargeParameters.slips.handInSlipFormat = S("7");
    // Without the file: its own message and nothing else.
    dialogs.answer(Answer::Ok);
    PrintCashierDailyReport(S("501"), S("0012"));
    EXPECT_EQ(dialogs.last().text, S("门诊收费员缴款日报表 打印模板不存在，请和管理员联系！"));
    // Puts the template into the workstation folder, where the second call finds it.
    InstallHandInTemplate(workstation::folder());
    // Format 7 is shown in a standard preview, not through the overprint opener.
    keepStandardPreviews(1);
    PreviewCashierDailyReport(S("501"), S("0012"));
    ASSERT_EQ(standard.size(), 1u);
    const report::Document& d = standard[0];
    const report::Page& p = d.pages.at(0);
    EXPECT_EQ(named(d, "M_title"), S("岚舟医院门诊收费员缴款日报表"));
    // The period is the payments' span, as in format 0, followed by the serial passed to the call.
    EXPECT_EQ(named(d, "M_tjsj"), S("收款时间: 20261214 08:10:00 至 20261214 15:00:00      0012"));
    // Cash paid: 800 - 25 + 300.
    EXPECT_EQ(named(d, "Memo_dxje"), S("实缴现金: 壹仟零柒拾伍元整(￥1075.00)"));
    // For each receipt kind the first and the last number are joined into a range.
    EXPECT_EQ(named(d, "Memo_pjqshm"), S("备注: 门诊发票 0001001-0001050 预交金收据 7000001-7000003 "));
    // The lines in receipt-name order, other = transfer + card + account + other.
    EXPECT_EQ(textNamed(p, S("jkxx_PJMC00_1"))->text, S("门诊发票"));
    EXPECT_EQ(textNamed(p, S("jkxx_QTJE00_1"))->text, S("350.00"));
    EXPECT_EQ(textNamed(p, S("jkxx_PJZZS0_1"))->text, S("6"));
    EXPECT_EQ(textNamed(p, S("jkxx_PJMC00_2"))->text, S("预交金收据"));
    EXPECT_EQ(textNamed(p, S("jkxx_XJJE00_2"))->text, S("300.00"));
    // The total adds the cash column, 800.00 + 300.00, without taking off the 25.00 refunded; the
    // cash line above shows the net 1075.00.
    EXPECT_EQ(textNamed(p, S("jkxx_SUM_XJJE00"))->text, S("1100.00"));
}

TEST_F(HandInReports, TheVoidedInvoiceListPrintsOrPreviewsWithItsTotalRow)
{
    PrintVoidedInvoiceList(QString(), S("501"));
    ASSERT_EQ(printed.size(), 1u) << "MZRQD0 empty prints directly";
    const report::Document& d = printed[0];
    EXPECT_EQ(named(d, "fpqd00"), S("岚舟医院作废发票清单(门诊)"));
    EXPECT_EQ(named(d, "jkrq00"), S("交款日期:20261214 08:00:00至 20261214 17:30:00"));
    EXPECT_EQ(named(d, "zbr000"), S("张敏")) << "no maker: the operator";
    EXPECT_EQ(named(d, "dyrq01"), S("打印日期:2026-12-14 09:30:00"));
    // Newest print first, then "合计" with the sums.
    const auto top = [&](const char* t) {
        const auto found = findText(d, S(t));
        return found.empty() ? -1.0 : found.at(0).item->rect.top();
    };
    ASSERT_GT(top("0001005"), 0);
    EXPECT_LT(top("0001005"), top("-000301"));
    EXPECT_LT(top("-000301"), top("0001006"));
    EXPECT_LT(top("0001006"), top("合计"));
    EXPECT_DOUBLE_EQ(top("27.00"), top("合计"));
    // An equal height means the same row as "合计". The sum agrees with the voided receipts of the
    // sheet: -15 + 8 - 20 = -27.
    EXPECT_DOUBLE_EQ(top("-27.00"), top("合计"));
    // The browse windows' maker text, previewed as a report.
    session::chargeParameters.operatorPrinting.printDailyListDirect = S("N");
    // Sheet 502 has no voided receipts, and its period begins and ends at the same moment.
    PrintVoidedInvoiceList(S("查询浏览"), S("502"));
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_EQ(opened[0].DocKind, S("9"));
    EXPECT_EQ(named(previewed[0], "zbr000"), S("查询浏览"));
    EXPECT_EQ(named(previewed[0], "jkrq00"), S("交款日期:20261214 18:00:00至 20261214 18:00:00"));
    EXPECT_EQ(findText(previewed[0], S("合计")).size(), 1u) << "no voided receipts: the total row alone";
}

TEST_F(HandInReports, TheLowIncomeReportPreviewsBothPartsAndLeavesNoBatch)
{
    session::chargeParameters.slips.printSpecialHandInSlip = true;
    // The report takes its period from this global, which a daily report normally fills; none runs
    // in this test, so it is set by hand.
    gHandInDateText = S("20261214 08:00:00至 20261214 17:30:00");
    // Answering No ends the call before any preview is opened.
    dialogs.answer(Answer::No);
    PrintLowIncomeHandInReport(501);
    EXPECT_EQ(dialogs.last().text, S("是否打印低保缴款报表?"));
    EXPECT_TRUE(previewed.empty());
    dialogs.answer(Answer::Yes);
    PrintLowIncomeHandInReport(501);
    // One call yields two reports, first the low-income patients and then the others.
    ASSERT_EQ(previewed.size(), 2u);
    EXPECT_EQ(named(previewed[0], "qrlbRBB_NAME"), S("岚舟医院门诊收费员交款日报表(低保病人)"));
    EXPECT_EQ(named(previewed[0], "qrlbJKJE00"), S("95.00"));
    EXPECT_EQ(named(previewed[0], "qrlbXJJE00"), S("玖拾伍元整(￥95.00)"));
    EXPECT_EQ(named(previewed[0], "qrlbCZRQ00"), gHandInDateText);
    EXPECT_EQ(named(previewed[1], "qrlbRBB_NAME"), S("岚舟医院门诊收费员交款日报表(非低保病人)"));
    // The second part leaves the sheet number blank.
    EXPECT_EQ(named(previewed[1], "qrlbPJH000"), QString());
    // The report works with rows in SF_SFYJKB while it runs. An empty table and no open save
    // afterwards show that it undid its work and closed the transaction.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_SFYJKB")).toInt(), 0) << "the batches were rolled back";
    EXPECT_FALSE(db().inSave());
    // The setting off: not even asked.
    session::chargeParameters.slips.printSpecialHandInSlip = false;
    // No answer is registered for this call; the count stays at the two previews from before.
    PrintLowIncomeHandInReport(501);
    EXPECT_EQ(previewed.size(), 2u);
}

} // namespace
} // namespace his::slips
