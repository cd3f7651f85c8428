#pragma once

#include "SchemeSettlementDialog.h"
#include "schemes/engine/EmployeeDiseasePicker.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

class QLabel;

namespace his {
class Ask;
}

namespace his::schemes {

// "选择病种": the insured person and his special diseases; at most one is chosen.
class TfrmMZSF_pyyb_tsbz : public QDialog {
    Q_OBJECT
public:
    TfrmMZSF_pyyb_tsbz(EmployeeDiseasePicker picker, QWidget* parent = nullptr);

    void ShowInsuredInfo(const QString& text);
    QString DiseaseCode() const { return m_picker.DiseaseCode; }
    QString DiseaseApprovalNo() const { return m_picker.DiseaseApprovalNo; }
    QString DiseaseFlag() const { return m_picker.DiseaseFlag; }

    QLineEdit *edtbrxm, *edtGMSFZH, *edtGZDW, *edtSBZFJE, *edtXB, *edtYBKH, *edtCBRQ, *edtDBZFJE, *edtCSRQ;
    QListWidget* ckTSBZ00;
    QTextEdit* redt1;
    QPushButton *btnSelect, *BtnClock;

    void btnSelectClick();
    void BtnClockClick();

protected:
    void reject() override;

private:
    std::vector<int> ticked() const;
    EmployeeDiseasePicker m_picker;
};

// The picker run for a checked person: the disease chosen (and, for the special outpatient, its
// flag) goes into the session's disease values; a cancelled picker leaves them as they were.
void PickEmployeeDisease(const EmployeeDiseasePicker& picker, const QString& info, QWidget* parent);

// "结算信息": the Panyu centre's settlement, accepted or refused.
class TfrmMZSF_PYYBSFXX : public SchemeSettlementDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_PYYBSFXX(QWidget* parent = nullptr);
    // The centre's settlement on the customer display and in the dialog; true when the cashier
    // confirmed it. A pre-estimate (estimate) can only be left.
    static bool confirm(QWidget* parent, Ask& ask, const QString& visitRecordNo, const QString& settleBusinessNo, his::Money total,
                        his::Money paid, his::Money selfPaid, bool estimate = false);
    QString VisitRecordNo, SettleBusinessNo;
    his::Money TotalFee, InsurancePaid, SelfPaid;
    QLineEdit *edtJZJLH, *edtZFY, *edtSBZFJE, *edtZFJE00;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace his::schemes
