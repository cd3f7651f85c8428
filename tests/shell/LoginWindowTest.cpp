/*
 * Drives the login window through its own widgets and checks the outcome in the session values,
 * the message line and the queued message boxes. SetUp seeds one operator, number 7 with badge
 * A1001, who has a valid password, one department and the right to the system, so an untouched
 * fixture logs in; each refusal test then breaks one of these conditions. Some tests put text
 * straight into the fields, while others send keys to whichever field has the focus, because focus
 * and selection are what they examine. Card tests advance manual timers instead of waiting.
 */
#include "ShellFixture.h"
#include "widgets/ui/Authentication.h"
#include "shell/ui/CashierWindow.h"
#include "session/LoginValues.h"
#include "shell/ui/LoginLog.h"
#include "session/Parameter.h"
#include "session/StaffCard.h"
#include "shell/ui/Startup.h"
#include "shell/ui/TfrmLogin.h"
#include "shell/ui/VersionCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace his;
using namespace his::shell;
using namespace his::widgets;

namespace {

using test::FakeStaffCards;

class LoginWindow : public test::ConnectedWorkstation {
protected:
    void SetUp() override
    {
        ConnectedWorkstation::SetUp();
        gLoginSucceeded = false;
        resetVersionValues();
        resetLoginLogValues();
        resetCashierWindowValues();
        // Type 0 is login by password, 1 needs card and password, 2 the card alone. This is the
        // workstation's own setting, which DLFS00 in the database overrides during login.
        session::gLoginType = QStringLiteral("0");
        session::gErrorDisplayMode = QStringLiteral("0");
        cards = std::make_shared<FakeStaffCards>();
        session::setStaffCardReader(cards);
        // Program and database versions are stored exactly as the code requires them, so the
        // version check passes unless a test changes them.
        exec(QStringLiteral("INSERT INTO XT_YYXT00 (XTDM00, DLFS00, MMXSF0, XTBB00) VALUES ('4', '0', '1', :v)"),
             {{QStringLiteral("v"), QString::fromLatin1(ProgramVersion)}});
        exec(QStringLiteral("UPDATE XT_DBMS00 SET DBBB00 = :v"), {{QStringLiteral("v"), QString::fromLatin1(RequiredDatabaseVersion)}});
        exec(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00) VALUES (101, '门诊收费处', '101', '1', :h)"),
             {{QStringLiteral("h"), test::Hospital}});
        // The hash is made from the operator number as well as the password, so a hash from one
        // operator's row would not suit another's.
        exec(QStringLiteral("UPDATE BM_YGBM00 SET BMBH00 = 101, YHKL00 = :h WHERE YGBH00 = 7"),
             {{QStringLiteral("h"), session::HashPassword(7, QStringLiteral("pw"))}});
        exec(QStringLiteral("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, BZ0000) VALUES ('4', '40001', 'Action_FY_SFDJ', '1')"));
        // The right is a chain: module 40001 belongs to group 01, and operator 7 is in group 01.
        // Removing any link takes the right away.
        exec(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('4', '01', '40001')"));
        exec(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (7, '01')"));
        // Created last, so that whatever the window reads while being built is already in place.
        login = std::make_unique<TfrmLogin>();
    }
    void TearDown() override
    {
        // The window goes first, while the card reader and the connection it may use still exist.
        login.reset();
        // Timeout, card reader and login type are not members of the fixture and would otherwise
        // carry over into the next test.
        db::setBusyTimeoutMs(db::DefaultBusyTimeoutMs);
        session::setStaffCardReader(nullptr);
        session::gLoginType = QStringLiteral("0");
        ConnectedWorkstation::TearDown();
    }
    void enter(QWidget* w)
    {
        QTest::keyClick(w, Qt::Key_Return);
        QCoreApplication::processEvents();   // the Enter the window sends itself
    }
    // Enter in the name field and Enter in the password field together make one submission when
    // the operator has a single department. The text is set directly, so this does not depend on
    // the focus.
    void typeAndSubmit(const QString& user, const QString& password)
    {
        login->edtUser->setText(user);
        enter(login->edtUser);
        login->edtPasswd->setText(password);
        enter(login->edtPasswd);
    }
    QString message() const { return login->Label8->text(); }
    // The window as the operator has it: shown, active, keys going to the field with the focus.
    void showActive()
    {
        login->show();
        // Without an active window focusWidget() returns null, and keys() and pressEnter() would
        // have no target.
        QApplication::setActiveWindow(login.get());
        login->activateWindow();
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
    void keys(const QString& text) { QTest::keyClicks(focused(), text); }
    void pressEnter()
    {
        QTest::keyClick(focused(), Qt::Key_Return);
        QCoreApplication::processEvents();   // the Enter the window sends itself
    }
    // An empty group leaves the operator with a valid password but no right to the system.
    void addOperatorB(const QString& rightsGroup)
    {
        exec(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, YHKL00) "
                            "VALUES (8, 'B2002', '李强', '1', 101, :h)"),
             {{QStringLiteral("h"), session::HashPassword(8, QStringLiteral("pb"))}});
        if (!rightsGroup.isEmpty())
            exec(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (8, :g)"), {{QStringLiteral("g"), rightsGroup}});
    }

    std::shared_ptr<FakeStaffCards> cards;
    std::unique_ptr<TfrmLogin> login;
};

TEST_F(LoginWindow, APasswordLoginWithOneDepartmentCompletesAfterThePassword)
{
    login->show();
    typeAndSubmit(QStringLiteral("a1001"), QStringLiteral("pw"));
    ASSERT_TRUE(gLoginSucceeded) << message().toStdString();
    EXPECT_EQ(login->result(), QDialog::Accepted);
    EXPECT_EQ(session::gOperatorId, 7);
    EXPECT_EQ(session::gOperatorName, QStringLiteral("张敏"));
    EXPECT_EQ(session::gDepartmentId, 101);
    EXPECT_EQ(session::gDepartmentName, QStringLiteral("门诊收费处"));
    EXPECT_EQ(session::gHospitalId, test::Hospital);
    EXPECT_EQ(session::gDeptHospitalId, test::Hospital);
    ASSERT_TRUE(session::gParameter);
    EXPECT_EQ(cards->prepared, 1);
    // A completed login also writes its log row, with the department that was chosen for the
    // operator.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM XT_XTRZ00 WHERE YGBH00 = 7 AND DLKS00 = 101")).toInt(), 1);
}

TEST_F(LoginWindow, RefusalsAreAnsweredInTheMessageLine)
{
    struct Case { const char* user; const char* password; const char* text; };
    const Case cases[] = {
        {"a1001", "wrong", "密码错误！"},
        {"nobody", "pw", "用户名或密码错误！"},   // the connection step refuses an unknown user
        {"super", "pw", "该系统不能以\"超级用户\"的身份登录！"},
    };
    login->show();
    for (const Case& c : cases) {
        typeAndSubmit(QString::fromLatin1(c.user), QString::fromLatin1(c.password));
        EXPECT_EQ(message(), QString::fromUtf8(c.text)) << c.user;
        EXPECT_FALSE(gLoginSucceeded);
    }
    // Three refusals on the same window stay below the limit of five, so none of them ends the
    // program.
    EXPECT_FALSE(gTerminateRequested);
}

TEST_F(LoginWindow, TheSixthSubmissionEndsTheProgramWithoutACheck)
{
    login->show();
    // Five wrong passwords use up the allowance. The sixth try carries the right password, so its
    // failure proves that the limit is tested before the password.
    for (int i = 0; i < 5; ++i)
        typeAndSubmit(QStringLiteral("a1001"), QStringLiteral("wrong"));
    EXPECT_EQ(login->loginAttempts(), 5);
    EXPECT_FALSE(gTerminateRequested);
    // Queued only now because the first five refusals appear in the message line and open no box.
    dialogs.answer(ui::Answer::Ok);
    typeAndSubmit(QStringLiteral("a1001"), QStringLiteral("pw"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("五次登录不成功,退出系统!"));
    EXPECT_TRUE(gTerminateRequested);
    EXPECT_FALSE(gLoginSucceeded);
}

TEST_F(LoginWindow, AnEmptyPasswordDoesNotCountAnAttempt)
{
    login->show();
    typeAndSubmit(QStringLiteral("a1001"), QString());
    // The counter stays at 0, so pressing Enter too early costs the operator none of the five
    // tries.
    EXPECT_EQ(login->loginAttempts(), 0);
}

TEST_F(LoginWindow, AnOperatorWithoutTheSystemsRightIsRefused)
{
    // Takes the operator out of the rights group; name and password remain valid, which leaves the
    // right as the only reason for refusal.
    exec(QStringLiteral("DELETE FROM XT_YHZB00"));
    login->show();
    typeAndSubmit(QStringLiteral("a1001"), QStringLiteral("pw"));
    EXPECT_EQ(message(), QStringLiteral("该员工无权操作该系统！"));
    EXPECT_FALSE(gLoginSucceeded);
}

TEST_F(LoginWindow, AnOlderDatabaseEndsTheProgram)
{
    exec(QStringLiteral("UPDATE XT_DBMS00 SET DBBB00 = '05.00.140101'"));
    dialogs.answer(ui::Answer::Ok);
    login->show();
    typeAndSubmit(QStringLiteral("a1001"), QStringLiteral("pw"));
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("警告"));
    // Only the beginning is compared, which leaves the rest of the text free to vary.
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("数据库版本低，软件无法运行，请联系管理员！")));
    EXPECT_TRUE(gTerminateRequested);
    EXPECT_FALSE(gLoginSucceeded);
}

