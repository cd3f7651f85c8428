#pragma once

// The insured month built on both databases, with the whole of November as a report's period and
// a statistic run that must not be refused.
#include "platform/core/Text.h"
#include "reports/engine/StatisticRun.h"
#include "support/EngineFixtures.h"
#include "support/InsuredMonth.h"

#include <gtest/gtest.h>

namespace his::test {

class InsuredMonthTest : public EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        month = InsuredMonth::standard();
        extend(month);
        month.build(db(), fixedClock);
    }
    // Settlements a fixture adds to the standard month before it is stored.
    virtual void extend(InsuredMonth&) {}
    static reports::ReportInputs november()
    {
        reports::ReportInputs in;
        in.fromDate = QDate(2026, 11, 1);
        in.toDate = QDate(2026, 11, 30);
        in.fromTime = QTime(0, 0);
        in.toTime = QTime(23, 59, 59);
        return in;
    }
    // Whether a settlement falls in november() (the month also holds one of December).
    static bool inNovember(const InsuredMonth::Settlement& s) { return QString::fromLatin1(s.date).startsWith(u"202611"); }
    reports::StatisticResult run(const reports::ReportDescription& d, const reports::ReportInputs& in)
    {
        reports::StatisticRun r(db(), d);
        reports::StatisticResult result = r.run(in);
        EXPECT_TRUE(result.ok) << result.message.toStdString() << " " << result.detail.toStdString();
        return result;
    }

    InsuredMonth month;
};

} // namespace his::test
