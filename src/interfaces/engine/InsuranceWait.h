#pragma once

#include <QString>

// The rules of the wait for the insurance client's reply: which operation each timer waits for,
// how a reply fares, how long the wait lasts.
namespace his::interfaces {

// The operations the wait knows, by the name of the timer that polls for each.
enum class SplashTimer {
    Timer_YBGH, Timer_GouKa, Timer_GH00, Timer_GHCX, Timer_MZSF, TimerMZSF_YJS, Timer_SFSK, Timer_SFCX,
    Timer_MZCXZSF, tmrMZCXZCX, tmr_MZMXXZ, Timer_lxsfcx, Timer_YFPD, Timer_YFPDcx, Timer_BRZDXX,
    Timer_mzxxbc, Timer_TJGH, Timer_TJGHSK, Timer_TJGHCX, Timer_TJSF, Timer_TJSFSK, Timer_TJSFCX,
    TimerMZSF_YKTDL, TimerMZSF_YKTSK, TimerMZSF_YKTCXHMD, TimerMZSF_YKTDJ, TimerMZSF_YKTJS,
    TimerMZSF_YKTQZJS, TimerMZSF_YKTJJB, TimerMZSF_YKTTCDL,
};
inline constexpr int SplashTimerCount = 30;

QString SplashTimerName(SplashTimer timer);
// The operation name the timer waits for ("门诊收费_门诊收费" for Timer_MZSF).
QString SplashOperation(SplashTimer timer);

struct InsuranceReply;

// How a reply fares by the operation's rule.
struct SplashVerdict {
    bool ok = false;
    QString caption;   // of the error form, on failure
    QString message;
    QString detail;
    QString notice;    // shown before a pass ("提示")
};
SplashVerdict JudgeInsuranceReply(SplashTimer timer, const InsuranceReply& reply);

// Seconds the wait gives the client before it gives up: Login.INI YBJK WAITSECONDS, default 120;
// a value that is no positive integer gives the default.
int InsuranceWaitTimeoutSeconds();
inline constexpr int DefaultInsuranceWaitSeconds = 120;

} // namespace his::interfaces
