#pragma once

#include "platform/db/ResultSet.h"

#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::settle {

class TfrmMZSF_FYJS00;

// "门诊自费病人结算(无卡)": the registrations of self-pay card holders with open deposit-account
// fees; 费用结算 hands the chosen one with its card number to the settlement window.
class TfrmMZSF_MZZFBRFYJS : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZZFBRFYJS(QWidget* parent = nullptr);

    void BtnQueryClick();
    // The settlement window it opened, or nullptr when the row had no card or registration.
    TfrmMZSF_FYJS00* BitBtn1Click();

    QDateEdit *edFromDate, *edToDate;
    QLineEdit *edGHH000, *edBRXM00;
    QPushButton *BtnQuery, *BtnExit, *BitBtn1;
    QTableWidget *DBGridEh1, *DBGrid2;

private:
    void dsBRFYDataChange();
    db::ResultSet m_rows;
};

} // namespace his::settle
