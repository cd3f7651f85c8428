#pragma once

#include "ReportWindow.h"
#include "printing/ui/GridReport.h"

namespace his::reports {

// "门诊收入报表": the patient-class list follows "按大中心查询", the accounting-item list shows with
// "按核算项目(&S)", and the list print carries the patient class and the card-deposit block.
class TfrmMZSF_MZSR00_BB : public ReportWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZSR00_BB(const ReportDescription& d, QWidget* parent = nullptr) : ReportWindow(d, parent) {}
    SplitTexts specialTexts() const override;
    void BtnPrintClick() override;
    void btnTSPrintClick() override;

protected:
    void afterShow() override;
    void filterChanged(const QString& name) override;
    void fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form) override;

private:
    void fillPatientClasses();
};

// "门诊科室收入日报表": "显示全部项目" cleared at one site; a changed period or department disables the
// prints; the list print in two columns a page where the site asks for it (SF_MZKSSRRBBSFSLDY "Y").
class TfrmZYSF_KDBQ00_RBB000 : public ReportWindow {
    Q_OBJECT
public:
    explicit TfrmZYSF_KDBQ00_RBB000(const ReportDescription& d, QWidget* parent = nullptr) : ReportWindow(d, parent) {}
    void BtnPrintClick() override;
    void btnTSPrintClick() override;

protected:
    void afterShow() override;
    void filterChanged(const QString& name) override;
    void fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form) override;
};

// "门诊科室项目统计": the item kinds after the invoice items, "医技科室执行" only with "按处方科室(&K)",
// and the list print on the grid report with its unit.
class TfrmZYSF_ZYKSXM_BB : public ReportWindow {
    Q_OBJECT
public:
    explicit TfrmZYSF_ZYKSXM_BB(const ReportDescription& d, QWidget* parent = nullptr) : ReportWindow(d, parent) {}
    // What "打印(&P)" prints.
    printing::TPrintParam listParam() const;
    void BtnPrintClick() override;
    void btnTSPrintClick() override;

protected:
    void afterShow() override;
    void filterChanged(const QString& name) override;
};

} // namespace his::reports
