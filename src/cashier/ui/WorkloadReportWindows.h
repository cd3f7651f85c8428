#pragma once

#include "HandInReportWindows.h"
#include "cashier/engine/LabourFeeAccounting.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace his::printing {
class ResultSetModel;
class TDbGridEhFilter;
}
namespace his::widgets {
class TInputEditBDE;
}
namespace his::ui {
class TExpandComboBox;
}

namespace his::cashier {

// "收费员工作量统计表": a cashier's or every cashier's workload by kind of work, for a branch.
class TfrmMZSF_SFYGZL_TJ0000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_SFYGZL_TJ0000(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();
    void BtnTSPrintClick();
    QString titlePrefix() const;

    widgets::PeriodPickers period;
    widgets::TInputEditBDE* edSFY000;
    ui::TExpandComboBox* edYYJC00;
    QPushButton *BtnQuery, *BtnPrint, *BtnTSPrint, *BtnExit;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString cashierLine(const char* separator) const;
    void showResult(const db::ResultSet& rows);
    printing::ResultSetModel* m_model;
    bool m_shown = false;
};

// "收费人员工作量统计": counts and amounts per member of the charging staff.
class TFrmMZSF_BB_SFYGZLTJ : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMZSF_BB_SFYGZLTJ(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();
    void BtnSetupClick();

    widgets::PeriodPickers period;
    QPushButton *BtnQuery, *BtnPrint, *BtnSetup, *BtnExit;
    QTableView* DBGridEh1;
    QString ReportFormat;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showResult(const db::ResultSet& rows, const std::vector<std::pair<const char*, const char*>>& columns);
    printing::ResultSetModel* m_model;
    bool m_shown = false;
};

// "收费员现金挂号统计表": per cashier the cash registrations by registration class.
class TFrmBB_SFYXJGHTJ : public QWidget {
    Q_OBJECT
public:
    explicit TFrmBB_SFYXJGHTJ(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();

    widgets::PeriodPickers period;
    QPushButton *BtnQuery, *BtnPrint, *BtnExit;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    printing::ResultSetModel* m_model;
    bool m_shown = false;
};

// "门诊科室劳务费核算": the departments' treatment and function-examination labour fees of a
// period, with the fee lines or executions behind a cell.
class TfrmMZSF_KSGZL0_TJ0000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_KSGZL0_TJ0000(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();
    void BtnTSPrintClick();
    void BtnSetupClick();
    // Double click on a cell: the lines behind a department's money cell, else the column filter.
    void GridDoubleClick(const QModelIndex& index);
    void BranchChanged();
    QString reportTitle() const;
    // The fee detail window last opened by a drill-down.
    QWidget* lastDetail() const { return m_detail; }

    widgets::PeriodPickers period;
    ui::TExpandComboBox *edYYJC00, *edZXKSMC;
    widgets::TInputEditBDE* InpEdtSFXM;
    QPushButton *BtnQuery, *BtnExit, *BtnSetup, *BtnTSPrint, *BtnPrint;
    QTableView* DBGridEh1;
    QLabel* StatusBar1;
    QString PeriodText;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    qint64 chosenItem() const;
    void setPrintsEnabled(bool on);
    printing::ResultSetModel* m_model;
    printing::TDbGridEhFilter* m_filter;
    QPointer<QWidget> m_detail;
    LabourFeeFilter m_run;   // what the shown table was run for
    bool m_shown = false;
};

} // namespace his::cashier
