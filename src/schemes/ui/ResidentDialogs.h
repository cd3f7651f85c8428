#pragma once

#include "schemes/engine/ResidentDiseasePicker.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace his::schemes {

// "选择病种" of the residents' scheme: the insured resident and his approved special diseases; at
// most one is chosen.
class TfrmMZSF_pyjmyb_tsbz : public QDialog {
    Q_OBJECT
public:
    TfrmMZSF_pyjmyb_tsbz(ResidentDiseasePicker picker, QWidget* parent = nullptr);

    void ShowInsuredInfo(const QString& text);
    QString DiseaseCode() const { return m_picker.DiseaseCode; }
    QString DiseaseApprovalNo() const { return m_picker.DiseaseApprovalNo; }

    QLineEdit *edtbrxm, *edtXB, *edtCSRQ, *edtGMSFZH, *edtYBKH, *edtGZDW, *edtCBRQ, *edtSBZFJE, *edtDBZFJE;
    QListWidget* ckTSBZ00;
    QTextEdit* redt1;
    QPushButton *btnSelect, *BtnClock;

    void btnSelectClick();
    void BtnClockClick();

protected:
    void reject() override;

private:
    std::vector<int> tickedLines() const;
    ResidentDiseasePicker m_picker;
};

// The picker run for a checked resident: the disease chosen, or none when it was cancelled, goes
// into the session's disease values, which the residents' fee windows take at their opening.
void PickResidentDisease(const ResidentDiseasePicker& picker, const QString& summary, QWidget* parent);

} // namespace his::schemes
