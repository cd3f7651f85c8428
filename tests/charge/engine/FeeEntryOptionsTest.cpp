// The fee entry's options as the session's parameters set them: the ones read from the parameter
// table at their edges, the site's own, and the item-level insurance pair.
#include "charge/engine/FeeEntry.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::charge {
namespace {

// The session's parameters and gParameter are globals that outlive a single test, so the fixture
// copies the first beforehand and puts it back afterwards, and drops the second.
class FeeEntryOptionsTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        m_saved = session::chargeParameters;
    }
    void TearDown() override
    {
        // Tparameter was built over db(), so it goes before the base class's TearDown runs.
        session::gParameter.reset();
        session::chargeParameters = m_saved;
        EngineDbTest::TearDown();
    }
    // Writes each pair as a row under SYXT00 '999' and builds gParameter only once the rows are
    // committed. An empty list adds no row but still replaces gParameter, which is how a test
    // reaches the defaults.
    void parameters(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        db::SaveScope save(db());
        for (const auto& [name, value] : values)
            db().exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (:n, :v, '999')"), {{S("n"), S(name)}, {S("v"), S(value)}});
        save.commit();
        session::gParameter = std::make_unique<session::Tparameter>(db(), S("MZSF"));
    }

private:
    session::ChargeParameters m_saved;
};

TEST_F(FeeEntryOptionsTest, TheParameterTablesFlagsAndTexts)
{
    parameters({{"SF_MZBRFYDJSFSYYBZHYE", "Y"}, {"SF_SFXNHBFSYBBDG", "Y"}, {"SF_XJJZSFSYYJJ", "y"}, {"SF_FYDJSFTSWPSCF", "M"},
                {"YF_ZYJYF_SFDM_FIRST", "7001"}, {"SF_ZYDJFJFBM", "7002"}});
    FeeEntryOptions o;
    // Starts as true, so the false expected below can come only from the load overwriting it.
    o.cashShowsDeposit = true;
    LoadFeeEntryOptions(o, true, session::chargeParameters);
    EXPECT_TRUE(o.useInsBalance);
    EXPECT_FALSE(o.partialCaseNotSent) << "only \"N\" ticks a partial case as not sent";
    EXPECT_FALSE(o.cashShowsDeposit) << "a lower-case y is no Y";
    EXPECT_EQ(o.skinTestNotChecked, S("M"));
    EXPECT_EQ(o.firstDecoctionItem, S("7001"));
    EXPECT_EQ(o.decoctionSurcharge, S("7002"));
    EXPECT_TRUE(o.visitSequence);
}

TEST_F(FeeEntryOptionsTest, WithoutTheParametersTheirDefaults)
{
    parameters({});
    FeeEntryOptions o;
    LoadFeeEntryOptions(o, false, session::chargeParameters);
    EXPECT_FALSE(o.useInsBalance);
    // This flag runs the other way round from the "Y" flags: an absent parameter counts like "N"
    // and ticks it, while the "Y" of the test above clears it.
    EXPECT_TRUE(o.partialCaseNotSent);
    EXPECT_FALSE(o.cashShowsDeposit);
    EXPECT_EQ(o.skinTestNotChecked, S("N"));
    EXPECT_EQ(o.firstDecoctionItem, S("0"));
    EXPECT_EQ(o.decoctionSurcharge, S("0"));
    EXPECT_FALSE(o.visitSequence);
}

TEST_F(FeeEntryOptionsTest, TheSitesOwnOptions)
{
    parameters({});
    // Site ids are compared without their surrounding blanks, as " 970539 " shows, yet
    // siteHospitalId keeps them. A letter in either case makes a lettered site; digits or an empty
    // id do not.
    struct Case {
        const char* site;
        bool lettered, quantityToDept;
    } cases[] = {{"970745", false, true}, {" 970539 ", false, true}, {"970458", false, false}, {"A01", true, false},
                 {"a", true, false}, {"", false, false}};
    for (const Case& c : cases) {
        // The load takes the site from this global and not from an argument, so it is set before
        // each call.
        session::gSiteHospitalId = S(c.site);
        FeeEntryOptions o;
        LoadFeeEntryOptions(o, false, session::chargeParameters);
        EXPECT_EQ(o.letteredSite, c.lettered) << c.site;
        EXPECT_EQ(o.quantityWalksToDept, c.quantityToDept) << c.site;
        EXPECT_EQ(o.siteHospitalId, S(c.site)) << "kept as the session has it";
    }
}

TEST_F(FeeEntryOptionsTest, TheItemLevelInsuranceChecksCashAndClassList)
{
    parameters({});
    // itemChecks gates both results: with it off, even "N" gives neither. With it on, cashOnly
    // comes with "N" alone of the three texts, while only "Y" loses the list, so "X" keeps it
    // without limiting to cash.
    struct Case {
        bool itemChecks;
        const char* accountKinds;
        bool cashOnly, keepsList;
    } cases[] = {{true, "N", true, true}, {true, "Y", false, false}, {true, "X", false, true}, {false, "N", false, false}};
    for (const Case& c : cases) {
        session::chargeParameters.insurance.paramSfxmybjk = c.itemChecks;
        session::chargeParameters.charge.xmybfydjsfkxzhlx = S(c.accountKinds);
        FeeEntryOptions o;
        LoadFeeEntryOptions(o, false, session::chargeParameters);
        EXPECT_EQ(o.insuredCashOnly, c.cashOnly) << c.itemChecks << c.accountKinds;
        EXPECT_EQ(o.insuredKeepsClassList, c.keepsList) << c.itemChecks << c.accountKinds;
    }
}

} // namespace
} // namespace his::charge
