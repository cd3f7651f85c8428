#pragma once

#include "cards/engine/CitizenCardIssue.h"
#include "cards/ui/HealthCardIssueWindow.h"

#include <QByteArray>

namespace his::cards {

// "门诊病人建卡登记" where residents carry a citizen card: a blank hospital card from stock, a
// temporary card written through the one-card service, or the patient's own citizen card filled
// from the citizen-card service; the patient pays for himself, with an opening deposit.
class TfrmMZSF_BuyCardInfo_SMK : public HealthCardIssueWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_BuyCardInfo_SMK(QWidget* parent = nullptr);
    ~TfrmMZSF_BuyCardInfo_SMK() override;

    void BtnConfirmClick() override;
    CitizenCardForm form() const;
    bool CheckBirthDateText();

    QRadioButton *ckFYBCZ, *ckYBCZBR, *ckFZBR;
    // The birth date typed as eight digits, and its picker.
    QLineEdit* edBRCSRQ;
    QDateEdit* edBRCSRQ_ord;
    QComboBox* edZZDW00;
    QLabel* lbZPH000;
    QRadioButton* rbYHKZF0;
    QPushButton* btnEDZ;

protected:
    const HealthCardSettings& cardSettings() const override { return m_settings.card; }
    void FormShow() override;
    void fieldChanged() override;
    void birthDateChanged() override;
    void payKindClick() override;
    void clearOwnFields() override;
    void PrepareCardMode(HealthCardKind kind) override;
    void showBirthDate(const QDate& date) override;
    void outsideCardFilled() override;
    bool ownFocusOut(QObject* watched) override;
    bool digitsOnly(QObject* watched) const override;
    void enterPressed(QWidget* field) override;
    void addressChosen(int level) override;

private:
    void btnEDZClick();
    void enterFrom(QWidget* field);
    bool knownPatientHandedOver();

    QString CardIssuerCode;
    bool RecordBookFeeLocked = false;
    CitizenCardSettings m_settings;
    QByteArray m_photo;
    bool m_birthMessage = false;
};

} // namespace his::cards
