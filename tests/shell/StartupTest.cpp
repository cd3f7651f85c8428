#include "ShellFixture.h"
#include "shell/Authentication.h"
#include "shell/Globals.h"
#include "shell/Parameter.h"
#include "shell/Startup.h"

#include <QDialog>
#include <QLineEdit>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

using namespace his;
using namespace his::shell;

namespace {

class Startup : public test::ConnectedWorkstation {
protected:
    void SetUp() override
    {
        ConnectedWorkstation::SetUp();
        gLoginSucceeded = false;
        resetLoginValues();
        gParameter.reset();
    }
    void TearDown() override
    {
        gParameter.reset();
        ConnectedWorkstation::TearDown();
    }
    QString lockPath() const { return workstationDir.filePath(appTitle() + QStringLiteral(".lock")); }
    StartupSteps steps()
    {
        StartupSteps s;
        s.login = [this] { loginRan = true; };
        return s;
    }
    bool loginRan = false;
};

TEST_F(Startup, ASecondInstanceIsTurnedAwayBeforeTheLogin)
{
    QLockFile running(lockPath());
    ASSERT_TRUE(running.tryLock(0));
    dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(RunApplication(steps()), 0);
    EXPECT_FALSE(loginRan);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("注意"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("应用程序正在运行!"));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Information);
}

TEST_F(Startup, ASecondInstanceMayRunWhenTheWorkstationAllowsIt)
{
    write(QStringLiteral("Login.INI"), "[MAIN]\r\nSERVERNAME=TESTDB\r\nUSERNAME=HIS_MZSF_01\r\n[OTHER]\r\nSFDXTYX=Y\r\n");
    QLockFile running(lockPath());
    ASSERT_TRUE(running.tryLock(0));
    EXPECT_EQ(RunApplication(steps()), 0);
    EXPECT_TRUE(loginRan);
}

TEST_F(Startup, ABadSettingEndsTheStartUpInTheErrorForm)
{
    write(QStringLiteral("Login.INI"), "[ICK]\r\nYB96=x\r\n");
    QString caption, shortText;
    dialogs.drive([&](QDialog& d) {
        caption = d.windowTitle();
        shortText = d.findChild<QPlainTextEdit*>(QStringLiteral("MemoMsg"))->toPlainText();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(RunApplication(steps()), 1);
    EXPECT_FALSE(loginRan);
    EXPECT_EQ(caption, QStringLiteral("错误"));
    EXPECT_TRUE(shortText.startsWith(QStringLiteral("初始化失败！"))) << shortText.toStdString();
}

} // namespace
