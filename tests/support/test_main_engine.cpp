/*
 * Runs the test binary: it leaves early when PostgreSQL is asked for without a cluster, otherwise
 * registers the subsystems and runs the tests.
 */
#include "EngineFixtures.h"
#include "Subsystems.h"
#include "platform/registry/Registry.h"
#include "server/register.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <cstdio>

int main(int argc, char** argv)
{
    if (his::test::backendUnderTest() == his::db::Backend::Postgres && !his::test::PgServer::fromEnvironment()) {
        std::fputs("PostgreSQL tests need the cluster of scripts/test (HIS_PG_PORT); skipped.\n", stderr);
        return 77;
    }
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("his-outpatient-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    his::server::registerSubsystem(his::registry());
    his::test::registerSubsystems(his::registry());
    const int rc = RUN_ALL_TESTS();
    // Done while the application object still exists, as it is destroyed when main returns.
    his::test::releaseDatabase();
    return rc;
}
