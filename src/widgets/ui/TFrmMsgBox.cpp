/*
 * Shows a large centred text in a window that stays on top and closes by itself when a shared
 * count runs out. The constructor creates the timer but does not start it: whoever opens the
 * notice sets gNoticeSecondsLeft and starts tmr1.
 */
#include "widgets/ui/TFrmMsgBox.h"

#include "platform/core/Clock.h"

#include <QCloseEvent>
#include <QTextEdit>
#include <QVBoxLayout>

namespace his::widgets {
int gNoticeSecondsLeft = 0;
QPointer<TFrmMsgBox> FrmMsgBox;
} // namespace his::widgets

using his::widgets::gNoticeSecondsLeft;

namespace {
const QString Caption = QStringLiteral("友情提示");
}

// Kept above the maximised main window: a question asked right after it (a charge's "是否继续…")
// would otherwise bring the main window up over it.
TFrmMsgBox::TFrmMsgBox(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmMsgBox"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Caption);

    mmo1 = new QTextEdit(this);
    mmo1->setObjectName(QStringLiteral("mmo1"));
    mmo1->setReadOnly(true);
    QFont font(QStringLiteral("幼圆"));
    font.setPixelSize(29);
    mmo1->setFont(font);
    // Set on the document rather than on a paragraph, so text put in later is centred too.
    QTextOption centred = mmo1->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    mmo1->document()->setDefaultTextOption(centred);
    QPalette palette = mmo1->palette();
    palette.setColor(QPalette::Base, QColor(0xF4, 0xF7, 0xFC));   // the inactive window border's colour
    mmo1->setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mmo1);
    resize(NoticeWidth, NoticeHeight);

    tmr1 = his::timers().create(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    connect(tmr1, &his::Timer::timeout, this, &TFrmMsgBox::tmr1Timer);
}

void TFrmMsgBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setWindowTitle(Caption + u' ');
}

// Shows the count before lowering it: from 2 the caption reads 2, 1, 0, and the window closes on
// the third tick. The count must start at 0 or above, because only exactly 0 closes the notice.
void TFrmMsgBox::tmr1Timer()
{
    setWindowTitle(QStringLiteral("%1 %2 秒").arg(Caption).arg(gNoticeSecondsLeft));
    if (gNoticeSecondsLeft != 0)
        --gNoticeSecondsLeft;
    else
        close();
}

void TFrmMsgBox::closeEvent(QCloseEvent* event)
{
    // Closing deletes the window only later, so the timer is stopped now to keep a further tick
    // from lowering the shared count.
    tmr1->stop();
    QWidget::closeEvent(event);
}
