/*
 * Checks how the wait for an insurance client's reply runs and how an operation judges the reply
 * it gets. The fixture puts a fake client behind the exchange link; a test writes a request, and a
 * dialog driver moves manual timers on while the fake answers. The wait polls, weighs a reply by
 * its request id, write time and size, fills insReply and ends with mrOk or mrCancel. The two rule
 * tests skip the wait and hand JudgeInsuranceReply replies built in memory. Drivers and answers
 * are queued before the wait starts, because they are used up while it is still running.
 */
#include "interfaces/ui/TfrmMZSF_Splash.h"

#include "interfaces/engine/FakeInsuranceClient.h"
#include "session/ChargeParameters.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/FakeInsuranceClient.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "session/ChargeParameters.h"
#include "platform/core/Workstation.h"
#include "platform/ini/IniFile.h"
#include "session/LoginIni.h"
#include "support/Fixtures.h"

#include <QDialog>
#include <QPushButton>

namespace his::test {
namespace {

using namespace his::interfaces;
using namespace his::interfaces;

// The fake client keeps its folders under this same string, so requests, replies and the checks on
// client.folders all meet here.
const QString Dir = QStringLiteral("/ybjk");

class SplashTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        reset();
        // request() passes Dir itself, but WaitForInsuranceReply() is given no folder, so the
        // session setting has to name the same one.
        session::loginIni.insuranceClient.exchangeDir = Dir;
        setInsuranceClientLink(&client);
    }
    void TearDown() override
    {
        // The client is a member and dies with the fixture, so the link is cleared first and no
        // pointer to it remains.
        setInsuranceClientLink(nullptr);
        reset();
        DbTest::TearDown();
    }
    static void reset()
    {
        // Run before and after each test, so that exchange state left by one test cannot reach the
        // next.
        resetInsuranceExchange();
    }
    // Writes a request of the timer's operation the way a window does.
    void request()
    {
        // The section is [x] here while the replies come under [mzsfcx] or [mzsf], so the tests do
        // not depend on the two names being equal. A failed assertion leaves just this helper, not
        // the calling test.
        ASSERT_TRUE(SaveInsuranceRequest(ask, {QStringLiteral("[x]"), QStringLiteral("request=TRUE")}, Dir));
    }
    // Runs the wait; the driver moves time on while the "client" acts.
    int wait(SplashTimer timer, std::function<void(QDialog&)> during)
    {
        // Queued before the wait is called, since it runs inside that call. Handing back
        // d.result() keeps whatever result the dialog gave itself.
        dialogs.drive([this, during](QDialog& d) {
            during(d);
            return d.result();
        });
        return WaitForInsuranceReply(timer, insReply);
    }
    FakeInsuranceClient client;
    // Filled by the wait and read by the tests afterwards. It stays empty when no reply was taken.
    InsuranceReply insReply;
};

// Fields with no argument, such as cardStatus and blacklistFlag, stay empty, as if the client had
// not sent them.
InsuranceReply replyOf(const char* success, const char* error, const char* valid = "", const char* reason = "")
{
    InsuranceReply r;
    r.success = QString::fromUtf8(success);
    r.error = QString::fromUtf8(error);
    r.valid = QString::fromUtf8(valid);
    r.refuseReason = QString::fromUtf8(reason);
    return r;
}

// One row of the rule table: the reply's four fields, then the verdict expected for them. Caption
// and message are empty when ok is true.
struct RuleCase {
    SplashTimer timer;
    const char* success;
    const char* error;
    const char* valid;
    const char* reason;
    bool ok;
    const char* caption;
    const char* message;
};

