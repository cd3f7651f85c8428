#pragma once

#include "platform/db/ResultSet.h"

#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::charge {

// "门诊药品处方查询": the prescriptions of a date range, the unbilled ones in red, the drug lines
// of the current one, and the list printed. It changes nothing.
class TfrmMZSF_MZYFCF_Cir000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZYFCF_Cir000(QWidget* parent = nullptr);

    void QueryPrescriptions();
    void BitBtn1Click();
    void BtnPrintClick();

    QLineEdit *edGHH000, *edICKH00, *edBRBLH0, *edBRXM00;
    QDateEdit *edCZRQ00, *edEndDate;
    QPushButton *BtnQuery, *BitBtn1, *BtnPrint, *BitBtn3;
    QTableWidget *DBGrid1, *DBGrid2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showLines(int row);
    bool m_shown = false;
    db::ResultSet m_rows;
};

} // namespace his::charge
