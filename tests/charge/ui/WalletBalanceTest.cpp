/*
 * Checks how readWalletBalance turns the card library's answer into a Money value, an empty
 * optional or an exception. Each test sets the fake's fields first and then reads the balance,
 * because the fixture has already made that fake the library in use through setCardLibrary.
 */
#include "charge/engine/VisitLoading.h"
#include "charge/engine/VisitLoading.h"
#include "charge/ui/WalletReading.h"
#include "interfaces/engine/FakeCardLibrary.h"
#include "interfaces/engine/FakeCardLibrary.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::charge;

namespace {

class WalletBalance : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        interfaces::setCardLibrary(&library);
    }
    void TearDown() override
    {
        // The fake is a member of the fixture, so it is unregistered before it is destroyed and
        // the global setting is never left pointing at it.
        interfaces::setCardLibrary(nullptr);
        AppTest::TearDown();
    }
    test::FakeCardLibrary library;
};

TEST_F(WalletBalance, TheBalanceInFenReadsAsYuan)
{
    library.infoBalanceFen = 12345;
    const std::optional<Money> balance = readWalletBalance(QStringLiteral("100001"));
    ASSERT_TRUE(balance);
    // 12345 fen is 123.45 yuan, held as 1234500 units: 100 units to the fen.
    EXPECT_EQ(*balance, Money::fromUnits(1234500));
    EXPECT_EQ(balance->toString(2), QStringLiteral("123.45"));
    // The balance alone (function 2), asked with an empty input for the hospital given.
    ASSERT_EQ(library.infoCalls.size(), 1u);
    EXPECT_EQ(library.infoCalls[0].hospitalId, QStringLiteral("100001"));
    EXPECT_EQ(library.infoCalls[0].function, 2);
    EXPECT_TRUE(library.infoCalls[0].inText.isEmpty());
}

TEST_F(WalletBalance, AnyOtherResultGivesNoBalance)
{
    // A balance is present, so only the result code can make the read come back empty.
    library.infoBalanceFen = 12345;
    for (const int code : {24, -1, 1}) {
        SCOPED_TRACE(code);
        library.infoCode = code;
        EXPECT_FALSE(readWalletBalance(QStringLiteral("100001")));
    }
}

TEST_F(WalletBalance, AnUnloadableLibraryIsRaised)
{
    library.unusable = true;
    EXPECT_THROW(readWalletBalance(QStringLiteral("100001")), interfaces::CardLibraryError);
}

} // namespace
