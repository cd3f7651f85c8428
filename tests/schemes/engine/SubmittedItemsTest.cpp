#include "charge/engine/FeeBill.h"
#include "schemes/engine/SchemeSubmission.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::charge;
using namespace his::schemes;

namespace {

FeeLine submittedLine(const char* itemId, const char* name, const char* price, int quantity)
{
    FeeLine l;
    l.itemId = QString::fromLatin1(itemId);
    l.name = QString::fromUtf8(name);
    l.price = *Money::parse(QString::fromLatin1(price));
    l.quantity = Fixed4::whole(quantity);
    l.selfPayRatio = Fixed4::whole(1);
    l.shownRatio = l.selfPayRatio;
    return l;
}

FeeBill billOf(const std::vector<FeeLine>& lines)
{
    FeeBill b;
    b.line(0) = lines[0];
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(b.appendLine());
        b.line(b.lineCount() - 1) = lines[i];
    }
    for (int i = 0; i < b.lineCount(); ++i)
        b.priceLine(i);
    return b;
}

} // namespace

// While a settlement stands, the bill saved must hold exactly the items sent for it: items swapped
// at an equal total are refused, the same items pass, and nothing is checked once released.
TEST(SubmittedItems, ABillSavedUnderAStandingSettlementHoldsTheItemsSent)
{
    const FeeBill sent = billOf({submittedLine("11", "血常规", "20", 1), submittedLine("12", "尿常规", "10", 2)});
    const FeeBill swapped = billOf({submittedLine("11", "血常规", "20", 1), submittedLine("13", "便常规", "20", 1)});
    SubmittedItems held;
    EXPECT_TRUE(held.refusalFor(swapped).isEmpty()) << "nothing held, nothing refused";
    held.hold(sent);
    EXPECT_TRUE(held.held());
    EXPECT_TRUE(held.refusalFor(sent).isEmpty());
    EXPECT_EQ(held.refusalFor(swapped), QStringLiteral("本次收费项目与提交医保的项目不一致，请撤消提交后重新提交!"));
    held.release();
    EXPECT_TRUE(held.refusalFor(swapped).isEmpty());
}
