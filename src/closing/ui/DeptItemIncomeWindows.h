#pragma once

#include "closing/engine/DeptItemIncome.h"
#include "reports/ui/ReportWindow.h"

class QLabel;

namespace his::closing {

// "门诊科室收入报表": the frame's window with the accounting item picker that follows the level,
// the income line under the grid, the split print and the sheet print.
class TFrmZYSF_KSHSXMSR : public reports::ReportWindow {
    Q_OBJECT
public:
    explicit TFrmZYSF_KSHSXMSR(const reports::ReportDescription& d, QWidget* parent = nullptr);
    void BtnPrintClick() override;
    void btnTSPrintClick() override;
    // Whether "打印(&P)" splits (the site's split settings and the grid's shown columns).
    bool splits() const;
    // The split print's sheet (false: "拆分打印失败!").
    bool layOutDeptSplit(printing::GridSheet& sheet) const;

    QLabel* P_ts = nullptr;

protected:
    void filterChanged(const QString& name) override;
    void afterShow() override;
    void afterStatistic() override;
};

// "特定门诊科室收入报表": the reduced window; its item picker is filled by the level, the
// columns empty in every row are hidden, and it prints only through "打印(&P)".
class TFrmMZSF_KSHSXMSR_TD : public reports::ReportWindow {
    Q_OBJECT
public:
    explicit TFrmMZSF_KSHSXMSR_TD(const reports::ReportDescription& d, QWidget* parent = nullptr);
    void BtnPrintClick() override;
    bool layOutDeptSplit(printing::GridSheet& sheet) const;

protected:
    void filterChanged(const QString& name) override;
    void afterStatistic() override;
};

} // namespace his::closing
