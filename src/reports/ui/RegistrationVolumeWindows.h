#pragma once

#include "ReportWindow.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"

namespace his::cashier {
struct RegistrationFilter;
}

namespace his::reports {

// Opens the registration list ("门诊挂号日报表") on the registrations of a filter, as a child of
// the main window.
void openRegistrationList(const cashier::RegistrationFilter& filter);

// The registrations behind the current row of a registration statistic: its GHRQ00 (a
// department or a doctor, as `fill` says) over the statistic's days; nothing for a blank one.
void openRowRegistrations(const ReportWindow& w, void (*fill)(cashier::RegistrationFilter& f, const QString& label));

// "门诊挂号科室统计".
class TfrmMZSF_GHKS00_TJ0000 : public ReportWindow {
    Q_OBJECT
public:
    using ReportWindow::ReportWindow;

protected:
    void fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form) override;
};
// "科室挂号数统计" prints its counts as the department statistic does.
using TFrmMZSF_BB_ksghstj = TfrmMZSF_GHKS00_TJ0000;

// "门诊挂号类别统计": "按月份" turns the period into one month; a double click on a department
// row lists its registrations of the period's days.
class TfrmMZSF_GHLBTJ : public ReportWindow {
    Q_OBJECT
public:
    TfrmMZSF_GHLBTJ(const ReportDescription& description, QWidget* parent = nullptr);
    void DBGridEh1DblClick();
    SplitTexts specialTexts() const override;

protected:
    void filterChanged(const QString& name) override;
    void fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form) override;
};

// "医生有效挂号统计": a double click on a doctor's row lists his registrations of the period's days.
class TfrmMZSF_ysyxghtj : public ReportWindow {
    Q_OBJECT
public:
    TfrmMZSF_ysyxghtj(const ReportDescription& description, QWidget* parent = nullptr);
    void DBGridEh1DblClick();
    SplitTexts specialTexts() const override;

protected:
    void fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form) override;
};

// "门诊医生部分工作量统计": printed through PrintDeptIncomeReport with the accounting level in
// the title and "统计人" in the footer.
class TfrmMZSF_MZYSBFGZLTJ : public ReportWindow {
    Q_OBJECT
public:
    using ReportWindow::ReportWindow;
    void BtnPrintClick() override;
    SplitTexts specialTexts() const override;
    // The print form "打印列表(&P)" previews.
    std::unique_ptr<printing::TfrmMZSF_MZKSSRFCBB_Print> workloadPrintForm() const;
};

} // namespace his::reports
