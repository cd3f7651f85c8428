#pragma once

#include "platform/db/ResultSet.h"
#include "reports/engine/IncomeAnalysis.h"

#include <QWidget>

class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace his::reports {

// "门诊动态分析查询": the income of a date range by day, department and doctor, as a cross table
// the operator arranges in the pivot and as a chart of it. The dimensions are dragged between the
// rows, the columns (one at most: another dropped there sends it to the rows) and the unused ones,
// or moved by keys in their list: Ctrl+Left to the rows, Ctrl+Right to the columns, Delete out of
// the table, Ctrl+Up and Ctrl+Down within the list.
class TfrmZYSF_SRCUBE_FX0000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZYSF_SRCUBE_FX0000(QWidget* parent = nullptr);
    void FormShow();
    void BitBtnStartClick();
    void BitBtn1Click();
    // The arrangement the pivot shows now.
    AnalysisLayout layoutChosen() const;
    // Moves a dimension into `to` before row `at` (-1: at the end) and rebuilds the views.
    void moveDimension(const QString& name, QListWidget* to, int at = -1);
    const Pivot& pivot() const { return m_pivot; }
    QChart* chart() const { return m_chart; }

    QDateEdit *edFromDate, *edToDate;
    QPushButton *BitBtnStart, *BitBtn1, *BtnExit;
    QListWidget* PivotRows;      // the row dimensions, outer first
    QListWidget* PivotColumns;   // the column dimension, if any
    QListWidget* PivotUnused;    // the dimensions out of the table
    QComboBox* PivotSummary;     // "数量" or "金额"
    QTabWidget* PageControl1;
    QTableWidget* DecisionGrid1;
    QChartView* DecisionGraph1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    db::ResultSet m_lines;
    bool m_open = false;
    Pivot m_pivot;
    QChart* m_chart;
    bool m_shown = false;
};

} // namespace his::reports
