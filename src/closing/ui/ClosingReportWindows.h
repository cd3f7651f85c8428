#pragma once

#include "closing/engine/ChargeSpread.h"
#include "closing/engine/IncomeClasses.h"
#include "closing/engine/UnsettledFees.h"
#include "reports/ui/ReportWindow.h"

#include <memory>

class QPushButton;

namespace his::printing {
class TfrmMZSF_PreviewSFRBB;
}

namespace his::closing {

// "门诊收费分布日报表": the period by charge date or by hand-in confirmation (the class list and the
// accounting display follow the mode), Enter in the cashier copies his department, and a branch
// limits the department list.
class TfrmMZSF_SFYMX0_BB : public reports::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_SFYMX0_BB(const reports::ReportDescription& d, QWidget* parent = nullptr);
    // Enter on a cashier: his department into the department box.
    void takeCashiersDepartment();

protected:
    void filterChanged(const QString& name) override;
    void afterShow() override;
    void fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form) override;
};

// "门诊病人未结算费用查询" and "门诊病人未结算费用汇总报表": one moment whose time follows the day's
// cut-off, printed on the grid sheet; the query filters its grid.
class UnsettledFeeWindow : public reports::ReportWindow {
    Q_OBJECT
public:
    explicit UnsettledFeeWindow(const reports::ReportDescription& d, QWidget* parent = nullptr);
    void BtnPrintClick() override;

    QPushButton* BtnFilter = nullptr;
    QPushButton* btnShowAll = nullptr;

protected:
    void afterShow() override;
    void afterStatistic() override;

private:
    void takeCutOff();
};

// "门诊收入分类汇总统计": a category must be chosen first; a changed criterion turns the prints off.
class TfrmMZSF_SRFLHZ_TJ0000 : public reports::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_SRFLHZ_TJ0000(const reports::ReportDescription& d, QWidget* parent = nullptr);
    void BtnQueryClick() override;

protected:
    void filterChanged(const QString& name) override;
    void fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form) override;
};

// "门诊分病人类别收入统计表": the fee class refills the patient classes, and the list prints on the
// department report's band form with the total in capital numerals.
class TfrmMZSF_BRLBSRTJB : public reports::ReportWindow {
    Q_OBJECT
public:
    using ReportWindow::ReportWindow;
    void BtnQueryClick() override;
    void BtnPrintClick() override;
    void btnTSPrintClick() override;
    // The list print's band form, filled and counted.
    std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> patientClassPrintForm();

protected:
    void filterChanged(const QString& name) override;
};

} // namespace his::closing
