#pragma once

#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "platform/core/Clock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace his::test {

// The process's one test database on the backend under test (HIS_TEST_BACKEND).
TestDatabase& database();
// Closes the program's connections and drops the test database (end of the process).
void releaseDatabase();

// Every test: its own workstation folder, a fixed clock with manual timers, scripted dialogs;
// at its end no dialog left unanswered and none unexpected.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptedDialogs dialogs;
    FixedClock fixedClock{QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0))};
    std::unique_ptr<ManualTimers> manualTimers;
    QTemporaryDir workstationDir;
};

// Adds a fresh database: emptied before the test, the program's "His_DB" connection open,
// the server clock fixed, and no save left open at its end.
class DbTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The program's working connection as it stands (a test that logs in replaces it).
    db::Connection& db() { return db::connection(QStringLiteral("His_DB")); }

private:
    db::Connection* m_db = nullptr;
};

} // namespace his::test
