#pragma once

#include "platform/db/ResultSet.h"
#include "shell/Commands.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

namespace his::shell {
class TInputEditBDE;
}

namespace his::receipts {

namespace widgets {
class RowsModel;
}

// "门诊病人发票补打": the issued invoices, one printed again under the book's current number.
class TfrmMZSF_FPPrint : public QWidget, public shell::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FPPrint(QWidget* parent = nullptr);
    ~TfrmMZSF_FPPrint() override;

    void SetCardNo(const QString& cardNo) { PresetCardNo = cardNo; }
    void SetSelfServiceReprintMode(int kind);
    // SetCardNo and SetSelfServiceReprintMode from whoever opens the window by name.
    bool applySetup(const shell::SetupCall& call) override;
    void SearchInvoices();
    void LoadCurrentReceiptNo();
    void BtnQueryClick();
    void BtnPrintClick();
    void btnHBDY00Click();
    void BitBtn1Click();
    // The listed row under the cursor, if any.
    const db::Row* currentRow() const;

    QLineEdit *edJZDH00, *edGHH000, *edICKH00, *edBRBLH0, *edbrxm, *edFPXH00;
    shell::TInputEditBDE* edCZY000;
    QDateEdit *edCZRQ00, *edCZRQ00_End;
    QPushButton *BitBtn1, *BtnQuery, *BitBtn3, *BtnPrint, *btnHBDY00, *btnQDInfo, *btnPrintCFQD;
    QCheckBox *CheckBox1, *CB_WDYFP, *CBCXQQ;
    QLabel* Label9;
    QWidget* PLShowDetail;
    QTableView *DBGrid1, *DBGrid2;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void listChanged();

    int SelfServiceReprintKind = 0;
    QString PresetCardNo;
    QString m_bookSent;
    db::ResultSet m_rows;
    widgets::RowsModel *m_model, *m_detail;
    bool m_shown = false;
};

// "门诊发票合并打印": the listed invoices of one patient, the checked ones merged into one.
class TfrmMZSF_FPHBPrint : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_FPHBPrint(QWidget* parent = nullptr);
    void BtnPrintClick();

    QListWidget* CL_ShowFP;
    QPushButton *BtnPrint, *BtnExit;
    QLineEdit* edPJXH00_NEW000;
};

} // namespace his::receipts
