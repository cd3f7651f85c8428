#pragma once

#include "ReportWindow.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"

namespace his::reports {

// The band report the doctors' bonus distribution prints on: the long page of the department
// reports under its own caption.
class TfrmMZSF_MZYSSRJJBB_Print : public printing::TfrmMZSF_MZKSSRFCBB_Print {
public:
    TfrmMZSF_MZYSSRJJBB_Print();
};

// What both windows print: their own band report, filled and counted.
class ShareReportWindow : public ReportWindow {
    Q_OBJECT
public:
    explicit ShareReportWindow(const ReportDescription& d, QWidget* parent = nullptr);
    void BtnPrintClick() override;
    std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> sharePrintForm();

protected:
    virtual std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> makePrintForm() const = 0;
};

// "门诊科室收入分成报表" / "门诊科室奖金收入分配报表": one window in two modes, set by the menu
// row before the show.
class TfrmMZSF_MZKSSRFCBB : public ShareReportWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZKSSRFCBB(const ReportDescription& d, QWidget* parent = nullptr);
    bool applySetup(const widgets::SetupCall& call) override;
    void BtnQueryClick() override;
    void btnDCExcelClick();
    QPushButton* btnDCExcel = nullptr;

protected:
    std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> makePrintForm() const override;
};

// "门诊医生奖金收入分配报表".
class TfrmMZSF_MZYSSRJJBB : public ShareReportWindow {
    Q_OBJECT
public:
    using ShareReportWindow::ShareReportWindow;

protected:
    std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> makePrintForm() const override;
};

} // namespace his::reports
