#pragma once

#include "cards/engine/CardIssue.h"
#include "cards/ui/CardIssueBody.h"
#include "interfaces/engine/InsuranceReply.h"

#include <QTemporaryFile>
#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace his::widgets {
class TInputEditBDE;
}
namespace his::ui {
class TExpandComboBox;
}

namespace his::cards {

class AddressLevels;

// "门诊病人建卡登记": a new outpatient with his card, account and opening deposit. The checks and
// the save are CardIssue's; the window reads the cards, asks and shows.
class TfrmMZSF_BuyCardInfo : public CardIssueBody {
    Q_OBJECT
public:
    explicit TfrmMZSF_BuyCardInfo(QWidget* parent = nullptr);
    ~TfrmMZSF_BuyCardInfo() override;

    bool applySetup(const widgets::SetupCall& call) override;
    void SetMode(const QString& mode);
    void BtnConfirmClick() override;
    const QString& mode() const { return Mode; }
    // The form as the checks and the save read it.
    CardIssueForm form() const;

    // top bar
    QRadioButton *ckFYBCZ, *ckYBCZBR, *ckFZBR;
    QPushButton* BtnYDSBK;
    // 病人基本信息(&A)
    QLabel *lbBRXM00, *lbBRXB00, *lbBRLL00, *lbBRZY00, *lbBRDZSF;
    QDateEdit* edBRCSRQ;
    QDateEdit* dtptemp;
    QLineEdit* edBRTT00_2;
    QLabel *lbYY, *lbTT;
    ui::TExpandComboBox* edBRFBMC;
    widgets::TInputEditBDE* edYBZXMC;
    QComboBox *edBRZJLX, *edBRMZ00, *edBRHYZK, *edBRXX00, *edBRLX00;
    ui::TExpandComboBox *edBRZY00, *edBRZTQK, *edTSSXLB;
    QLineEdit *edBRZJBH, *edBRDYFW, *edBRGJ00, *edBRDZSF, *edBRDZS0, *edBRDZZ0, *edBRJTDZ, *edBRDH00, *edTYDWMC, *edTYDWID,
        *edBRLXXM, *edBRLXDH, *edBRLXDZ, *edBRLXGX, *edBRJKQK, *edBRYB00, *edMRN000, *edYBICKH, *edYBH000, *edYBZHYE, *edJG0000;
    QCheckBox *ChkboxYD, *chk_ybtsbz, *ckDZQBYE;
    QLineEdit* edDZQBYE;
    QPushButton* btnEDZ;
    widgets::TInputEditBDE *EditZCMC, *edEditDYFW;
    // 病人账户信息(&G)
    ui::TExpandComboBox* edJFLBMC;
    QRadioButton *rbCash00, *rbYHZZ00, *rbZZFS, *rbDZQB;
    QLabel* lbZPH000;
    QLineEdit *edZPH000, *edZPYH00, *edBJJE00, *edTYJE00, *edYXQFJE;
    ui::TExpandComboBox* edZZDW00;
    QCheckBox* CBMSKF;
    // bottom bar
    QCheckBox *ckBuyCard, *rbSYYBK, *ckGetBLF000, *CBHMDBR, *ck_sfdyblb;
    QLineEdit *edICKH00, *edKL0000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormShow() override;
    QString feeClassText() const override;

private:
    void ckYBCZBRClick(QRadioButton* kind);
    void readInsuredPatient();
    void ClearPatientFields();
    void FillFromExistingRecord(const QString& insuredId, const QString& name);
    void edBRFBMCChange();
    void edBRFBMCExit();
    void edTYDWMCExit();
    void rbCash00Click();
    void btnEDZClick();
    void ReadOtherPlaceSocialCard(bool show);
    bool ReadWalletBalance(int show);
    void edBRBLH0Enter();
    void edBRBLH0Exit();
    void birthDateChanged();
    void ageChanged();
    void addressChosen();
    void pickArea();
    void areaChosen();
    void updateConfirm();
    void PlaceSpecialDiseaseBox();
    void ShowWaiveCardFeeBox(int kind);
    QString InsuranceNameOfFeeClass(const QString& name);
    void enterFrom(QWidget* field);
    void showCheckedForm(const CardIssueForm& f);
    QWidget* control(const QString& name) const;

    QString Mode;
    QString InsuredFlag = QStringLiteral("N");
    std::array<QString, 6> InsuranceExtras;
    QString RuralCoopCard = QStringLiteral("N");
    qint64 FeeClassInsuranceId = -1;
    std::unique_ptr<AddressLevels> m_address;
    bool SpecialDiseaseRight = false;
    bool RecordFeeLocked = false;
    bool SelfPayInsuredPending = false;
    qint64 DepositDocNo = 0;
    int Tag = 0;
    CardIssueSettings m_settings;
    bool m_ageEditing = false;
    bool m_railway = false;   // the railway insurance exchange was chosen
    // The insurance card read and stocked when the insured kind was chosen; the save gives it out.
    QString m_insuranceCardNo;
    // The insurance client's reply to the card read of this window.
    interfaces::InsuranceReply m_insReply;
    // The identity card's photo of this read, kept until the save stores it with that patient.
    std::unique_ptr<QTemporaryFile> m_photo;
};

} // namespace his::cards
