/*
 * Declares the audit windows of the cashier's office as plain QWidget classes with public controls
 * and click handlers. Two of them are shared bases: a bool given to the constructor picks the
 * variant, and the thin subclasses do no more than pass that bool on. In each window the period
 * pickers supply the dates, a result set model holds the rows, and the grid shows that model.
 */
#pragma once

#include "HandInReportWindows.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTreeWidget;
class QWidget;

namespace his::cashier {

// "门诊收费员缴款稽核": the payments already on a hand-in sheet, the sums per payment mode and the
// sheet of the selected payment.
class TfrmMZSF_MZSFY0_TJ0000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZSFY0_TJ0000(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();

    // Held by value, so the full type of PeriodPickers is needed here, while the Qt controls held
    // as pointers get by with forward declarations.
    widgets::PeriodPickers period;
    widgets::TInputEditBDE* edSFY000;
    QCheckBox* chkDetail;
    QPushButton *BtnQuery, *BtnSheet, *BtnPrint, *BtnExit;
    QTableView *DBGridEh1, *DBGridEh2;
    QWidget* pnlDetail;
    QLabel* lblTotal;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadSheet();
    printing::ResultSetModel *m_rows, *m_sheet;
    printing::TDbGridEhFilter* m_filter;
    bool m_shown = false;
};

// "门诊现金收入稽核" (kind 0) and "门诊科室收入稽核" (kind 1): one list with its total.
class IncomeAuditWindow : public QWidget {
    Q_OBJECT
public:
    IncomeAuditWindow(bool departments, QWidget* parent);
    void RunQuery();
    void BtnPrintClick();

    widgets::PeriodPickers period;
    // This pointer and edZXKSMC start as null, unlike the button pointers below. Test them before
    // use in code that serves both variants.
    widgets::TInputEditBDE* edCZY000 = nullptr;
    QComboBox* edZXKSMC = nullptr;
    QPushButton *BtnQuery, *BtnPrint, *BtnExit;
    QTableView* DBGridEh1;
    QLabel* lblFooter;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_departments;
    printing::ResultSetModel* m_model;
    bool m_shown = false;
};
// Without Q_OBJECT the class has no meta-object of its own: metaObject()->className() gives
// IncomeAuditWindow, and signals or slots declared here would not work.
class TfrmMZSF_MZYJJ0_JH0000 : public IncomeAuditWindow {
public:
    explicit TfrmMZSF_MZYJJ0_JH0000(QWidget* parent = nullptr) : IncomeAuditWindow(false, parent) {}
};
class TfrmMZSF_MZKSSR_TJ0000 : public IncomeAuditWindow {
public:
    explicit TfrmMZSF_MZKSSR_TJ0000(QWidget* parent = nullptr) : IncomeAuditWindow(true, parent) {}
};

// "收费员现金日记账" and "收费员银联对账报表": a tree of the period's cashiers and the payments of
// the selected one with their total.
class CashierJournalWindow : public QWidget {
    Q_OBJECT
public:
    CashierJournalWindow(bool bankCards, QWidget* parent);
    void BtnRefreshClick();
    void LoadPayments();
    void BtnPrintClick();
    void BtnSpecialClick();

    widgets::PeriodPickers period;
    QTreeWidget* TreeView1;
    // Null until a constructor creates it, as is m_filter, so shared code must not assume that
    // either exists.
    QCheckBox* chkCash = nullptr;
    QPushButton *BtnRefresh, *BtnExit, *BtnPrint, *BtnSpecial, *BtnColumns;
    QTableView* DBGridEh1;
    QLabel* lblTotal;

private:
    QString periodLine() const;
    QString subtitle() const;
    bool m_bankCards;
    Money m_total;
    printing::ResultSetModel* m_model;
    printing::TDbGridEhFilter* m_filter = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool m_shown = false;
};
class TfrmMZSF_SFYXJRJZ : public CashierJournalWindow {
public:
    explicit TfrmMZSF_SFYXJRJZ(QWidget* parent = nullptr) : CashierJournalWindow(false, parent) {}
};
class TfrmMZSF_SFYYLDZBB : public CashierJournalWindow {
public:
    explicit TfrmMZSF_SFYYLDZBB(QWidget* parent = nullptr) : CashierJournalWindow(true, parent) {}
};

} // namespace his::cashier
