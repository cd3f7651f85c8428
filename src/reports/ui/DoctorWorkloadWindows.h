#pragma once

#include "ReportWindow.h"

namespace his::reports {

// "医生电脑使用情况统计": its counts printed in "个".
class TfrmMZSF_ysdnsyqktj : public ReportWindow {
    Q_OBJECT
public:
    using ReportWindow::ReportWindow;

protected:
    void fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form) override;
};

// "门诊医生工作量统计（芸二）": the new rule sums no prescription total in the footer; the sheet's
// footer names the preparer and the day.
class TfrmMZSF_YSGZL0 : public ReportWindow {
    Q_OBJECT
public:
    TfrmMZSF_YSGZL0(const ReportDescription& description, QWidget* parent = nullptr);
    void BtnQueryClick() override;
    SplitTexts specialTexts() const override;
};

// "医生预约情况表": the inpatient system is not counted here; the period must not run backwards.
class TFrmMZSF_YYQKB : public ReportWindow {
    Q_OBJECT
public:
    TFrmMZSF_YYQKB(const ReportDescription& description, QWidget* parent = nullptr);
    void BtnQueryClick() override;
    SplitTexts specialTexts() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void afterShow() override;
    void filterChanged(const QString& name) override;
};

} // namespace his::reports
