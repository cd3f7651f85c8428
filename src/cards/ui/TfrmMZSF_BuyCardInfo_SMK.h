#pragma once

#include "cards/engine/CitizenCardIssue.h"
#include "widgets/engine/CommandWindow.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace his::widgets {
class TInputEditBDE;
}

namespace his::cards {

// "门诊病人建卡登记" where residents carry a citizen card: a blank hospital card from stock, a
// temporary card written through the one-card service, or the patient's own citizen card filled
// from the citizen-card service; the patient pays for himself, with an opening deposit.
class TfrmMZSF_BuyCardInfo_SMK : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_BuyCardInfo_SMK(QWidget* parent = nullptr);
    ~TfrmMZSF_BuyCardInfo_SMK() override;

    bool applySetup(const widgets::SetupCall& call) override;
    void BtnConfirmClick();
    CitizenCardForm form() const;
    bool CheckBirthDateText();

    QRadioButton *ckFYBCZ, *ckYBCZBR, *ckFZBR;
    QLineEdit *edBRXM00, *edBRCSRQ, *edBRLL00_2, *edBRYY00_2, *edBRBLH0, *edBRFBMC, *edYBZXMC, *edBRZJBH, *edBRJKQK, *edBRGJ00,
        *edBRDH00, *edBRYB00, *edBRDZSF, *edBRDZS0, *edBRDZZ0, *edBRJTDZ, *edBRLXXM, *edBRLXGX, *edBRLXDH, *edBRLXDZ, *edTYDWMC,
        *edTYDWID, *edMRN000, *edJKKH00, *edICKH00;
    QComboBox *edBRXB00, *edBRDYFW, *edBRZJLX, *edBRZY00, *edBRXX00, *edBRMZ00, *edBRHYZK, *edBRZTQK, *edBRLX00, *edJFLBMC, *edZZDW00;
    QDateEdit* edBRCSRQ_ord;
    QLabel *lbSui, *lbYue, *lbZPH000, *lbBRXB00, *lbBRXM00;
    QCheckBox *ChkboxYD, *ckGetBLF000;
    QLineEdit *edBJJE00, *edTYJE00, *edYXQFJE, *edYJJE00, *edZPH000, *edZPYH00, *edYJJPJH;
    QRadioButton *rbCash00, *rbYHZZ00, *rbYHKZF0;
    QPushButton *btnEDZ, *BtnConfirm, *BtnCancel;
    widgets::TInputEditBDE* EditZCMC;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void kindClick(QRadioButton* kind);
    void ClearPatientFields();
    void PrepareCardMode(HealthCardKind kind);
    void MakeTemporaryCard();
    void readOutsideCard();
    void btnEDZClick();
    void fieldChanged();
    void birthDateChanged();
    void ageTyped();
    void pickAddress(int level, QLineEdit* field);
    void addressChosen();
    void pickUnit();
    void payKindClick();
    void recordNoExit();
    bool FocusNextFromIni(const QString& caption);
    void enterFrom(QWidget* field);
    bool knownPatientHandedOver();
    void printDepositSlip(const CitizenCardForm& f, const CitizenCardOutcome& out);

    qint64 DepositDocNo = 0;
    QString CardIssuerCode;
    int AddressLevel = 0;
    std::array<QString, 3> AddressIds{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    bool RecordBookFeeLocked = false;
    HealthCardKind m_kind = HealthCardKind::Formal;
    CitizenCardSettings m_settings;
    QByteArray m_photo;
    bool m_shown = false;
    bool m_filling = false;
    bool m_birthMessage = false;
};

} // namespace his::cards
