#pragma once

#include "ReportWindow.h"

namespace his::reports {

// "门诊专科项目统计": the item class chooses the read of the batch; "所有项目" ends the list.
class TfrmMZSF_MZZKXM_BB : public ReportWindow {
    Q_OBJECT
public:
    using ReportWindow::ReportWindow;
    void BtnQueryClick() override;

protected:
    void afterShow() override;
};

} // namespace his::reports
