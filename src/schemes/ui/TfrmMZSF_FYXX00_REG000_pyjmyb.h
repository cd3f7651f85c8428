#pragma once

#include "SchemeFeeWindow.h"
#include "schemes/engine/ResidentSubmission.h"
#include "schemes/engine/ResidentVisit.h"
#include "schemes/engine/SchemeWindowPolicies.h"

#include <memory>

class QPushButton;

namespace his::schemes {

// "门诊病人费用登记(番禺居民门慢项目登记)": the base fee window under the residents' policy, with
// the submission to the scheme's bridge before the charge is stored.
class TfrmMZSF_FYXX00_REG000_pyjmyb : public SchemeFeeWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_REG000_pyjmyb(QWidget* parent = nullptr);
    ~TfrmMZSF_FYXX00_REG000_pyjmyb() override;

    // The opener's set-up, the policy applied for the visit's insurance name.
    void setUpScheme(const charge::FeeWindowSetup& setup);

    QPushButton *btnPYYB, *btnCXTJ;
    void btnPYYBClick();
    void btnCXTJClick();
    void btnOKClick() override;

    const ResidentVisitCopy& insuredCopy() const { return m_insured; }
    ResidentSubmission& submission() { return *m_submission; }
    QString DoctorLicenceNo;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void totalsChanged();
    ResidentVisitCopy m_insured;
    std::unique_ptr<Ask> m_ask;
    std::unique_ptr<ResidentSubmission> m_submission;
};

} // namespace his::schemes
