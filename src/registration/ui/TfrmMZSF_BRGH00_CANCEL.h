/*
 * Takes one registration from its opener and lets the user change it, cancel it or just view it.
 * The opener calls SetMode() and LoadPatient(), writes the row's values into the public boxes,
 * puts values that have no box into state(), and then runs the dialog modally. An accepted result
 * tells the opener that it can close its own list.
 */
#pragma once

#include "registration/engine/RegistrationChange.h"

#include <QDateTime>
#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace his::registration {

// "挂号修改、挂号退号": one registration changed, cancelled or shown. The opener fills it in the
// list's order; filling the registration number and the department runs their handlers.
class TfrmMZSF_BRGH00_CANCEL : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_BRGH00_CANCEL(QWidget* parent = nullptr);
    ~TfrmMZSF_BRGH00_CANCEL() override;

    void SetMode(const QString& mode);
    void LoadPatient(qint64 id);
    // The reference points into the object owned by m_change, so it must not be kept after the
    // dialog is destroyed.
    RegistrationChange& state() { return *m_change; }

    QLineEdit *edBRBLH0_2, *edGHH000_2, *edGHRQ00, *edBRXM00_2, *edBRCSRQ_2, *edBRFBMC_2, *edGHKSMC_2, *edGHKSBH_2, *edYSXM00_2,
        *edYSXKH0_2, *edGHF000_2, *edGHFJF0_2, *edGHF000_3, *edGHDXH0, *edGFZH00_2, *edZFJE00, *edICKH01, *edICKH00_2;
    QComboBox *edBRXB00_2, *edSFCZ00_2, *edGHLBMC_2, *edLNYD00_2, *edYXJB00_2;
    QCheckBox *ckGetBLF000, *ckBRBGK0, *CBYBCX;
    QPushButton *btnOK, *BitBtn2, *BtnPrint;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readEntry();
    void showFee();
    void enableOk();
    void departmentChanged();
    void okClick();
    std::unique_ptr<RegistrationChange> m_change;
    bool m_shown = false;
    bool m_filling = false;
    QDateTime m_cardFirstKey;
};

} // namespace his::registration
