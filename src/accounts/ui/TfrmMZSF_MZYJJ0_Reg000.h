#pragma once

#include "accounts/engine/DepositDesk.h"
#include "widgets/engine/CommandWindow.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace his::settle {
class PosPanel;
struct PosEntry;
}

namespace his::accounts {

// "门诊预交金处理": takes an outpatient deposit into the patient's deposit account or pays one
// back. Always modal; it ends with OK after a completed booking.
class TfrmMZSF_MZYJJ0_Reg000 : public QDialog, public widgets::CommandWindow, private DepositHooks {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZYJJ0_Reg000(QWidget* parent = nullptr);
    ~TfrmMZSF_MZYJJ0_Reg000() override;

    bool applySetup(const widgets::SetupCall& call) override;
    void SetMode(const QString& mode);
    void LoadPatient(qint64 patientId);
    void SetCallerContext(const QString& context);
    void FindPatient();
    void ClearPatient();
    void ShowAccountState();
    void btnOKClick();

    DepositDesk& desk() { return *m_desk; }
    // After OK: the card fee the deposit set aside for the caller's card change, else 0.
    const his::Money& cardFee() const { return m_cardFee; }

    QGroupBox *gbSearch, *gbPatient, *gbDeposit;
    QLineEdit *edICKH00, *edICKMM0, *edBRBLH0_1, *edZHZT00;
    QLabel* lblPassword;
    QPushButton *BitBtn1, *BtnConfirm, *BtnYECX;
    QLineEdit *edBRXM00, *edBRXB00, *edBRCSRQ, *edBRFBMC, *edBRBLH0, *edBRZJLX, *edBRZJBH, *edBRDH00, *edBRLXDH, *edYBMC00,
        *edBRLXDZ;
    QComboBox *edBRZFFS, *edKHYH00, *edZZDW00, *edJFLBMC;
    QLineEdit *edZPHM00, *edYJJE00, *edXJYE00, *edZZYE00, *edBJJE00, *edTYJE00, *edYXQFJE, *edCZLX00;
    QLabel *Label9, *lblAmount;
    QCheckBox* ckWJZ;
    QWidget* plWJZ;
    QLineEdit *edCFJE00, *edYJDJE0, *E_CY;
    QWidget* plDZQBYE;
    QLineEdit* edDZQBYE;
    QCheckBox* ckDZQBYE;
    QLineEdit* edYJJPJH;
    QPushButton *btnOK, *BtnCancel, *BtnStat, *Btdjmx;
    // The "银行刷卡" panel.
    QGroupBox* plPOS;
    QPushButton *bt_pos_qd, *bt_pos_xf, *bt_pos_cdy, *bt_pos_cx, *bt_pos_cye, *bt_pos_js, *Bt_YHKBJ, *bt_jycx;

    void SetupPosPanel();
    void ReadWalletCard(bool showErrors);
    void RunPosTransaction(const QString& code);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    his::Money m_cardFee;
    void FormShow();
    void readCard();
    void enableOk();
    void accountClassChanged();
    void pendingClicked();
    void showPatient(const DepositFind& found);
    void showAccount(const DepositAccountView& account);
    void focusNamed(const QString& name);
    bool amountKey(int key, const QString& typed);

    // What the booking asks of the window.
    bool cardMatchesPatient(const QString& cardNo) override;
    void rereadCard() override;
    bool vipRight(const QString& feeClassId, const QString& right) override;
    bool posRefund(const QString& business, qint64 patientId, const QString& amount) override;
    void showForm(const QString& caption, const QString& message, const QString& detail) override;
    void cashChange(const QString& amount) override;
    void printSlip(bool refund, const QStringList& texts, const his::Money& cardFeeAside) override;
    void openFeeSearch() override;
    qint64 refundApprover() override;
    void notBuilt(const QString& what) override;
    void posCancelLastSale() override;
    std::optional<TerminalRefund> refundAtTerminal(db::SaveScope& save, his::Money amount) override;
    // "刷卡退款": the amounts asked, the refund booked and sent to the terminal inside the booking.
    void refundByCard();
    void payInFromJournal();
    void takeCardPayment(Money amount, const QString& bank, const QString& reference);

    std::unique_ptr<DepositDesk> m_desk;
    std::unique_ptr<settle::PosPanel> m_pos;
    std::unique_ptr<settle::PosEntry> m_pendingRefund;   // the refund asked at the panel, until it is booked
    bool m_terminalRefused = false;                      // the terminal refused that refund
    bool m_shown = false;
    bool m_unusable = false;
};

} // namespace his::accounts
