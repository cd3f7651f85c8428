#pragma once

#include "closing/engine/DailyIncome.h"
#include "reports/ui/ReportWindow.h"

#include <memory>

class QLabel;
class QRadioButton;

namespace his::report {
class Document;
}

namespace his::closing {

// Writes the day sheet's default template into the workstation folder when it holds none.
void InstallDailyIncomeTemplate(const QString& folder);

// "门诊日收入报表": the frame's window with the insurance fund lines under the grid, the print
// by the workstation's template (or the band report), and the cut-off presets of the period.
class TFrmMZSF_MZRSRBB : public reports::ReportWindow {
    Q_OBJECT
public:
    explicit TFrmMZSF_MZRSRBB(const reports::ReportDescription& d, QWidget* parent = nullptr);
    void BtnPrintClick() override;
    void btnTSPrintClick() override;

    // What the print shows: the template's pages when the workstation holds it; else the band
    // report, filled and counted.
    bool templatePrint(report::Document& out);
    std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> bandPrintForm();
    const QString& summaryText() const { return m_summary; }
    const QStringList& captionSlots() const { return m_slots; }

    QPushButton* BtnTSDY = nullptr;
    QComboBox *ComboBox1 = nullptr, *EX_YBLB = nullptr;
    QRadioButton *rbHX = nullptr, *rbZX = nullptr;
    QLabel *lbtile00 = nullptr, *lbtile01 = nullptr;

protected:
    void afterShow() override;
    void afterStatistic() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void dateChanged(bool from);
    void disablePrints();

    QString m_summary;
    QStringList m_slots;
};

} // namespace his::closing
