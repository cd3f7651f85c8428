/*
 * Holds the operator in a modal window while the insurance client works on a request.
 * WaitForInsuranceReply starts the timer before the modal loop, and tick() then looks for the
 * reply, reads it and has it judged. Timeout and cancel meet in giveUp(), which withdraws the
 * request. Every ending passes through done(), which stops the timer and sets the card port flag.
 */
#include "TfrmMZSF_Splash.h"

#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "platform/core/Clock.h"
#include "platform/core/Workstation.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/LoginIni.h"
#include "widgets/ui/Messages.h"
#include "session/Parameter.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSplash, "his.interfaces.wait")

namespace his::interfaces {

TfrmMZSF_Splash* frmMZSF_Splash = nullptr;


TfrmMZSF_Splash::TfrmMZSF_Splash(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmMZSF_Splash"));
    setModal(true);
    // WaitForInsuranceReply keeps the dialog on the stack and reads reply() after it closes, so
    // closing must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Label2 = new QLabel(QStringLiteral("正在与医保接口交换数据"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setStyleSheet(QStringLiteral("color: teal; font-size: 14pt;"));
    Label3 = new QLabel(QStringLiteral("请稍侯..."), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: blue;"));
    SpeedButton1 = new QPushButton(QStringLiteral("取消"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("取消医保接口操作"));
    // Otherwise Enter in the dialog could press this button and cancel the exchange.
    SpeedButton1->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1);
    layout->addWidget(Label2);
    layout->addWidget(Label3);
    layout->addWidget(SpeedButton1, 0, Qt::AlignRight);
    setMinimumSize(360, 140);

    m_timer = timers().create(this);
    connect(m_timer, &Timer::timeout, this, [this] { tick(); });
    frmMZSF_Splash = this;
}

TfrmMZSF_Splash::~TfrmMZSF_Splash()
{
    // A later dialog may have taken the pointer over; only the one it still names may clear it.
    if (frmMZSF_Splash == this)
        frmMZSF_Splash = nullptr;
}

void TfrmMZSF_Splash::EnableTimer(SplashTimer timer)
{
    m_operation = timer;
    m_started = clock().now();
    m_timeoutSeconds = InsuranceWaitTimeoutSeconds();
    m_timer->start(100);
}

void TfrmMZSF_Splash::tick()
{
    const QString operation = SplashOperation(m_operation);
    bool ready = false;
    if (!ui::guard(this, [&] { ready = InsuranceReplyReady(operation); })) {
        m_timer->stop();
        done(mrCancel);
        return;
    }
    if (!ready) {
        // The limit is tested only when no reply is there, so a reply found late is still taken.
        // The cast widens before multiplying: 30 seconds become 30000 ms.
        if (m_started.msecsTo(clock().now()) >= qint64(m_timeoutSeconds) * 1000)
            giveUp(QStringLiteral("医保接口在") + QString::number(m_timeoutSeconds) +
                   QStringLiteral("秒内没有返回结果,医保操作失败!"));
        return;
    }
    // Stopped before anything below opens a message, whose event loop would let further ticks in
    // and process the same reply twice.
    m_timer->stop();
    SplashVerdict verdict;
    if (!ui::guard(this, [&] {
            // Set before the read, so it stays true even if reading or judging throws.
            m_replyRead = true;
            m_reply = ReadInsuranceReplyFile(operation);
            verdict = JudgeInsuranceReply(m_operation, m_reply);
        })) {
        done(mrCancel);
        return;
    }
    if (!verdict.ok) {
        widgets::ShowMessageForm(verdict.caption, verdict.message, verdict.detail);
        done(mrCancel);
        return;
    }
    if (!verdict.notice.isEmpty())
        ui::message(this, QStringLiteral("提示"), verdict.notice, ui::Icon::Information);
    done(mrOk);
}

void TfrmMZSF_Splash::giveUp(const QString& text)
{
    // The message below runs its own event loop; a live timer would call giveUp() again from
    // there.
    m_timer->stop();
    ui::guard(this, [] { WithdrawInsuranceRequest(); });
    qCWarning(lcSplash) << "insurance wait ended without a reply:" << SplashTimerName(m_operation);
    ui::message(this, QStringLiteral("提示"), text, ui::Icon::Information);
    done(mrCancel);
}

void TfrmMZSF_Splash::SpeedButton1Click()
{
    // A reply to this request that is already complete is taken by the next tick.
    bool ready = false;
    ui::guard(this, [&] { ready = InsuranceReplyReady(SplashOperation(m_operation)); });
    if (ready)
        return;
    giveUp(QStringLiteral("医保接口失败,原因:用户取消医院系统的医保接口操作!"));
}

void TfrmMZSF_Splash::reject()
{
    // Escape arrives here, so it gets the same check for a finished reply and the same withdrawal
    // as the button.
    SpeedButton1Click();
}

void TfrmMZSF_Splash::done(int result)
{
    m_timer->stop();
    // Set on success and on cancel alike, since every ending comes through here.
    session::gCardPortInUse = QStringLiteral("1");
    QDialog::done(result);
}

int WaitForInsuranceReply(SplashTimer timer, InsuranceReply& reply, QWidget* parent)
{
    TfrmMZSF_Splash dialog(parent);
    dialog.EnableTimer(timer);
    const int result = ui::runModal(dialog);
    reply = dialog.reply();
    return result;
}

} // namespace his::interfaces