TEST_F(SplashTest, EachOperationJudgesItsReplyByItsRule)
{
    // The rows show where the rules part. Timer_YBGH accepts "true" in lower case but refuses TRUE
    // with valid FALSE, joining reason and error in the message. Timer_GouKa lets valid FALSE pass
    // when the trimmed reason is 成功. Timer_MZSF refuses TRUE that comes with an error text, while
    // Timer_MZCXZSF accepts it. Timer_SFCX lets FALSE pass with an empty error and refuses it with
    // one; Timer_BRZDXX passes even FALSE with an error.
    const RuleCase cases[] = {
        {SplashTimer::Timer_YBGH, "true", "", "TRUE", "", true, "", ""},
        {SplashTimer::Timer_YBGH, "FALSE", "断网", "", "", false, "门诊挂号刷卡", "门诊挂号操作失败,原因:医保接口操作失败,断网"},
        {SplashTimer::Timer_YBGH, "TRUE", "E", "FALSE", "欠费", false, "医保操作失败",
         "门诊挂号操作失败,原因:医保病人不允许在本院就诊,欠费\r\n医保提示:E"},
        {SplashTimer::Timer_GouKa, "TRUE", "", "FALSE", " 成功 ", true, "", ""},
        {SplashTimer::Timer_GouKa, "TRUE", "", "FALSE", "停保", false, "医保操作失败",
         "医保病人不允许在本院就诊,原因:停保\r\n医保提示:"},
        {SplashTimer::Timer_GH00, "TRUE", "", "FALSE", "转诊", false, "医保操作失败",
         "医保挂号操作失败,原因:转诊\r\n本次就诊费用需要全部自付"},
        {SplashTimer::Timer_MZSF, "TRUE", "超限", "", "", false, "医保操作失败", "门诊收费操作失败,原因:医保接口操作失败,超限"},
        {SplashTimer::Timer_TJSF, "TRUE", "", "", "", true, "", ""},
        {SplashTimer::Timer_SFCX, "FALSE", "", "", "", true, "", ""},
        {SplashTimer::Timer_SFCX, "FALSE", "ORA-20001: 已冲销!*", "", "", false, "医保操作失败",
         "医保接口操作失败,原因:ORA-20001: 已冲销!*"},
        {SplashTimer::Timer_lxsfcx, "", "", "", "", true, "", ""},
        {SplashTimer::Timer_MZCXZSF, "TRUE", "注意", "", "", true, "", ""},
        {SplashTimer::Timer_BRZDXX, "FALSE", "x", "", "", true, "", ""},
        {SplashTimer::Timer_TJGHSK, "FALSE", "E", "", "", false, "门诊体检挂号刷卡", "门诊体检挂号操作失败,原因:医保接口操作失败,E"},
        {SplashTimer::TimerMZSF_YKTJS, "FALSE", "余额不足", "", "", false, "一卡通结算操作失败",
         "一卡通结算失败,原因:接口返回错误信息:余额不足"},
    };
    for (const RuleCase& c : cases) {
        const SplashVerdict v = JudgeInsuranceReply(c.timer, replyOf(c.success, c.error, c.valid, c.reason));
        // Names the operation and its input in a failure, since the checks below do not stop the
        // loop.
        const std::string what = SplashTimerName(c.timer).toStdString() + " " + c.success + " " + c.error;
        EXPECT_EQ(v.ok, c.ok) << what;
        EXPECT_EQ(v.caption, QString::fromUtf8(c.caption)) << what;
        EXPECT_EQ(v.message, QString::fromUtf8(c.message)) << what;
    }
}

TEST_F(SplashTest, OneCardRulesLookAtStatusAndBlacklistAndSayInterface)
{
    InsuranceReply r = replyOf("FALSE", "卡锁定");
    // The surrounding blanks are trimmed before the comparison. The normal status outweighs
    // success FALSE and the error text.
    r.cardStatus = QStringLiteral(" 正常 ");
    EXPECT_TRUE(JudgeInsuranceReply(SplashTimer::TimerMZSF_YKTSK, r).ok);
    r.cardStatus = QStringLiteral("挂失");
    const SplashVerdict v = JudgeInsuranceReply(SplashTimer::TimerMZSF_YKTSK, r);
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.message, QStringLiteral("一卡通刷卡失败,原因:接口返回错误信息:卡锁定,一卡通状态:挂失"));
    EXPECT_EQ(v.detail, QStringLiteral("接口提示:卡锁定"));
    // The same reply, still FALSE and reported lost, passes the blacklist rule, which looks at
    // this flag and takes it in lower case.
    r.blacklistFlag = QStringLiteral("false");
    EXPECT_TRUE(JudgeInsuranceReply(SplashTimer::TimerMZSF_YKTCXHMD, r).ok);
    EXPECT_FALSE(JudgeInsuranceReply(SplashTimer::TimerMZSF_YKTCXHMD, replyOf("TRUE", "")).ok) << "no blacklist answer is no pass";
    // An insurance operation words its detail with 医保提示, where the one-card operation above has
    // 接口提示.
    EXPECT_EQ(JudgeInsuranceReply(SplashTimer::Timer_SFSK, replyOf("FALSE", "x")).detail, QStringLiteral("医保提示:x"));
}

