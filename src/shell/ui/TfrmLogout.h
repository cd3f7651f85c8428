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

// The lock and re-login window: the program stays locked until an operator logs in here (or the
// sixth failed password ends it). A login closes the current login-log row, writes a new one,
// applies the operator and department to the login values and chooses the cashier window again.
class TfrmLogout : public QDialog {
    Q_OBJECT
public:
    enum Mode { Lock = 0, ReLogin = 1 };
    explicit TfrmLogout(int mode, QWidget* parent = nullptr);
    ~TfrmLogout() override;

    void FormShow();
    void btnOKClick();
    void btnZXClick();
    void edtUserExit();
    void edtPasswdExit();
    void TimerCheckICTimer();

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* edtUser;
    QLineEdit* edtPasswd;
    QComboBox* cmbDept;
    QPushButton* btnOK;
    QPushButton* btnExit;
    QPushButton* btnZX;
    Timer* TimerCheckIC;

    int mode() const { return m_mode; }
    int loginAttempts() const { return m_loginAttempts; }
    bool ending() const { return m_ending; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public:
    // Escape cannot leave the lock.
    void reject() override;

private:
    void setReLoginLook();
    void ProbeCardLogin();
    bool CheckDeptHospital();
    bool CheckSystemRight();
    void ApplyLoginValues();
    bool nameFromCard() const;
    void onEnter(QWidget* from);
    void sendEnter();
    void endProgram();

    int m_mode;
    int m_loginAttempts = 0;
    bool m_connected = false;
    bool m_deptListLoaded = false;
    QString m_cardBadge;   // the badge of the card read last; a typed name is no card
    bool m_ending = false;
    bool m_shown = false;
    qint64 m_verifiedOperator = 0;
    QString m_verifiedUser;   // the user name the password was checked for, upper case
    QList<qint64> m_departmentIds;
    QString m_allowedDeptKinds;
};

// What a login in the lock window changed.
struct LockOutcome {
    bool loggedIn = false;          // false only when the window ended the program
    bool operatorChanged = false;   // another operator than before took the workstation
    bool departmentChanged = false;
};

// Opens the lock window modally in lock (0) or re-login (1) mode and tells what the login changed.
LockOutcome ShowLockDialog(int mode, QWidget* parent = nullptr);

} // namespace his::shell
