#include "Road.h"

#include "platform/core/Workstation.h"
#include "session/LoginValues.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>

namespace his::test {
namespace {

using Login = Road;

// A wrong password is answered in the window; the retry replaces the old texts because the
// window selects them, and the operator gets in.
TEST_F(Login, AWrongPasswordIsAnsweredAndTheRetryGetsIn)
{
    QStringList menus;
    const int rc = start(
        [](QDialog& login) {
            // The title shows once: its shadow lies under it, not on a line of its own.
            auto* title = child<QLabel>(&login, "Label6");
            auto* shadow = child<QLabel>(&login, "Label5");
            ASSERT_TRUE(title && shadow);
            EXPECT_EQ(shadow->geometry(), title->geometry());
            loginAs(QStringLiteral("1001"), QStringLiteral("9999"))(login);
            ASSERT_TRUE(login.isVisible());
            auto* label = child<QLabel>(&login, "Label8");
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text(), QStringLiteral("密码错误！"));
            // Typed over the selected text, never appended to it.
            loginAs(QStringLiteral("1001"), QStringLiteral("1234"))(login);
        },
        [&] {
            auto* main = qobject_cast<QMainWindow*>(mainWindow());
            ASSERT_TRUE(main);
            EXPECT_TRUE(main->isMaximized());
            // The program's own icon on its title bars, not the toolkit's.
            EXPECT_FALSE(main->windowIcon().isNull());
            EXPECT_EQ(main->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
            for (QAction* a : main->menuBar()->actions())
                menus << a->text();
        });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(session::gOperatorId, 1001);
    EXPECT_FALSE(menus.isEmpty());
}

TEST_F(Login, TheSixthWrongPasswordEndsTheProgram)
{
    bool walked = false;
    expectWalk = false;
    start(
        [this](QDialog& login) {
            for (int i = 0; i < 6 && login.isVisible(); ++i) {
                if (i == 5)
                    answer(ui::Answer::Ok);
                loginAs(QStringLiteral("1001"), QStringLiteral("999") + QString::number(i))(login);
            }
        },
        [&] { walked = true; });
    EXPECT_FALSE(walked);
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(messages().last().section(QLatin1Char('|'), 1), QStringLiteral("五次登录不成功,退出系统!"));
}

// Ctrl+F1 locks the workstation; a wrong password keeps it locked, the right one unlocks.
TEST_F(Login, LockAndUnlockByKeys)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        nextModal([&](QDialog& lock) {
            EXPECT_EQ(lock.objectName(), QStringLiteral("frmLogout"));
            auto* password = child<QLineEdit>(&lock, "edtPasswd");
            ASSERT_TRUE(password);
            EXPECT_EQ(focused(), password);
            answer(ui::Answer::Ok);
            typeText(QStringLiteral("1111"));
            press(Qt::Key_Return);
            EXPECT_TRUE(lock.isVisible()) << "a wrong password unlocked";
            EXPECT_EQ(messages().last(), QStringLiteral("岚舟门诊收费管理台|密码错误！"));
            // The badge stays fixed and the retry goes into the masked password field.
            auto* user = child<QLineEdit>(&lock, "edtUser");
            ASSERT_TRUE(user);
            EXPECT_TRUE(user->isReadOnly());
            EXPECT_EQ(user->text(), QStringLiteral("1001"));
            EXPECT_EQ(focused(), password);
            EXPECT_EQ(password->echoMode(), QLineEdit::Password);
            typeText(QStringLiteral("1234"));
            EXPECT_EQ(user->text(), QStringLiteral("1001"));
            EXPECT_EQ(password->text(), QStringLiteral("1234")) << "the wrong password was not replaced";
            press(Qt::Key_Return);
            if (QWidget* f = focused(); f && f->objectName() == QLatin1String("cmbDept"))
                press(Qt::Key_Return);
        });
        mainWindow()->activateWindow();
        press(Qt::Key_F1, Qt::ControlModifier);
        EXPECT_TRUE(mainWindow()->isVisible());
    });
}

// A fresh workstation folder gets the default Login.INI; the insurance exchange folder it names
// is there, so the login goes on to the main window without the insurance question.
TEST_F(Login, AFreshWorkstationFolderHasTheFoldersItsIniNames)
{
    QFile::remove(workstationDir.filePath(QStringLiteral("Login.INI")));
    workstation::writeDefaults(workstationDir.path());
    QFile ini(workstationDir.filePath(QStringLiteral("Login.INI")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QByteArray text = ini.readAll();
    ini.close();
    ASSERT_TRUE(text.contains("DIR=ybjk"));
    // The test database instead of the demo's file.
    text.replace("SERVERNAME=HISDEMO", "SERVERNAME=TESTDB\r\nUSERNAME=HIS_MZSF_01");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text);
    ini.close();
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        EXPECT_TRUE(QDir(workstationDir.filePath(QStringLiteral("ybjk"))).exists());
        EXPECT_TRUE(messages().filter(QStringLiteral("医保未设置")).isEmpty()) << messages().join(u'\n').toStdString();
        // On to the fee window as a cashier goes: F5, the visit's number, Enter.
        EXPECT_TRUE(feeWindowOnVisit(QStringLiteral("202612140005")));
    });
}

} // namespace
} // namespace his::test
