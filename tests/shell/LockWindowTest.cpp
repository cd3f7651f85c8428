/*
 * Runs the main window and its lock window against a seeded database, with scripted dialogs,
 * manual timers and a fake card reader. SetUp puts one operator into the session globals and
 * writes his log row. A test then opens the main window, queues a script for the lock window and
 * the answers to the message boxes in the order they will appear, and finally triggers the lock.
 * That call returns after the script has ended, so states from the locked phase are copied into
 * locals inside the script. Afterwards the globals, log rows and child windows are compared.
 */
#include "ShellFixture.h"
#include "shell/ui/CashierWindow.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "shell/engine/RequiredRows.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "shell/engine/RequiredRows.h"
#include "shell/ui/LoginLog.h"
#include "session/Parameter.h"
#include "shell/ui/ShellRoutines.h"
#include "shell/ui/Startup.h"
#include "shell/ui/TfrmLogout.h"
#include "shell/ui/TfrmMain.h"
#include "platform/db/StoredProc.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace his;
using namespace his::shell;
using namespace his::widgets;

namespace {

// A child window whose own close check may refuse.
class CheckedChild : public QWidget, public ChildCloseCheck {
public:
    bool FormCloseQuery() override
    {
        ++asked;
        return allow;
    }
    bool allow = true;
    // Lets a test prove that the window was asked once and not repeatedly.
    int asked = 0;
};

// Operator A1001 (no. 7, password "pw", department 101, the registration menu) is logged in;
// B2002 (no. 8, password "pb", department 102, the fee menu) may take the workstation.
class LockWindow : public test::ConnectedWorkstation {
protected:
    // Builds the state a finished login would leave, without showing a login window: dictionaries,
    // command modules, rights and operators are committed first, then the globals are set and the
    // log row is written.
    void SetUp() override
    {
        ConnectedWorkstation::SetUp();
        resetLoginLogValues();
        resetCashierWindowValues();
        gLoginSucceeded = true;
        session::gLoginType = QStringLiteral("0");
        session::gErrorDisplayMode = QStringLiteral("0");
        session::gSystemCode = QStringLiteral("4");
        db::SaveScope save(db());
        seedRequiredDictionaries(db());
        seedCommandModules(db());
        seedRightsGroup(db(), QStringLiteral("02"), {QStringLiteral("挂号(&V)")});
        seedRightsGroup(db(), QStringLiteral("03"), {QStringLiteral("费用管理(&L)")});
        test::seedTwoDesks(db());
        // Gives operator 7 the registration group and operator 8 the fee group. The menu checks
        // rely on the two sharing no command.
        db().exec(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (7, '02'), (8, '03')"));
        save.commit();

        session::gOperatorId = 7;
        session::gOperatorBadgeNo = QStringLiteral("A1001");
        session::gOperatorName = QStringLiteral("张敏");
        session::gDepartmentId = 101;
        session::gDepartmentName = QStringLiteral("门诊收费处");
        session::gHospitalShortName = QStringLiteral("岚舟一院");
        session::gWorkstationName = QStringLiteral("SFC-01");
        // Writing the log can bring up the site function box, so its answer has to be queued
        // beforehand.
        expectSiteFunctionBox();
        ASSERT_TRUE(WriteLoginLog());
        // Kept because the next login puts its own row number into the global.
        firstRow = session::gLoginLogRowNo;
    }
    void TearDown() override
    {
        // The refusal applies to the whole database and would outlast this test, so it is undone
        // here even if a failed assertion ended the test early.
        if (connectionsRefused)
            allowConnections(true);
        // Destroyed before the reader, the login values and the connection that the window may
        // still use.
        window.reset();
        session::setStaffCardReader(nullptr);
        gLoginSucceeded = false;
        resetLoginLogValues();
        resetCashierWindowValues();
        ConnectedWorkstation::TearDown();
    }
    // Without the procedure SF_SF_GETYYID00 a login shows one extra box. Tests call this once per
    // login expected to succeed, at the place in the answer queue where that box will appear.
    void expectSiteFunctionBox()
    {
        if (!db::findProcedure(QStringLiteral("SF_SF_GETYYID00")))
            dialogs.answer(ui::Answer::Ok);
    }
    // Every preparation of the session warns about a screen smaller than 800 by 600.
    void answerResolutionWarning()
    {
        if ((QGuiApplication::primaryScreen()->size().width() < 800 || QGuiApplication::primaryScreen()->size().height() < 600))
            dialogs.answer(ui::Answer::Ok);
    }
    // Sets up the parameters before the window is built, and queues the resolution warning because
    // building the window prepares the session. The returned reference is valid until the fixture
    // resets the window.
    TfrmMain& open()
    {
        session::gParameter = std::make_unique<session::Tparameter>(db(), session::gSystemCode);
        answerResolutionWarning();
        window = std::make_unique<TfrmMain>();
        window->show();
        return *window;
    }
    static void enter(QWidget* w)
    {
        QTest::keyClick(w, Qt::Key_Return);
        QCoreApplication::processEvents();   // the submit the window sends itself
    }
    // Scripts the lock window: `act` drives it once it shows.
    void driveLock(std::function<void(TfrmLogout&)> act)
    {
        // The script is stored and runs later, when the modal lock window opens. It is copied in,
        // but the locals it captures by reference belong to the test, which is still waiting in
        // the call that opened the lock.
        dialogs.drive([this, act](QDialog& d) {
            auto& lock = dynamic_cast<TfrmLogout&>(d);
            lock.show();
            // Recorded before the script runs, because pressing btnZX changes the title.
            shownMode = lock.mode();
            shownTitle = lock.windowTitle();
            act(lock);
            // Lets a submit that was posted by the script finish before the result is read.
            QCoreApplication::processEvents();
            return lock.result();
        });
    }
    // Enter makes the window submit through a posted event, which enter() processes, so the
    // outcome can be checked right after this call.
    void unlockAs(TfrmLogout& lock, const QString& password)
    {
        lock.edtPasswd->setText(password);
        enter(lock.edtPasswd);
    }
    // Sorted by row number: index 0 is the login written in SetUp and index 1 the one that
    // followed.
    db::ResultSet logRows() { return db().query(QStringLiteral("SELECT * FROM XT_XTRZ00 ORDER BY LSH000")); }
    QWidget* openChild(const QString& name, QWidget* child = nullptr)
    {
        if (!child)
            child = new QWidget;
        // The name is what IsChildFormOpen() is asked for later, so it is set before the window is
        // shown.
        child->setObjectName(name);
        window->showChild(child);
        return child;
    }

    // Where a check of the unlock reads a table that is away, its query fails.
    void renameTable(const QString& from, const QString& to)
    {
        // Renamed and committed on the owner's connection, so that the program's own connection
        // finds the table gone.
        db::Connection& owner = test::database().owner();
        db::SaveScope save(owner);
        owner.execDdl(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(from, to));
        save.commit();
    }
    // The server ends the program's session; another session of the same role does it here.
    void killSession(db::Connection& other)
    {
        // PostgreSQL waits up to 10000 ms for the session to end and then returns true. Without
        // the wait, the next step could still meet a live session.
        ASSERT_TRUE(other.queryValue(QStringLiteral("SELECT pg_terminate_backend(CAST(:pid AS INTEGER), 10000)"),
                                     {{QStringLiteral("pid"), db().sessionInfo().sid}}).toInt());
    }
    // The server stays away for the program: it refuses new sessions of the database.
    void allowConnections(bool allowed)
    {
        // Revoking the right stops new sessions but leaves existing ones running. A lasting loss
        // therefore needs killSession() as well.
        db::Connection& owner = test::database().owner();
        db::SaveScope save(owner);
        const QString database = test::database().programParams().alias.database;
        owner.execDdl((allowed ? QStringLiteral("GRANT CONNECT ON DATABASE %1 TO PUBLIC")
                               : QStringLiteral("REVOKE CONNECT ON DATABASE %1 FROM PUBLIC")).arg(database));
        save.commit();
        // Set after the commit, so TearDown restores the right just when it was really taken away.
        connectionsRefused = !allowed;
    }
    QStringList textsShown() const
    {
        QStringList texts;
        for (const test::ShownDialog& d : dialogs.shown())
            texts << d.text;
        return texts;
    }

    // Counts modal windows and leaves message boxes out, so the answers to boxes do not disturb a
    // count of lock windows.
    int modalsShown() const
    {
        return int(std::count_if(dialogs.shown().begin(), dialogs.shown().end(),
                                 [](const test::ShownDialog& d) { return d.kind == test::ShownDialog::Kind::Modal; }));
    }

    std::unique_ptr<TfrmMain> window;
    bool connectionsRefused = false;
    qint64 firstRow = 0;
    // Stays -1 if no lock window was ever driven, which makes the mode checks fail instead of
    // passing by chance.
    int shownMode = -1;
    QString shownTitle;
};

// Unlocking counts as a new login in the log: the first row gets its exit date and a second, open
// row is written for the same operator. The child window survives, unlike after a change of
// operator or a new login.
TEST_F(LockWindow, TheSameOperatorUnlocksAndKeepsHisWindows)
{
    TfrmMain& w = open();
    openChild(QStringLiteral("frmWork"));
    driveLock([&](TfrmLogout& lock) {
        EXPECT_TRUE(lock.edtUser->isReadOnly());
        EXPECT_EQ(lock.edtUser->text(), QStringLiteral("A1001"));
        EXPECT_FALSE(lock.btnExit->isEnabled());
        EXPECT_FALSE(lock.cmbDept->isEnabled());
        EXPECT_EQ(lock.btnOK->text(), QStringLiteral("解锁(&Y)"));
        unlockAs(lock, QStringLiteral("pw"));
    });
    // Queued before the command runs, because runSpecial() does not return until the lock window
    // has closed.
    expectSiteFunctionBox();
    w.runSpecial(*findCommand(QStringLiteral("Action_XT_lock00")));

    EXPECT_EQ(shownMode, TfrmLogout::Lock);
    EXPECT_EQ(shownTitle, QStringLiteral("该系统被张敏锁定"));
    EXPECT_TRUE(gLoginSucceeded);
    EXPECT_EQ(session::gOperatorId, 7);
    EXPECT_TRUE(w.IsChildFormOpen(QStringLiteral("frmWork")));
    const db::ResultSet rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].integer(u"LSH000"), firstRow);
    EXPECT_EQ(rows[0].str(u"TCRQ00"), QStringLiteral("20261214"));
    EXPECT_EQ(rows[1].integer(u"YGBH00"), 7);
    EXPECT_TRUE(rows[1].str(u"TCRQ00").isEmpty());
    // The global must point at the new row, or the next exit date would go to the row that is
    // already closed.
    EXPECT_EQ(session::gLoginLogRowNo, rows[1].integer(u"LSH000"));
}

