#pragma once

#include "SchemeFeeWindow.h"
#include "charge/engine/FeeSchemePolicy.h"
#include "schemes/engine/SchemeSubmission.h"

#include <memory>

class QPushButton;

namespace his::schemes {

// The Panyu fee windows (residents', employees'): the base fee window under the scheme's policy,
// whose charge is submitted to the scheme's centre ("提交…") and saved only once the cashier
// confirmed the centre's settlement. What differs between the schemes is their submission and the
// parameter that switches the item-mapping check.
class PanyuFeeWindow : public SchemeFeeWindow {
    Q_OBJECT
public:
    PanyuFeeWindow(const charge::FeeSchemePolicy& policy, const char* objectName, QWidget* parent);
    ~PanyuFeeWindow() override;

    // The opener's set-up, the policy applied for the visit's insurance name.
    void setUpScheme(const charge::FeeWindowSetup& setup);

    void btnPYYBClick();
    void btnCXTJClick();
    void btnOKClick() override;
    QString DoctorLicenceNo;
    // The patient's address and telephone, kept when the scheme sends them with its visit.
    QString PatientAddress, PatientPhone;

protected:
    // The scheme's submission of the window's bill; true when the centre's settlement stands.
    virtual bool submitToCentre() = 0;
    // Whether items without an insurance code stop the submission.
    virtual bool checksItemMapping() const = 0;
    void setSubmission(std::unique_ptr<PanyuSubmission> submission) { m_submission = std::move(submission); }
    Ask& ask() { return *m_ask; }
    void closeEvent(QCloseEvent* event) override;

private:
    void totalsChanged();

    charge::FeeSchemePolicy m_policy;
    std::unique_ptr<Ask> m_ask;
    std::unique_ptr<PanyuSubmission> m_submission;
};

} // namespace his::schemes
