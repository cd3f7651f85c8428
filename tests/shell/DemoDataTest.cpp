/*
 * Starts a workstation from its default files and logs demo operators in against the seeded
 * database. login() hands LoginUser a callback that connects through the data module, and returns
 * the operator's number or a verify code. The tests cover the two logged connection steps, the
 * password upgrade and a second start on the same folder.
 */
#include "support/Fixtures.h"
#include "demo/DemoDatabase.h"
#include "widgets/ui/Authentication.h"
#include "shell/ui/DataModule.h"
#include "demo/shell/DemoData.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "demo/shell/DemoData.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "platform/core/Workstation.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::shell;
using namespace his::widgets;

namespace {

// A workstation as the program first makes it: default Login.INI and aliases.ini, the embedded
// demo database built and seeded.
class DemoWorkstation : public test::AppTest {
protected:
    // The order matters: the defaults must exist before the INI is read, and the database must be
    // built before a data module connects to it.
    void SetUp() override
    {
        AppTest::SetUp();
        workstation::writeDefaults(workstationDir.path());
        session::ReadLoginIni();
        demo::prepareDemoDatabase(workstationDir.path(), seedDemoData);
        dm = std::make_unique<TfrmDB>();
    }
    void TearDown() override
    {
        // Releases the data module, and the connection it holds, before the base fixture is torn
        // down.
        dm.reset();
        AppTest::TearDown();
    }
    int login(const QString& user, const QString& password)
    {
        // LoginUser passes user then password, but ConnectDatabase takes the password first, so
        // the lambda swaps them.
        return LoginUser([this](const QString& u, const QString& p) { return dm->ConnectDatabase(p, u, session::appTitle(), session::gSystemCode); },
                         session::gSystemCode, user, password, NameSource::Typed);
    }
    std::unique_ptr<TfrmDB> dm;
};

TEST_F(DemoWorkstation, TheReadmeOperatorsLogInThroughTheTwoSteps)
{
    EXPECT_NE(session::gServerName, session::gQueryServerName);   // no query-database warning on the demo
    EXPECT_EQ(login(QStringLiteral("1001"), QStringLiteral("1234")), 1001);
    EXPECT_EQ(dm->DBHis().queryValue(QStringLiteral("SELECT COUNT(*) FROM XT_XTLJ00")).toInt(), 2);
    // A wrong password after a good login must also drop the connection that was open.
    EXPECT_EQ(login(QStringLiteral("1002"), QStringLiteral("wrong")), verify::WrongPassword);
    EXPECT_FALSE(dm->isConnected());
}

TEST_F(DemoWorkstation, TheLegacyOperatorMovesToTheHashAtTheFirstLogin)
{
    // One answer is queued, for the upgrade box at the first login. Afterwards YHKL00 must be
    // filled.
    dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(login(QStringLiteral("2001"), QStringLiteral("1111")), 2001);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("算法升级"));
    EXPECT_FALSE(dm->DBHis().queryValue(QStringLiteral("SELECT YHKL00 FROM BM_YGBM00 WHERE YGBH00 = 2001")).toString().isEmpty());
    EXPECT_EQ(login(QStringLiteral("2001"), QStringLiteral("1111")), 2001);   // no second box
}

TEST_F(DemoWorkstation, ASecondStartKeepsTheDemoDatabase)
{
    // A second start finds the database current and leaves the operators' changes alone.
    EXPECT_EQ(login(QStringLiteral("1001"), QStringLiteral("1234")), 1001);
    dm.reset();
    // The seeding callback fails the test if it is called at all, which proves the existing data
    // was kept.
    demo::prepareDemoDatabase(workstationDir.path(), [](db::Connection&) { FAIL() << "seeded twice"; });
}

} // namespace
