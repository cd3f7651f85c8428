#pragma once

#include "PanyuFeeWindow.h"
#include "schemes/engine/EmployeeSubmission.h"

namespace his::schemes {

// "门诊病人费用登记(番禺限额项目登记)": the Panyu fee window of the employees' scheme, its
// submission settling the bill in one call (2018).
class TfrmMZSF_FYXX00_REG000_pyyb : public PanyuFeeWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_REG000_pyyb(QWidget* parent = nullptr);

    EmployeeSubmission& submission() { return *m_submission; }

protected:
    bool submitToCentre() override;
    bool checksItemMapping() const override;

private:
    EmployeeSubmission* m_submission = nullptr; // owned by the base
};

} // namespace his::schemes