TEST_F(LockWindow, AnotherOperatorGetsHisOwnMenuValuesAndSessionAndThePreviousWindowsClose)
{
    TfrmMain& w = open();
    // The two children differ in one point: this one refuses to close, the other has no check of
    // its own and closes.
    auto* refusing = new CheckedChild;
    refusing->allow = false;
    openChild(QStringLiteral("frmRefusing"), refusing);
    openChild(QStringLiteral("frmWork"));
    // Fixes the starting rights, so that the reversed checks after the change prove that the menu
    // was computed again.
    ASSERT_TRUE(w.action(QStringLiteral("Action_GH_GH00"))->isEnabled());
    ASSERT_FALSE(w.action(QStringLiteral("Action_FY_SFDJ"))->isEnabled());
    driveLock([&](TfrmLogout& lock) {
        // Turns the lock into a change of operator: the title changes, and the user and department
        // fields can be edited.
        lock.btnZX->click();
        EXPECT_EQ(lock.windowTitle(), QStringLiteral("注销"));
        EXPECT_FALSE(lock.edtUser->isReadOnly());
        EXPECT_TRUE(lock.cmbDept->isEnabled());
        // Typed in lower case on purpose; the session must end up with the badge as stored,
        // "B2002".
        lock.edtUser->setText(QStringLiteral("b2002"));
        enter(lock.edtUser);
        unlockAs(lock, QStringLiteral("pb"));
    });
    expectSiteFunctionBox();
    // A change of operator prepares the session again, which repeats the resolution warning. The
    // plain unlock in the test above does not bring it up.
    answerResolutionWarning();
    w.runSpecial(*findCommand(QStringLiteral("Action_XT_lock00")));

    EXPECT_EQ(session::gOperatorId, 8);
    EXPECT_EQ(session::gOperatorName, QStringLiteral("李强"));
    EXPECT_EQ(session::gOperatorBadgeNo, QStringLiteral("B2002"));
    EXPECT_EQ(session::gDepartmentId, 102);
    EXPECT_EQ(gLoginSnapshot.operatorId, 8);
    EXPECT_EQ(gLoginSnapshot.departmentName, QStringLiteral("急诊收费处"));
    EXPECT_EQ(session::gLoginUserName, QStringLiteral("B2002"));
    // His own rights and status; the previous operator's windows are asked and close, except one
    // whose close check refuses (its unsaved work is not dropped unasked).
    EXPECT_FALSE(w.action(QStringLiteral("Action_GH_GH00"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("Action_FY_SFDJ"))->isEnabled());
    EXPECT_EQ(w.statusPanel(0)->text(), QStringLiteral("李强"));
    EXPECT_EQ(w.statusPanel(1)->text(), QStringLiteral("急诊收费处"));
    EXPECT_EQ(refusing->asked, 1);
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(w.mdiArea()->subWindowList().first()->widget(), refusing);
    const db::ResultSet rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].integer(u"YGBH00"), 7);
    EXPECT_EQ(rows[0].str(u"TCRQ00"), QStringLiteral("20261214"));
    EXPECT_EQ(rows[1].integer(u"YGBH00"), 8);
    EXPECT_EQ(rows[1].integer(u"DLKS00"), 102);
    EXPECT_TRUE(rows[1].str(u"TCRQ00").isEmpty());
}

