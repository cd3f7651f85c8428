#pragma once

#include "platform/db/ResultSet.h"
#include "slips/engine/DayLists.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::slips {

// The day-list query window ("门诊日清单查询"): finds the day lists over a range of operation
// dates, shows the items of the list under the cursor and prints the list, all lists found or the
// patient's summary.
class TfrmMZSF_MZRiQingDanCir : public QWidget {
public:
    explicit TfrmMZSF_MZRiQingDanCir(QWidget* parent = nullptr);

    void QueryDayLists();
    void ShowListDetail();

    QLineEdit *edQDH, *edXM, *edFPH, *edICKH00, *edCZYXM;
    QDateEdit *edFromCZRQ, *edEndCZRQ;
    QPushButton *BitBtn1, *BtnQuery, *BtnExit, *btnPrintZYRQD, *btnAll, *btnHZPrint;
    QCheckBox* CBShowDetail;
    QTableWidget *DBGridEh1, *DBGrid1;
    QWidget* PLShowDetailInfo;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    DayListCriteria criteria() const;
    void runQuery(bool fromButton, bool fromOperatorEdit);
    void currentChanged();
    const db::Row* current() const;

    bool m_shown = false;
    QString m_restriction = QStringLiteral("N");
    DayListCondition m_condition;
    db::ResultSet m_rows;
};

// The day-list special print ("门诊日清单特殊打印"): one summary list per visit over a period,
// optionally with the self-pay ratios of another patient class.
class TfrmMZSF_MZRiQingDanTSDY : public QWidget {
public:
    explicit TfrmMZSF_MZRiQingDanTSDY(QWidget* parent = nullptr);

    void QueryDayLists();
    void PrintList();

    QLineEdit *edXM, *edBRBLH0, *edMZH000, *edICKH00;
    QDateEdit *edFromCZRQ, *edEndCZRQ;
    QPushButton *BitBtn1, *BtnQuery, *BtnExit, *btnPrint;
    QComboBox* EcboxYBLB;
    QCheckBox* CheckBox1;
    QTableWidget* DBGridEh1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
    db::ResultSet m_rows;
};

// The invoice day-list special print ("门诊发票日清单特殊打印"): the itemised settlement list of a
// printed invoice with the self-pay ratios of a chosen patient class.
class TfrmMZSF_MZFPQingDanTSDY : public QWidget {
public:
    explicit TfrmMZSF_MZFPQingDanTSDY(QWidget* parent = nullptr);

    void QueryInvoices();
    void PrintList();

    QLineEdit *edICKH00, *edPJH000, *edBRBLH0, *edGHH000, *edCZYXM;
    QDateEdit *edFromCZRQ, *edEndCZRQ;
    QPushButton *BitBtn1, *BtnQuery, *BtnExit, *btnPrint;
    QComboBox* EcboxYBLB;
    QTableWidget* DBGridEh1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
    db::ResultSet m_rows;
};

} // namespace his::slips
