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

// Types into the one-line input box and confirms it.
test::ScriptedDialogs::ModalDriver typeAndConfirm(const QString& text)
{
    return [text](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("edtInput"))->setText(text);
        d.findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
        return d.result();
    };
}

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

TEST_F(Startup, TheStandInLogsInThroughTheTwoStepConnection)
{
    {
        db::SaveScope save(db());
        db().exec(QStringLiteral("INSERT INTO XT_YYXT00 (XTDM00, DLFS00, MMXSF0) VALUES ('4', '0', '1')"));
        db().exec(QStringLiteral("UPDATE BM_YGBM00 SET YHKL00 = :h WHERE YGBH00 = 7"),
                  {{QStringLiteral("h"), HashPassword(7, QStringLiteral("pw"))}});
        db().exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_X', 'Y', '4')"));
        save.commit();
    }
    dialogs.drive(typeAndConfirm(QStringLiteral("a1001"))).drive(typeAndConfirm(QStringLiteral("wrong")))
        .answer(ui::Answer::Ok)
        .drive(typeAndConfirm(QStringLiteral("a1001"))).drive(typeAndConfirm(QStringLiteral("pw")));
    StartupSteps s;
    s.login = RunLoginStandIn;
    bool shown = false;
    s.mainWindow = [&] { shown = true; return std::make_unique<QWidget>(); };
    s.runLoop = [] { return 0; };
    EXPECT_EQ(RunApplication(s), 0);
    EXPECT_TRUE(gLoginSucceeded);
    EXPECT_TRUE(shown);
    EXPECT_EQ(gOperatorId, 7);
    ASSERT_TRUE(gParameter);
    EXPECT_EQ(gParameter->GetCS(QStringLiteral("sf_x")), "Y");
    EXPECT_EQ(dialogs.shown()[2].text, QStringLiteral("密码错误！"));
    // The data module closed "His_DB" as the program ended: count through the owner.
    EXPECT_EQ(test::database().owner().queryValue(QStringLiteral("SELECT COUNT(*) FROM XT_XTLJ00")).toInt(), 4);
}

} // namespace