// Neither close() nor reject() may end the lock: it has to stay visible with result 0. The
// accepted password counts as an attempt too, hence 2.
TEST_F(LockWindow, AWrongPasswordIsRefusedAndTheWindowCannotBeLeft)
{
    TfrmMain& w = open();
    bool stillOpen = false;
    int attempts = 0;
    driveLock([&](TfrmLogout& lock) {
        unlockAs(lock, QStringLiteral("nope"));
        lock.close();
        lock.reject();
        stillOpen = lock.isVisible() && lock.result() == 0;
        unlockAs(lock, QStringLiteral("pw"));
        attempts = lock.loginAttempts();
    });
    dialogs.answer(ui::Answer::Ok);   // 密码错误！
    expectSiteFunctionBox();
    w.LockSystem(TfrmLogout::Lock);

    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(attempts, 2);
    const auto& shown = dialogs.shown();
    // Guards the index below, whose unsigned subtraction would wrap around on a shorter list.
    ASSERT_GE(shown.size(), 2u);
    // The password box is the last one if the procedure exists. Otherwise the site function box
    // follows it, and it is the last but one.
    EXPECT_EQ(shown[shown.size() - (db::findProcedure(QStringLiteral("SF_SF_GETYYID00")) ? 1 : 2)].text,
              QStringLiteral("密码错误！"));
    EXPECT_TRUE(gLoginSucceeded);
    EXPECT_EQ(session::gOperatorId, 7);
    EXPECT_EQ(logRows().size(), 2);
}

