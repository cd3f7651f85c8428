/*
 * Gives tests an engine database already seeded with income-day data after the base setup.
 */
#pragma once

#include "reports/IncomeDay.h"
#include "support/EngineFixtures.h"

namespace his::reports {

class IncomeDayTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        seedIncomeDay(db());
    }
};

} // namespace his::reports
