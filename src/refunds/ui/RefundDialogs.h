/*
 * Declares the two dialogs that ask for a person or an approval before a refund action goes on.
 * Their input widgets are public because neither dialog copies the values out, so they are read
 * from the fields themselves while the dialog exists.
 */
#pragma once

#include <QDialog>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace his::refunds {

// The auditor's badge and password; the caller checks the person.
class TfrmMZSF_UserCheck : public QDialog {
public:
    explicit TfrmMZSF_UserCheck(QWidget* parent = nullptr);

    QLabel* LbUser = nullptr;
    QLineEdit* EdtUser = nullptr;
    QLineEdit* EdtPasswd = nullptr;
    QPushButton* BtnConfirm = nullptr;
    QPushButton* BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The approver and the reason before a refund, void or correction.
class TfrmZYSF_YJJTK0_TKSH00_REG000 : public QDialog {
public:
    explicit TfrmZYSF_YJJTK0_TKSH00_REG000(QWidget* parent = nullptr);
    // Belongs before showing, as it sets the captions, the starting reason and whether the time is
    // visible.
    void SetAuditKind(const QString& kind);
    void BtnConfirmClick();

    QLabel* Label1 = nullptr;
    QComboBox* edTKYY00 = nullptr;
    QLineEdit* edTKSHR0 = nullptr;
    QLabel* Label3 = nullptr;
    QDateTimeEdit* edTKSHSJ = nullptr;
    QPushButton* BtnConfirm = nullptr;
    QPushButton* BtnExit = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set by SetAuditKind and put into the message about a missing reason; empty until then.
    QString m_kind;
};

} // namespace his::refunds
