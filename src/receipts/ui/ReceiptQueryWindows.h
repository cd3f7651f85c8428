#pragma once

#include "platform/db/ResultSet.h"

#include <QSize>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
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
class RowsModel;
}

// The period query windows' one body: the period row (from and to, a day and a time each), the
// query, print and close buttons at its end, the grid below; each window adds its filters in the
// rows below the period and answers its buttons.
struct PeriodQueryPolicy {
    const char* objectName;
    const char* title;
    QSize size;
    const char* periodCaption;   // "缴款时间", "统计时间", "交费时间"
    const char* queryCaption;
    const char* printCaption;
    bool wholeDays = false;      // the times start at 00:00:00 and end at 23:59:59, else the statistics' own
};

class PeriodQueryWindow : public QWidget {
    Q_OBJECT
public:
    virtual void BtnQueryClick() = 0;
    virtual void BtnPrintClick() = 0;

    QDateEdit *edFromDate, *edToDate;
    QLineEdit *edFromTime, *edToTime;
    QPushButton *BtnQuery = nullptr, *BtnPrint = nullptr, *BtnClose = nullptr;

protected:
    PeriodQueryWindow(const PeriodQueryPolicy& policy, QWidget* parent);
    // The filter rows: the period in row 0 (columns 0 to 5), the buttons in columns 6 and 7.
    QGridLayout* filters() const { return m_filters; }
    // The buttons and the grid of the window's model, laid out below the filters, with `below` under it.
    QTableView* finishBody(const char* gridName, QWidget* below = nullptr);
    // The window's own filters filled when it is first shown, after the period's defaults.
    virtual void loadFilters() {}
    void showEvent(QShowEvent* event) override;

    widgets::RowsModel* m_model;
    bool m_shown = false;

private:
    const PeriodQueryPolicy m_policy;
    QGridLayout* m_filters;
};

// "门诊票据领用查询": receipt books by state, type, hospital, holder and current number.
class TFrmMZSF_MZPJLYCX : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMZSF_MZPJLYCX(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();

    ui::TExpandComboBox *edYYJC00, *edPJLXMC;
    QComboBox* edPJZT00;
    his::widgets::TInputEditBDE* edPJSYR0;
    QLineEdit *UMEdtQspjh, *UMEdtZzpjh;
    QPushButton *BtnQuery, *BtnPrint, *BtnClose;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    widgets::RowsModel* m_model;
    bool m_shown = false;
};

// "收费员缴款票据确认查询": hand-in sheets with their confirmation state.
class TFrmMZSF_JKQRCX : public PeriodQueryWindow {
    Q_OBJECT
public:
    explicit TFrmMZSF_JKQRCX(QWidget* parent = nullptr);
    void BtnQueryClick() override;
    void BtnPrintClick() override;
    QComboBox* Cbqrzt;
    his::widgets::TInputEditBDE* edSFY000;
    QTableView* DBGrid1;

protected:
    void loadFilters() override;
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
class TFrmMZSF_SFJSD0 : public PeriodQueryWindow {
    Q_OBJECT
public:
    explicit TFrmMZSF_SFJSD0(QWidget* parent = nullptr);
    void BtnQueryClick() override;
    void BtnPrintClick() override;
    ui::TExpandComboBox* edYYJC00;
    his::widgets::TInputEditBDE* edSFY000;
    QTableView* DBGrid1;

protected:
    void loadFilters() override;
};

// "POS刷卡流水账查询": the bank-card journal of deposits.
class TFrmMZSF_POSLSZCX : public PeriodQueryWindow {
    Q_OBJECT
public:
    explicit TFrmMZSF_POSLSZCX(QWidget* parent = nullptr);
    void BtnQueryClick() override;
    void BtnPrintClick() override;
    ui::TExpandComboBox* edYYJC00;
    his::widgets::TInputEditBDE* edSFY000;
    QComboBox* CB_JYLX00;
    QTableView* DBGridEh1;
    QLabel* lbTotal;

protected:
    void loadFilters() override;
};

} // namespace his::receipts
