#pragma once

#include "platform/db/ResultSet.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimeEdit;

namespace his::printing {
class ResultSetModel;
class TDbGridEhFilter;
class TDBgridEhAgent;
}

namespace his::accounts {

// "病人详细信息": one patient's accounts, payments, unsettled and settled fee documents with their
// lines; the opener fills the four header edits and calls LoadPatient.
class TfrmMZSF_BRXX00_ZHXX00 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_BRXX00_ZHXX00(QWidget* parent = nullptr);
    Q_INVOKABLE void LoadPatient(qint64 patientId);
    void ShowSettlement();
    void PrintSpecial();

    QLineEdit *edBRXM00, *edBRXB00, *edBRCSRQ, *edBRBLH0;
    QPushButton *btnExit, *btnSpecialPrint;
    QTabWidget* PageControl1;
    QTableView *DBGrid2, *DBGridEh1, *DBGridEh2, *DBGrid5, *DBGridEh3, *DBGrid6;
    QLabel *lbJFJE00, *lbWJSFY0, *lbYJSFY0;
    QAction* actSettlement;

private:
    void showLines(QTableView* documents, QTableView* lines);
    bool m_loaded = false;
};

// "门诊病人分户信息查询": the outpatient accounts with what was paid in, charged and left, by
// record number, card, name, opening date and fee class.
class TfrmZYSF_ZYBR00_ZHXXTJ : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZYSF_ZYBR00_ZHXXTJ(QWidget* parent = nullptr);
    void QueryAccounts();
    void PrintList();
    void PrintSpecial();
    // The footer of the list: the count of names and the sums of the six money columns.
    QString footerText() const;

    QLineEdit *edBRBLH0, *edBRXM00, *edICKH00;
    QPushButton *BitBtn1, *btnQuery, *btnExit, *btnColumns, *btnSpecialPrint, *btnPrint;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QCheckBox *ckDate1, *ckDate2;
    QComboBox* ExpandComboBox1;
    QTableView* DBGridEh1;
    QLabel* lbFooter;
    printing::TDbGridEhFilter* DBGridEh1Filter;
    printing::TDBgridEhAgent* DBGridEhAgent;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    printing::ResultSetModel* m_model;
    db::ResultSet m_rows;
    bool m_shown = false;
};

// "门诊病人费用查询": a patient's (or everybody's) registrations, fee bills with their lines, and
// payments into the accounts in a date and time range, filtered per column and printed.
class TfrmMZSF_FYCir0 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYCir0(QWidget* parent = nullptr);
    void RunQuery();
    void Print();

    QLineEdit *edICKH00, *edBRBLH0, *edGHH000, *edBRXM00;
    QPushButton *BitBtn1, *BtnQuery, *BtnExit, *btnPrintZYRQD;
    QLabel* lbJZRQ00;
    QDateEdit *edFromDate, *edToDate;
    QTimeEdit *edFromTime, *edToTime;
    QTabWidget* PageControl1;
    QTableView *DBGridEh1, *DBGridEh2, *DBGrid2, *DBGridEh3;
    printing::TDbGridEhFilter *DbGridEhFilter1, *DbGridEhFilter2, *DbGridEhFilter3;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showBillLines();
    bool m_shown = false;
};

} // namespace his::accounts
