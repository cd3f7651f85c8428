#pragma once

#include "ReportWindow.h"

#include <memory>

namespace his::printing {
class TfrmMZSF_MZSRHZ_previewRBB;
}

namespace his::reports {

// "门诊收入汇总日报表": the frame's window printing its list on a band report of its own, with
// the finance-software button that stays disabled.
class TfrmMZSF_MZSRHZ_RBB000 : public ReportWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZSRHZ_RBB000(const ReportDescription& d, QWidget* parent = nullptr);
    void BtnPrintClick() override;
    // The list print's form, filled and counted (what "打印列表(&P)" previews).
    std::unique_ptr<printing::TfrmMZSF_MZSRHZ_previewRBB> incomePrintForm();

    QPushButton* btnCWJK = nullptr;
};

} // namespace his::reports
