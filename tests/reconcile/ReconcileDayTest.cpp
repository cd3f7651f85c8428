// A random day at the desks, played through the engines and procedures by three PostgreSQL
// stations at once (one on SQLite), with child stations killed inside their saves, then
// reconciled to the fen. The seed and every operation are printed; HIS_RECON_SEED replays a day,
// HIS_RECON_OPS sets its length.
#include "platform/core/Text.h"
#include "support/DayRun.h"
#include "support/EngineFixtures.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <cstdio>

namespace his::test {
namespace {

class ReconcileDayTest : public EngineDbTest {};

TEST_F(ReconcileDayTest, ARandomDayAtTheDesksReconcilesToTheFen)
{
    seedDay(db());
    DayOptions o;
    o.seed = daySeed();
    bool set = false;
    const int ops = qEnvironmentVariableIntValue("HIS_RECON_OPS", &set);
    o.operations = set && ops > 0 ? ops : 300;
    o.stations = db().dialect().isPostgres() ? 3 : 1;
    o.kills = 2;
    o.childProgram = QCoreApplication::applicationFilePath();
    o.childArguments = {S("--gtest_also_run_disabled_tests"), S("--gtest_filter=ReconcileDayChild.*")};
    o.print = [](const QString& line) { std::printf("%s\n", qPrintable(line)); };
    const DayResult r = playDay(o);
    std::printf("%d saved, %d refused, %d children killed in %.1f s; checks: %s\n", r.done, r.refused, r.kills, r.seconds,
                qPrintable(r.checks.join(S(", "))));
    std::printf("left out for faults not yet fixed: %s\n", qPrintable(r.leftOut.join(S(", "))));
    EXPECT_TRUE(r.failures.isEmpty()) << "seed " << o.seed << " (HIS_RECON_SEED=" << o.seed << " replays it):\n"
                                      << r.failures.join(u'\n').toStdString();
    EXPECT_EQ(r.kills, o.kills);
    EXPECT_GT(r.done, o.operations / 2) << "most of the day's operations save";
}

// The child station of the run above: charges and stops inside its save, to be killed.
TEST(ReconcileDayChild, DISABLED_ChargesAndStopsInsideTheSave)
{
    if (!runDayChild())
        GTEST_SKIP() << "started by ReconcileDayTest only";
}

} // namespace
} // namespace his::test
