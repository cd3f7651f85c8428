#pragma once

#include "EngineFixtures.h"
#include "ScriptedDialogs.h"

namespace his::test {

// Every window test: an engine test whose dialog service is scripted too (`dialogs`: the
// program's message boxes, input boxes and modal dialogs).
class AppTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;
    ScriptedAnswers& answers() override { return dialogs; }

    ScriptedDialogs dialogs;

private:
    ui::DialogAsk m_dialogAsk;   // where no shell installed the program's
};

// Adds a fresh database (see TestDbScope).
class DbTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The program's working connection as it stands (a test that logs in replaces it).
    db::Connection& db() { return m_scope.db(); }

private:
    TestDbScope m_scope;
};

} // namespace his::test
