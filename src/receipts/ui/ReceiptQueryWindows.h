/*
 * Declares five query windows over receipts, hand-in sheets and deposits, each a QWidget that
 * pairs filter controls with a result table. BtnQueryClick is the entry point for a search and
 * BtnPrintClick, where a window has it, for the print. The controls are public members, so code
 * outside the class can preset or read a filter. The row model and the shown flag stay private,
 * and each window overrides showEvent next to that flag.
 */
#pragma once

#include "platform/db/ResultSet.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::widgets {
class TInputEditBDE;
}
namespace his::ui {
class TExpandComboBox;
}

namespace his::receipts {

namespace widgets {
// This nested namespace hides his::widgets inside his::receipts: a plain widgets:: finds RowsModel
// here. That is why TInputEditBDE below is written with its full his::widgets:: path.
class RowsModel;
}

// "门诊票据领用查询": receipt books by state, type, hospital, holder and current number.
class TFrmMZSF_MZPJLYCX : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMZSF_MZPJLYCX(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();

    // None of the control pointers has an initialiser, so the constructor must set each one before
    // a method uses it.
    ui::TExpandComboBox *edYYJC00, *edPJLXMC;
    QComboBox* edPJZT00;
    his::widgets::TInputEditBDE* edPJSYR0;
    QLineEdit *UMEdtQspjh, *UMEdtZzpjh;
    QPushButton *BtnQuery, *BtnPrint, *BtnClose;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Only declared above, so code that calls into the model needs the full type from its own
    // header.
    widgets::RowsModel* m_model;
    // Starts false for a new window. Qt can send more than one show event to the same widget, for
    // instance after it was hidden, and a flag kept per window is what can tell the first from the
    // later ones.
    bool m_shown = false;
};

// "收费员缴款票据确认查询": hand-in sheets with their confirmation state.
class TFrmMZSF_JKQRCX : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMZSF_JKQRCX(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();

    QDateEdit *edFromDate, *edToDate;
    QLineEdit *edFromTime, *edToTime;
    QComboBox* Cbqrzt;
    his::widgets::TInputEditBDE* edSFY000;
    QPushButton *BtnQuery, *BtnPrint, *BtnClose;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    widgets::RowsModel* m_model;
    bool m_shown = false;
};

// "票据作废操作日志查询": receipts voided before printing.
class TFrmMZSF_PJZFCZCX : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMZSF_PJZFCZCX(QWidget* parent = nullptr);
    void BtnQueryClick();

    QComboBox* edPJLXMC;
    his::widgets::TInputEditBDE* edCZY000;
    QLineEdit* edtPJXH;
    QCheckBox* cbCZRQ;
    QDateEdit *edFromDate, *edToDate;
    QPushButton *BtnQuery, *BtnClose;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    widgets::RowsModel* m_model;
    bool m_shown = false;
};

// "门诊结算单查询": the settlement statement of a period, computed by the database.
class TFrmMZSF_SFJSD0 : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMZSF_SFJSD0(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();

    QDateEdit *edFromDate, *edToDate;
    QLineEdit *edFromTime, *edToTime;
    ui::TExpandComboBox* edYYJC00;
    his::widgets::TInputEditBDE* edSFY000;
    QPushButton *BtnQuery, *BtnPrint, *BtnClose;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    widgets::RowsModel* m_model;
    bool m_shown = false;
};

// "POS刷卡流水账查询": the bank-card journal of deposits.
class TFrmMZSF_POSLSZCX : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMZSF_POSLSZCX(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();

    QDateEdit *edFromDate, *edToDate;
    QLineEdit *edFromTime, *edToTime;
    ui::TExpandComboBox* edYYJC00;
    his::widgets::TInputEditBDE* edSFY000;
    QComboBox* CB_JYLX00;
    QPushButton *BtnQuery, *BtnPrint, *BtnClose;
    QTableView* DBGridEh1;
    QLabel* lbTotal;

protected:
    void showEvent(QShowEvent* event) override;

private:
    widgets::RowsModel* m_model;
    bool m_shown = false;
};

} // namespace his::receipts
