#pragma once

#include "ReportWindow.h"

class QCheckBox;
class QLineEdit;
class QTableWidget;

namespace his::reports {

// "门诊收入特定项目统计报表": the frame's window with the item list of the chosen level, its own
// split view (its own column and row counts) over the grid, and its own print texts.
class TfrmZYSF_TDXMTJ_JSBB000 : public ReportWindow {
    Q_OBJECT
public:
    explicit TfrmZYSF_TDXMTJ_JSBB000(const ReportDescription& d, QWidget* parent = nullptr);
    void BtnQueryClick() override;
    void BtnPrintClick() override;
    void btnTSPrintClick() override;
    void BtextClick();
    void ExpandComboBox1Change();
    // The split pages as they are built from the result and this window's counts.
    bool buildSplit(printing::GridSheet& sheet) const;
    const printing::GridSheet& splitSheet() const { return m_sheet; }
    bool splitOn() const { return m_splitOn; }
    SplitTexts texts() const;

    QCheckBox* CBCFHSJ = nullptr;
    QLineEdit *edcfls = nullptr, *edcfhs = nullptr;
    QPushButton* Btexecl = nullptr;
    QTableWidget* F1Book1 = nullptr;

protected:
    void filterChanged(const QString& name) override;
    void afterShow() override;

private:
    bool wideEnough() const;
    void showSplit(bool on);
    bool m_splitOn = false;
    int m_columns = 0, m_rows = 0;
    printing::GridSheet m_sheet;
};

} // namespace his::reports
