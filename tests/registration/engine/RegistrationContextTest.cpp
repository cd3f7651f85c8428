// The registration's context as the session sets it: the operator and hospital, the parameters at
// the values where they turn, and the server check where public-fee accounts are kept.
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "registration/engine/PatientRegistration.h"
#include "registration/engine/RegistrationCommit.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::registration {
namespace {

// Both tests read the session through namespace-level objects that outlive a single test, so the
// fixture copies the charge parameters and login values before each test and puts them back after
// it. Without that, a later test would start from the operator, hospital or switches set here.
class RegistrationContextTest : public his::test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        m_charge = session::chargeParameters;
        m_login = session::loginValues;
    }
    void TearDown() override
    {
        // Put back before the base fixture tears down, the reverse of SetUp, which copies only
        // once the base has finished its own set-up.
        session::chargeParameters = m_charge;
        session::loginValues = m_login;
        EngineDbTest::TearDown();
    }

private:
    session::ChargeParameters m_charge;
    session::LoginValues m_login;
};

TEST_F(RegistrationContextTest, TheOperatorAndTheSettingsWhereTheyTurn)
{
    session::gOperatorId = 1001;
    session::gOperatorName = S("王收费");
    session::gOperatorBadgeNo = S("wsf");
    session::gHospitalId = S("100001");
    // Eight parameter texts, then the seven flags expected from them. The rows fix which value
    // turns each flag: manual card numbers and IC cards are off only for "N", so an empty text
    // leaves IC cards on; the record number needs a capital "Y", as "y" gives false; blanks around
    // "N" or "1" are ignored. Overprint needs both the page switch "1" and format "1": "1" with
    // "2" and "0" with "1" both give false.
    struct Case {
        const char *manual, *icCard, *autoRecord, *wallet, *receiptNo, *toPort, *firstPage, *pageFormat;
        bool manualCardNo, icCards, autoRecordNo, useWallet, autoReceiptNo, slipsToPort, overprint;
    } cases[] = {
        {"N", "N", "Y", "1", "1", "Y", "1", " 1", false, false, true, true, true, true, true},
        {" N ", "Y", "y", " 1 ", "0", "N", "1", "2", false, true, false, true, false, false, false},
        {"Y", "", "N", "0", "", "", "0", "1", true, true, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        session::chargeParameters.patients.allowManualCardNo = S(c.manual);
        session::chargeParameters.patients.useIcCard = S(c.icCard);
        session::chargeParameters.regSlip.autoRecordNo = S(c.autoRecord);
        session::chargeParameters.payments.useEWallet = S(c.wallet);
        session::chargeParameters.numberBooks.autoReceiptNo = S(c.receiptNo);
        session::chargeParameters.operatorPrinting.printRegSlipDirect = S(c.toPort);
        session::chargeParameters.regSlip.printMedicalRecordPage = S(c.firstPage);
        session::chargeParameters.regSlip.medicalRecordPageFormat = S(c.pageFormat);
        // A new context for each row, so a flag left true by the row before can't pass for a
        // result of this one.
        RegistrationContext ctx;
        LoadSessionContext(ctx, db(), RegistrationSettings{});
        SCOPED_TRACE(std::string(c.manual) + "/" + c.icCard + "/" + c.autoRecord);
        EXPECT_EQ(ctx.manualCardNo, c.manualCardNo);
        EXPECT_EQ(ctx.icCards, c.icCards);
        EXPECT_EQ(ctx.autoRecordNo, c.autoRecordNo);
        EXPECT_EQ(ctx.useWallet, c.useWallet);
        EXPECT_EQ(ctx.autoReceiptNo, c.autoReceiptNo);
        EXPECT_EQ(ctx.slipsToPort, c.slipsToPort);
        EXPECT_EQ(ctx.firstPageOverprint, c.overprint);
        EXPECT_EQ(ctx.operatorId, 1001);
        EXPECT_EQ(ctx.operatorName, S("王收费"));
        EXPECT_EQ(ctx.operatorBadgeNo, S("wsf"));
        EXPECT_EQ(ctx.hospitalId, S("100001"));
    }
}

// The server's check runs for the public-fee slip type only, and only with public-fee accounts kept.
TEST_F(RegistrationContextTest, TheServerCheckWherePublicFeeAccountsAreKept)
{
    RegistrationSettings settings;
    settings.regSlipType = S("9");
    RegistrationContext ctx;
    LoadSessionContext(ctx, db(), settings);
    EXPECT_EQ(ctx.serverCheck, S("N")) << "no accounts kept";
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_GYZHB0 (GFZH00, XM0000, SFYX00) VALUES ('GY001', '王一', 'Y')"));
        save.commit();
    }
    LoadSessionContext(ctx, db(), settings);
    EXPECT_EQ(ctx.serverCheck, S("Y"));
    // The account row is still there and the same context is loaded again, so this shows that slip
    // type "1" alone takes the check from "Y" back to "N" and that loading overwrites the earlier
    // value.
    settings.regSlipType = S("1");
    LoadSessionContext(ctx, db(), settings);
    EXPECT_EQ(ctx.serverCheck, S("N"));
}

} // namespace
} // namespace his::registration