TEST_F(LoginWindow, ADepartmentOfAnUnknownHospitalEndsTheProgram)
{
    // The login log merely leaves the hospital values empty for such a department, but the login
    // window has to stop the program.
    exec(QStringLiteral("UPDATE BM_BMBM00 SET YYID00 = '999999'"));
    dialogs.answer(ui::Answer::Ok);
    login->show();
    typeAndSubmit(QStringLiteral("a1001"), QStringLiteral("pw"));
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("警告"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("您所登录科室的医院ID：(999999)不在系统中\n请联系管理员检查科室是否维护错误！"));
    EXPECT_TRUE(gTerminateRequested);
    EXPECT_FALSE(gLoginSucceeded);
}

TEST_F(LoginWindow, CardAloneModeTakesTheBadgeFromTheCardAndAnyPassword)
{
    exec(QStringLiteral("UPDATE XT_YYXT00 SET DLFS00 = '2'"));
    exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, YGBH00, ZT0000) VALUES ('C0007', 7, '1')"));
    // Deliberately differs from the stored mode 2, so the check after the first 300 ms shows the
    // database value taking over.
    session::gLoginType = QStringLiteral("1");
    login->show();
    // Before a card is read a typed badge number is refused.
    manualTimers->advanceMs(300);
    EXPECT_EQ(session::gLoginType, QStringLiteral("2"));
    EXPECT_FALSE(login->btnOK->isEnabled());
    // From here on the fake reader reports employee 7, and the next poll fills in the badge, locks
    // the field and enables the button.
    cards->employee = 7;
    manualTimers->advanceMs(2000);
    EXPECT_EQ(login->edtUser->text(), QStringLiteral("A1001"));
    EXPECT_TRUE(login->edtUser->isReadOnly());
    EXPECT_TRUE(login->btnOK->isEnabled());
    // The card alone identifies the operator in this mode, so a password that does not match the
    // stored hash must still get in.
    login->edtPasswd->setText(QStringLiteral("anything"));
    enter(login->edtPasswd);
    EXPECT_TRUE(gLoginSucceeded) << message().toStdString();
    EXPECT_EQ(session::gOperatorId, 7);
}

