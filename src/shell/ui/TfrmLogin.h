#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace his {
class Timer;
}

namespace his::shell {

extern QString gDbInstanceName;  // the database instance the login connected to
extern QString gDbHostName;      // the database host the login connected to ("HIS" when unknown)

// The login window: connects at the first password check, learns the login mode, reads the
// employee card where the mode asks for one, offers the operator's departments, and on success
// fills the login values, writes the login log, chooses the cashier window and loads the
// parameter cache. gLoginSucceeded tells the start-up whether to go on.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);
    ~TfrmLogin() override;

    // Handlers, named as the window's events.
    void FormShow();
    void BtnOKClick();
    void btnExitClick();
    void edtUserExit();
    void edtPasswdExit();
    void TimerCheckICTimer();
    void Timer1Timer();

    QLabel* Image2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLineEdit* edtUser;
    QLineEdit* edtPasswd;
    QComboBox* cmbDept;
    QPushButton* btnOK;
    QPushButton* btnExit;
    Timer* Timer1;
    Timer* TimerCheckIC;

    int loginAttempts() const { return m_loginAttempts; }
    bool connected() const { return m_connected; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ProbeCardLogin();
    void PrepareAfterConnect();
    void ReadServerInstance();
    bool CheckSystemRight();
    bool CheckDeptChoice();
    bool nameFromCard() const;
    void ApplyLoginValues();
    void LoadDepartments();
    void setUserLocked(bool locked);
    void startCardPolling(int intervalMs);
    void sendEnter();
    void onEnter(QWidget* from);
    void endProgram();
    bool confirmExit();

    int m_loginAttempts = 0;
    bool m_connected = false;
    bool m_deptListLoaded = false;
    QString m_cardBadge;   // the badge of the card read last; a typed name is no card
    bool m_ending = false;
    QList<qint64> m_departmentIds;
    QString m_allowedDeptKinds;
    int m_titleColour = 0;
    bool m_shown = false;
};

} // namespace his::shell
