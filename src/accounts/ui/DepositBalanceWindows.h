#pragma once

#include "accounts/engine/DepositBalanceReports.h"
#include "widgets/engine/CommandWindow.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimeEdit;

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

namespace his::accounts {

class DepositFiguresModel;

// The default layout of the deposit invoice usage print, put into the program folder when it has none.
void InstallDepositInvoiceUsageTemplate(const QString& folder);

// "预交金余额核对报表" and the summary table: the hospital's deposit balance between two cut-off
// moments. SetTitle chooses the form before the window shows.
class TfrmZYSF_YJJYEHDB_TJ0000 : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmZYSF_YJJYEHDB_TJ0000(QWidget* parent = nullptr);
    bool applySetup(const widgets::SetupCall& call) override;
    void SetTitle(const QString& title);

    void RunReport();
    void PrintList();
    ReportPeriod period() const;
    const DepositCheckFigures& figures() const { return m_figures; }

    QDateEdit *edFromDate, *edToDate;
    QTimeEdit *edFromTime, *edToTime;
    QPushButton *btnQuery, *btnPrint, *btnExit;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_title;
    DepositCheckFigures m_figures;
    DepositFiguresModel* m_model;
    bool m_shown = false;
};

// "门诊预交金余额明细表": the stored daily balances by day, by patient, or of the patients with a
// movement in the period.
class TfrmMZSF_YJJYE0_MXBB00 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_YJJYE0_MXBB00(QWidget* parent = nullptr);

    void Search();
    void PrintList();
    void PrintSpecial();
    BalanceDetail detail() const;

    QDateEdit *edFromDate, *edToDate;
    QPushButton *btnQuery, *btnPrint, *btnSpecialPrint, *btnExit;
    QRadioButton *rbByDay, *rbByPatient, *rbSettled;
    QTableView *DBGridEh1, *DBGridEh2;
    QLabel* lbFooter;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void closeResults();
    void followResult(const DepositFiguresModel& model);
    void hideWalletColumns();
    QTableView* shownGrid() const;
    DepositFiguresModel *m_byDay, *m_byPatient;
    bool m_shown = false;
};

// "门诊预交金收退汇总表": the period's deposits received and refunded by payment mode.
class TfrmMZSF_YJJST0_HZ0000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_YJJST0_HZ0000(QWidget* parent = nullptr);

    void Search();
    void Print();
    ReportPeriod period() const;

    QDateEdit *edFromDate, *edToDate;
    QTimeEdit *edFromTime, *edToTime;
    widgets::TInputEditBDE* edCZY000;
    QPushButton *btnQuery, *btnPrint, *btnSpecialPrint, *btnExit;
    QTableView* DBGridEh1;
    QLabel* lbFooter;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void closeResult();
    DepositFiguresModel* m_model;
    bool m_shown = false;
};

// "门诊预交金收款日报表(按收费员)": each day's takings per cashier with day subtotals and a total.
class TfrmMZSF_MZYJJSRBB : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZYJJSRBB(QWidget* parent = nullptr);

    void Search();
    void Print();

    QDateEdit *edFromDate, *edToDate;
    QPushButton *btnQuery, *btnPrint, *btnExit;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void closeResult();
    DepositFiguresModel* m_model;
    bool m_shown = false;
};

// "门诊预交金情况统计": the deposit payments, refunds and voids of a period by payment mode.
class TfrmZYSF_YJJSRMX_BaoBiao : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZYSF_YJJSRMX_BaoBiao(QWidget* parent = nullptr);

    void RunQuery();
    void PrintList();
    void PrintSpecial();
    DepositModeFilter filter() const;
    Money amountSum() const;

    QDateEdit *edFromDate, *edToDate;
    QTimeEdit *edFromTime, *edToTime;
    widgets::TInputEditBDE* edSFY000;
    ui::TExpandComboBox* edYYJC00;
    QPushButton *btnQuery, *btnColumns, *btnSpecialPrint, *btnPrint, *btnExit;
    QCheckBox *chkSK, *chkTK, *chkZF, *chkXJ, *chkZZ, *chkYHK, *chkDZQB;
    QTableView* DBGridEh1;
    QLabel* lbFooter;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void closeResult();
    QString hospitalText() const;
    DepositFiguresModel* m_model;
    printing::TDbGridEhFilter* m_filter;
    bool m_shown = false;
};

// "预交金发票使用报表": each cashier's receipt numbers between two cut-off moments, printed on the
// installation's template.
class TfrmZYSF_BB_YJJFPRTJB : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZYSF_BB_YJJFPRTJB(QWidget* parent = nullptr);

    void Run();
    void Print();
    ReportPeriod period() const;
    static QString TemplateFileName();

    QDateEdit *edFromDate, *edToDate;
    QTimeEdit *edFromTime, *edToTime;
    QPushButton *btnQuery, *btnPrint, *btnExit;
    QTableView* DBGridEh1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    DepositFiguresModel* m_model;
    bool m_shown = false;
};

} // namespace his::accounts
