#pragma once

#include "ReportWindow.h"
#include "reports/engine/DoctorWorkload.h"

#include <QPointer>

class QLabel;
class QTabBar;

namespace his::accounts {
class TfrmMZSF_FYMX00_SHOW00;
}

namespace his::reports {

// "门诊医生工作量统计": each doctor's amount per item, the registrations by up to three levels over
// one or several period rows, or the visits and fees per fee class; a double click opens the fee
// lines or the registrations behind a row.
class TfrmMZSF_YSGZL0_TJ0000 : public ReportWindow {
    Q_OBJECT
public:
    TfrmMZSF_YSGZL0_TJ0000(const ReportDescription& description, QWidget* parent = nullptr);

    void BtnQueryClick() override;
    void btnTSPrintClick() override;
    void btnSetupClick();
    void DBGridEh1DblClick(const QModelIndex& index);

    // The choices of the controls now, with the setup list and period rows (row 1 the pickers).
    WorkloadOptions options() const;
    const WorkloadResult& lastResult() const { return m_last; }
    const std::vector<WorkloadContentItem>& contents() const { return m_contents; }
    const std::vector<WorkloadPeriod>& periods() const { return m_periods; }

    QTabBar* PageControl1 = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr;
    QPushButton* btnSetup = nullptr;
    QLabel* StatusBar1 = nullptr;
    // The fee lines the last drill-down opened.
    QPointer<accounts::TfrmMZSF_FYMX00_SHOW00> lastFeeLines;

protected:
    void filterChanged(const QString& name) override;
    void afterShow() override;
    void fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form) override;

private:
    bool amountMode() const;
    void modeChanged();
    void drugRule();
    void tabChanged();
    void closeAndDisablePrints();
    void writeRowOne();
    QString periodLineText() const;

    std::vector<WorkloadContentItem> m_contents = defaultWorkloadContents();
    std::vector<WorkloadPeriod> m_periods{1};
    std::optional<std::pair<QString, QString>> m_slot;
    WorkloadResult m_last;
};

} // namespace his::reports
