#pragma once

#include <QFont>

#include "widgets/engine/SystemMessages.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSystemTrayIcon;
class QTextEdit;
class QToolButton;

namespace his {
class Timer;
}
namespace his::ui {
class TExpandComboBox;
}

namespace his::widgets {

// "name,size unit,style": the browser's font (宋体 11 for an empty or unreadable spec).
QFont MessageFont(const QString& spec);

// "系统消息提示": the messages of the login's department, valid or expired, by kind, publishing
// department and publication dates.
class TFrmXT_Message : public QDialog {
    Q_OBJECT
public:
    explicit TFrmXT_Message(QWidget* parent = nullptr);
    void RefreshMessages();

    ui::TExpandComboBox* ComKS;
    QCheckBox* chkExpired;
    QCheckBox* chkDates;
    QDateEdit *StartDate, *EndDate;
    ui::TExpandComboBox* cbbXXLX;
    QPushButton* btnClose;
    QTextEdit* RichEdit1;

private:
    MessageReader m_reader;
    bool m_descending = false;
    bool m_showFormatted = false;
    bool m_ready = false;
};

// "系统消息": the tray pop-up that shows the unread messages one by one and records each reading.
class TFrmUserMessage : public QWidget {
    Q_OBJECT
public:
    explicit TFrmUserMessage(QWidget* parent = nullptr);
    ~TFrmUserMessage() override;

    // The polling tick's rows; the tray icon is on while there are any.
    void setMessages(db::ResultSet rows);
    void TrayIconDblClick();
    void ReadMsgWriteLog();
    void closeMessages();
    bool trayIconOn() const { return m_trayOn; }
    int remaining() const { return m_remaining; }

    QLabel* lblTitle;
    QTextEdit* redtMSG;
    QLabel* LblSender;
    QToolButton* ImgNext;
    QToolButton* ImgClose;

private:
    void setTray(bool on);
    void ReadMessage(const db::Row& row);
    db::ResultSet m_rows;
    int m_current = 0;
    int m_remaining = 0;
    bool m_trayOn = false;
    QSystemTrayIcon* TrayIcon = nullptr;
};

// Counts the waiting messages and shows the browser when there are any; errors are swallowed.
void CheckSystemMessages(const QString& systemCode, QWidget* parent = nullptr);
// "消息查询".
void OpenSystemMessageWindow(QWidget* parent = nullptr);
// Reads the switch and interval and starts the one polling timer (an earlier one is freed).
void StartMessagePolling();
void PollUserMessages();
Timer* messagePollTimer();
TFrmUserMessage* userMessageWindow();
// Frees the timer and the pop-up (end of run, tests).
void resetMessagePolling();

} // namespace his::widgets
