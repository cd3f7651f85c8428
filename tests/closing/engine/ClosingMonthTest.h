#pragma once

// The closing tests' month: the report month with what the day sheet splits by besides cash.
#include "support/ClosingMonth.h"
#include "support/EngineFixtures.h"

namespace his::closing {

class ClosingMonthTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        month = test::ReportMonth::standard();
        month.build(db(), fixedClock);
        test::ClosingMonth::add(db());
    }

    test::ReportMonth month;
};

} // namespace his::closing
