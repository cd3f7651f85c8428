#pragma once

#include "ScriptedAnswers.h"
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

// Every engine test: the process-wide values of every registered subsystem at their defaults,
// its own workstation folder, a fixed clock with manual timers and scripted
// answers (`ask`) for the questions an engine puts, also those put through his::operatorAsk();
// at its end none left and none unexpected.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Where the rules' own questions land (his::operatorAsk): `ask` here, the dialogs in a window test.
    virtual ScriptedAnswers& answers() { return ask; }

    ScriptedAnswers ask;
    FixedClock fixedClock{QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0))};
    std::unique_ptr<ManualTimers> manualTimers;
    QTemporaryDir workstationDir;
};

// The fresh database of a test: emptied before it, the program's "His_DB" connection open, the
// server clock fixed, and no save left open at its end.
class TestDbScope {
public:
    void open(const Clock& clock);
    void close();
    db::Connection& db() { return db::connection(QStringLiteral("His_DB")); }

private:
    db::Connection* m_db = nullptr;
};

class EngineDbTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;
    db::Connection& db() { return m_scope.db(); }

private:
    TestDbScope m_scope;
};

} // namespace his::test