TEST_F(SplashTest, TheWaitPollsUntilTheReplyArrivesAndEndsWithOk)
{
    request();
    // Starts at "0" so that the "1" checked at the end must come from the wait.
    session::gCardPortInUse = QStringLiteral("0");
    const int result = wait(SplashTimer::Timer_SFCX, [this](QDialog& d) {
        // Five polls of 100 ms pass with no reply, and the result 0 shows the dialog is still
        // open. One more poll after the answer ends it.
        manualTimers->advanceMs(500);
        EXPECT_EQ(d.result(), 0);
        client.answer(Dir, QStringLiteral("[mzsfcx]"), {QStringLiteral("success=TRUE"), QStringLiteral("djlsh0=D9")});
        manualTimers->advanceMs(100);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(insReply.docSerialNo, QStringLiteral("D9"));
    EXPECT_EQ(session::gCardPortInUse, QStringLiteral("1"));
}

TEST_F(SplashTest, AFailedReplyShowsTheErrorFormAndEndsWithCancel)
{
    request();
    // The two drivers are used in the order they are queued: this one serves the wait, the next
    // the error form that opens once the reply is judged.
    dialogs.drive([this](QDialog& d) {
        client.answer(Dir, QStringLiteral("[mzsf]"), {QStringLiteral("success=FALSE"), QStringLiteral("error=拒付")});
        manualTimers->advanceMs(100);
        return d.result();
    });
    QString formCaption;
    dialogs.drive([&](QDialog& form) {
        formCaption = form.windowTitle();
        // The form's own result does not matter: it returns 0 here and the wait still ends with
        // mrCancel.
        return 0;
    });
    EXPECT_EQ(WaitForInsuranceReply(SplashTimer::Timer_MZSF, insReply), mrCancel);
    EXPECT_EQ(formCaption, QStringLiteral("医保操作失败"));
    EXPECT_EQ(insReply.error, QStringLiteral("拒付")) << "the reply stays as read";
}

TEST_F(SplashTest, AStaleOrForeignReplyIsNotTakenAndTheWaitGivesUpAfterItsTime)
{
    ini::IniFile login(workstation::filePath(QString::fromLatin1(session::LoginIniName)));
    // With a limit of 5 seconds the wait must still be open at 4900 ms and over at 5100 ms, the
    // two points checked below.
    login.writeString(QStringLiteral("YBJK"), QStringLiteral("WAITSECONDS"), QStringLiteral("5"));
    login.save();
    request();
    // The reply is complete and successful except for its request id, which belongs to another
    // request, so the id alone must keep it out.
    client.reply(Dir, {QStringLiteral("[mzsfcx]"), QStringLiteral("reply=TRUE"), QStringLiteral("success=TRUE"),
                       QStringLiteral("requestid=20200101000000000-9")});
    dialogs.drive([this](QDialog& d) {
        manualTimers->advanceMs(4900);
        EXPECT_EQ(d.result(), 0) << "the foreign reply is not taken";
        manualTimers->advanceMs(200);
        return d.result();
    });
    dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(WaitForInsuranceReply(SplashTimer::Timer_SFCX, insReply), mrCancel);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("医保接口在5秒内没有返回结果,医保操作失败!"));
    // Taking the request back keeps a client that wakes up late from acting on an operation
    // already given up.
    EXPECT_FALSE(client.folders[Dir].request.has_value()) << "the request is withdrawn";
    EXPECT_TRUE(insReply.success.isEmpty()) << "nothing was read";
}

TEST_F(SplashTest, TheOperatorCancelsAndTheRequestIsWithdrawn)
{
    request();
    dialogs.drive([this](QDialog& d) {
        manualTimers->advanceMs(300);
        // The button is found by its object name, so renaming it would break this lookup.
        d.findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click();
        return d.result();
    });
    dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(WaitForInsuranceReply(SplashTimer::Timer_GouKa, insReply), mrCancel);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("医保接口失败,原因:用户取消医院系统的医保接口操作!"));
    EXPECT_FALSE(client.folders[Dir].request.has_value());
    // This test writes no WAITSECONDS, so the default applies.
    EXPECT_EQ(InsuranceWaitTimeoutSeconds(), DefaultInsuranceWaitSeconds);
}

