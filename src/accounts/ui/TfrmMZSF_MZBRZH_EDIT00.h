#pragma once

#include "accounts/engine/AccountMaintenance.h"

#include <QWidget>
#include <memory>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace his::accounts {

// "门诊病人账户维护": a patient's outpatient account found by card (with its password) or record
// number, its state and limits changed, or the account cleared or closed with the card's return.
// The forced clearing window is the same window with the forced variant.
class TfrmMZSF_MZBRZH_EDIT00 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZBRZH_EDIT00(QWidget* parent = nullptr,
                                    MaintenanceVariant variant = MaintenanceVariant::maintenance());
    ~TfrmMZSF_MZBRZH_EDIT00() override;

    void FindPatient();
    void LoadAccount();
    void ShowAccountState();
    void ClearPatient();
    void ApplyClearSwitch();
    void btnOKClick();
    AccountMaintenance& engine() { return *m_engine; }

    QLineEdit *edICKH00, *edICKMM0, *edBRBLH0_1;
    QPushButton *BtnConfirm, *BitBtn1;
    QLineEdit *edBRXM00, *edBRXB00, *edBRCSRQ, *edBRFBMC, *edBRBLH0, *edBRZJLX, *edBRZJBH, *edBRDH00 = nullptr,
        *edBRLXDH = nullptr;
    QComboBox *edJFLBMC, *edSFDJ00;
    QLineEdit *edXJYE00, *edZZYE00, *edBJJE00, *edTYJE00, *edYXQFJE;
    // The edit, clearing and card-return buttons (named as each window names them).
    QRadioButton *editButton, *clearButton, *returnButton;
    QLabel* lbPJXH00;
    QLineEdit* edPJXH00;
    QPushButton *btnOK, *BtnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void readCard();
    void showPatient();
    void showReceiptSerial();
    void uncheckAll();
    AccountOperation operation() const;

    std::unique_ptr<AccountMaintenance> m_engine;
    QButtonGroup* m_modes;
    bool m_shown = false;
};

// "门诊病人账户维护" opened as "门诊病人清帐退卡": clearing and card return only.
class TfrmMZSF_MZBRQZTK : public TfrmMZSF_MZBRZH_EDIT00 {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZBRQZTK(QWidget* parent = nullptr)
        : TfrmMZSF_MZBRZH_EDIT00(parent, MaintenanceVariant::forcedRefund())
    {
    }
};

} // namespace his::accounts
