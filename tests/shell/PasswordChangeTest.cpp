/*
 * Drives the password change window, the expiry rule and the expiry window at program start as a
 * user would, then reads the outcome back from the database. The fixture gives one employee a
 * known password and confirmation date, and each database test begins from that row. Answers to
 * message boxes are queued before the click or call that raises them. Login type and parameters
 * are globals, so a test sets them before it builds the window that depends on them.
 */
#include "ShellFixture.h"
#include "widgets/ui/Authentication.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "session/Parameter.h"
#include "shell/ui/PasswordChange.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace his;
using namespace his::shell;
using namespace his::widgets;

namespace {

class PasswordChange : public test::ConnectedWorkstation {
protected:
    void SetUp() override
    {
        // The base set-up goes first because the statements below run against the database it
        // prepares.
        ConnectedWorkstation::SetUp();
        session::gLoginType = QStringLiteral("0");
        session::gOperatorId = 7;
        exec(QStringLiteral("INSERT INTO XT_YYXT00 (XTDM00, DLFS00, MMXSF0) VALUES ('4', '0', '1')"));
        // The employee number goes into the hash, so the 7 given to HashPassword must match the 7
        // in the WHERE clause.
        exec(QStringLiteral("UPDATE BM_YGBM00 SET YHKL00 = :h, MMQRRQ = '20260101' WHERE YGBH00 = 7"),
             {{QStringLiteral("h"), session::HashPassword(7, QStringLiteral("pw"))}});
    }
    void TearDown() override
    {
        // One test switches this global to the card login; without the reset the value would leak
        // into later tests of the same process.
        session::gLoginType = QStringLiteral("0");
        ConnectedWorkstation::TearDown();
    }
    // The column name is spliced into the SQL text, since a name cannot be bound as a value; pass
    // column literals only.
    QString stored(const char* column)
    {
        return db().queryValue(QStringLiteral("SELECT %1 FROM BM_YGBM00 WHERE YGBH00 = 7").arg(QLatin1StringView(column)))
            .toString();
    }
    // Gives the employee number on success and a verify code on refusal, so 7 means that the
    // password was accepted.
    int verify(const QString& password)
    {
        return VerifyUser(db(), QStringLiteral("4"), QStringLiteral("A1001"), password, NameSource::Typed);
    }
    // Takes text rather than a number so that a test can also store a malformed value. It adds a
    // row and replaces none, so call it once per test.
    void setValidity(const char* days)
    {
        exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('DLXTMMXQ', :v, '4')"),
             {{QStringLiteral("v"), QString::fromLatin1(days)}});
    }
};

TEST_F(PasswordChange, ANormalChangeStoresTheHashAndTheConfirmationDate)
{
    TfrmChangePasswd w;
    w.show();
    EXPECT_FALSE(w.RBtnPWD2->isVisible());   // no second password by default
    w.edtOldPasswd->setText(QStringLiteral("pw"));
    w.edtNewPasswd->setText(QStringLiteral("n1"));
    w.edtAgainPasswd->setText(QStringLiteral("n1"));
    // Must come before the click, as the message box is raised and answered inside it.
    dialogs.answer(ui::Answer::Ok);
    w.btnYes->click();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("密码修改成功！"));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(stored("YHKL00"), session::HashPassword(7, QStringLiteral("n1")));
    // The date moves from the 20260101 of SetUp to the test's today, so the check relies on the
    // clock standing at 14 December 2026.
    EXPECT_EQ(stored("MMQRRQ"), QStringLiteral("20261214"));
    EXPECT_EQ(verify(QStringLiteral("pw")), verify::WrongPassword);
    EXPECT_EQ(verify(QStringLiteral("n1")), 7);
}

TEST_F(PasswordChange, RefusalsLeaveTheStoredPasswordAlone)
{
    struct Case { const char* old; const char* fresh; const char* again; const char* text; };
    // One row per reason for refusal. In the last row a blank and an empty text differ as typed,
    // yet the answer is the one for an empty password, so blanks count as nothing and that check
    // wins over the mismatch.
    const Case cases[] = {
        {"bad", "n1", "n1", "旧密码输入有误，修改失败！"},
        {"pw", "n1", "n2", "新密码两次输入不一致，修改失败！"},
        {"pw", " ", "", "新密码不能为空，修改失败！"},
    };
    for (const Case& c : cases) {
        // A new window per case keeps the result and the fields of the previous case out of this
        // one.
        TfrmChangePasswd w;
        w.show();
        w.edtOldPasswd->setText(QString::fromLatin1(c.old));
        w.edtNewPasswd->setText(QString::fromLatin1(c.fresh));
        w.edtAgainPasswd->setText(QString::fromLatin1(c.again));
        dialogs.answer(ui::Answer::Ok);
        w.btnYes->click();
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.text)) << c.old;
        EXPECT_EQ(dialogs.last().icon, ui::Icon::Critical);
        EXPECT_NE(w.result(), QDialog::Accepted);
        EXPECT_EQ(stored("YHKL00"), session::HashPassword(7, QStringLiteral("pw")));
        EXPECT_EQ(stored("MMQRRQ"), QStringLiteral("20260101"));
    }
}

