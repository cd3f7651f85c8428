#pragma once

#include "ReportWindow.h"

class QLabel;
class QStatusBar;
class QTabWidget;

namespace his::printing {
class ResultSetModel;
class TDbGridEhFilter;
class TDBgridEhAgent;
class GridFooterRow;
}

namespace his::widgets {
class TInputEditBDE;
}

namespace his::reports {

// A look-up edit placed in the query group of a report window before position `at`.
widgets::TInputEditBDE* placeLookup(ReportWindow& w, QHBoxLayout* row, int at, const char* name, const char* label);

// "门诊费用变动稽核" and "门诊费用变动日报表": one change reason's rows of a period. The audit
// filters by an operator chosen from the look-up, the daily report by the edit's text.
class FeeChangeWindow : public ReportWindow {
    Q_OBJECT
public:
    FeeChangeWindow(const ReportDescription& description, bool daily, QWidget* parent = nullptr);
    void BtnQueryClick() override;

    widgets::TInputEditBDE* edCZY000 = nullptr;

protected:
    void addInputs(ReportInputs& in) const override;
    void afterShow() override;
    void fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form) override;

private:
    bool m_daily;
    QString m_chosenName;   // the operator chosen from the look-up (audit)
};

// "特约单位费用报表" and "特约单位费用明细报表": the contracted units' fees by charge or by
// settlement time, the total in the status text.
class UnitFeeWindow : public ReportWindow {
    Q_OBJECT
public:
    UnitFeeWindow(const ReportDescription& description, bool detail, QWidget* parent = nullptr);

    widgets::TInputEditBDE* edTYDWMC = nullptr;
    QStatusBar* StatusBar1 = nullptr;

protected:
    void addInputs(ReportInputs& in) const override;
    void afterShow() override;
    void afterStatistic() override;
    void fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form) override;
    SplitTexts specialTexts() const override;

private:
    bool m_detail;
};

// "门诊收入稽核统计": the recheck lines with their subtotals; a period change closes the result
// and disables the special print.
class TfrmMZSF_SRFH00_TJ0000 : public ReportWindow {
    Q_OBJECT
public:
    using ReportWindow::ReportWindow;
};

// "门诊收费项目稽核": the summary by item and reduction mark on one tab, the lines on the other;
// the prints and the column chooser serve the tab shown.
class TfrmZYSF_YLXM00_JH0000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZYSF_YLXM00_JH0000(QWidget* parent = nullptr);
    void FormShow();
    void BtnQueryClick();
    void BtnPrintClick();
    void BtnTSDYClick();
    void btnShowClick();

    QDateEdit *edFromDate, *edToDate;
    QTimeEdit *edFromTime, *edToTime;
    QComboBox* edZXKSMC;
    widgets::TInputEditBDE* edCZY000;
    QPushButton *btnShow, *BtnTSDY, *BtnPrint, *BtnQuery, *BtnExit;
    QTabWidget* PageControl1;
    QTableView *DBGridEh1, *DBGridEh2;
    printing::GridFooterRow *DBGridEh1Footer, *DBGridEh2Footer;
    printing::TDbGridEhFilter* DbGridEhFilter1;

    // The criteria of the last run (the prints name them).
    struct Run {
        QDate fromDate, toDate;
        QTime fromTime, toTime;
        QString department;
    };
    const Run& lastRun() const { return m_run; }
    // The tab's grid as the prints see it, its title and period line.
    printing::GridSource printSource() const;
    QString printTitle(bool special) const;
    QString printPeriod() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setButtons(bool on);
    printing::ResultSetModel *m_summary, *m_lines;
    printing::TDBgridEhAgent *m_agent1, *m_agent2;
    std::vector<db::Row> m_lineRows;
    Run m_run;
    bool m_shown = false;
};

} // namespace his::reports