TEST_F(SplashTest, TheWaitReadsAReplyOnlyWhenItChanges)
{
    request();
    const int result = wait(SplashTimer::Timer_SFCX, [this](QDialog& d) {
        // The client has begun its reply and not finished it.
        client.reply(Dir, {QStringLiteral("[mzsfcx]"), QStringLiteral("reply=FALSE")});
        // reply=FALSE marks the reply as unfinished, so it is read once and not judged; the dialog
        // stays open.
        manualTimers->advanceMs(1000);
        EXPECT_EQ(client.replyReads, 1) << "ten polls, one read of the unchanged file";
        EXPECT_EQ(d.result(), 0);
        client.answer(Dir, QStringLiteral("[mzsfcx]"), {QStringLiteral("success=TRUE"), QStringLiteral("djlsh0=D7")});
        manualTimers->advanceMs(100);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(insReply.docSerialNo, QStringLiteral("D7"));
}

TEST_F(SplashTest, AReplyBeyondASaneSizeIsRefusedUnreadAndTheWaitGoesOn)
{
    request();
    const int result = wait(SplashTimer::Timer_SFCX, [this](QDialog& d) {
        client.answer(Dir, QStringLiteral("[mzsfcx]"), {QStringLiteral("success=TRUE")});
        // Only the reported size is raised, to 200 MB, while the content stays short. The zero
        // read count shows that the size is checked before the file is read.
        client.folders[Dir].replySize = qint64(200) * 1024 * 1024;
        manualTimers->advanceMs(1000);
        EXPECT_EQ(client.replyReads, 0) << "a 200 MB reply is never read";
        EXPECT_EQ(d.result(), 0);
        client.answer(Dir, QStringLiteral("[mzsfcx]"), {QStringLiteral("success=TRUE"), QStringLiteral("djlsh0=D8")});
        manualTimers->advanceMs(100);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(insReply.docSerialNo, QStringLiteral("D8"));
}

TEST_F(SplashTest, AClientThatEchoesNoRequestIdIsAnswered)
{
    request();
    const int result = wait(SplashTimer::Timer_SFCX, [this](QDialog&) {
        // A reply with no id is taken, while one with a different id is refused as in the
        // foreign-reply test; a missing id therefore does not count as a mismatch.
        client.answerWithoutId(Dir, QStringLiteral("[mzsfcx]"), {QStringLiteral("success=TRUE"), QStringLiteral("djlsh0=D6")});
        manualTimers->advanceMs(100);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(insReply.docSerialNo, QStringLiteral("D6"));
}

TEST_F(SplashTest, AReplyOlderThanTheRequestIsNotTaken)
{
    ini::IniFile login(workstation::filePath(QString::fromLatin1(session::LoginIniName)));
    login.writeString(QStringLiteral("YBJK"), QStringLiteral("WAITSECONDS"), QStringLiteral("2"));
    login.save();
    request();
    // A reply the client wrote before the request (its old answer, which could not be deleted).
    client.answerWithoutId(Dir, QStringLiteral("[mzsfcx]"), {QStringLiteral("success=TRUE")});
    // The reply is dated half a second before the request. As it carries no id, its time is all
    // that marks it as old.
    client.folders[Dir].replyWritten = client.folders[Dir].requestWritten.addMSecs(-500);
    dialogs.drive([this](QDialog& d) {
        manualTimers->advanceMs(2100);
        return d.result();
    });
    dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(WaitForInsuranceReply(SplashTimer::Timer_SFCX, insReply), mrCancel);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("医保接口在2秒内没有返回结果,医保操作失败!"));
    // The time is compared before the content is read, so the old reply costs no read at all.
    EXPECT_EQ(client.replyReads, 0);
    EXPECT_TRUE(insReply.success.isEmpty());
}

} // namespace
} // namespace his::test
