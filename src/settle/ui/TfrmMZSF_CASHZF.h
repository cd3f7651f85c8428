#pragma once

#include "platform/core/Money.h"
#include "settle/engine/PaymentSheet.h"
#include "settle/engine/PosPanel.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::db {
class SaveScope;
}

namespace his::settle {

inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

// The payment-modes dialog. Its caller has saved the bill and the payment header in its open save
// and hands that save over: confirming books the payment rows and commits it, cancelling (or a
// failed booking) rolls it back and ends with mrCancel. Callers follow the payment contract:
// create, set gPayRefundFlag / gPayLockedAmount / gPayLockedRows, SetPatient, SetAmounts and
// AddPaymentRow, SetPaymentDocNo, AllowDeposit, ShowCancel, then run it modally.
class TfrmMZSF_CASHZF : public QDialog {
    Q_OBJECT
public:
    TfrmMZSF_CASHZF(db::SaveScope& save, QWidget* parent = nullptr);

    void SetPatient(qint64 patientId);
    // edZJE000, edYFJE00, edJZJE00.
    void SetAmounts(Money total, Money due, Money onAccount);
    // The caller's pre-filled payment rows: the first call fills row 1, each further one adds a row.
    // `decimals` 1 writes a cash row rounded to the jiao as "0.0".
    void AddPaymentRow(const QString& mode, const QString& category, Money amount, const QString& cardNo = {},
                       int decimals = 2);
    void SetPaymentDocNo(qint64 documentNo);
    // edYJJZF0 "Y": the deposit account may pay.
    void AllowDeposit(bool allowed);
    // A width above 0 sets the button's width.
    void ShowCancel(int width = 0);

    void BtnConfirmClick();
    void BtnCancelClick();
    void BtnDzqbzfClick();
    // The POS panel: sign-in, sale, reprint, cancellation, balance, settlement, the pick-up of an
    // unpaid swipe and the journal query.
    void PosButtonClick(const QString& code);
    void Bt_YHKBJClick();
    void bt_jycxClick();

    const PaymentSheet& sheet() const { return m_sheet; }

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void openPendingModeList();
    void refreshGrid();
    void refreshTotals();
    void showNotice(const std::optional<SheetNotice>& notice);
    void focusNotice(const SheetNotice& notice);
    void cellEdited(int row, int column);
    void gridKey(QKeyEvent* key, bool& handled);
    void enterInGrid();
    void openEditor(QComboBox* editor, int column);
    void leaveEditor(QComboBox* editor, bool moveRight);
    void changeCurrencyChosen(const QString& text);
    int gridRow() const;
    int gridColumn() const;
    void tell(const QString& text);
    void SetupPosPanel();
    // Wallet debits an earlier run left unbooked, shown to the cashier at every payment.
    void RecoverWalletDebits();
    bool ReadWalletInfo();

    db::SaveScope& m_save;
    PaymentSheet m_sheet;
    PosPanel m_pos;
    bool m_canClose = false;
    bool m_shown = false;
    bool m_modeListPending = false;
    bool m_syncing = false;
    int m_editorRow = 0;

    QLineEdit* edZJE000 = nullptr;
    QLineEdit* edJZJE00 = nullptr;
    QLineEdit* edYFJE00 = nullptr;
    QLabel* Label3 = nullptr;
    QTableWidget* SGrid = nullptr;
    QLineEdit* edHJSSJE = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* edHJXJJE = nullptr;
    QComboBox* edHBLX00 = nullptr;
    QLineEdit* edHL0000 = nullptr;
    QLineEdit* edZHJE00 = nullptr;
    QComboBox* edZFFSMC = nullptr;
    QComboBox* edZFLB00 = nullptr;
    QComboBox* edYHKLB0 = nullptr;
    QLineEdit* edYJJZF0 = nullptr;
    QPushButton* BtnConfirm = nullptr;
    QPushButton* BtnCancel = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* BtnDzqbzf = nullptr;
    QLineEdit* edDZQBYE = nullptr;
    QFrame* Panel_POS = nullptr;
    QPushButton* bt_pos_qd = nullptr;
    QPushButton* bt_pos_xf = nullptr;
    QPushButton* bt_pos_cdy = nullptr;
    QPushButton* bt_pos_cx = nullptr;
    QPushButton* bt_pos_cye = nullptr;
    QPushButton* bt_pos_js = nullptr;
    QPushButton* Bt_YHKBJ = nullptr;
    QPushButton* bt_jycx = nullptr;
};

} // namespace his::settle
