#pragma once

#include "accounts/engine/PublicExpense.h"
#include "printing/ui/LayoutForm.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace his::printing {
class ResultSetModel;
class TDbGridEhFilter;
}
namespace his::widgets {
class TInputEditBDE;
}

namespace his::accounts {

// "门诊公费病人汇总结算-打印": the summary settlement on the invoice paper.
class TfrmMZSF_MZGFBRHZJS_Print : public printing::LayoutForm {
public:
    static constexpr int Slots = 12;
    TfrmMZSF_MZGFBRHZJS_Print();
    // One page of the receipt: its header and the item lines from `first` (up to twelve slots).
    void fill(const SummaryReceipt& receipt, int first, const QDate& today, const QString& operatorName);
};
// Every page of a settlement's receipt: twelve item slots a page, further lines on further pages.
report::Document SummarySettlementPages(const SummaryReceipt& receipt, const QDate& today, const QString& operatorName);

// "门诊公费病人汇总结算": a contracted unit's unsettled public-expense fees settled in one summary
// settlement and printed on the invoice paper.
class TfrmMZSF_MZGFBRHZJS : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZGFBRHZJS(QWidget* parent = nullptr);
    void btnQueryClick();
    void BtnConfirmClick();
    void PrintSummarySettlement(qint64 number);

    QDateEdit *edFromDate, *edToDate;
    QComboBox* ExcTYDW;
    QPushButton *btnQuery, *BtnConfirm, *BtnExit;
    QLabel* lbJE;
    QTableView *DBGrid1, *DBGridEh1;
    UnitFeeTotals Totals;

protected:
    void showEvent(QShowEvent* event) override;

private:
    UnitFeeRange m_range;
    printing::ResultSetModel *m_items, *m_lines;
    bool m_shown = false;
};

// "门诊公医费用拆分": the public-medical cost rows by hand-in sheet, serial, cashier, branch and
// certificate prefix; a row's medicine fees split into a new row.
class TFrmMZSF_MZGYFYCF : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMZSF_MZGYFYCF(QWidget* parent = nullptr);
    void Button1Click();
    void Button2Click();
    void Button4Click();
    // The row under the cursor (empty before a query).
    const db::Row* currentRow() const;

    QLineEdit *edJKDH00, *edSXH000, *Edit1;
    widgets::TInputEditBDE* edCZY000;
    QDateEdit *edFromDate, *edToDate;
    QTimeEdit *edFromTime, *edToTime;
    QCheckBox *CheckBox1, *CheckBox2, *CBNZT;
    QComboBox* edYYJC00;
    QPushButton *Button1, *Button2, *Button4, *btnShow, *Button3;
    QTableView* DBGridEh1;
    printing::TDbGridEhFilter* DbGridEhFilter1;
    QString ChosenCashier;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void datesEnabled();
    printing::ResultSetModel* m_model;
    bool m_queried = false;
    bool m_shown = false;
};

// "拆分操作": the amounts of Chinese and Western medicine moved out of the list's current row.
class TFrmMZSF_CFFY00 : public QDialog {
    Q_OBJECT
public:
    TFrmMZSF_CFFY00(const db::Row& row, QWidget* parent = nullptr);
    void BtOkClick();

    QLineEdit *EdXYF00, *EdZYF00, *EdXYFCF, *EdZYFCF;
    QPushButton* BtOk;

private:
    QString m_serial;
};

} // namespace his::accounts
