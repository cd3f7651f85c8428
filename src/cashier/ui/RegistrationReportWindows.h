#pragma once

#include "HandInReportWindows.h"
#include "cashier/engine/RegistrationReport.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;
class QTableWidget;

namespace his::cashier {

// "门诊挂号日报表": the registrations and cancellations of a period with the net counts per class;
// other statistics open it on one cell of theirs through ShowRegistrations.
class TfrmMZSF_GHQK00_BB : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_GHQK00_BB(QWidget* parent = nullptr);
    // The drill-down: the filter panel hidden, the rows of the filter's fields.
    void ShowRegistrations(const RegistrationFilter& filter);
    void BtnQueryClick();
    void BtnPrintClick();
    void BtnSpecialClick();

    QWidget* pnlFilter;
    widgets::PeriodPickers period;
    widgets::TInputEditBDE* edCZY000;
    QComboBox *edYBMC00, *edZXKSMC;
    QCheckBox* chkDZX;
    QPushButton *BtnQuery, *BtnPrint, *BtnSpecial, *BtnExit;
    QTableView* DBGrid1;
    QLabel* StatusBar1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void show(const RegistrationList& list);
    printing::ResultSetModel* m_model;
    printing::TDbGridEhFilter* m_filter;
    bool m_shown = false;
    bool m_drillDown = false;
};

// "挂号统计设置...": the order and ticks of the grouping levels and extra time ranges.
class TfrmMZSF_SetupGHTJ0 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_SetupGHTJ0(QWidget* parent = nullptr);
    void setItems(const std::vector<SetupItem>& items);
    std::vector<SetupItem> items() const;
    // Rows of the time grid from the caller's period (row 1) on: start and end "YYYYMMDDHH:NN:SS".
    void setRanges(const std::vector<std::pair<QString, QString>>& ranges);
    std::vector<std::pair<QString, QString>> ranges() const;
    void BtnOKClick();
    void move(int step);

    QListWidget* CheckListBox1;
    QTableWidget* StringGrid1;
    QPushButton *BtnUp, *BtnDown, *BtnOK, *BtnCancel;
};

} // namespace his::cashier