TEST_F(LoginWindow, CardAloneModeRefusesATypedBadge)
{
    exec(QStringLiteral("UPDATE XT_YYXT00 SET DLFS00 = '2'"));
    // The operator does own a registered card, so the refusal can only come from no card having
    // been read.
    exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, YGBH00, ZT0000) VALUES ('C0007', 7, '1')"));
    login->show();
    typeAndSubmit(QStringLiteral("a1001"), QStringLiteral("anything"));
    EXPECT_EQ(message(), QStringLiteral("不是合法的员工卡！"));
    EXPECT_FALSE(gLoginSucceeded);
}

TEST_F(LoginWindow, AutomaticLoginNeedsNoInput)
{
    session::gAutoLogin = QStringLiteral("Y");
    // The blanks around the name must be dropped before the lookup. The password is handed over in
    // encoded form, not as plain text.
    session::gAutoUser = QStringLiteral(" a1001 ");
    session::gAutoPass = session::EncodePassword(QStringLiteral("k"), QStringLiteral("pw"));
    login->show();
    // The login runs from events handled after show(), so several rounds may be needed; the bound
    // keeps a login that never completes from hanging the test.
    for (int i = 0; i < 5 && !gLoginSucceeded; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(gLoginSucceeded) << message().toStdString();
    EXPECT_EQ(session::gOperatorId, 7);
}

TEST_F(LoginWindow, LeavingAsksFirst)
{
    login->show();
    // The button and Escape ask with different texts. No keeps the window open, while Yes hides it
    // and requests the end of the program.
    dialogs.answer(ui::Answer::No);
    login->btnExit->click();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("    要退出该系统吗?   "));
    EXPECT_TRUE(login->isVisible());
    dialogs.answer(ui::Answer::Yes);
    QTest::keyClick(login.get(), Qt::Key_Escape);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("真得要退出该系统吗?"));
    EXPECT_FALSE(login->isVisible());
    EXPECT_TRUE(gTerminateRequested);
}

