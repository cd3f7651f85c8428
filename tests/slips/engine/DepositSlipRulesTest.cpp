// The deposit receipt and refund slip: the layout a code prints, the page adjustment and what the
// standard forms' labels show.
#include "slips/engine/DepositSlipRules.h"
#include "platform/core/Text.h"

#include <gtest/gtest.h>

namespace his::slips {
namespace {


// Checks the rules that turn a slip's raw texts into what is printed, with no database involved.
// One group reads the page adjustment and maps a code to a layout variant; the others build labels
// looked up by name, or a list of texts looked up by position. Most of those tests start from the
// same baseline record and overwrite single entries by index before calling again, so the order of
// the entries matters and a change to one carries on to later checks in the same test.
TEST(DepositSlipPage, TheAdjustmentIsReadUpToItsFirstGap)
{
    struct Case {
        const char* text;
        std::optional<double> top, left, width, length;
    };
    // An empty optional means no adjustment for that side. The lone "7" gives nothing because its
    // comma is missing, while the fourth value needs none: 120 is read at the very end of the
    // text.
    const Case cases[] = {
        {"", {}, {}, {}, {}},
        {"5,6,170,120", 5, 6, 170, 120},
        {"5,6,170", 5, 6, {}, {}},         // the width counts only with a comma after it
        {"5,6,170,", 5, 6, 170, {}},
        {"5,x,170,120", 5, {}, {}, {}},    // reading stops at the unreadable part
        {"-1,8,-1,100", {}, 8, {}, 100},   // -1 leaves the form's own value
        {"7", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SlipPageAdjust a = ParseSlipPageAdjust(S(c.text));
        EXPECT_EQ(a.top, c.top);
        EXPECT_EQ(a.left, c.left);
        EXPECT_EQ(a.width, c.width);
        EXPECT_EQ(a.length, c.length);
    }
}

TEST(DepositSlipPage, CodesChooseTheStandardFormsOrAnotherLayout)
{
    EXPECT_EQ(ReceiptVariant(S("0")), DepositSlipVariant::Standard);
    EXPECT_EQ(ReceiptVariant(S("20")), DepositSlipVariant::Standard);
    EXPECT_EQ(ReceiptVariant(S("21")), DepositSlipVariant::Notice);
    // The same code means different things by direction: "21" is a notice as a receipt but
    // standard as a refund, and "20" is the reverse case with the card balance.
    EXPECT_EQ(RefundVariant(S("21")), DepositSlipVariant::Standard);
    EXPECT_EQ(RefundVariant(S("20")), DepositSlipVariant::CardBalance);
    EXPECT_EQ(RefundVariant(S("11")), DepositSlipVariant::Eleven);
    EXPECT_EQ(ReceiptVariant(S("5")), DepositSlipVariant::Other);
}

// Builds the baseline record. Later tests rely on the zero-based positions: 3 is the amount, 8 the
// document number, 11 the card deposit and 12 the card switch.
DepositSlipInputs inputs(const char* amount)
{
    DepositSlipInputs in;
    // The blanks around 7170001 are deliberate: the labels must show it trimmed, while the texts
    // kept for reprinting must still have them.
    in.texts = {S("转账"), S("黄丽"), S("BL910002"), S(amount), S("4401910002"), S("钢铁公司"), S("工商银行"), S("ZP001"),
                S("17"), S(" 7170001 "), S("300.5"), QString(), S("0")};
    in.today = S("2026-12-14");
    in.operatorName = S("张敏");
    in.balanceText = S("300.5");   // as the balance look-up writes it
    return in;
}

TEST(DepositSlipLabels, TheReceiptShowsItsTextsWithTheAmountInWordsAndFigures)
{
    DepositSlipInputs in = inputs("100.505");
    auto preview = ReceiptLabels(in, DepositSlipVariant::Standard, true);
    // 100.505 is rounded up to 100.51 before the words are made, so the final 壹分 agrees with the
    // figures. The preview sets the figures after a blank, the other form in brackets.
    EXPECT_EQ(preview[S("qrlbJKJE00")], S("壹佰元零伍角壹分 ￥100.51"));
    EXPECT_EQ(preview[S("qrlbPJH000")], S("17"));
    EXPECT_EQ(preview[S("qrlbXH0000")], S("7170001"));
    EXPECT_EQ(preview[S("qrlbZHYE00")], S("预交金账户余额:300.50"));
    EXPECT_EQ(preview[S("qrlbJKXS00")], S("转账"));
    EXPECT_EQ(preview[S("qrlbSFY000")], S("张敏"));
    EXPECT_EQ(ReceiptLabels(in, DepositSlipVariant::Standard, false)[S("qrlbJKJE00")], S("壹佰元零伍角壹分(￥100.51)"));
    // Kept to the jiao, words and figures both round there.
    in.moneyFormat = S("0.0");
    EXPECT_EQ(ReceiptLabels(in, DepositSlipVariant::Standard, true)[S("qrlbJKJE00")], S("壹佰元零伍角整 ￥100.5"));
    // Switching the document number off blanks it on the standard form only; variant Eleven still
    // shows 17.
    in.showsDocumentNo = false;
    EXPECT_EQ(ReceiptLabels(in, DepositSlipVariant::Standard, true)[S("qrlbPJH000")], QString());
    EXPECT_EQ(ReceiptLabels(in, DepositSlipVariant::Eleven, true)[S("qrlbPJH000")], S("17"));
}

TEST(DepositSlipLabels, TheRefundPrintsTheMagnitudeWithItsMethodInTheTitle)
{
    DepositSlipInputs in = inputs("-50");
    auto labels = RefundLabels(in, DepositSlipVariant::Standard, true);
    EXPECT_EQ(labels[S("qrlbJKJE00")], S("伍拾元整(￥50.00)"));
    EXPECT_EQ(labels[S("qrlb_PZMC00")], S("门诊预交金退款凭条(转账)"));
    EXPECT_EQ(labels[S("qrlbSFZH00")], S("4401910002"));
    EXPECT_EQ(labels[S("QRlbICKYE0")], QString());
    // With this flag the sign is put before the figures even though the amount is entered as a
    // positive 50; the words never carry it.
    in.refundWithMinus = true;
    in.texts[3] = S("50");
    labels = RefundLabels(in, DepositSlipVariant::CardBalance, false);
    EXPECT_EQ(labels[S("qrlbJKJE00")], S("伍拾元整(￥-50.00)"));
    EXPECT_EQ(labels[S("QRlbICKYE0")], S("IC卡账户余额:300.50"));
    // Reading by subscript also gives an empty text for a label that is absent, so only count
    // proves that the title is not there.
    EXPECT_EQ(labels.count(S("qrlb_PZMC00")), 0u);
}

TEST(DepositSlipLabels, TheTwoCopySlipCutsALongRefundInWordsOnThePrintForm)
{
    DepositSlipInputs in = inputs("50");
    auto preview = TwoCopyLabels(in, true, true, S("岚舟一院"));
    EXPECT_EQ(preview[S("qrlbYYPJMC")], S("岚舟一院门诊预交金收据"));
    EXPECT_EQ(preview[S("qrlbYYPJMC01")], S("岚舟一院门诊预交金收据"));
    // The preview keeps words and figures in separate labels; the print form joins them in one
    // line, spaced with blanks.
    EXPECT_EQ(preview[S("qrlbJKDXJE")], S("(退款)伍拾元整"));
    EXPECT_EQ(preview[S("qrlbJKJE01")], S("￥50.00"));
    EXPECT_EQ(preview[S("qrlbXH0001")], S("7170001"));
    EXPECT_EQ(preview[S("qrlbCZRQ00")], S("2026-12-14"));
    auto print = TwoCopyLabels(in, true, false, S("岚舟一院"));
    EXPECT_EQ(print[S("qrlbJKDXJE")], S("(退款)伍拾元整") + QString(27, u' ') + S("￥50.00"));
    // One blank moves from before the figures to after them, so both copies' lines have the same
    // length.
    EXPECT_EQ(print[S("qrlbJKDXJE01")], S("(退款)伍拾元整") + QString(26, u' ') + S("￥50.00 "));
    EXPECT_EQ(print[S("qrlbCZRQ01")], S("2026 12 14"));
    EXPECT_EQ(print[S("qrlbXH0000")], QString());
    EXPECT_EQ(print.count(S("qrlbYYPJMC")), 0u);
    // Twelve characters fill 24 of the 25 bytes; the thirteenth would need two more.
    in.texts[3] = S("12345678.91");
    print = TwoCopyLabels(in, true, false, S("岚舟一院"));
    // The part before the first blank is the four characters of (退款) plus the words. In full the
    // words would take twenty characters, so the cut ends them after 伍仟陆佰.
    EXPECT_EQ(print[S("qrlbJKDXJE")].section(u' ', 0, 0).size(), 4 + 12);
    // A receipt keeps its words whole and a small amount has no leading zero.
    in.texts[3] = S("0.5");
    auto receipt = TwoCopyLabels(in, false, false, S("岚舟一院"));
    EXPECT_EQ(receipt[S("qrlbJKJE")], S("￥.50"));
    EXPECT_TRUE(receipt[S("qrlbJKDXJE")].startsWith(S("(收款)")));
}

TEST(DepositSlipLibrary, EachLayoutFormatsItsAmountAndDate)
{
    DepositSlipInputs in = inputs("0.5");
    in.texts[12] = S("0");
    struct Case {
        int layout;
        int text;           // 1-based library text
        const char* value;
    };
    const Case cases[] = {
        {5, 7, "伍角整(￥.50 )"},         // "#.00" has no leading zero
        {10, 7, "￥0.50"},                // "#0.00" has one
        {18, 9, "300.50"},
        {8, 3, "2026年 12月14日"},        // a space after the year
        {10, 3, "2026年12月14日"},
        {17, 3, "20261214"},
        {19, 12, "300.50"},
        {11, 8, "转账"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        // The table counts texts from 1 and the returned list from 0, so text 7 is element 6; the
        // direct checks below use the zero-based index.
        EXPECT_EQ(LibraryDepositTexts(c.layout, false, false, in)[size_t(c.text - 1)], S(c.value));
    }
    // Layout 17 drops everything up to the minus.
    in.texts[3] = S("-100");
    EXPECT_EQ(LibraryDepositTexts(17, false, false, in)[6], S("100.00"));
    EXPECT_EQ(LibraryDepositTexts(17, false, false, in)[7], S("壹佰元整"));
    // A code is not the layout number itself: "12" selects layout 11, and "4" gives 0.
    EXPECT_EQ(LibraryDepositLayout(S("12")), 11);
    EXPECT_EQ(LibraryDepositLayout(S("4")), 0);
}

TEST(DepositSlipLibrary, TheCardVariantTakesTheCardDepositOut)
{
    DepositSlipInputs in = inputs("100");
    in.texts[11] = S("10");
    // The "1" turns the card variant on. The deposit of 10 is taken from 100, so words and figures
    // both say 90, and the 10 appears by itself in the ninth text.
    in.texts[12] = S("1");
    in.cardDepositLabel = S("诊疗卡:");
    const auto receipt = LibraryDepositTexts(5, false, false, in);
    EXPECT_EQ(receipt[6], S("玖拾元整(￥90.00 )"));
    EXPECT_EQ(receipt[7], QString());
    EXPECT_EQ(receipt[8], S("(诊疗卡:10.00)"));
    // A refund of layout 5 has no card variant and prints the negated figures.
    in.texts[3] = S("-100");
    const auto refund = LibraryDepositTexts(5, true, false, in);
    // The card entries are still set here but are ignored. The figures turn -100 into 100.00 while
    // the words keep 负.
    EXPECT_EQ(refund[6], S("负壹佰元整(￥100.00 )"));
    EXPECT_EQ(refund[7], S("结存数：(￥300.50)"));
}

TEST(DepositSlipLabels, TheFirstTenTextsAreKeptForPrintingAgain)
{
    const QStringList texts = inputs("100").texts;
    const QStringList kept = KeptDepositSlipTexts(texts);
    // The list keeps its length of 13 with the last three entries blanked, so positions still hold
    // when it is used again.
    ASSERT_EQ(kept.size(), 13);
    EXPECT_EQ(kept[0], S("转账"));
    EXPECT_EQ(kept[9], S(" 7170001 "));
    EXPECT_EQ(kept.mid(0, 10), texts.mid(0, 10));
    EXPECT_EQ(kept.mid(10), (QStringList{QString(), QString(), QString()}));
}

} // namespace
} // namespace his::slips
