#pragma once

#include "platform/db/ResultSet.h"
#include "receipts/engine/FPPrintReprint.h"
#include "widgets/engine/CommandWindow.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QHBoxLayout;
class QSplitter;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

namespace his::widgets {
class TInputEditBDE;
}

namespace his::receipts {

namespace widgets {
class RowsModel;
}

// "门诊病人发票补打": the issued invoices, one printed again under the book's current number.
class TfrmMZSF_FPPrint : public QWidget, public his::widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FPPrint(QWidget* parent = nullptr) : TfrmMZSF_FPPrint(InvoiceList::Reprint, parent) {}
    ~TfrmMZSF_FPPrint() override;

    void SetCardNo(const QString& cardNo) { PresetCardNo = cardNo; }
    void SetSelfServiceReprintMode(int kind);
    // SetCardNo and SetSelfServiceReprintMode from whoever opens the window by name.
    bool applySetup(const his::widgets::SetupCall& call) override;
    void SearchInvoices();
    void LoadCurrentReceiptNo();
    void BtnQueryClick();
    virtual void BtnPrintClick();
    void btnHBDY00Click();
    void btnQDInfoClick();
    void btnPrintCFQDClick();
    void BitBtn1Click();
    // The listed row under the cursor, if any.
    const db::Row* currentRow() const;

    QLineEdit *edJZDH00, *edGHH000, *edICKH00, *edBRBLH0, *edbrxm, *edFPXH00;
    his::widgets::TInputEditBDE* edCZY000;
    QDateEdit *edCZRQ00, *edCZRQ00_End;
    QPushButton *BitBtn1, *BtnQuery, *BitBtn3, *BtnPrint, *btnHBDY00, *btnQDInfo, *btnPrintCFQD;
    QCheckBox *CheckBox1, *CB_WDYFP, *CBCXQQ;
    QLabel *Label9, *lbJZDH00, *lbbrxm;
    QWidget* PLShowDetail;
    QTableView *DBGrid1, *DBGrid2;

protected:
    // The sibling windows list through the same search and grid; `list` names their differences.
    TfrmMZSF_FPPrint(InvoiceList list, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void listChanged();
    // The print settings of the reprint window's setup (owner rule, e-bill box, invoicing system).
    ReprintSettings reprintSettings() const;
    // The Guangzhou invoice of the row through the split window, as a reprint.
    void openSplitReprint(const db::Row& row);
    // The paper of a registered invoice in the configured format.
    void printRegistered(const db::Row& row, const ReprintDone& done);

    const InvoiceList m_list;
    // Where the sibling windows add their own buttons and panels.
    QHBoxLayout* m_bar = nullptr;
    QSplitter* m_split = nullptr;

private:
    void FormShow();
    bool printGuangzhou(const db::Row& row);

    int SelfServiceReprintKind = 0;
    QString PresetCardNo;
    QString m_bookSent;

protected:
    db::ResultSet m_rows;
    widgets::RowsModel *m_model, *m_detail;

private:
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
