#pragma once

#include "ReportWindow.h"

class QLineEdit;
class QMenu;
class QStatusBar;

namespace his::widgets {
class TInputEditBDE;
}

namespace his::reports {

// "门诊病人费用报表": the patients' fees per patient, day or month; a double click on the account
// column opens the patient's fee lines, the pop-up menu's "结算" sends the patient to settlement.
class TfrmZYSF_ZYBRFY_TJ0000 : public ReportWindow {
    Q_OBJECT
public:
    TfrmZYSF_ZYBRFY_TJ0000(const ReportDescription& description, QWidget* parent = nullptr);
    // The fee lines of the current row (the account column's detail).
    void ShowFeeLines();
    // "结算" of the pop-up menu on the current row.
    void SettleCurrent();

    widgets::TInputEditBDE* edCZY000 = nullptr;
    QLineEdit* edBRXM00 = nullptr;
    QMenu* pmrefresh = nullptr;
    QStatusBar* StatusBar1 = nullptr;

protected:
    void addInputs(ReportInputs& in) const override;
    void afterShow() override;
    void fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cellChosen(const QModelIndex& index, bool byEnter);
    QString currentRecordNo() const;
};

} // namespace his::reports
