#pragma once

#include "platform/db/ResultSet.h"
#include "widgets/ui/PeriodPickers.h"
#include "printing/ui/LayoutForm.h"
#include "receipts/engine/ReceiptReports.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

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

namespace his::receipts {

// "门诊发票使用情况统计": per cashier, the invoices used within a range of serial numbers.
class TfrmMZSF_MZPJQK_TJ0000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZPJQK_TJ0000(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();

    QLineEdit *edQSPJH, *edZZPJH, *edPJQZMC;
    ui::TExpandComboBox* edYYJC00;
    QPushButton *BtnQuery, *BtnPrint, *BtnExit;
    QTableView* DBGridEh1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    printing::ResultSetModel* m_model;
    QString m_countTime;
    bool m_shown = false;
};

// "门诊票据使用情况日报表明细": the receipts of one type and cashier of a daily report.
class TfrmZYSF_ZYPJQK_RBB0MX : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZYSF_ZYPJQK_RBB0MX(QWidget* parent = nullptr);
    // The report's batch and the receipts read from it before it was rolled back.
    void SetBatchNo(qint64 batch, const db::ResultSet& receipts);
    void SetReceiptType(const QString& typeName);
    // Sets the cashier and loads the detail.
    void SetCashier(qint64 cashier);
    void LoadDetail();
    void BtnPrintClick();
    void BtnTSPrintClick();

    QComboBox* cbPJZT00;
    QPushButton *BtnQuery, *BtnPrint, *BtnTSPrint, *BtnExit;
    QTableView* DBGridEh1;

private:
    printing::ResultSetModel* m_model;
    printing::TDbGridEhFilter* m_filter;
    qint64 m_batch = 0, m_cashier = 0;
    QString m_type;
    db::ResultSet m_receipts;
};

// "门诊票据使用情况日报表": the receipts of a period per type, cashier and book.
class TfrmZYSF_ZYPJQK_RBB000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZYSF_ZYPJQK_RBB000(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();
    void BtnTSPrintClick();
    void ShowDetail(int row);

    his::widgets::PeriodPickers period;
    his::widgets::TInputEditBDE* edSFY000;
    QComboBox* edPJLXMC;
    ui::TExpandComboBox* edYYJC00;
    QLineEdit *edQSPJH, *edZZPJH;
    QPushButton *BtnQuery, *BtnPrint, *BtnTSPrint, *BtnExit;
    QTableView *DBGridEh1, *DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void closeReport();
    QString titlePrefix() const;

    printing::ResultSetModel *m_model, *m_plain;
    UsageReport m_report;
    bool m_shown = false;
};

// "门诊票据回收明细报表": receipts taken back beside the receipts that replaced them.
class TfrmZYSF_ZYPJHS_RBB000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZYSF_ZYPJHS_RBB000(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();
    void BtnTSPrintClick();

    his::widgets::PeriodPickers period;
    his::widgets::TInputEditBDE* edCZY000;
    QComboBox* edPJLXMC;
    ui::TExpandComboBox* edYYJC00;
    QPushButton *BtnQuery, *BtnPrint, *BtnTSPrint, *BtnExit;
    QTableView* DBGridEh1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void closeList();
    QString titlePrefix() const;

    printing::ResultSetModel* m_model;
    bool m_shown = false;
};

// The pre-printed use and cancellation sheet: the values only, at their places on the paper.
class TfrmMZSF_MZPJSYHXQK_print : public printing::LayoutForm {
public:
    explicit TfrmMZSF_MZPJSYHXQK_print(const SheetGeometry& geometry);
    void setText(const QString& label, const QString& text);
};

// "门诊收费票据使用核销情况": the month's sheet of a run of receipts.
class TfrmMZSF_MZPJSYHXQK : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZPJSYHXQK(QWidget* parent = nullptr);
    void btnQueryClick();
    void btnPrintClick();
    // The sheet as the print lays it out from the fields.
    report::Document SheetDocument() const;
    const SheetGeometry& geometry() const { return m_geometry; }

    ui::TExpandComboBox* ECbBox;
    QLineEdit *edPJQZMC, *edQSPJH, *edZZPJH, *edYear, *edYue, *Edit3, *Edit4, *edTZR, *edPJSYS, *edPJSYJE, *edPJZFS;
    QPlainTextEdit* mPJZFHM;
    QPushButton *btnQuery, *btnPrint, *btnExit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillSheet(TfrmMZSF_MZPJSYHXQK_print& form) const;

    SheetGeometry m_geometry;
    bool m_shown = false;
};

} // namespace his::receipts
