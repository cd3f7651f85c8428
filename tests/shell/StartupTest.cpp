/*
 * Runs RunApplication against the test workstation with some of its stages replaced through
 * StartupSteps, and checks the exit code, the dialogs shown and how far the start got. The
 * replaced steps note their call in loginRan and loopRan, so a flag still false proves that the
 * start ended earlier. Dialog answers and handlers are queued before RunApplication is called,
 * because the dialogs open inside that call. The log, the busy timeout and gLoginSucceeded outlive
 * a single test, so the fixture resets them.
 */
#include "ShellFixture.h"
#include "widgets/ui/Authentication.h"
#include "session/LoginValues.h"
#include "shell/engine/RequiredRows.h"
#include "session/LoginValues.h"
#include "shell/engine/RequiredRows.h"
#include "session/Installation.h"
#include "session/Parameter.h"
#include "shell/ui/Startup.h"
#include "shell/ui/TfrmMain.h"
#include "platform/core/Log.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QLineEdit>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

using namespace his;
using namespace his::shell;
using namespace his::widgets;

namespace {

class Startup : public test::ConnectedWorkstation {
protected:
    void SetUp() override
    {
        ConnectedWorkstation::SetUp();
        // One test sets this global to true, and a later start must not take that login for its
        // own.
        gLoginSucceeded = false;
    }
    void TearDown() override
    {
        log::uninstall();
        db::setBusyTimeoutMs(db::DefaultBusyTimeoutMs);
        ConnectedWorkstation::TearDown();
    }
    // The message loop as the program runs it; should it start, it ends itself at once.
    int runLoop()
    {
        loopRan = true;
        // exit() has no effect before the loop runs, so it is posted as a zero timer that fires
        // inside exec(). The 7 cannot be mistaken for the 0 or 1 the tests expect.
        QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
        return QApplication::exec();
    }
    QStringList logLines() const
    {
        QFile f(workstationDir.filePath(QStringLiteral("his.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QString lockPath() const { return workstationDir.filePath(session::appTitle() + QStringLiteral(".lock")); }
    // Replaces the login alone, with one that notes its call and leaves gLoginSucceeded false;
    // RunApplication then returns 0 without a main window being supplied.
    StartupSteps steps()
    {
        StartupSteps s;
        s.login = [this] { loginRan = true; };
        return s;
    }
    bool loginRan = false;
    bool loopRan = false;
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
    // write() replaces the whole file, so [MAIN] is repeated beside the new switch. The lock is
    // held below as in the test before, so the login is reached because of SFDXTYX=Y.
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

TEST_F(Startup, ARefusedFirstShowingOfTheMainWindowEndsTheProgramWithoutItsLoop)
{
    {
        // The seeded rows lose one trigger entry, and this is committed before the start so that
        // the main window finds the gap.
        db::SaveScope save(db());
        seedRequiredDictionaries(db());
        seedCommandModules(db());
        db().exec(QStringLiteral("DELETE FROM USER_TRIGGERS WHERE TRIGGER_NAME = 'TR_SF_SF_BRDB00_UPDATE'"));
        save.commit();
    }
    StartupSteps s;
    // Leaves the session as a successful login would: operator 7 is the fixture's A1001, and
    // gLoginSucceeded lets the start go on to the main window.
    s.login = [this] {
        session::gOperatorId = 7;
        session::gOperatorName = QStringLiteral("张敏");
        session::gHospitalShortName = QStringLiteral("岚舟一院");
        session::gParameter = std::make_unique<session::Tparameter>(db(), session::gSystemCode);
        gLoginSucceeded = true;
    };
    s.mainWindow = [] { return std::make_unique<TfrmMain>(); };
    s.runLoop = [this] { return runLoop(); };
    // A small screen brings one more dialog first, so its answer is queued ahead of the handler
    // below. 1024 by 768 queues nothing, 800 by 599 does.
    if ((QGuiApplication::primaryScreen()->size().width() < 800 || QGuiApplication::primaryScreen()->size().height() < 600))
        dialogs.answer(ui::Answer::Ok);   // the resolution warning
    QString caption;
    dialogs.drive([&](QDialog& d) {
        caption = d.windowTitle();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(RunApplication(s), 1);
    EXPECT_EQ(caption, QStringLiteral("数据库不完整"));
    EXPECT_TRUE(gTerminateRequested);
    EXPECT_FALSE(loopRan);
}

TEST_F(Startup, ABusyDatabaseAtStartIsReportedInTheDatabasesWordsWithoutTheStatement)
{
    if (test::backendUnderTest() != db::Backend::Sqlite)
        GTEST_SKIP() << "only the embedded file is locked whole by a writer";
    test::HeldWriteLock held;
    StartupSteps s = steps();
    // A start-up step that writes, as the preparation of the embedded database does.
    s.afterSettings = [] {
        // The scope needs no statement to meet the held lock, because it is opened on a second
        // connection.
        auto setup = test::database().connect(QStringLiteral("Setup"));
        db::SaveScope save(*setup);
        save.commit();
    };
    QString shortText;
    dialogs.drive([&](QDialog& d) {
        shortText = d.findChild<QPlainTextEdit*>(QStringLiteral("MemoMsg"))->toPlainText();
        return int(QDialog::Rejected);
    });
    const int rc = RunApplication(s);
    held.release();
    EXPECT_EQ(rc, 1);
    EXPECT_FALSE(loginRan);
    // The whole text is compared, not just its start, which proves that no SQL follows the
    // message.
    EXPECT_EQ(shortText, QStringLiteral("初始化失败！ORA-00054: 资源正忙, 但指定以 NOWAIT 方式获取资源, 或者超时失效"));
}

TEST_F(Startup, AMissingInstallationFileIsLoggedAsAWarning)
{
    log::install(workstationDir.path());
    EXPECT_EQ(RunApplication(steps()), 0);
    const QStringList missing = logLines().filter(QLatin1String(InstallationFileName));
    ASSERT_EQ(missing.size(), 1) << logLines().join(u'\n').toStdString();
    EXPECT_TRUE(missing.first().contains(QStringLiteral(" warning his.app: "))) << missing.first().toStdString();
    EXPECT_TRUE(missing.first().contains(QStringLiteral("built-in"))) << missing.first().toStdString();

    // With the installation's own file nothing is said.
    write(QString::fromLatin1(InstallationFileName), "[Passwords]\r\n");
    EXPECT_EQ(RunApplication(steps()), 0);
    // The log still holds the first run's line, so a count of 1 means the second run added none.
    EXPECT_EQ(logLines().filter(QLatin1String(InstallationFileName)).size(), 1);
}

} // namespace
