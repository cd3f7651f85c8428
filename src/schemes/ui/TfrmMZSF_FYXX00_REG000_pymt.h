#pragma once

#include "PanyuFeeWindow.h"
#include "schemes/engine/EmployeeTherapy.h"

namespace his::schemes {

// "门诊病人费用登记(番禺门特)": the employees' chemotherapy, radiotherapy and anti-rejection
// examinations, the quota-item window under its own policy whose submission registers, uploads
// and settles the visit at the bridge in four calls (2001, 5002, 2006, 5001).
class TfrmMZSF_FYXX00_REG000_pymt : public PanyuFeeWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_REG000_pymt(QWidget* parent = nullptr);

    EmployeeTherapySubmission& submission() { return *m_submission; }

protected:
    bool submitToCentre() override;
    bool checksItemMapping() const override;

private:
    EmployeeTherapySubmission* m_submission = nullptr; // owned by the base
};

} // namespace his::schemes
