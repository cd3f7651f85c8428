#include "Fixtures.h"

#include "platform/ui/Guard.h"

namespace his::test {

void AppTest::SetUp()
{
    EngineTest::SetUp();
    ui::setDialogService(&dialogs);
    ui::setErrorPresenter(nullptr);
    // The rules' own warnings show as the program shows them, through the dialog service.
    setOperatorAsk(programAsk() ? nullptr : &m_dialogAsk);
}

void AppTest::TearDown()
{
    EXPECT_EQ(dialogs.unexpected(), 0) << "a dialog showed that the test did not expect";
    EXPECT_EQ(dialogs.pending(), 0) << "scripted dialog answers were left unused";
    ui::setDialogService(nullptr);
    EngineTest::TearDown();
}

void DbTest::SetUp()
{
    AppTest::SetUp();
    m_scope.open(fixedClock);
}

void DbTest::TearDown()
{
    m_scope.close();
    AppTest::TearDown();
}

} // namespace his::test
