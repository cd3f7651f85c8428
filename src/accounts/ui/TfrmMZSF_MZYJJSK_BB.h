#pragma once

#include "accounts/engine/DepositReports.h"
#include "widgets/engine/CommandWindow.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace his::widgets {
class TInputEditBDE;
}
namespace his::ui {
class TExpandComboBox;
}

namespace his::accounts {

class DepositReportModel;

// The deposit receipt, refund and void reports: one window, six kinds chosen by SetReportKind
// before it shows; the list with its totals by payment mode in the status bar, a list print and
// a spreadsheet print.
class TfrmMZSF_MZYJJSK_BB : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZYJJSK_BB(QWidget* parent = nullptr);

    bool applySetup(const widgets::SetupCall& call) override;
    void SetReportKind(const QString& kind);
    const QString& reportKind() const { return m_filter.kind; }

    void Search();
    void PrintList();
    void PrintSpecial();
    // The hospital text that heads the prints.
    QString HospitalTitle() const;

    QDateEdit *edFromDate, *edToDate;
    QTimeEdit *edFromTime, *edToTime;
    QLabel* lbSFY;
    widgets::TInputEditBDE* edCZY000;
    QComboBox* edPJLXMC;
    ui::TExpandComboBox* edYYJC00;
    QPushButton *btnQuery, *btnPrint, *btnSpecialPrint, *btnExit;
    QTableView* DBGrid1;
    QLabel* StatusBar1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void closeResult();
    QString periodText() const;
    DepositReportFilter filter() const;
    DepositReportFilter m_filter;
    DepositReportModel* m_model;
    bool m_shown = false;
};

} // namespace his::accounts