TEST_F(LoginWindow, TheQueryDatabaseIsPointedOut)
{
    // The notice appears when both server names are equal. The window was already built in SetUp,
    // so this file has to be written before show().
    write(QStringLiteral("Login.INI"), "[MAIN]\r\nSERVERNAME=TESTDB\r\nCXKSERVERNAME=TESTDB\r\nUSERNAME=HIS_MZSF_01\r\n");
    login->show();
    EXPECT_EQ(login->Label7->text(), QStringLiteral("请注意：您当前登录的是查询库!"));
}

TEST_F(LoginWindow, AfterAWrongPasswordTheRetypedPasswordReplacesTheOldOne)
{
    showActive();
    ASSERT_EQ(focused(), login->edtUser);
    keys(QStringLiteral("a1001"));
    pressEnter();
    ASSERT_EQ(focused(), login->edtPasswd);
    keys(QStringLiteral("wrong"));
    pressEnter();
    EXPECT_EQ(message(), QStringLiteral("密码错误！"));
    // After a refusal the focus returns to the name with its text selected, so the operator can
    // retype it or keep it with Enter.
    ASSERT_EQ(focused(), login->edtUser);
    EXPECT_EQ(login->edtUser->selectedText(), QStringLiteral("a1001"));
    // Enter keeps the name; the old password is selected, so the new one replaces it.
    pressEnter();
    ASSERT_EQ(focused(), login->edtPasswd);
    EXPECT_EQ(login->edtPasswd->selectedText(), QStringLiteral("wrong"));
    keys(QStringLiteral("pw"));
    pressEnter();
    EXPECT_TRUE(gLoginSucceeded) << message().toStdString();
    // Counts the wrong and the right password; the Enter that merely kept the name adds nothing.
    EXPECT_EQ(login->loginAttempts(), 2);
}

TEST_F(LoginWindow, TheSixthKeyedPasswordEndsTheProgram)
{
    showActive();
    keys(QStringLiteral("a1001"));
    pressEnter();
    for (int i = 0; i < 5; ++i) {
        // Each pass must start in the password field with the old entry selected, or the typed
        // letters would be appended to it. The second Enter below brings the focus back there.
        ASSERT_EQ(focused(), login->edtPasswd) << i;
        keys(QStringLiteral("wrong"));
        pressEnter();
        ASSERT_EQ(message(), QStringLiteral("密码错误！")) << i;
        pressEnter();   // the name stays
    }
    dialogs.answer(ui::Answer::Ok);
    keys(QStringLiteral("pw"));
    pressEnter();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("五次登录不成功,退出系统!"));
    EXPECT_TRUE(gTerminateRequested);
    EXPECT_FALSE(gLoginSucceeded);
    // Reaching the limit must also close the window as rejected, so the caller does not take it
    // for a login.
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(login->result(), QDialog::Rejected);
}

