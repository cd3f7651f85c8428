#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace his {
class Timer;
}

namespace his::settle {

// The operations the wait knows, by the name of the timer that polls for each.
enum class SplashTimer {
    Timer_YBGH, Timer_GouKa, Timer_GH00, Timer_GHCX, Timer_MZSF, TimerMZSF_YJS, Timer_SFSK, Timer_SFCX,
    Timer_MZCXZSF, tmrMZCXZCX, tmr_MZMXXZ, Timer_lxsfcx, Timer_YFPD, Timer_YFPDcx, Timer_BRZDXX,
    Timer_mzxxbc, Timer_TJGH, Timer_TJGHSK, Timer_TJGHCX, Timer_TJSF, Timer_TJSFSK, Timer_TJSFCX,
    TimerMZSF_YKTDL, TimerMZSF_YKTSK, TimerMZSF_YKTCXHMD, TimerMZSF_YKTDJ, TimerMZSF_YKTJS,
    TimerMZSF_YKTQZJS, TimerMZSF_YKTJJB, TimerMZSF_YKTTCDL,
};
inline constexpr int SplashTimerCount = 30;

inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

QString SplashTimerName(SplashTimer timer);
// The operation name the timer waits for ("门诊收费_门诊收费" for Timer_MZSF).
QString SplashOperation(SplashTimer timer);

// How a reply read into the reply values fares by the operation's rule.
struct SplashVerdict {
    bool ok = false;
    QString caption;   // of the error form, on failure
    QString message;
    QString detail;
    QString notice;    // shown before a pass ("提示")
};
SplashVerdict JudgeInsuranceReply(SplashTimer timer);

// Seconds the wait gives the client before it gives up: Login.INI YBJK WAITSECONDS, default 120;
// a value that is no positive integer gives the default.
int InsuranceWaitTimeoutSeconds();
inline constexpr int DefaultInsuranceWaitSeconds = 120;

// The wait for the insurance client's reply: polls every 100 ms, judges the reply by the
// operation's rule and ends with mrOk or mrCancel. The operator can cancel, and the wait gives up
// after the configured time; neither takes a reply, and the request is withdrawn.
class TfrmMZSF_Splash : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_Splash(QWidget* parent = nullptr);
    ~TfrmMZSF_Splash() override;

    // Starts the one timer of the operation; the caller has written the request.
    void EnableTimer(SplashTimer timer);
    void SpeedButton1Click();

    void done(int result) override;
    void reject() override;

private:
    void tick();
    void giveUp(const QString& text);

    his::Timer* m_timer = nullptr;
    SplashTimer m_operation = SplashTimer::Timer_GouKa;
    QDateTime m_started;
    int m_timeoutSeconds = DefaultInsuranceWaitSeconds;
    QLabel* Image1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
};

extern TfrmMZSF_Splash* frmMZSF_Splash;

// The caller's whole wait: creates the dialog, enables the operation's timer and runs it modally.
int WaitForInsuranceReply(SplashTimer timer, QWidget* parent = nullptr);

} // namespace his::settle
