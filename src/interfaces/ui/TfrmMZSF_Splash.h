#pragma once

#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceWait.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace his {
class Timer;
}

namespace his::interfaces {

inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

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

    // The reply read (also one the rule refused); empty before one was read.
    const InsuranceReply& reply() const { return m_reply; }
    // Whether the wait went on to read a reply.
    bool replyRead() const { return m_replyRead; }

private:
    void tick();
    void giveUp(const QString& text);

    his::Timer* m_timer = nullptr;
    SplashTimer m_operation = SplashTimer::Timer_GouKa;
    InsuranceReply m_reply;
    bool m_replyRead = false;
    QDateTime m_started;
    int m_timeoutSeconds = DefaultInsuranceWaitSeconds;
    QLabel* Image1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
};

extern TfrmMZSF_Splash* frmMZSF_Splash;  // the wait window of an insurance exchange while it shows

// The caller's whole wait: creates the dialog, enables the operation's timer and runs it modally;
// the reply read goes into `reply`.
int WaitForInsuranceReply(SplashTimer timer, InsuranceReply& reply, QWidget* parent = nullptr);

} // namespace his::interfaces
