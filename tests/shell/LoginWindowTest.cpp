#include "ShellFixture.h"
#include "shell/Authentication.h"
#include "shell/CashierWindow.h"
#include "shell/Globals.h"
#include "shell/LoginLog.h"
#include "shell/Parameter.h"
#include "shell/StaffCard.h"
#include "shell/Startup.h"
#include "shell/TfrmLogin.h"
#include "shell/VersionCheck.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace his;
using namespace his::shell;

namespace {

// Hands out the employee card the test puts in the reader.
class FakeStaffCards : public StaffCardReader {
public:
    void PrepareCardReaders() override { ++prepared; }
    bool ReadValidIcCard(const QString&, QString& cardNo, int& employeeNo, QString&, QString&) override
    {
        ++reads;
        if (employee <= 0)
            return false;
        cardNo = QStringLiteral("C0007");
        employeeNo = employee;
        return true;
    }
    void SendVoiceShow(const QString&, const QString&) override {}
    int employee = 0;
    int reads = 0;
    int prepared = 0;
};

class LoginWindow : public test::ConnectedWorkstation {
protected:
    void SetUp() override
    {
        ConnectedWorkstation::SetUp();
        gLoginSucceeded = false;
        resetLoginValues();
        resetLoginIniValues();
        resetVersionValues();
        resetLoginLogValues();
        resetCashierWindowValues();
        gParameter.reset();
        gLoginType = QStringLiteral("0");
        gErrorDisplayMode = QStringLiteral("0");
        cards = std::make_shared<FakeStaffCards>();
        setStaffCardReader(cards);
        exec(QStringLiteral("INSERT INTO XT_YYXT00 (XTDM00, DLFS00, MMXSF0, XTBB00) VALUES ('4', '0', '1', :v)"),
             {{QStringLiteral("v"), QString::fromLatin1(ProgramVersion)}});
        exec(QStringLiteral("UPDATE XT_DBMS00 SET DBBB00 = :v"), {{QStringLiteral("v"), QString::fromLatin1(RequiredDatabaseVersion)}});
        exec(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00) VALUES (101, '门诊收费处', '101', '1', :h)"),
             {{QStringLiteral("h"), test::Hospital}});
        exec(QStringLiteral("UPDATE BM_YGBM00 SET BMBH00 = 101, YHKL00 = :h WHERE YGBH00 = 7"),
             {{QStringLiteral("h"), HashPassword(7, QStringLiteral("pw"))}});
        exec(QStringLiteral("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, BZ0000) VALUES ('4', '40001', 'Action_FY_SFDJ', '1')"));
        exec(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('4', '01', '40001')"));
        exec(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (7, '01')"));
        login = std::make_unique<TfrmLogin>();
    }
    void TearDown() override
    {
        login.reset();
        setStaffCardReader(nullptr);
        gParameter.reset();
        gLoginType = QStringLiteral("0");
        ConnectedWorkstation::TearDown();
    }
    void enter(QWidget* w)
    {
        QTest::keyClick(w, Qt::Key_Return);
        QCoreApplication::processEvents();   // the Enter the window sends itself
    }
    void typeAndSubmit(const QString& user, const QString& password)
    {
        login->edtUser->setText(user);
        enter(login->edtUser);
        login->edtPasswd->setText(password);
        enter(login->edtPasswd);
    }
    QString message() const { return login->Label8->text(); }

    std::shared_ptr<FakeStaffCards> cards;
    std::unique_ptr<TfrmLogin> login;
};

TEST_F(LoginWindow, APasswordLoginWithOneDepartmentCompletesAfterThePassword)
{
    login->show();
    typeAndSubmit(QStringLiteral("a1001"), QStringLiteral("pw"));
    ASSERT_TRUE(gLoginSucceeded) << message().toStdString();
    EXPECT_EQ(login->result(), QDialog::Accepted);
    EXPECT_EQ(gOperatorId, 7);
    EXPECT_EQ(gOperatorName, QStringLiteral("张敏"));
    EXPECT_EQ(gDepartmentId, 101);
    EXPECT_EQ(gDepartmentName, QStringLiteral("门诊收费处"));
    EXPECT_EQ(gHospitalId, test::Hospital);
    EXPECT_EQ(gDeptHospitalId, test::Hospital);
    ASSERT_TRUE(gParameter);
    EXPECT_EQ(cards->prepared, 1);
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
    EXPECT_FALSE(gTerminateRequested);
}

TEST_F(LoginWindow, TheSixthSubmissionEndsTheProgramWithoutACheck)
{
    login->show();
    for (int i = 0; i < 5; ++i)
        typeAndSubmit(QStringLiteral("a1001"), QStringLiteral("wrong"));
    EXPECT_EQ(login->loginAttempts(), 5);
    EXPECT_FALSE(gTerminateRequested);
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
    EXPECT_EQ(login->loginAttempts(), 0);
}

TEST_F(LoginWindow, AnOperatorWithoutTheSystemsRightIsRefused)
{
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
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("数据库版本低，软件无法运行，请联系管理员！")));
    EXPECT_TRUE(gTerminateRequested);
    EXPECT_FALSE(gLoginSucceeded);
}

TEST_F(LoginWindow, ADepartmentOfAnUnknownHospitalEndsTheProgram)
{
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
    gLoginType = QStringLiteral("1");
    login->show();
    // Before a card is read a typed badge number is refused.
    manualTimers->advanceMs(300);
    EXPECT_EQ(gLoginType, QStringLiteral("2"));
    EXPECT_FALSE(login->btnOK->isEnabled());
    cards->employee = 7;
    manualTimers->advanceMs(2000);
    EXPECT_EQ(login->edtUser->text(), QStringLiteral("A1001"));
    EXPECT_TRUE(login->edtUser->isReadOnly());
    EXPECT_TRUE(login->btnOK->isEnabled());
    login->edtPasswd->setText(QStringLiteral("anything"));
    enter(login->edtPasswd);
    EXPECT_TRUE(gLoginSucceeded) << message().toStdString();
    EXPECT_EQ(gOperatorId, 7);
}

TEST_F(LoginWindow, CardAloneModeRefusesATypedBadge)
{
    exec(QStringLiteral("UPDATE XT_YYXT00 SET DLFS00 = '2'"));
    exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, YGBH00, ZT0000) VALUES ('C0007', 7, '1')"));
    login->show();
    typeAndSubmit(QStringLiteral("a1001"), QStringLiteral("anything"));
    EXPECT_EQ(message(), QStringLiteral("不是合法的员工卡！"));
    EXPECT_FALSE(gLoginSucceeded);
}

TEST_F(LoginWindow, AutomaticLoginNeedsNoInput)
{
    gAutoLogin = QStringLiteral("Y");
    gAutoUser = QStringLiteral(" a1001 ");
    gAutoPass = EncodePassword(QStringLiteral("k"), QStringLiteral("pw"));
    login->show();
    for (int i = 0; i < 5 && !gLoginSucceeded; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(gLoginSucceeded) << message().toStdString();
    EXPECT_EQ(gOperatorId, 7);
}

TEST_F(LoginWindow, LeavingAsksFirst)
{
    login->show();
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
    write(QStringLiteral("Login.INI"), "[MAIN]\r\nSERVERNAME=TESTDB\r\nCXKSERVERNAME=TESTDB\r\nUSERNAME=HIS_MZSF_01\r\n");
    login->show();
    EXPECT_EQ(login->Label7->text(), QStringLiteral("请注意：您当前登录的是查询库!"));
}

} // namespace
