#pragma once

#include "accounts/engine/DepositReports.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace his::printing {
class ResultSetModel;
}
namespace his::ui {
class TExpandComboBox;
}

namespace his::accounts {

// "门诊预交金余额情况表": each cashier's deposits taken and refunded in a period by payment mode, and
// the hospital's deposit balance rolled forward over it.
class TfrmMZSF_MZYJJYE_SFY000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZYJJYE_SFY000(QWidget* parent = nullptr);

    void RunReport();
    void PrintList();
    void PrintSpecial();
    QString HospitalTitle() const;
    const DepositBalanceReport& report() const { return m_report; }

    QDateEdit *edFromDate, *edToDate;
    QTimeEdit *edFromTime, *edToTime;   // hidden, fixed at the day's first and last second
    ui::TExpandComboBox* edYYJC00;
    QPushButton *btnQuery, *btnPrint, *btnSpecialPrint, *btnExit;
    QTableView* DBGridEh1;
    QLabel *lbSQJC00, *lbBQJS00, *lbBQYE00, *lbBQSTHJ;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void closeResult();
    void setUpColumns();
    printing::ResultSetModel* m_model;
    DepositBalanceReport m_report;
    bool m_shown = false;
};

} // namespace his::accounts
