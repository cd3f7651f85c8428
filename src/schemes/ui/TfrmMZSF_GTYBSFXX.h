#pragma once

#include "platform/core/Money.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace his::schemes {

// "结算信息": the railway centre's settlement, accepted or refused.
class TfrmMZSF_GTYBSFXX : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_GTYBSFXX(QWidget* parent = nullptr);
    QString BusinessSerialNo;
    his::Money TotalFee, InsurancePaid, AccountPaid, SelfPaid;
    QLineEdit *edtJZJLH, *edtZFY, *edtSBZFJE, *edtgrzhzf, *edtZFJE00;
    QPushButton *btnOK, *btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace his::schemes
