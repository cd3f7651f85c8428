// What the daily report of a hand-in sheet reads and computes: periods, the income grid, the
// voided receipts, the category note, the account detail and the scratch batch of the
// low-income report.
#include "slips/HandInSeed.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "slips/engine/HandInReportData.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>
#include <functional>

namespace his::slips {
namespace {

// Runs the hand-in report functions against a database that is seeded afresh with hand-in sheets
// for each test. Sheet 501 carries most of the figures, 502 is a cashier's first sheet, and 599
// stands for a sheet without payments. Most functions take the connection and a sheet number and
// return finished text; the income grid is computed first and then turned into named labels. The
// low-income batch is the one part that writes rows, so it runs inside a save scope that is rolled
// back.
class HandInReportData : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the seeding already works through db().
        EngineDbTest::SetUp();
        test::handin_seed::seedSheet(db());
    }
};

TEST(HandInSheetNumber, OnlyAWholeNumberIsASheet)
{
    struct Case {
        const char* text;
        std::optional<qint64> sheet;
    };
    // The value must be whole, not just its spelling: "501.0" passes and "501.5" is refused rather
    // than cut to 501. Text after the number refuses the whole entry instead of leaving the
    // leading 501.
    const Case cases[] = {{"501", 501}, {" 501 ", 501}, {"501.0", 501}, {"501.5", std::nullopt},
                          {"501 OR 1=1", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(HandInSheetNo(S(c.text)), c.sheet) << c.text;
}

TEST_F(HandInReportData, PeriodRulesByTheCashiersEarlierSheets)
{
    using Rule = std::function<QString(db::Connection&, qint64)>;
    struct Case {
        const char* rule;
        Rule f;
        qint64 sheet;
        const char* expected;
    };
    // The sheet's own time ends the hand-in periods, and an earlier sheet's time starts them.
    // Without an earlier sheet the start falls back to 16:00:00 for 502, but the voided list uses
    // the sheet's own 18:00:00 at both ends. The blank after 至 differs between the rules and is
    // part of the expected text.
    const Case cases[] = {
        // Kind "0" only: sheet 490 (kind "9") is not the previous one.
        {"period text", GetHandInPeriodText, 501, "20261213 17:00:00至20261214 17:30:00"},
        {"period text, first sheet", GetHandInPeriodText, 502, "20261214 16:00:00至20261214 18:00:00"},
        // Kinds "0" and "9" with a book: 490 is, 495 (no book) is not.
        {"since previous", HandInPeriodSincePrevious, 501, "20261214 08:00:00至 20261214 17:30:00"},
        {"since previous, first sheet", HandInPeriodSincePrevious, 502, "20261214 16:00:00至 20261214 18:00:00"},
        {"voided list", VoidedListPeriod, 501, "交款日期:20261214 08:00:00至 20261214 17:30:00"},
        {"voided list, first sheet", VoidedListPeriod, 502, "交款日期:20261214 18:00:00至 20261214 18:00:00"},
        {"payment span", HandInPaymentSpan, 501, "20261214 08:10:00至20261214 15:00:00"},
        {"payment span, no payments", HandInPaymentSpan, 599, "至"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.f(db(), c.sheet), S(c.expected)) << c.rule;
}

TEST_F(HandInReportData, TheIncomeGridCountsCashAndTransferOfBothClassesAndTheCardBesideIt)
{
    // The last argument sets registration refunds apart from the others. The labels can still
    // merge them: -5 and -20 show as -25 when the registration column is off.
    const HandInGrid split = HandInIncomeGrid(db(), 501, true);
    struct Case {
        bool registrationColumn, overlay;
        const char* label;
        const char* expected;
    };
    // The nets add receipts and signed refunds: cash 100 - 25 = 75, transfer 90 - 10 = 80. The
    // totals in words add the deposit row: 75 + 300 = 375 in cash and 80 - 30 = 50 by transfer.
    const Case cases[] = {
        // Cash row: 100 in, 50 + 40 transfer in; refunds -20 (registration slip), -5, transfer -10;
        // insurance (mode 7) and class 2 count nowhere; the card (mode 8) stands beside the totals.
        {false, false, "qbXJ_XS", "100.00"},  {false, false, "qbZZ_XS", "90.00"},  {false, false, "qrXJ_XT", "-25.00"},
        {false, false, "qrXJ_XT01", ""},      {false, false, "LBXJ_XT01", ""},    {false, false, "qrZZ_XT", "-10.00"},
        {false, false, "qrXJ_XH", "75.00"},   {false, false, "qrZZ_XH", "80.00"},
        {true, false, "qrXJ_XT", "-5.00"},    {true, false, "qrXJ_XT01", "-20.00"}, {true, false, "LBXJ_XT01", "挂号"},
        {true, false, "qrXJ_XH", "75.00"},
        // Deposit row: 300 in, -30 transfer back; no transfer in stays "0", no cash refund "0.00".
        {false, false, "qbXJ_YS", "300.00"},  {false, false, "qbZZ_YS", "0"},     {false, false, "qrXJ_YT", "0.00"},
        {true, false, "qrXJ_YT01", "0.00"},   {false, false, "qbXJ_YH", "300.00"}, {false, false, "qrZZ_YH", "-30.00"},
        {false, false, "qrlbXJJE00", "叁佰柒拾伍元整(￥375.00)"}, {false, false, "qrlbZZJE00", "伍拾元整(￥50.00)"},
        {false, false, "qrlbYHKJE00", "贰佰元整(￥200.00)"},
        // The overlay: cells no row reached are blank.
        {false, true, "qbZZ_YS", ""},         {false, true, "qrXJ_YT", ""},       {false, true, "qrXJ_XT", "-25.00"},
    };
    const HandInGrid plain = HandInIncomeGrid(db(), 501, false);
    for (const Case& c : cases) {
        const auto labels = HandInGridLabels(c.overlay ? plain : split, c.registrationColumn, c.overlay);
        const auto it = labels.find(S(c.label));
        // A missing label has to fail here, because several cases expect a label that exists but
        // is blank.
        ASSERT_NE(it, labels.end()) << c.label;
        EXPECT_EQ(it->second, S(c.expected)) << c.label << (c.registrationColumn ? " with" : " without") << " the column";
    }
    // A sheet without payments has no nets and no totals in words.
    const auto empty = HandInGridLabels(HandInIncomeGrid(db(), 599, true), false, false);
    // at() throws for an absent label, so these checks also prove that the blank labels are still
    // delivered.
    EXPECT_EQ(empty.at(S("qrXJ_XH")), QString());
    EXPECT_EQ(empty.at(S("qrlbXJJE00")), QString());
    EXPECT_EQ(empty.at(S("qrlbYHKJE00")), QString());
}

TEST_F(HandInReportData, VoidedReceiptsCategoryNoteAndInvoiceRange)
{
    struct Case {
        VoidedListing listing;
        const char* registration;
        const char* invoice;
    };
    // As taken, invoice 0001005 is 15 and 0001006 is -8. The first listing leaves out the negative
    // one and prints -15; the second prints both with the sign turned, so -8 becomes 8. The third
    // keeps the signs and marks the registration slip's number with a minus instead.
    const Case cases[] = {
        {VoidedListing::NonNegativeCash, "票据序号:000301(-20元);", "票据序号:0001005(-15元);"},
        {VoidedListing::AllRows, "票据序号:000301(-20元);", "票据序号:0001005(-15元);票据序号:0001006(8元);"},
        {VoidedListing::AsTaken, "票据序号:-000301(20元);", "票据序号:0001005(15元);票据序号:0001006(-8元);"},
    };
    for (const Case& c : cases) {
        const VoidedReceiptTexts t = HandInVoidedReceipts(db(), 501, c.listing);
        EXPECT_EQ(t.registration, S(c.registration)) << int(c.listing);
        EXPECT_EQ(t.invoice, S(c.invoice)) << int(c.listing);
    }
    // Public-medical patients are noted with the amount put on account, the other two groups with
    // the amount actually received.
    EXPECT_EQ(HandInCategoryNote(db(), 501),
              S("公医病人次:1人/次 记账金额:30.00元;医保病人次:1人/次 实收金额:30.00元;低保病人次:1人/次 实收金额:95.00元;"));
    EXPECT_EQ(HandInCategoryNote(db(), 599), QString());
    EXPECT_EQ(HandInInvoiceRange(db(), 501), QString()) << "a line of kind 1 asks for no range";
    EXPECT_EQ(HandInInvoiceRange(db(), 502), S("发票起止号：0002001-0002009"));
    EXPECT_EQ(HandInTakenBackLine(db(), 501), S("回收的挂号单票据总额:27元,票据数:3"));
    EXPECT_EQ(HandInTakenBackLine(db(), 502), QString());
}

TEST_F(HandInReportData, AccountDetailByInsuranceKindOfTheCashiersPayments)
{
    // Mode 4 refunds flagged 1 count nothing: the public-medical class keeps 40. Widths in GBK
    // bytes: "合计:" five, a class name two a character.
    const auto blanks = [](int n) { return QString(n, u' '); };
    // The blanks follow from two columns: the name fills 18 bytes and the amount is right-aligned
    // in 10. "合计:" takes 5, leaving 13, and "40.00" takes 5, leaving 5; "市公医:" takes 7, leaving
    // 11. For "0.00" the second gap grows to 6.
    EXPECT_EQ(AccountDetailText(db(), 501, S("1001"), S("0")),
              S("公医记账明细(单位:元)\n1. 合计:") + blanks(13 + 5) + S("40.00\n2. 市公医:") + blanks(11 + 5) + S("40.00"));
    EXPECT_EQ(AccountDetailText(db(), 501, S("1001"), S("1")),
              S("医保记账明细(单位:元)\n1. 合计:") + blanks(13 + 5) + S("30.00\n2. 市医保:") + blanks(11 + 5) + S("30.00"));
    // Another cashier's, or a cashier text that is no number: the heading and a zero total.
    EXPECT_EQ(AccountDetailText(db(), 501, S("1002"), S("0")), S("公医记账明细(单位:元)\n1. 合计:") + blanks(13 + 6) + S("0.00"));
    EXPECT_EQ(AccountDetailText(db(), 501, S("1001 or 1=1"), S("1")),
              S("医保记账明细(单位:元)\n1. 合计:") + blanks(13 + 6) + S("0.00"));
}

TEST_F(HandInReportData, TheLowIncomeBatchSplitsTheSheetAndLeavesNothingWhenRolledBack)
{
    // In each row the amount due is the cash plus the signed refund, as in 100 - 5 = 95. Part "0"
    // yields the invoice line, part "1" the deposit and registration lines.
    struct Case {
        const char* part;
        const char* kind;
        qint64 received, cash, refundCash, due;
    };
    const Case cases[] = {
        {"0", "门诊发票", 100, 100, -5, 95},
        {"1", "预交金收据", 300, 300, 0, 300},
        {"1", "挂号单", 0, 0, -20, -20},
    };
    for (const Case& c : cases) {
        // Opened before the procedure runs, so that the rollback at the end of the pass takes the
        // batch rows with it and the next case starts without them.
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_SFYJK0_RBB001"));
        p.set(S("AD_JKDH00"), 501);
        p.set(S("AS_SFDB00"), S(c.part));
        p.execProc();
        // The procedure reports a refusal in this output text and not by an exception, so an empty
        // text is the sign of success.
        ASSERT_EQ(p.str(S("AS_YHMSG0")), QString());
        // The same parameter carries the sheet number in and the new batch number out; it has to
        // be read after the call.
        const qint64 batch = p.integer(S("AD_JKDH00"));
        EXPECT_NE(batch, 501);
        const db::ResultSet lines = LowIncomeBatchLines(db(), batch);
        bool found = false;
        for (const db::Row& r : lines) {
            if (r.str(u"PJMC00") != S(c.kind))
                continue;
            found = true;
            EXPECT_EQ(r.money(u"PJHJJE"), Money::fromYuan(c.received)) << c.kind;
            EXPECT_EQ(r.money(u"XJJE00"), Money::fromYuan(c.cash)) << c.kind;
            EXPECT_EQ(r.money(u"HSZFJE"), Money::fromYuan(c.refundCash)) << c.kind;
            EXPECT_EQ(r.money(u"JKJE00"), Money::fromYuan(c.due)) << c.kind;
        }
        // Lines of other kinds are skipped in the loop, so without this check a missing line would
        // pass unnoticed.
        EXPECT_TRUE(found) << c.part << " " << c.kind;
        save.rollback();
    }
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_SFYJKB")).toInt(), 0);
    // An unknown sheet is refused by message.
    db::SaveScope save(db());
    db::StoredProc p(db(), S("SP_SF_SFYJK0_RBB001"));
    p.set(S("AD_JKDH00"), 777);
    p.execProc();
    EXPECT_EQ(p.str(S("AS_YHMSG0")), S("缴款单不存在!"));
    save.rollback();
}

} // namespace
} // namespace his::slips
