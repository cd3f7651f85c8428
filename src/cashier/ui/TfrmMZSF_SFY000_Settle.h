#pragma once

#include "cashier/engine/HandIn.h"
#include "widgets/engine/CommandWindow.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::cashier {

class OpenPaymentModel;

// "收费员缴款登记": the cashier's open payments up to a cut-off closed into a hand-in sheet, with
// the daily report and lists printed, or registered and rolled back for a preview.
class TfrmMZSF_SFY000_Settle : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_SFY000_Settle(QWidget* parent = nullptr);

    bool applySetup(const widgets::SetupCall& call) override;
    void SetMode(const QString& mode);
    void BtnQueryClick();
    void btnOKClick();
    void BitBtn3Click();

    QComboBox* edSFY000;
    QDateEdit* edToSFDate;
    QLineEdit *edToTime, *edYJJXH0;
    QPushButton *BtnQuery, *btnOK, *BitBtn2, *BitBtn3, *BitBtn1;
    QLabel *Label3, *Label5, *lblYJJXH0;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Cashier currentCashier() const;
    // The cut-off time typed, as "HH:NN:SS"; nothing (after the message) when it is not a time.
    std::optional<QString> cutOffTime();
    bool passes(const std::optional<Refusal>& refusal, QWidget* focus);
    void closeList();
    void cashierChanged();

    HandInSettings m_settings;
    Opening m_opening;
    OpenPaymentModel* m_model;
    QString m_sheetNo = QStringLiteral("0");
    Money m_cash;
    bool m_registerMode = false;
    bool m_shown = false;
};

} // namespace his::cashier