// Wrong passwords 1 to 5 show the error box. The sixth shows the closing text instead, then asks
// the program to end and hides the main window.
TEST_F(LockWindow, TheSixthPasswordEndsTheProgram)
{
    TfrmMain& w = open();
    driveLock([&](TfrmLogout& lock) {
        for (int i = 0; i < 6; ++i)
            unlockAs(lock, QStringLiteral("nope"));
    });
    for (int i = 0; i < 5; ++i)
        dialogs.answer(ui::Answer::Ok);   // 密码错误！
    dialogs.answer(ui::Answer::Ok);       // 五次登录不成功,退出系统!
    w.LockSystem(TfrmLogout::Lock);

    EXPECT_EQ(dialogs.last().text, QStringLiteral("五次登录不成功,退出系统!"));
    EXPECT_TRUE(gTerminateRequested);
    EXPECT_FALSE(w.isVisible());
    // The program ends with its login closed.
    EXPECT_EQ(logRows()[0].str(u"TCRQ00"), QStringLiteral("20261214"));
}

TEST_F(LockWindow, TheIdleLockFiresAfterTheConfiguredMinutesAndInputRestartsTheCount)
{
    {
        db::SaveScope save(db());
        // The first field, 1, is the number of idle minutes. The row is inserted before the main
        // window opens, since the window takes its limit from it.
        db().exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_XTZDZXSJJG', '1,10', '4')"));
        save.commit();
    }
    TfrmMain& w = open();
    ASSERT_EQ(w.idleLockMinutes(), 1);
    manualTimers->advanceMs(50'000);
    // Sent to a status panel, and the later key to the MDI area, because input to a child widget
    // must restart the count as well. Two stretches of 50 seconds together exceed the minute, so a
    // missed restart would show up as an early lock.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.statusPanel(0), &move);
    EXPECT_EQ(w.idleSeconds(), 0);
    manualTimers->advanceMs(50'000);
    QTest::keyClick(w.mdiArea(), Qt::Key_A);
    manualTimers->advanceMs(61'000);
    // The count stands at 61 and no lock has opened yet, so there is still time to queue the
    // script; the next one-second tick opens it.
    EXPECT_EQ(w.idleSeconds(), 61);
    EXPECT_EQ(modalsShown(), 0);

    int modalsWhileOpen = 0;
    driveLock([&](TfrmLogout& lock) {
        // Further idle ticks and Ctrl+F1 open no second lock window while this one is open.
        EXPECT_TRUE(w.lockWindowOpen());
        // Calls the tick and the lock directly while the first lock is open. Both must return
        // without opening another one; otherwise the modal count would exceed 1.
        w.tmrZDZXTimer();
        w.LockSystem(TfrmLogout::Lock);
        modalsWhileOpen = modalsShown();
        unlockAs(lock, QStringLiteral("pw"));
    });
    expectSiteFunctionBox();
    manualTimers->advanceMs(1'000);
    EXPECT_EQ(shownMode, TfrmLogout::Lock);
    EXPECT_EQ(modalsWhileOpen, 1);
    EXPECT_EQ(logRows().size(), 2);
    // Typing in the lock window was input: the count starts again.
    EXPECT_TRUE(w.idleTimer()->isActive());
    EXPECT_EQ(w.idleSeconds(), 0);
}

// The text before the first comma is trimmed and must be a whole number above zero; -1 means no
// idle lock. "2.5" is not rounded, and ",5" does not fall back to the second field.
TEST(IdleLock, OnlyAWholeNumberAboveZeroInTheFirstFieldTurnsItOn)
{
    struct Case { const char* value; int minutes; };
    const Case cases[] = {{"5,10", 5}, {" 5 ", 5}, {"5", 5}, {"0", -1}, {"-1", -1}, {"abc", -1},
                          {"2.5", -1}, {"", -1}, {",5", -1}, {"x,5", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(IdleLockMinutes(QString::fromLatin1(c.value)), c.minutes) << c.value;
}

// The test clock stands at 09:30:00 and moves with the manual timers, so one second gives
// 09:30:01. Month and day have no leading zero, while the time has two digits throughout.
TEST_F(LockWindow, TheClockPanelShowsTheWorkstationsTime)
{
    TfrmMain& w = open();
    manualTimers->advanceMs(1'000);
    EXPECT_EQ(w.statusPanel(5)->text(), QStringLiteral("2026年12月14日 09:30:01"));
    EXPECT_EQ(ClockPanelText(QDateTime(QDate(2026, 3, 5), QTime(8, 4, 9))), QStringLiteral("2026年3月5日 08:04:09"));
}

TEST_F(LockWindow, HintsGoToTheirPanel)
{
    TfrmMain& w = open();
    QAction* lock = w.action(QStringLiteral("Action_XT_lock00"));
    lock->setStatusTip(QStringLiteral("锁定"));
    // Delivers the hint as Qt does when the mouse is over a menu entry. It must appear in panel 4
    // and leave the operator's name in panel 0 alone.
    lock->showStatusText(&w);
    EXPECT_EQ(w.statusPanel(4)->text(), QStringLiteral("锁定"));
    EXPECT_EQ(w.statusPanel(0)->text(), QStringLiteral("张敏"));
}

// Closes the same window twice. After No, the window, its child and the open log row are
// unchanged; after Yes, the row receives its exit date and time.
TEST_F(LockWindow, ClosingAsksAndNoKeepsEverything)
{
    TfrmMain& w = open();
    openChild(QStringLiteral("frmWork"));
    dialogs.answer(ui::Answer::No);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("退出确认"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("确定退出岚舟门诊收费子台吗?"));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Question);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.IsChildFormOpen(QStringLiteral("frmWork")));
    EXPECT_TRUE(logRows()[0].str(u"TCRQ00").isEmpty());

    dialogs.answer(ui::Answer::Yes);
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(logRows()[0].str(u"TCRQ00"), QStringLiteral("20261214"));
    EXPECT_EQ(logRows()[0].str(u"TCSJ00"), QStringLiteral("09:30:00"));
    EXPECT_EQ(gCashierWindowState, QStringLiteral("3"));
}

// The child's refusal has to end the close before the exit question, for which no answer is
// queued. The log row stays open.
TEST_F(LockWindow, AChildThatRefusesKeepsTheProgramOpenWithoutTheQuestion)
{
    TfrmMain& w = open();
    auto* child = new CheckedChild;
    child->allow = false;
    openChild(QStringLiteral("frmRefusing"), child);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(child->asked, 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(logRows()[0].str(u"TCRQ00").isEmpty());
}

// Here the same operator logs in again, but his child window is closed, which sets this command
// apart from the lock. The session is prepared anew, so the resolution warning is queued once
// more.
TEST_F(LockWindow, ReLoginClosesTheChildrenAndPreparesTheSessionAgain)
{
    TfrmMain& w = open();
    openChild(QStringLiteral("frmWork"));
    driveLock([&](TfrmLogout& lock) {
        EXPECT_FALSE(lock.edtUser->isReadOnly());
        EXPECT_EQ(lock.btnOK->text(), QStringLiteral("确定(&Y)"));
        lock.edtUser->setText(QStringLiteral("A1001"));
        enter(lock.edtUser);
        unlockAs(lock, QStringLiteral("pw"));
    });
    expectSiteFunctionBox();
    answerResolutionWarning();
    w.runSpecial(*findCommand(QStringLiteral("Action_XT_login0")));
    // Deferred deletions would otherwise wait until control returns to an event loop; they are
    // carried out here so that the child is really gone before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shownMode, TfrmLogout::ReLogin);
    EXPECT_FALSE(w.IsChildFormOpen(QStringLiteral("frmWork")));
    EXPECT_EQ(session::gOperatorId, 7);
    EXPECT_EQ(logRows().size(), 2);
    EXPECT_FALSE(w.sessionFailed());
}

TEST_F(LockWindow, WithoutACalculatorTheOperatorIsTold)
{
    TfrmMain& w = open();
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    // Points the search path at an empty directory so that no calculator can be found. The
    // variable belongs to the whole process and is put back as soon as the command has run.
    qputenv("PATH", empty.path().toLocal8Bit());
    dialogs.answer(ui::Answer::Ok);
    for (const CommandDef& c : commandTable())
        if (c.handler == Handler::Calculator)
            w.runSpecial(c);
    qputenv("PATH", path);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("没有找到计算器程序！"));
}

// With XT_YYXX00 renamed, the hospital check fails although the password is right. The lock must
// stay, with gLoginSucceeded still false. Once the table is back, the same window unlocks through
// its OK button without the password being typed again.
TEST_F(LockWindow, AFailingHospitalCheckKeepsTheProgramLocked)
{
    TfrmMain& w = open();
    bool refused = false;
    driveLock([&](TfrmLogout& lock) {
        renameTable(QStringLiteral("XT_YYXX00"), QStringLiteral("XT_YYXX00_AWAY"));
        unlockAs(lock, QStringLiteral("pw"));   // one department: the window submits by itself
        refused = lock.isVisible() && lock.result() == 0 && !gLoginSucceeded;
        renameTable(QStringLiteral("XT_YYXX00_AWAY"), QStringLiteral("XT_YYXX00"));
        lock.btnOK->click();
    });
    dialogs.answer(ui::Answer::Ok);   // 警告
    expectSiteFunctionBox();
    w.LockSystem(TfrmLogout::Lock);

    EXPECT_TRUE(refused);
    const auto& shown = dialogs.shown();
    // Found by its caption, because other boxes appear before and after it.
    const auto warning = std::find_if(shown.begin(), shown.end(), [](const test::ShownDialog& d) { return d.caption == u"警告"; });
    ASSERT_NE(warning, shown.end());
    EXPECT_EQ(warning->text, QStringLiteral("您所登录科室的医院ID：(100001)不在系统中\r\n请联系管理员，检查科室是否维护错误！"));
    EXPECT_EQ(warning->icon, ui::Icon::Critical);
    // The refused try changed nothing; the unlock after it wrote the one new row.
    EXPECT_TRUE(gLoginSucceeded);
    EXPECT_EQ(logRows().size(), 2);
}

TEST_F(LockWindow, CardAndPasswordModeUnlocksOnlyWithTheCardOnTheReader)
{
    // The login mode is changed both in the table and in the global that SetUp had set to "0". The
    // card row ties the card to operator 7.
    exec(QStringLiteral("UPDATE XT_YYXT00 SET DLFS00 = '1'"));
    exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, YGBH00, ZT0000) VALUES ('C0007', 7, '1')"));
    session::gLoginType = QStringLiteral("1");
    // The test keeps a share of the reader so that it can lay the card on it while the lock window
    // is open.
    auto cards = std::make_shared<test::FakeStaffCards>();
    session::setStaffCardReader(cards);
    TfrmMain& w = open();
    bool lockedWithoutCard = false;
    QString fromCard;
    driveLock([&](TfrmLogout& lock) {
        // The badge the lock shows and the right password are no card.
        unlockAs(lock, QStringLiteral("pw"));
        lockedWithoutCard = lock.isVisible() && lock.result() == 0 && !gLoginSucceeded;
        cards->employee = 7;
        // Gives the lock window's timer the time to read the card, which fills in the badge. The
        // password is then accepted.
        manualTimers->advanceMs(300);
        fromCard = lock.edtUser->text();
        unlockAs(lock, QStringLiteral("pw"));
    });
    dialogs.answer(ui::Answer::Ok);   // 不是合法的员工卡！
    expectSiteFunctionBox();
    w.LockSystem(TfrmLogout::Lock);

    EXPECT_TRUE(lockedWithoutCard);
    EXPECT_TRUE(textsShown().contains(QStringLiteral("不是合法的员工卡！")));
    EXPECT_EQ(fromCard, QStringLiteral("A1001"));
    EXPECT_GE(cards->reads, 1);
    EXPECT_TRUE(gLoginSucceeded);
    EXPECT_EQ(session::gOperatorId, 7);
    EXPECT_EQ(logRows().size(), 2);
}

// A refused change of operator must not touch the login in force. The state is copied inside the
// script, right after the refusal, because by the time the command returns, the second submit has
// already logged the other operator in.
TEST_F(LockWindow, ARefusedReLoginLeavesTheCurrentLoginAsItWas)
{
    TfrmMain& w = open();
    // The workstation must be registered to log in, and it is not.
    exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('XT_SQIPDZ', 'Y', '4')"));
    bool stillLocked = false;
    qint64 rowsAfterRefusal = -1;
    // Starts as "?" so that the later check for an empty text fails if the script did not get this
    // far.
    QString firstExitAfterRefusal = QStringLiteral("?");
    int operatorAfterRefusal = 0;
    QString nameAfterRefusal;
    driveLock([&](TfrmLogout& lock) {
        lock.btnZX->click();
        lock.edtUser->setText(QStringLiteral("b2002"));
        enter(lock.edtUser);
        unlockAs(lock, QStringLiteral("pb"));   // one department: the window submits by itself
        stillLocked = lock.isVisible() && lock.result() == 0 && !gLoginSucceeded;
        const db::ResultSet rows = logRows();
        rowsAfterRefusal = qint64(rows.size());
        firstExitAfterRefusal = rows.empty() ? QString() : rows[0].str(u"TCRQ00");
        operatorAfterRefusal = session::gOperatorId;
        nameAfterRefusal = session::gOperatorName;
        // Registered now, the same submit logs B in.
        exec(QStringLiteral("DELETE FROM XT_XTCS00 WHERE NAME00 = 'XT_SQIPDZ'"));
        lock.btnOK->click();
    });
    dialogs.answer(ui::Answer::Ok);   // 本机…无权在该部门操作该系统！
    expectSiteFunctionBox();
    answerResolutionWarning();
    w.runSpecial(*findCommand(QStringLiteral("Action_XT_lock00")));

    EXPECT_TRUE(stillLocked);
    // Matched by its ending, since the beginning of the message names the workstation.
    EXPECT_TRUE(textsShown().filter(QStringLiteral("无权在该部门操作该系统！")).size() == 1);
    // A's login stood untouched: his values, his open row and no row for B.
    EXPECT_EQ(rowsAfterRefusal, 1);
    EXPECT_TRUE(firstExitAfterRefusal.isEmpty());
    EXPECT_EQ(operatorAfterRefusal, 7);
    EXPECT_EQ(nameAfterRefusal, QStringLiteral("张敏"));
    // The login that went through closed A's row and wrote B's.
    EXPECT_EQ(session::gOperatorId, 8);
    const db::ResultSet rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].str(u"TCRQ00"), QStringLiteral("20261214"));
    EXPECT_EQ(rows[1].integer(u"YGBH00"), 8);
}

// Operator B passes the password check but lacks the right. Typing A's badge over B's must not
// lend him A's right: until A's own password is checked, the submit is still judged as B and shows
// the same refusal a second time.
TEST_F(LockWindow, TheSystemRightIsThatOfTheOperatorWhosePasswordWasChecked)
{
    exec(QStringLiteral("DELETE FROM XT_YHZB00 WHERE YGBH00 = 8"));   // B2002 holds no right of the system
    TfrmMain& w = open();
    bool stillLocked = false;
    bool pressed = false;
    driveLock([&](TfrmLogout& lock) {
        // Focus and mnemonics work in the active window, and the typing below goes to whichever
        // widget has the focus.
        QApplication::setActiveWindow(&lock);
        lock.activateWindow();
        lock.btnZX->click();
        lock.edtUser->setText(QStringLiteral("b2002"));
        enter(lock.edtUser);
        unlockAs(lock, QStringLiteral("pb"));   // one department: the window submits by itself
        // Another name typed over B's, without leaving the field, and Alt+Y.
        QTest::mouseClick(lock.edtUser, Qt::LeftButton);
        lock.edtUser->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a1001"));
        pressed = test::pressMnemonic(&lock, Qt::Key_Y, lock.btnOK);
        QCoreApplication::processEvents();
        stillLocked = lock.isVisible() && lock.result() == 0 && !gLoginSucceeded;
        // If the lock has already closed, the remaining steps would act on a finished window, so
        // the script stops and leaves the failure to the checks below.
        if (!stillLocked)
            return;
        // Enter in the field takes over the new name, so the password that follows is checked
        // against A.
        enter(lock.edtUser);
        unlockAs(lock, QStringLiteral("pw"));
    });
    dialogs.answer(ui::Answer::Ok);   // 该员工无权操作该系统！ (B's own submit)
    dialogs.answer(ui::Answer::Ok);   // the same at Alt+Y
    expectSiteFunctionBox();
    w.LockSystem(TfrmLogout::Lock);

    EXPECT_TRUE(pressed);
    EXPECT_TRUE(stillLocked);
    EXPECT_EQ(textsShown().count(QStringLiteral("该员工无权操作该系统！")), 2);
    EXPECT_EQ(session::gOperatorId, 7);
    const db::ResultSet rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].integer(u"YGBH00"), 7);
}