TEST_F(LoginWindow, TheSystemRightIsThatOfTheOperatorWhosePasswordWasChecked)
{
    // B2002 holds no right of the system; A1001 does.
    addOperatorB(QString());
    showActive();
    keys(QStringLiteral("b2002"));
    pressEnter();
    keys(QStringLiteral("pb"));
    pressEnter();   // one department: the window submits by itself
    EXPECT_EQ(message(), QStringLiteral("该员工无权操作该系统！"));
    // Another name typed over B's, without leaving the field, and Alt+Y.
    QTest::mouseClick(login->edtUser, Qt::LeftButton);
    login->edtUser->selectAll();
    keys(QStringLiteral("a1001"));
    ASSERT_EQ(focused(), login->edtUser);
    EXPECT_TRUE(test::pressMnemonic(login.get(), Qt::Key_Y, login->btnOK));
    EXPECT_FALSE(gLoginSucceeded);
    EXPECT_EQ(message(), QStringLiteral("该员工无权操作该系统！"));
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM XT_XTRZ00")).toInt(), 0);
}

TEST_F(LoginWindow, CardAndPasswordModeNeedsTheCardAsWellAsThePassword)
{
    exec(QStringLiteral("UPDATE XT_YYXT00 SET DLFS00 = '1'"));
    // Registers a card for operator 7, so what is lacking in the first attempt is the card on the
    // reader.
    exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, YGBH00, ZT0000) VALUES ('C0007', 7, '1')"));
    showActive();
    // The workstation's settings say password mode; a typed badge and the right password are no card.
    keys(QStringLiteral("a1001"));
    pressEnter();
    keys(QStringLiteral("pw"));
    pressEnter();
    EXPECT_EQ(message(), QStringLiteral("不是合法的员工卡！"));
    EXPECT_FALSE(gLoginSucceeded);
    // The stored mode has replaced the workstation's type 0, and the name field is now locked so
    // that the badge can come only from a card.
    EXPECT_EQ(session::gLoginType, QStringLiteral("1"));
    EXPECT_TRUE(login->edtUser->isReadOnly());
    // The card on the reader: the badge comes from it, then the password logs in.
    cards->employee = 7;
    // One poll fills in the badge and moves the focus to the password, which is still required in
    // this mode.
    manualTimers->advanceMs(300);
    EXPECT_EQ(login->edtUser->text(), QStringLiteral("A1001"));
    ASSERT_EQ(focused(), login->edtPasswd);
    keys(QStringLiteral("pw"));
    pressEnter();
    EXPECT_TRUE(gLoginSucceeded) << message().toStdString();
    EXPECT_EQ(session::gOperatorId, 7);
}

TEST_F(LoginWindow, ABusyDatabaseIsReportedAsBusyAfterABoundedWait)
{
    if (test::backendUnderTest() != db::Backend::Sqlite)
        GTEST_SKIP() << "only the embedded file is locked whole by a writer";
    // Another writer keeps the whole file locked during the submission, so the login has to give
    // up waiting by itself; the lock is released only after pressEnter() has returned.
    test::HeldWriteLock held;
    dialogs.answer(ui::Answer::Ok);
    showActive();
    keys(QStringLiteral("a1001"));
    pressEnter();
    keys(QStringLiteral("pw"));
    pressEnter();
    held.release();
    // The embedded database reports the lock with the same text as Oracle's busy error, and the
    // program ends instead of showing a password refusal.
    EXPECT_EQ(dialogs.last().text, QStringLiteral("ORA-00054: 资源正忙, 但指定以 NOWAIT 方式获取资源, 或者超时失效"));
    EXPECT_TRUE(gTerminateRequested);
    EXPECT_FALSE(gLoginSucceeded);
}

} // namespace
