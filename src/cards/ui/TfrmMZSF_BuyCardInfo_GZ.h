#pragma once

#include "cards/engine/RegionalCardIssue.h"
#include "cards/ui/CardIssueBody.h"
#include "interfaces/engine/InsuranceReply.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace his::cards {

// "门诊病人建卡登记" of the regional invoice format: a new outpatient with his visit card (a blank
// card, or his insurance card), a typed, identity-card or insured patient; the checks and the save
// are RegionalCardIssue's. Opened from the registration window it hands the new card back there.
class TfrmMZSF_BuyCardInfo_GZ : public CardIssueBody {
    Q_OBJECT
public:
    explicit TfrmMZSF_BuyCardInfo_GZ(QWidget* parent = nullptr);
    ~TfrmMZSF_BuyCardInfo_GZ() override;

    bool applySetup(const widgets::SetupCall& call) override;
    void SetMode(const QString& mode);
    void BtnConfirmClick() override;
    RegionalCardForm form() const;
    double ReturnToRegistration = 0;

    QRadioButton *ckFYBCZ, *ckYBCZBR, *ckFZBR;
    QCheckBox *ckBuyCard, *ckGetBLF000;
    QLineEdit* edICKH00;
    QPushButton* btnReadCard;
    QLineEdit *edGFZH00, *edBRJTDZ, *edBRDH00, *edBRGJ00, *edBRZJBH, *edBRLXXM, *edTYDWMC,
        *edBRLXDH;
    QComboBox *edBRFBMC, *edYBZXMC, *edBRMZ00, *edBRDYFW, *edBRZJLX, *edBRHYZK, *edBRXX00;
    QDateEdit* edBRCSRQ;
    QCheckBox *CheckBox_YD, *CheckBox_YX, *rbSYYBK;
    // hidden fields the save still passes
    QComboBox *edBRZY00, *edBRZTQK, *edBRLX00, *edBRFBMC1, *edBRLXDZ;
    QLineEdit *edBRJKQK, *edBRYB00, *edBRLXGX, *edTYDWID, *edMRN000, *edYBICKH, *edYBH000, *edYBZHYE, *edKL0000;
    // the hidden account group
    QGroupBox* gbAccount;
    QComboBox* edJFLBMC;
    QLineEdit *edBJJE00, *edTYJE00, *edYXQFJE, *edZPH000, *edZPYH00, *edZZDW00;
    QRadioButton *rbCash00, *rbYHZZ00;
    QTableWidget* DBGrid1;
    QPushButton* btnReadIdCard;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormShow() override;
    QString feeClassText() const override;

private:
    void kindClick(QRadioButton* kind);
    void ClearPatientFields();
    void fieldChanged();
    void FindSimilarPatients();
    void ageTyped();
    void feeClassChanged();
    void feeClassExit();
    void cardNoEnter();
    void readCardClick();
    void pickAddress();
    void readIdCardClick();
    void payKindClick();
    void enterFrom(QWidget* field);
    void loadCategories();
    // The card fee's invoice in the invoice information window, to print or split.
    void showCardFeeInvoice(qint64 settlementNo);
    void afterSave(const RegionalCardForm& f, const CardIssueOutcome& out, const CardIssueInput& input);

    QString Mode;
    QString InsuredFlag = QStringLiteral("N");
    qint64 SettlementNo = 0;
    qint64 DepositDocNo = 0;
    RegionalCardSettings m_settings;
    interfaces::InsuranceReply m_insReply;
    bool m_filling = false;
    qint64 m_firstKeyMs = 0;
    bool m_swiped = true;
};

} // namespace his::cards
