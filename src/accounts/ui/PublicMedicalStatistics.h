/*
 * Declares the windows for statistics over a period, which the user gives as a start and end date
 * and time. Each window pairs a query method with a print method and keeps its results in
 * ResultSetModel members. SlipStatisticsWindow and ReimbursementWindow each cover two reports,
 * told apart by a bool passed to the constructor. Thin subclasses fix that bool, so a caller picks
 * a report by picking a class.
 */
#pragma once

#include "printing/ui/GridSheet.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;
class QTimeEdit;

namespace his::printing {
class GridFooterRow;
class ResultSetModel;
}

namespace his::accounts {

// "门诊记帐单查询": the slips merged in a period, with the invoices and item lines of the current one.
class TfrmMZSF_MZJZDCX : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZJZDCX(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();

    QDateEdit *edFromDate, *edToDate;
    QTimeEdit *edFromTime, *edToTime;
    QPushButton *BtnQuery, *BtnPrint, *BtnExit;
    QTableView *DBGrid1, *DBGridEh2, *DBGridEh1;
    printing::GridFooterRow *DBGridEh2Footer, *DBGridEh1Footer;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void slipChanged();
    QString period() const;
    printing::ResultSetModel *m_slips, *m_invoices, *m_lines;
    bool m_shown = false;
};

// The two slip statistics: by certificate head (`byGroup` false, "公医记帐单统计(按公医证头)") and
// by slip group ("公医记帐单统计(按公医组别)", laid out as cards on a sheet).
class SlipStatisticsWindow : public QWidget {
    Q_OBJECT
public:
    SlipStatisticsWindow(bool byGroup, QWidget* parent);
    void BtnQueryClick();
    void BtnPrintClick();
    // Returns a reference to the window's own member, so it is valid only while the window lives,
    // and a later change to the sheet shows through it.
    const printing::GridSheet& sheet() const { return m_sheet; }

    QDateEdit *edFromDate, *edToDate;
    QTimeEdit *edFromTime, *edToTime;
    QListWidget* CheckList_BRLB;
    QPushButton *BtnQuery, *BtnExit, *BtnPrint;
    QTableView* DBGridEh1;
    // Starts null, whereas the pointers above hold no defined value until the constructor assigns
    // them. Test it before use.
    QTableWidget* F1Book1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString title() const;
    QString period() const;
    void fillSheet();
    bool m_byGroup;
    std::vector<qint64> m_classIds;
    printing::ResultSetModel* m_model;
    printing::GridSheet m_sheet;
    bool m_shown = false;
};

// Adds only the fixed `false`. Having its own Q_OBJECT gives the report its own meta-object class
// name, although all behaviour sits in the base.
class TFrmMZSF_GYJZDTJZT : public SlipStatisticsWindow {
    Q_OBJECT
public:
    explicit TFrmMZSF_GYJZDTJZT(QWidget* parent = nullptr) : SlipStatisticsWindow(false, parent) {}
};
class TFrmMZSF_GYJZDTJZB : public SlipStatisticsWindow {
    Q_OBJECT
public:
    explicit TFrmMZSF_GYJZDTJZB(QWidget* parent = nullptr) : SlipStatisticsWindow(true, parent) {}
};

// The reimbursement table ("公医委托门诊医疗费报销表", `units` false) and the contracted units'
// slip summary ("特约单位记账单汇总表").
class ReimbursementWindow : public QWidget {
    Q_OBJECT
public:
    ReimbursementWindow(bool units, QWidget* parent);
    void BtnQueryClick();
    void BtnPrintClick();
    void BtnTSDYClick();

    QDateEdit *edFromDate, *edToDate;
    // This combo box and the two radio buttons below default to null, so code shared by both
    // reports has to allow for their absence.
    QComboBox* edJBMC00 = nullptr;
    QRadioButton *rbSGY = nullptr, *RadioButton2 = nullptr;
    QPushButton *BtnQuery, *BtnExit, *BtnPrint, *BtnTSDY;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void closeResult();
    QString caption() const;
    QString period() const;
    bool m_units;
    printing::ResultSetModel* m_model;
    bool m_shown = false;
};

class TfrmMZSF_SGYSBB_TJ0000 : public ReimbursementWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_SGYSBB_TJ0000(QWidget* parent = nullptr) : ReimbursementWindow(false, parent) {}
};
class TfrmMZSF_GZSGYB_TJ0000 : public ReimbursementWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_GZSGYB_TJ0000(QWidget* parent = nullptr) : ReimbursementWindow(true, parent) {}
};

} // namespace his::accounts
