#pragma once

#include "platform/db/ResultSet.h"
#include "platform/report/Page.h"
#include "widgets/ui/PeriodPickers.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QBoxLayout;
class QGridLayout;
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
}
namespace his::widgets {
class TInputEditBDE;
}
namespace his::ui {
class TExpandComboBox;
}
namespace his::report {
class Template;
}

namespace his::cashier {

struct ReportPeriod;
struct SheetTemplateData;

// "收费员缴款情况查询": the hand-in sheets of a period, their payments, a sheet shown again and
// reprinted on a new paper serial.
class TfrmZYSF_SFY000_Cir000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZYSF_SFY000_Cir000(QWidget* parent = nullptr);

    void LoadHandInSheetNo();
    void BtnQueryClick();
    void BtnReprintClick();
    void ShowSheet();

    widgets::PeriodPickers period;
    widgets::TInputEditBDE* edSFY000;
    QLineEdit* edYJJXH0;
    ui::TExpandComboBox* edYYJC00;
    QPushButton *BtnQuery, *BtnExit, *BtnBDPJ, *BtnJKDXX;
    QTableView *DBGridEh1, *DBGridEh2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadPayments();
    const db::Row* currentRow() const;

    printing::ResultSetModel *m_sheets, *m_payments;
    db::ResultSet m_rows;
    bool m_shown = false;
};

// The hand-in sheet as "门诊缴款单信息.fr3" shows it: the workstation's template file, or the
// built-in layout without one. Throws ReportError for a file that lacks a named object.
report::Document HandInSheetDocument(const SheetTemplateData& data, const QString& templatePath);

// "门诊收费员缴款确认": the sheets of a period per cashier with what they carried, took and handed
// in; a sheet confirmed or its amount handed in corrected; page two the amounts per cashier.
class TfrmZYSF_BRJKQR_EDIT00 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZYSF_BRJKQR_EDIT00(QWidget* parent = nullptr);

    void BtnQueryClick();
    void Button1Click();
    void BitBtn5Click();
    void BtnPrintClick();
    void btnTSPrintClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

    QTabWidget* PageControl1;
    widgets::PeriodPickers period, period2;
    QCheckBox *chk_jkqrsj, *chk_jkqr;
    QPushButton *BtnQuery, *BtnPrint, *btnTSPrint, *BtBtnSelect, *BtnExit, *Button1, *BitBtn5;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4;
    QLineEdit* Edit1;
    QTableView *DBGridEh1, *DBGridEh2;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rowChanged();
    QString periodText(const widgets::PeriodPickers& p, bool byConfirmation, const QString& between) const;
    const db::Row* currentRow() const;

    printing::ResultSetModel *m_stats, *m_amounts;
    bool m_shown = false;
};

// "收费员交款日报表": what a cashier (or every cashier) took in a period, per receipt kind, from a
// provisional sheet that is rolled back.
class TfrmMZSF_SFYJKB_RBB000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_SFYJKB_RBB000(QWidget* parent = nullptr);

    void BtnQueryClick();
    void BtnPrintClick();
    void BtnTSDYClick();
    // The fixed layout's pages over the shown rows.
    report::Document FixedLayoutDocument() const;

    widgets::PeriodPickers period;
    QComboBox* edCZY000;
    QPushButton *BtnQuery, *BtnPrint, *BtnTSDY, *BtnExit, *btnYJXJMX;
    QTableView* DBGridEh1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void closeList();
    bool perCashier() const;
    QString reportTitle() const;

    printing::ResultSetModel* m_model;
    bool m_shown = false;
};

// "显示票据明显明细项目": the invoice items of the daily report's receipt kind in its period.
class TfrmMZSF_YJXJMX_FPXM00 : public QDialog {
    Q_OBJECT
public:
    TfrmMZSF_YJXJMX_FPXM00(const ReportPeriod& period, const QString& receiptKindName, QWidget* parent = nullptr);
    QTableView* DBGridEh1;
    QLabel* StatusBar1;
    QPushButton* BtnExit;

private:
    printing::ResultSetModel* m_model;
};

// "收费员现金预交设置": the operator's cash advance to the finance office and its receipt.
class TfrmZYSF_SFYYJ_REG000 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZYSF_SFYYJ_REG000(QWidget* parent = nullptr);

    void BtnConfirmClick();
    // "门诊现金预交单" of an advance.
    static report::Document ReceiptDocument(const QString& cashier, const QString& amountText, const QString& printedAt);

    QLineEdit *edYJJE00, *edYSXJZE, *edYJJJE0;
    QPushButton *BtnConfirm, *BtnCancel;

protected:
    void showEvent(QShowEvent* event) override;
};

// "门诊收费员交款汇总表": received, paid out and the balance per cashier.
class TfrmMZSF_SFYJKHZB : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_SFYJKHZB(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();

    widgets::PeriodPickers period;
    widgets::TInputEditBDE* edSFY000;
    ui::TExpandComboBox* edYYJC00;
    QPushButton *BtnQuery, *BtnPrint, *BtnExit;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    printing::ResultSetModel* m_model;
    bool m_shown = false;
};

// "收费员缴款统计(会计格式)": the hand-in items per cashier.
class TfrmMZSF_SFYJKTJ : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_SFYJKTJ(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();

    widgets::PeriodPickers period;
    QLabel* lblPeriod;
    ui::TExpandComboBox* edCZY000;
    QCheckBox* chkQRSJ;
    QPushButton *BtnQuery, *BtnPrint, *BtnExit;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    printing::ResultSetModel* m_model;
    bool m_shown = false;
};

} // namespace his::cashier
