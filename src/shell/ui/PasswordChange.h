#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace his::shell {

// Which stored password a change replaces.
enum class PasswordKind {
    Login,   // BM_YGBM00 YHKL00
    Second,  // BM_YGBM00 YHKL01
    Card,    // IC_YHXX00 ICKMM0 of every card of the operator
};

// Whether the old password matches the stored hash of that kind.
bool StoredPasswordMatches(db::Connection& db, PasswordKind kind, qint64 operatorId, const QString& password);
// Stores the hash of the new password and the date of this confirmation (MMQRRQ, server date),
// in one save of its own.
void StoreNewPassword(db::Connection& db, PasswordKind kind, qint64 operatorId, const QString& password);

// The validity in days (XT_XTCS00 DLXTMMXQ; 0 without a row). Throws for a value that is no integer.
int PasswordValidityDays(db::Connection& db);
// Whether a password last confirmed on `confirmed` ("YYYYMMDD", may be blank) must be changed
// today. Throws for a date that is no date.
bool PasswordExpired(int validityDays, const QString& confirmed, const QDate& today);

// At start-up: true when the operator may go on (his password is valid, or he has just set a new one).
bool CheckPasswordExpiry();
// True when the operator saved a new password in the expiry window.
bool ShowPasswordConfirmDialog(int mode);

// The password change window of the main window's password command.
class TfrmChangePasswd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangePasswd(QWidget* parent = nullptr);

    void FormShow();
    void btnYesClick();
    void BtnCancelClick();

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* edtOldPasswd;
    QLineEdit* edtNewPasswd;
    QLineEdit* edtAgainPasswd;
    QRadioButton* RBtnDLMM;
    QRadioButton* RBtnPWD2;
    QPushButton* btnYes;
    QPushButton* BtnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChangePassword(PasswordKind kind);
    bool m_shown = false;
};

// The forced change of an expired password at start-up.
class TFrmConfirmpasswd : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConfirmpasswd(QWidget* parent = nullptr);

    void Button1Click();
    void Button2Click();
    void SaveExpiredPassword();
    bool confirmed() const { return m_confirmed; }   // a new password was saved

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* edtNewPasswd;
    QLineEdit* edtAgainPasswd;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_confirmed = false;
};

} // namespace his::shell
