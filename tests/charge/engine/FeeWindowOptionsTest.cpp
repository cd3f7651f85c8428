// What the parameters show and decide on the fee window: each value that changes the window's way.
#include "charge/engine/FeeDocumentRules.h"
#include "charge/engine/FeeWindowOptions.h"

#include <gtest/gtest.h>
#include <functional>

namespace his::charge {
namespace {

TEST(FeeWindowOptions, EachParameterValueDecidesWhatTheFeeWindowShows)
{
    using Options = FeeWindowOptions;
    const auto text = [](const char* s) { return QString::fromUtf8(s); };
    // Each row pairs a setter for one parameter with a pointer to the rule it drives, so a new
    // rule needs only a new row. Values padded with blanks, such as " 1" and " A01 ", must decide
    // like the bare ones. Preferential prices depend on the form of the site number: A01 shows
    // them, while 970218 and an empty one do not. cardNoTyped runs the other way from the rest,
    // with N making it true.
    const struct {
        const char* what;
        std::function<void(Options&)> set;
        bool (Options::*rule)() const;
        bool expected;
    } cases[] = {
        {"wallet 1", [&](Options& o) { o.eWallet = text(" 1"); }, &Options::walletShown, true},
        {"wallet 0", [&](Options& o) { o.eWallet = text("0"); }, &Options::walletShown, false},
        {"lettered site", [&](Options& o) { o.siteHospitalId = text(" A01 "); }, &Options::preferentialPriceShown, true},
        {"numbered site", [&](Options& o) { o.siteHospitalId = text("970218"); }, &Options::preferentialPriceShown, false},
        {"no site", [&](Options& o) { o.siteHospitalId.clear(); }, &Options::preferentialPriceShown, false},
        {"ratio Y", [&](Options& o) { o.publicCashChooseRatio = text("Y"); }, &Options::selfPayRatioChangeable, true},
        {"ratio N", [&](Options& o) { o.publicCashChooseRatio = text("N"); }, &Options::selfPayRatioChangeable, false},
        {"receipts from the book", [&](Options& o) { o.autoReceiptNo = text("1 "); }, &Options::receiptFromBook, true},
        {"receipts typed", [&](Options& o) { o.autoReceiptNo = text("0"); }, &Options::receiptFromBook, false},
        {"proxy orders Y", [&](Options& o) { o.ordersByProxy = text("Y"); }, &Options::proxyOrdersShown, true},
        {"proxy orders N", [&](Options& o) { o.ordersByProxy = text("N"); }, &Options::proxyOrdersShown, false},
        {"national codes Y", [&](Options& o) { o.nationalCodeRestriction = text("Y"); }, &Options::nationalCodesRestricted, true},
        {"national codes N", [&](Options& o) { o.nationalCodeRestriction = text("N"); }, &Options::nationalCodesRestricted, false},
        {"special patients Y", [&](Options& o) { o.specialPatientEntry = text("Y"); }, &Options::patientByNameLookup, true},
        {"special patients N", [&](Options& o) { o.specialPatientEntry = text("N"); }, &Options::patientByNameLookup, false},
        {"registration dept Y", [&](Options& o) { o.registrationDeptByDefault = text(" Y"); }, &Options::lineDeptIsRegistrations,
         true},
        {"registration dept N", [&](Options& o) { o.registrationDeptByDefault = text("N"); }, &Options::lineDeptIsRegistrations,
         false},
        {"no IC cards", [&](Options& o) { o.icCards = text("N"); }, &Options::cardNoTyped, true},
        {"IC cards", [&](Options& o) { o.icCards = text("Y"); }, &Options::cardNoTyped, false},
    };
    // Fresh options for each row keep one case's setting out of the next; the other parameters
    // stay at their defaults.
    for (const auto& c : cases) {
        Options o;
        c.set(o);
        EXPECT_EQ((o.*c.rule)(), c.expected) << c.what;
    }
}

TEST(FeeWindowOptions, SavingWaitsForATotalAndAReceiptNumber)
{
    // The total comes first and the receipt number second. Both are judged by whether there is
    // text, not by value, so 0.00 with receipt 0 is ready while an empty text on either side is
    // not.
    EXPECT_TRUE(chargeReady(QStringLiteral("0.00"), QStringLiteral("0")));
    EXPECT_FALSE(chargeReady(QString(), QStringLiteral("1001")));
    EXPECT_FALSE(chargeReady(QStringLiteral("12.00"), QString()));
}

// Each order once, in the bill's order; prescriptions and lines without a document stay out.
TEST(FeeWindowOrders, TheOrderWindowsLeaveOutTheOrdersOnTheBill)
{
    FeeBill bill;
    // The kind is held by reference, so it must be bound to a constant that outlives the array, as
    // the row kinds do. Order 701 comes twice and one order has a blank number, to try the
    // duplicate and the missing document.
    const struct {
        const QString& kind;
        const char* doc;
    } lines[] = {{RowKindOrder, "701"}, {RowKindRx, "901"}, {RowKindOrder, " "}, {RowKindOrder, "702"}, {RowKindOrder, "701"}};
    bill.line(0) = {};
    for (const auto& l : lines) {
        // The last line is filled before the next is appended, so the bill ends with an unfilled
        // line, which must stay out of the list too.
        FeeLine& line = bill.line(bill.lineCount() - 1);
        line.rowKind = l.kind;
        line.docNo = QString::fromLatin1(l.doc);
        ASSERT_TRUE(bill.appendLine());
    }
    bill.recalcTotals();
    // From 701, 901, blank, 702, 701 only 701 and 702 remain: 901 is a prescription and the second
    // 701 a repeat. The leading 0 keeps the list from being empty when the bill has no orders.
    EXPECT_EQ(orderExclusionList(bill), QStringLiteral("0 , 701 , 702"));
    EXPECT_EQ(orderExclusionList(FeeBill()), QStringLiteral("0"));

    // Either a nonzero number or a blank text is enough for true. The answer is false when the
    // number is 0 and the text is filled, and blanks alone count as no text.
    EXPECT_TRUE(orderPatientFromCard(1, QStringLiteral("G100")));
    EXPECT_TRUE(orderPatientFromCard(0, QStringLiteral("  ")));
    EXPECT_FALSE(orderPatientFromCard(0, QStringLiteral("G100")));
}

} // namespace
} // namespace his::charge
