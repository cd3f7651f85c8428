#include "CommonFixture.h"
#include "common/engine/MoneyConversions.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::common;

namespace {

class LoadedRounding : public test::CommonTest {};

// The rounding settings as a login loads them decide how the bill's amounts are shown and rounded.
TEST_F(LoadedRounding, TheLoadedSettingsRoundTheAmounts)
{
    setParameter(QStringLiteral("SF_SFCYSSWR"), QStringLiteral(" Y "));
    setParameter(QStringLiteral("XT_JEQZ00"), QStringLiteral("角"));
    setParameter(QStringLiteral("YF_CFZJE_CZFS_YB"), QStringLiteral("0"));
    EXPECT_TRUE(load().empty());
    EXPECT_EQ(FormatMoneyText(Money::fromUnits(12510)), "1.30");  // half up to the jiao
    EXPECT_EQ(RoundByMode(session::chargeParameters.charge.yfCfzjeCzfsYb, 2, Money::fromUnits(12341)), Money::fromUnits(12300));
}

} // namespace