TEST_F(LockWindow, ALostDatabaseSessionIsOpenedAgainAndTheLockStillUnlocks)
{
    if (test::backendUnderTest() != db::Backend::Postgres)
        GTEST_SKIP() << "an embedded file has no server session to lose";
    TfrmMain& w = open();
    // Connected while the server still accepts sessions; it is needed later to end the program's
    // own session.
    auto other = test::database().connect(QStringLiteral("Other"));
    bool lockedWhileAway = false;
    driveLock([&](TfrmLogout& lock) {
        // New sessions are refused before the current one is ended. In the reverse order the
        // program could reconnect in between, and the failure under test would not occur.
        allowConnections(false);
        killSession(*other);
        unlockAs(lock, QStringLiteral("pw"));
        lockedWhileAway = lock.isVisible() && lock.result() == 0 && !gLoginSucceeded;
        // From here on the same lock window must open a new session by itself when the password is
        // entered again.
        allowConnections(true);
        unlockAs(lock, QStringLiteral("pw"));
    });
    dialogs.answer(ui::Answer::Ok);   // the error while the server is away
    expectSiteFunctionBox();
    w.LockSystem(TfrmLogout::Lock);

    EXPECT_TRUE(lockedWhileAway);
    EXPECT_TRUE(textsShown().contains(QStringLiteral("ORA-03114: 无法重新连接数据库，请检查网络是否正常！")))
        << textsShown().join(u'|').toStdString();
    EXPECT_TRUE(gLoginSucceeded);
    EXPECT_EQ(session::gOperatorId, 7);
    EXPECT_EQ(logRows().size(), 2);
}

} // namespace
