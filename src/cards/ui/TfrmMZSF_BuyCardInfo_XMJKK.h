#pragma once

#include "cards/engine/HealthCardIssue.h"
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

// "门诊病人建卡登记" with the city's health card: a formal card issued by the one-card service at
// the save, a temporary card numbered when chosen, or a card issued elsewhere read at once; the
// patient pays for himself, with an opening deposit and a four-level address.
class TfrmMZSF_BuyCardInfo_XMJKK : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_BuyCardInfo_XMJKK(QWidget* parent = nullptr);
    ~TfrmMZSF_BuyCardInfo_XMJKK() override;

    bool applySetup(const widgets::SetupCall& call) override;
    void BtnConfirmClick();
    HealthCardForm form() const;

    QRadioButton *rbZSKJK, *rbLSKJK, *rbWYKJK;
    QLineEdit *edBRXM00, *edBRLL00_2, *edBRYY00_2, *edBRBLH0, *edBRFBMC, *edYBZXMC, *edBRZJBH, *edBRJKQK, *edBRGJ00, *edBRDH00,
        *edBRYB00, *edBRDZSF, *edBRDZS0, *edBRDZZ0, *edBRJTDZ, *edBRLXXM, *edBRLXGX, *edBRLXDH, *edBRLXDZ, *edTYDWMC, *edTYDWID,
        *edMRN000, *edJKKH00, *edICKH00;
    QComboBox *edBRXB00, *edBRDYFW, *edBRZJLX, *edBRZY00, *edBRXX00, *edBRMZ00, *edBRHYZK, *edBRZTQK, *edBRLX00, *edJFLBMC;
    QDateEdit* edBRCSRQ;
    QLabel *lbSui, *lbYue;
    QCheckBox *ChkboxYD, *ckGetBLF000;
    QLineEdit *edBJJE00, *edTYJE00, *edYXQFJE, *edYJJE00, *edZPH000, *edZPYH00, *edZZDW00, *edYJJPJH;
    QRadioButton *rbCash00, *rbYHZZ00;
    QPushButton *BtnConfirm, *BtnCancel;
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
    void fieldChanged();
    void birthDateChanged();
    void ageTyped();
    void pickAddress(int level, QLineEdit* field);
    void addressChosen();
    void pickUnit();
    void payKindClick();
    void recordNoExit();
    void printDepositSlip(const HealthCardForm& f, const HealthCardOutcome& out);

    qint64 DepositDocNo = 0;
    QString CardIssuerCode;
    int AddressLevel = 0;
    std::array<QString, 3> AddressIds{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    HealthCardKind m_kind = HealthCardKind::Formal;
    HealthCardSettings m_settings;
    bool m_shown = false;
    bool m_filling = false;
};

} // namespace his::cards
