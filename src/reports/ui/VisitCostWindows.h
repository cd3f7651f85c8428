#pragma once

#include "ReportWindow.h"
#include "reports/engine/VisitCost.h"

class QLineEdit;

namespace his::reports {

// One of the four cost-per-visit windows: the growth floor and the branch of the department
// windows filter the rows of the last statistic again; the two inclusion boxes run it again.
class VisitCostWindow : public ReportWindow {
    Q_OBJECT
public:
    VisitCostWindow(VisitCostKind kind, const ReportDescription& d, QWidget* parent = nullptr);
    void BtnQueryClick() override;
    void btnTSPrintClick() override;
    VisitCostTexts printTexts() const;
    QLineEdit* edbfb = nullptr;

protected:
    void filterChanged(const QString& name) override;
    void afterShow() override;

private:
    void refilter();
    VisitCostKind m_kind;
};

} // namespace his::reports
