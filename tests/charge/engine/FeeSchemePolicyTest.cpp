#include "charge/engine/FeeEntry.h"
#include "platform/core/Text.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::charge;

namespace {

FeeLine schemeLine(const char* price, int quantity, std::int64_t ratioTenThousandths, const char* otherPerUnit)
{
    FeeLine l;
    l.name = S("检查");
    l.price = *Money::parse(QString::fromLatin1(price));
    l.quantity = Fixed4::whole(quantity);
    l.selfPayRatio = Fixed4::fromUnits(ratioTenThousandths);
    l.otherAmount = *Money::parse(QString::fromLatin1(otherPerUnit));
    return l;
}

// What a scheme that settles the bill itself changes of the pricing: every line wholly cash and
// self-paid; without it the base split stands.
TEST(FeeSchemePolicy, ASchemeThatSettlesItselfPricesEveryLineAsCash)
{
    struct Case {
        bool scheme;
        const char* feeClass;
        const char *cash, *account, *other, *selfPaid;
    } const cases[] = {
        {false, "81", "2.37", "20.31", "2.00", "0.00"},
        {true, "81", "24.68", "0.00", "0.00", "24.68"},
        {true, "1", "24.68", "0.00", "0.00", "24.68"},
    };
    for (const Case& c : cases) {
        FeeBill b;
        b.context.feeClassNo = QString::fromLatin1(c.feeClass);
        b.context.schemeWhollyCash = c.scheme;
        b.line(0) = schemeLine("12.34", 2, 1000, "1.00");
        b.priceLine(0);
        b.recalcTotals();
        const FeeLine& l = b.line(0);
        EXPECT_EQ(l.amount.toString(2), S("24.68"));
        EXPECT_EQ(l.cash.toString(2), QString::fromLatin1(c.cash)) << c.scheme;
        EXPECT_EQ(l.account.toString(2), QString::fromLatin1(c.account)) << c.scheme;
        EXPECT_EQ(l.other.toString(2), QString::fromLatin1(c.other)) << c.scheme;
        EXPECT_EQ(l.selfPaid.toString(2), QString::fromLatin1(c.selfPaid)) << c.scheme;
        EXPECT_EQ(b.totals().account.isZero(), c.scheme) << "the ceiling never acts on a scheme's bill";
    }

    // Imported lines keep the document's split until the scheme's rule is applied to them.
    FeeBill imported;
    FeeLine l = schemeLine("10.00", 1, 1000, "0");
    l.amount = Money::fromYuan(10);
    l.cash = Money::fromYuan(1);
    l.account = Money::fromYuan(9);
    imported.line(0) = l;
    imported.applyWhollyCash();
    imported.recalcTotals();
    EXPECT_EQ(imported.line(0).cash, Money::fromYuan(10));
    EXPECT_EQ(imported.line(0).selfPaid, Money::fromYuan(10));
    EXPECT_TRUE(imported.totals().account.isZero());
}

class FeeSchemePolicyEntry : public test::EngineDbTest {};

TEST_F(FeeSchemePolicyEntry, TheVisitsInsuranceNameDecidesWhetherThePolicyApplies)
{
    FeeSchemePolicy p;
    p.whollyCashMark = S("番禺医保");
    for (const auto& [name, on] : {std::pair{"番禺医保", true}, std::pair{"番禺医保(门特)", true}, std::pair{"市职工医保", false},
                                   std::pair{"", false}}) {
        FeeEntry e(db());
        e.setSchemePolicy(p, QString::fromUtf8(name));
        EXPECT_EQ(e.bill().context.schemeWhollyCash, on) << name;
    }
    FeeEntry none(db());
    none.setSchemePolicy({}, S("番禺医保"));
    EXPECT_FALSE(none.bill().context.schemeWhollyCash);
}

} // namespace
