#pragma once

#include "accounts/engine/SettlementViews.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::printing {
class ResultSetModel;
class TDbGridEhFilter;
}

namespace his::accounts {

// "费用明细信息显示": fee lines an opener selected, with printing and a column filter.
class TfrmMZSF_FYMX00_SHOW00 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYMX00_SHOW00(QWidget* parent = nullptr);
    // The opener's lines (the columns of the fee-line list) and the period its print shows.
    void showLines(const db::ResultSet& lines, const QString& periodText);
    void btnPrintClick();

    QTableView* DBGridEh2;
    QPushButton *btnPrint, *btnRefresh, *btnExit;
    QString PeriodText;
    printing::TDbGridEhFilter* filter() const { return m_filter; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    printing::ResultSetModel* m_model;
    printing::TDbGridEhFilter* m_filter;
};

// "病人结账信息显示": one settlement, its invoice items and its receipt.
class TfrmZYSF_SHOW00_JZXX00 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZYSF_SHOW00_JZXX00(QWidget* parent = nullptr);
    void LoadSettlement(qint64 settlementNo);
    // Double click on the invoice items or the pop-up "显示该发票项目明细...".
    void ShowItemDetail();

    QLineEdit *edBRXM00, *edBRXB00, *edBRCSRQ, *edMRN000;
    QTableView *DBGrid6, *DBGrid7, *DBGrid8;
    QPushButton* btnExit;
    qint64 SettlementNo = 0;
    qint64 PatientId = 0;

private:
    void settlementRowChanged();
    printing::ResultSetModel *m_settlement, *m_items, *m_receipt;
    qint64 m_visitId = 0;
};

// "病人汇总费用详细信息": the fee lines behind an invoice item, day by day, or behind a report column.
class TfrmZYSF_ZYBRFY_TJMX00 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZYSF_ZYBRFY_TJMX00(QWidget* parent = nullptr);
    // The day totals of a settlement; false (after the message, the window closing) without any.
    bool ShowSettlementLines(qint64 settlementNo);
    void ShowDetail(const QString& itemColumnCode);

    QLabel* Label1;
    QLineEdit *edZYH000, *edXM0000, *edCWH000, *edHZFY00;
    QTableView *DBGrid1, *DBGridEh1;
    QLabel *lblCount, *lblSum;
    QPushButton* btnExit;
    FeeCriteria ExtraCondition;
    qint64 PatientId = 0;
    qint64 SettlementNo = 0;
    QString ItemColumnCode;

private:
    void dayChanged();
    void showLines(const db::ResultSet& lines);
    printing::ResultSetModel *m_days, *m_lines;
};

} // namespace his::accounts
