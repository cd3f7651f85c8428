/*
 * Decides whether a reply of the insurance client counts as a success, and which texts the cashier
 * sees if not. A constant table gives each SplashTimer its operation name, a rule and its
 * messages; JudgeInsuranceReply looks up the row, normalises the reply's flags and applies the
 * rule. The name lookups read the same table, so an operation is described in one place. The wait
 * time comes separately from the login ini file.
 */
#include "InsuranceWait.h"

#include "InsuranceReply.h"
#include "platform/core/Workstation.h"
#include "platform/ini/IniFile.h"
#include "session/LoginIni.h"
#include "session/Parameter.h"

namespace his::interfaces {

namespace {

// Each value has its case in the switch of JudgeInsuranceReply. A rule added here without a case
// there would let every reply pass, because the code after the switch sets ok to true.
enum class Rule {
    SuccessAndValid,   // two captions and messages: no success, not valid
    GouKa,             // valid, or the refusal reason the site accepts
    Gh00,              // one message for either condition
    Success,
    SuccessAndNoError,
    SuccessOrNoError,
    SuccessWithNotice, // an error text with success is shown as a notice
    Always,
    OneCardSwipe,      // or the card status "正常"
    Blacklist,         // the blacklist answer "FALSE"
};

// The texts are pointers to literals and may be null where the rule does not use them: the
// NotValid pair matters only to SuccessAndValid and GouKa, and Always needs no text.
struct Entry {
    SplashTimer timer;
    const char16_t* name;
    const char16_t* operation;
    Rule rule;
    const char16_t* caption;          // no success (or the only caption)
    const char16_t* message;          // its text, followed by E
    const char16_t* captionNotValid;
    const char16_t* messageNotValid;  // followed by R, a line break, "医保提示:" and E
};

constexpr const char16_t* failed = u"医保操作失败";

// Rows must stand in the order of the SplashTimer enum, because entryOf indexes by the enum value
// and does not compare the timer field. A misplaced row would give an operation another one's rule
// and texts. If SplashTimerCount grows without a new row, the compiler fills the gap with null
// texts and the first rule, SuccessAndValid.
const Entry entries[SplashTimerCount] = {
    {SplashTimer::Timer_YBGH, u"Timer_YBGH", u"门诊挂号_刷卡", Rule::SuccessAndValid, u"门诊挂号刷卡",
     u"门诊挂号操作失败,原因:医保接口操作失败,", failed, u"门诊挂号操作失败,原因:医保病人不允许在本院就诊,"},
    {SplashTimer::Timer_GouKa, u"Timer_GouKa", u"门诊挂号_刷卡", Rule::GouKa, failed, u"医保接口操作失败,原因:",
     failed, u"医保病人不允许在本院就诊,原因:"},
    {SplashTimer::Timer_GH00, u"Timer_GH00", u"门诊挂号_挂号", Rule::Gh00, failed, u"医保挂号操作失败,原因:", nullptr,
     nullptr},
    {SplashTimer::Timer_GHCX, u"Timer_GHCX", u"门诊挂号_冲销", Rule::Success, failed,
     u"门诊挂号退号操作失败,原因:医保接口操作失败,", nullptr, nullptr},
    {SplashTimer::Timer_MZSF, u"Timer_MZSF", u"门诊收费_门诊收费", Rule::SuccessAndNoError, failed,
     u"门诊收费操作失败,原因:医保接口操作失败,", nullptr, nullptr},
    {SplashTimer::TimerMZSF_YJS, u"TimerMZSF_YJS", u"门诊收费_门诊收费预结算", Rule::Success, failed,
     u"门诊收费预结算操作失败,原因:医保接口操作失败,", nullptr, nullptr},
    {SplashTimer::Timer_SFSK, u"Timer_SFSK", u"门诊收费_刷卡", Rule::Success, failed, u"医保接口操作失败,原因:", nullptr,
     nullptr},
    {SplashTimer::Timer_SFCX, u"Timer_SFCX", u"门诊收费_冲销", Rule::SuccessOrNoError, failed,
     u"医保接口操作失败,原因:", nullptr, nullptr},
    {SplashTimer::Timer_MZCXZSF, u"Timer_MZCXZSF", u"门诊收费_门诊收费超限制收费", Rule::SuccessWithNotice, failed,
     u"门诊收费操作失败,原因:医保接口操作失败,", nullptr, nullptr},
    {SplashTimer::tmrMZCXZCX, u"tmrMZCXZCX", u"门诊超限制收费_冲销", Rule::SuccessOrNoError, failed,
     u"医保接口操作失败,原因:", nullptr, nullptr},
    {SplashTimer::tmr_MZMXXZ, u"tmr_MZMXXZ", u"门诊收费_明细下载", Rule::SuccessOrNoError, failed,
     u"医保接口操作失败,原因:", nullptr, nullptr},
    {SplashTimer::Timer_lxsfcx, u"Timer_lxsfcx", u"门诊收费项目查询", Rule::SuccessOrNoError, failed,
     u"医保接口操作失败,原因:", nullptr, nullptr},
    {SplashTimer::Timer_YFPD, u"Timer_YFPD", u"门诊收费_库存盘点", Rule::SuccessOrNoError, failed,
     u"门诊收费操作失败,原因:医保接口操作失败,", nullptr, nullptr},
    {SplashTimer::Timer_YFPDcx, u"Timer_YFPDcx", u"门诊收费_库存盘点冲销", Rule::SuccessOrNoError, failed,
     u"门诊收费操作失败,原因:医保接口操作失败,", nullptr, nullptr},
    {SplashTimer::Timer_BRZDXX, u"Timer_BRZDXX", u"门诊收费_诊断信息", Rule::Always, nullptr, nullptr, nullptr, nullptr},
    {SplashTimer::Timer_mzxxbc, u"Timer_mzxxbc", u"门诊收费_医师证件完整性校验补传", Rule::Always, nullptr, nullptr,
     nullptr, nullptr},
    {SplashTimer::Timer_TJGH, u"Timer_TJGH", u"体检挂号_挂号", Rule::SuccessAndValid, failed,
     u"门诊体检挂号操作失败,原因:医保接口操作失败,", failed, u"门诊体检挂号操作失败,原因:医保病人不允许在本院就诊,"},
    {SplashTimer::Timer_TJGHSK, u"Timer_TJGHSK", u"体检挂号_刷卡", Rule::SuccessAndValid, u"门诊体检挂号刷卡",
     u"门诊体检挂号操作失败,原因:医保接口操作失败,", failed, u"门诊体检挂号操作失败,原因:医保病人不允许在本院就诊,"},
    {SplashTimer::Timer_TJGHCX, u"Timer_TJGHCX", u"体检挂号_冲销", Rule::Success, failed,
     u"体检挂号退号操作失败,原因:医保接口操作失败,", nullptr, nullptr},
    {SplashTimer::Timer_TJSF, u"Timer_TJSF", u"体检收费_门诊收费", Rule::SuccessAndNoError, failed,
     u"体检收费操作失败,原因:医保接口操作失败,", nullptr, nullptr},
    {SplashTimer::Timer_TJSFSK, u"Timer_TJSFSK", u"体检收费_刷卡", Rule::Success, failed, u"医保接口操作失败,原因:",
     nullptr, nullptr},
    {SplashTimer::Timer_TJSFCX, u"Timer_TJSFCX", u"体检收费_冲销", Rule::SuccessOrNoError, failed,
     u"医保接口操作失败,原因:", nullptr, nullptr},
    {SplashTimer::TimerMZSF_YKTDL, u"TimerMZSF_YKTDL", u"门诊收费_一卡通登录", Rule::Success, u"一卡通登录操作失败",
     u"一卡通登录失败,原因:接口返回错误信息:", nullptr, nullptr},
    {SplashTimer::TimerMZSF_YKTSK, u"TimerMZSF_YKTSK", u"门诊收费_一卡通刷卡", Rule::OneCardSwipe,
     u"一卡通刷卡操作失败", u"一卡通刷卡失败,原因:接口返回错误信息:", nullptr, nullptr},
    {SplashTimer::TimerMZSF_YKTCXHMD, u"TimerMZSF_YKTCXHMD", u"门诊收费_查询黑名单", Rule::Blacklist,
     u"一卡通查询黑名单操作失败", u"一卡通查询黑名单失败,原因:接口返回错误信息:", nullptr, nullptr},
    {SplashTimer::TimerMZSF_YKTDJ, u"TimerMZSF_YKTDJ", u"门诊收费_一卡通登记", Rule::Success, u"一卡通刷卡操作失败",
     u"一卡通刷卡失败,原因:接口返回错误信息:", nullptr, nullptr},
    {SplashTimer::TimerMZSF_YKTJS, u"TimerMZSF_YKTJS", u"门诊收费_一卡通结算", Rule::Success, u"一卡通结算操作失败",
     u"一卡通结算失败,原因:接口返回错误信息:", nullptr, nullptr},
    {SplashTimer::TimerMZSF_YKTQZJS, u"TimerMZSF_YKTQZJS", u"门诊收费_一卡通强制结算", Rule::Success,
     u"一卡通强制结算操作失败", u"一卡通强制结算失败,原因:接口返回错误信息:", nullptr, nullptr},
    {SplashTimer::TimerMZSF_YKTJJB, u"TimerMZSF_YKTJJB", u"门诊收费_一卡通交接班", Rule::Success,
     u"一卡通交接班操作失败", u"一卡通交接班失败,原因:接口返回错误信息:", nullptr, nullptr},
    {SplashTimer::TimerMZSF_YKTTCDL, u"TimerMZSF_YKTTCDL", u"门诊收费_一卡通退出登录", Rule::Success,
     u"一卡通退出登录操作失败", u"一卡通退出登录失败,原因:接口返回错误信息:", nullptr, nullptr},
};

// The index is not checked, so timer must be one of the declared enum values.
const Entry& entryOf(SplashTimer timer)
{
    return entries[int(timer)];
}

QString str(const char16_t* s)
{
    return s ? QString::fromUtf16(s) : QString();
}

} // namespace

QString SplashTimerName(SplashTimer timer)
{
    return str(entryOf(timer).name);
}

QString SplashOperation(SplashTimer timer)
{
    return str(entryOf(timer).operation);
}

// Evaluates the flags once, prepares the usual messages and lets the row's rule choose. A failing
// case returns at once through the fail lambda; whatever leaves the switch has passed.
SplashVerdict JudgeInsuranceReply(SplashTimer timer, const InsuranceReply& reply)
{
    const Entry& e = entryOf(timer);
    const QString E = reply.error;
    const QString R = reply.refuseReason;
    // Case and surrounding blanks do not matter, so " true " counts. Any other text, including an
    // empty one, counts as no success; the valid flag is read the same way.
    const bool success = reply.success.trimmed().toUpper() == u"TRUE";
    const bool valid = reply.valid.trimmed().toUpper() == u"TRUE";
    const bool noError = reply.error.trimmed().isEmpty();
    // Matches the timers whose names begin with TimerMZSF_YKT; TimerMZSF_YJS is not among them.
    // Only the label in front of the detail text depends on it.
    const bool oneCard = SplashTimerName(timer).startsWith(u"TimerMZSF_YKT");

    SplashVerdict v;
    // Set before the rule is applied, so detail is filled for passing and failing replies alike.
    v.detail = (oneCard ? QStringLiteral("接口提示:") : QStringLiteral("医保提示:")) + E;
    // Captures v by reference and returns a copy, so the detail set above stays in the failed
    // verdict.
    const auto fail = [&](const char16_t* caption, const QString& message) {
        v.ok = false;
        v.caption = str(caption);
        v.message = message;
        return v;
    };
    const QString plain = str(e.message) + E;
    const QString refused = str(e.messageNotValid) + R + QStringLiteral("\r\n医保提示:") + E;

    switch (e.rule) {
    case Rule::SuccessAndValid:
        // Success is tested before validity, so a reply that fails both shows the interface error
        // rather than the refusal.
        if (!success)
            return fail(e.caption, plain);
        if (!valid)
            return fail(e.captionNotValid, refused);
        break;
    case Rule::GouKa: {
        // The accepted reason comes from the parameter SF_BNGHYY, or is 成功 when no parameter
        // object is loaded. With 成功 accepted, a reply that succeeded but is not valid still passes
        // if its refusal reason is 成功.
        const QString accepted = session::gParameter ? session::gParameter->GetCS(QStringLiteral("SF_BNGHYY"), QStringLiteral("成功"))
                                                   : QStringLiteral("成功");
        if (!success)
            return fail(e.caption, plain);
        if (!valid && R.trimmed() != accepted.trimmed())
            return fail(e.captionNotValid, refused);
        break;
    }
    case Rule::Gh00:
        // The message is built from the refusal reason R, not the error text, and adds that the
        // visit must be paid in full by the patient.
        if (!valid || !success)
            return fail(e.caption, str(e.message) + R + QStringLiteral("\r\n本次就诊费用需要全部自付"));
        break;
    case Rule::Success:
        if (!success)
            return fail(e.caption, plain);
        break;
    case Rule::SuccessAndNoError:
        // Both conditions are required: TRUE with an error text fails here, whereas
        // SuccessOrNoError lets it pass.
        if (!success || !noError)
            return fail(e.caption, plain);
        break;
    case Rule::SuccessOrNoError:
        // Fails only when success is missing and an error text is present. A reply with both
        // fields empty therefore passes.
        if (!success && !noError)
            return fail(e.caption, plain);
        break;
    case Rule::SuccessWithNotice:
        if (!success)
            return fail(e.caption, plain);
        // The reply has already passed; the error text is handed on as a notice and does not
        // change the verdict.
        if (!E.isEmpty())
            v.notice = QStringLiteral("医保提示:") + E;
        break;
    case Rule::Always:
        break;
    case Rule::OneCardSwipe:
        // Either sign is enough: a reply without TRUE still passes when the card status is 正常. On
        // failure the status is added to the message.
        if (!success && reply.cardStatus.trimmed() != u"正常")
            return fail(e.caption, plain + QStringLiteral(",一卡通状态:") + reply.cardStatus.trimmed());
        break;
    case Rule::Blacklist:
        // The success flag is not consulted. Only the answer FALSE passes, so an empty or unknown
        // answer is treated as a failure.
        if (reply.blacklistFlag.trimmed().toUpper() != u"FALSE")
            return fail(e.caption, plain);
        break;
    }
    v.ok = true;
    return v;
}

int InsuranceWaitTimeoutSeconds()
{
    // The file is read on each call, so a changed WAITSECONDS applies from the next wait without a
    // restart.
    const ini::IniFile login(workstation::filePath(QString::fromLatin1(session::LoginIniName)));
    const int seconds = login.readInteger(QStringLiteral("YBJK"), QStringLiteral("WAITSECONDS"),
                                          DefaultInsuranceWaitSeconds);
    // Zero and negative values would end the wait at once, so they fall back to the default: 0 or
    // -5 gives 120, 30 stays 30.
    return seconds > 0 ? seconds : DefaultInsuranceWaitSeconds;
}
} // namespace his::interfaces
