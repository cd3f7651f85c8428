#pragma once

#include "platform/db/ResultSet.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::printing {
class ResultSetModel;
}
namespace his::widgets {
class TInputEditBDE;
}

namespace his::accounts {

// "门诊预交金作废处理": a card holder's valid deposit receipts and refund slips; the cashier who
// took one voids it and takes the paper back.
class TfrmZYSF_YJJ000_TSCL00 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZYSF_YJJ000_TSCL00(QWidget* parent = nullptr);

    void QueryDeposits();
    void VoidSelected();

    QDateEdit *edFromDate, *edToDate;
    QLineEdit *edICKH00, *edXM0000, *edBRBLH0, *edTOBLH;
    widgets::TInputEditBDE* edSFY000;
    QPushButton *BitBtn1, *btnQuery, *btnExit, *btnVoid;
    QTableView* DBGridEh1;
    QLabel* lblFooter;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    printing::ResultSetModel* m_model;
    db::ResultSet m_rows;
    bool m_shown = false;
};

} // namespace his::accounts
