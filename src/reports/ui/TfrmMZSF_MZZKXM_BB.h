#pragma once

#include "ReportWindow.h"

namespace his::reports {

// "门诊专科项目统计": "所有项目" ends the item class list.
class TfrmMZSF_MZZKXM_BB : public ReportWindow {
    Q_OBJECT
public:
    using ReportWindow::ReportWindow;

protected:
    void afterShow() override;
};

} // namespace his::reports
