#pragma once

#include <QPointer>
#include <QWidget>

class QTextEdit;

namespace his {
class Timer;
}

// The timed notice "友情提示": not modal, counts its seconds down in its caption and closes itself.
class TFrmMsgBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int NoticeWidth = 604;
    static constexpr int NoticeHeight = 220;

    explicit TFrmMsgBox(QWidget* parent = nullptr);

    QTextEdit* mmo1;
    his::Timer* tmr1;

    void tmr1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

namespace his::widgets {
// Seconds left on the timed notice; shared by every notice, as the countdown has always been.
extern int gNoticeSecondsLeft;
// The notice most recently opened (null once it has closed).
extern QPointer<TFrmMsgBox> FrmMsgBox;
} // namespace his::widgets
