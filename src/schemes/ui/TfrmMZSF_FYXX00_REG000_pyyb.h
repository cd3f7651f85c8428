#pragma once

#include "SchemeFeeWindow.h"
#include "schemes/engine/EmployeeSubmission.h"

#include <memory>

class QPushButton;

namespace his::schemes {

// "门诊病人费用登记(番禺限额项目登记)": the base fee window under the employee scheme's policy,
// with the submission to the scheme's bridge before the charge is stored.
class TfrmMZSF_FYXX00_REG000_pyyb : public SchemeFeeWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_REG000_pyyb(QWidget* parent = nullptr);
    ~TfrmMZSF_FYXX00_REG000_pyyb() override;

    // The opener's set-up, the policy applied for the visit's insurance name.
    void setUpScheme(const charge::FeeWindowSetup& setup);

    QPushButton *btnPYYB, *btnCXTJ;
    void btnPYYBClick();
    void btnCXTJClick();
    void btnOKClick() override;
    QString DoctorPermitNo;
    EmployeeSubmission& submission() { return *m_submission; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void totalsChanged();
    void loadDoctorPermitNo();

    std::unique_ptr<EmployeeSubmission> m_submission;
    std::unique_ptr<Ask> m_ask;
};

} // namespace his::schemes
