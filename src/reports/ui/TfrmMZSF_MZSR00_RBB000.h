#pragma once

#include "ReportWindow.h"

namespace his::reports {

// "门诊科室收入汇总报表": the frame's window with the accounting-item box that the statistic
// way shows (filled, never enabled).
class TfrmMZSF_MZSR00_RBB000 : public ReportWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZSR00_RBB000(const ReportDescription& d, QWidget* parent = nullptr) : ReportWindow(d, parent) {}
    void ExpandComboBox1Change();

protected:
    void filterChanged(const QString& name) override;
};

} // namespace his::reports
