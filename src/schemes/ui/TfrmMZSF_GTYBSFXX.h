#pragma once

#include "SchemeSettlementDialog.h"

namespace his::schemes {

// "结算信息": the railway centre's settlement, accepted or refused.
class TfrmMZSF_GTYBSFXX : public SchemeSettlementDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_GTYBSFXX(QWidget* parent = nullptr);
    QString BusinessSerialNo;
    his::Money TotalFee, InsurancePaid, AccountPaid, SelfPaid;
    QLineEdit *edtJZJLH, *edtZFY, *edtSBZFJE, *edtgrzhzf, *edtZFJE00;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace his::schemes