TEST_F(PasswordChange, TheSecondPasswordAndTheCardPasswordAreChosenByTheSettings)
{
    exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('XT_SFQYDEGMM', 'Y', '4')"));
    exec(QStringLiteral("UPDATE BM_YGBM00 SET YHKL01 = :h WHERE YGBH00 = 7"),
         {{QStringLiteral("h"), session::HashPassword(7, QStringLiteral("s1"))}});
    // The card's password is hashed with the employee number too, not with the card number.
    exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, YGBH00, ZT0000, ICKMM0) VALUES ('C1', 7, '1', :h)"),
         {{QStringLiteral("h"), session::HashPassword(7, QStringLiteral("c1"))}});
    // Built again after the insert so that it cannot hold settings from before the row existed.
    session::gParameter = std::make_unique<session::Tparameter>(db(), QStringLiteral("4"));
    {
        TfrmChangePasswd w;
        w.show();
        ASSERT_TRUE(w.RBtnPWD2->isVisible());
        w.RBtnPWD2->setChecked(true);
        w.edtOldPasswd->setText(QStringLiteral("s1"));
        w.edtNewPasswd->setText(QStringLiteral("s2"));
        w.edtAgainPasswd->setText(QStringLiteral("s2"));
        dialogs.answer(ui::Answer::Ok);
        w.btnYes->click();
        EXPECT_EQ(stored("YHKL01"), session::HashPassword(7, QStringLiteral("s2")));
        // Changing the second password must leave the first one as it was.
        EXPECT_EQ(stored("YHKL00"), session::HashPassword(7, QStringLiteral("pw")));
    }
    session::gLoginType = QStringLiteral("IC");
    TfrmChangePasswd w;
    w.show();
    EXPECT_EQ(w.RBtnDLMM->text(), QStringLiteral("IC卡密码"));
    // No radio button is clicked here: under a card login the preselected choice already means the
    // card password, so the old value is "c1".
    w.edtOldPasswd->setText(QStringLiteral("c1"));
    w.edtNewPasswd->setText(QStringLiteral("c2"));
    w.edtAgainPasswd->setText(QStringLiteral("c2"));
    dialogs.answer(ui::Answer::Ok);
    w.btnYes->click();
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT ICKMM0 FROM IC_YHXX00 WHERE ICKH00 = 'C1'")).toString(),
              session::HashPassword(7, QStringLiteral("c2")));
    EXPECT_EQ(stored("YHKL00"), session::HashPassword(7, QStringLiteral("pw")));
}

TEST(PasswordExpiry, TheValidityCountsDaysFromTheLastConfirmation)
{
    const QDate today(2026, 12, 14);
    struct Case { int validity; const char* confirmed; bool expired; };
    // A password expires once the days passed reach the validity. From 20261115 to 20261214 is 29
    // days, still valid at 30; from 20261114 it is 30, expired. An empty date counts as expired,
    // while validity 0 switches the rule off whatever the date.
    const Case cases[] = {{30, "20261115", false}, {30, "20261114", true}, {30, "", true},
                          {0, "", false}, {0, "20000101", false}, {1, "20261214", false}};
    for (const Case& c : cases)
        EXPECT_EQ(PasswordExpired(c.validity, QString::fromLatin1(c.confirmed), today), c.expired)
            << c.validity << " " << c.confirmed;
    // Month 13 is no date; it must raise an error and not pass for either answer.
    EXPECT_THROW(PasswordExpired(30, QStringLiteral("20261341"), today), std::exception);
}

TEST_F(PasswordChange, AnExpiredPasswordMustBeChangedBeforeTheProgramGoesOn)
{
    setValidity("30");
    // NULL stands for a password that was never confirmed, which is expired under any validity
    // above 0.
    exec(QStringLiteral("UPDATE BM_YGBM00 SET MMQRRQ = NULL WHERE YGBH00 = 7"));
    QString caption;
    dialogs.drive([&](QDialog& d) {
        // A cast to a reference throws if some other dialog comes up, so the test cannot go on
        // with the wrong window.
        auto& w = dynamic_cast<TFrmConfirmpasswd&>(d);
        w.show();
        caption = w.windowTitle();
        w.Button2->click();   // leaving first is refused
        EXPECT_TRUE(w.isVisible());
        w.edtNewPasswd->setText(QStringLiteral("n9"));
        w.edtAgainPasswd->setText(QStringLiteral("n9"));
        w.Button1->click();
        return w.result();
    });
    dialogs.answer(ui::Answer::Ok);   // 请先修改密码！
    dialogs.answer(ui::Answer::Ok);   // 密码修改成功！
    EXPECT_TRUE(CheckPasswordExpiry());
    EXPECT_EQ(caption, QStringLiteral("密码确认"));
    // Place 0 belongs to the expiry window itself, so the first message box is at place 1.
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("请先修改密码！"));
    EXPECT_EQ(stored("MMQRRQ"), QStringLiteral("20261214"));
    EXPECT_EQ(verify(QStringLiteral("n9")), 7);
    // Confirmed today: no window at the next start.
    EXPECT_TRUE(CheckPasswordExpiry());
}

TEST_F(PasswordChange, LeavingTheExpiryWindowWithoutANewPasswordEndsTheProgram)
{
    setValidity("30");
    // The window is closed unchanged; SetUp's date of 1 January is far more than 30 days back, so
    // it does come up.
    dialogs.drive([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(CheckPasswordExpiry());
    EXPECT_EQ(stored("YHKL00"), session::HashPassword(7, QStringLiteral("pw")));
}

TEST_F(PasswordChange, AValidityThatIsNoNumberIsAnError)
{
    // Reading this as 30 would hide a bad setting, and reading it as 0 would switch the expiry off
    // unnoticed.
    setValidity("30d");
    EXPECT_THROW(CheckPasswordExpiry(), std::exception);
}

} // namespace
