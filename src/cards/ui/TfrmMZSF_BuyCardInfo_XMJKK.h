#pragma once

#include "cards/ui/HealthCardIssueWindow.h"

namespace his::cards {

// "门诊病人建卡登记" with the city's health card: a formal card issued by the one-card service at
// the save, a temporary card numbered when chosen, or a card issued elsewhere read at once; the
// patient pays for himself, with an opening deposit and a four-level address.
class TfrmMZSF_BuyCardInfo_XMJKK : public HealthCardIssueWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_BuyCardInfo_XMJKK(QWidget* parent = nullptr);
    ~TfrmMZSF_BuyCardInfo_XMJKK() override;

    void BtnConfirmClick() override;
    HealthCardForm form() const;

    QRadioButton *rbZSKJK, *rbLSKJK, *rbWYKJK;
    QDateEdit* edBRCSRQ;
    QLineEdit* edZZDW00;

protected:
    const HealthCardSettings& cardSettings() const override { return m_settings; }
    void FormShow() override;
    void fieldChanged() override;
    void birthDateChanged() override;
    void payKindClick() override;
    void clearOwnFields() override;
    void PrepareCardMode(HealthCardKind kind) override;
    void showBirthDate(const QDate& date) override;
    void outsideCardFilled() override;
    void enterPressed(QWidget* field) override;
    void addressChosen(int level) override;

private:
    HealthCardSettings m_settings;
};

} // namespace his::cards
