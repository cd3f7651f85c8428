#pragma once

#include "settle/engine/SettlementAccount.h"
#include "widgets/engine/CommandWindow.h"

#include <QDialog>
#include <QWidget>
#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace his::settle {

// "门诊病人费用结算": finds the patient's account by card, record or registration number, loads
// the patient, the account and the open bills, and shows the totals, the invoice items and their
// lines. Openers create it, make their set-up calls (LoadPatient last) and show it.
class TfrmMZSF_FYJS00 : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYJS00(QWidget* parent = nullptr);
    ~TfrmMZSF_FYJS00() override;

    // SetAccountType, SetMenuFlag, SetSpecialDiseaseCode, SetMaternitySettlement,
    // ChargedPrescriptionNos, ChargedSlipNos, SetText:<edit>=<text>, LoadPatient.
    bool applySetup(const widgets::SetupCall& call) override;
    void SetAccountType(qint64 type) { m_account->setAccountType(type); }
    void LoadPatient(qint64 patientId);

    void FindAccountByCard();
    void BtnRefreshClick();
    void ReadCardAndFind();
    void BtnConfirmClick();
    void TopUpFromEWallet(his::Money amount);
    void btnYJS000Click();
    void chooseAccountRow(int row);
    // The insurance client's item query, and the diagnoses after a settlement (loaded before).
    void BtLXJKCXClick();
    void SendDiagnosisRequest();

    SettlementAccount& account() { return *m_account; }

    QLineEdit *edICKH00, *edBRBLH0, *edBRXM00, *edBRXB00, *edNN0000, *edFBMC00, *edGHH000;
    QLineEdit *edJFLBMC, *edXJYE00, *edZZYE00, *edYXQFJE, *edtsbz, *edTHBZ00;
    QLineEdit *edHJJE00, *edXJJE00, *edJZJE00, *edGFJE00, *edFPH000;
    QPushButton *btnReadCard, *BtnRefresh, *btnYJS000, *BtLXJKCX, *BtnConfirm, *BtnExit;
    QDateEdit *edFromDate, *edToDate;
    QCheckBox *CBTYBR, *CBJSBFSYB, *CBSFSYJS, *CBbcsfcs, *chkcxzbox1;
    QLabel* LTYDW;
    QRadioButton *ckJS, *ckJS_QZ, *ckJS_TuiKa;
    QTableWidget *DBGrid2, *DBGrid1, *DBGridEh1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class Choosers;
    void buildControls();
    void FormShow();
    // The engine's state into the controls, and the cashier's edits into the engine.
    void paint();
    void takeEdits();
    void staleSelection();
    void showOutcome(const SearchOutcome& outcome);
    void applyFocus(SettleFocus focus);
    void srcGetBRFY00DataChange();
    void updateButtons();

    std::unique_ptr<SettlementAccount> m_account;
    std::unique_ptr<Choosers> m_choosers;
    db::ResultSet m_accounts;
    QString m_baseCaption;
    QString m_chargedDocs[2];   // prescriptions, slips
    bool m_painting = false;
};

// "医保挂号号": the patient's registrations with open bills; OK takes the current row's GHH000.
class TfrmMZSF_FYJS00_Search : public QDialog {
    Q_OBJECT
public:
    TfrmMZSF_FYJS00_Search(const db::ResultSet& registrations, QWidget* parent = nullptr);

    QString chosenRegistrationNo() const { return m_chosen; }
    void btnSelectClick();

    QTableWidget* DBGrid1;
    QPushButton *btnSelect, *BitBtn4;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    db::ResultSet m_rows;
    QString m_chosen;
};

} // namespace his::settle
