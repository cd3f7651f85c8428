#pragma once

#include "FakeInsuranceClient.h"
#include "session/ChargeParameters.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "support/EngineFixtures.h"

namespace his::test {

inline const QString InsDir = QStringLiteral("/ybjk");
inline const QString RuralDir = QStringLiteral("/nhjk");

// The exchange over the in-process client, with the insurance values and settings reset.
class InsuranceTest : public EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        reset();
        session::loginIni.insuranceClient.exchangeDir = InsDir;
        session::gRuralCoopExchangeDir = InsDir;
        interfaces::setInsuranceClientLink(&client);
    }
    void TearDown() override
    {
        interfaces::setInsuranceClientLink(nullptr);
        reset();
        EngineDbTest::TearDown();
    }
    static void reset()
    {
        interfaces::resetInsuranceExchange();
    }
    FakeInsuranceClient client;
    // The request a test hands to the exchange and the reply it got back.
    interfaces::InsuranceRequest insRequest;
    interfaces::InsuranceReply insReply;
};

} // namespace his::test
