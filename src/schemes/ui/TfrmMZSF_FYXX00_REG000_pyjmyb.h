#pragma once

#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "schemes/engine/SchemeWindowPolicies.h"

class QPushButton;

namespace his::schemes {

// The insured resident and his disease as the dispatcher left them when the window opened; a
// later dispatch for another patient does not change this window's.
struct ResidentVisitCopy {
    QString idCardNo, refNo, personCategory, medicalCategory, diseaseFlag, diseaseCode, diseaseApprovalNo;
    static ResidentVisitCopy fromSession();
};

// "门诊病人费用登记(番禺居民门慢项目登记)": the base fee window under the residents' policy.
class TfrmMZSF_FYXX00_REG000_pyjmyb : public charge::TfrmMZSF_FYXX00_REG000 {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_REG000_pyjmyb(QWidget* parent = nullptr);

    // The opener's set-up, the policy applied for the visit's insurance name.
    void setUpScheme(const charge::FeeWindowSetup& setup);

    QPushButton *btnPYYB, *btnCXTJ;
    void btnPYYBClick();
    void AutoImportVisitOrders(int type) override;
    void SpeedButton1Click() override;
    void SpeedButton2Click() override;

    const ResidentVisitCopy& insuredCopy() const { return m_insured; }
    QString DoctorLicenceNo;

private:
    void totalsChanged();
    ResidentVisitCopy m_insured;
};

} // namespace his::schemes
