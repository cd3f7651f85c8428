#pragma once

#include "PanyuFeeWindow.h"
#include "schemes/engine/ResidentSubmission.h"
#include "schemes/engine/ResidentVisit.h"

namespace his::schemes {

// "门诊病人费用登记(番禺居民门慢项目登记)": the Panyu fee window of the residents' scheme, its
// submission registering the visit, uploading its lines and settling them (2040, 3001, 2004).
class TfrmMZSF_FYXX00_REG000_pyjmyb : public PanyuFeeWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_REG000_pyjmyb(QWidget* parent = nullptr);

    const ResidentVisitCopy& insuredCopy() const { return m_insured; }
    ResidentSubmission& submission() { return *m_submission; }

protected:
    bool submitToCentre() override;
    bool checksItemMapping() const override;

private:
    ResidentVisitCopy m_insured;
    ResidentSubmission* m_submission = nullptr; // owned by the base
};

} // namespace his::schemes
