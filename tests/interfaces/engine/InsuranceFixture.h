#pragma once

#include "FakeInsuranceClient.h"
#include "common/ChargeParameters.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "shell/Globals.h"
#include "shell/LoginIni.h"
#include "support/Fixtures.h"

namespace his::test {

inline const QString InsDir = QStringLiteral("/ybjk");
inline const QString RuralDir = QStringLiteral("/nhjk");

// The exchange over the in-process client, with the insurance values and settings reset.
class InsuranceTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        reset();
        shell::gInsuranceExchangeDir = InsDir;
        shell::gRuralCoopExchangeDir = InsDir;
        interfaces::setInsuranceClientLink(&client);
    }
    void TearDown() override
    {
        interfaces::setInsuranceClientLink(nullptr);
        reset();
        DbTest::TearDown();
    }
    static void reset()
    {
        interfaces::resetInsuranceValues();
        interfaces::resetInsuranceExchange();
        common::resetChargeParameters();
        shell::resetLoginIniValues();
    }
    FakeInsuranceClient client;
};

} // namespace his::test
