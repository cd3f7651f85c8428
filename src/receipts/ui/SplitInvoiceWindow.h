#pragma once

#include "receipts/engine/SplitInvoiceModel.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;

namespace his::receipts {

// "门诊票据信息": one Guangzhou-format invoice as its printed receipt, printed unchanged or split
// into up to ten new invoices that add up to it. The amounts live in SplitInvoiceModel; the first
// preview or print registers every shown new invoice in one save, and the split is then fixed.
class TfrmMZSF_FP0000_CF0000 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_FP0000_CF0000(QWidget* parent = nullptr);
    ~TfrmMZSF_FP0000_CF0000() override;

    Q_INVOKABLE void LoadOriginalInvoice(qint64 settlementNo);
    // FReprintFlag: "Y" when the caller reprints.
    Q_INVOKABLE void SetReprintFlag(const QString& flag) { FReprintFlag = flag; }
    bool CheckNewInvoiceTotals();
    // False when the page was not printed (a refusal).
    bool PrintInvoicePage(int k, bool preview);
    void BtnPrintClick();
    void btnPreviewClick();

    QString FReprintFlag;
    const SplitInvoiceModel& model() const { return m_model; }

    // One page's controls (the source page's names carry no suffix).
    struct Page {
        QWidget* sheet = nullptr;
        QLineEdit *edFPH0 = nullptr, *edFPRQ = nullptr, *edFPXH = nullptr, *edTFPXH = nullptr;
        QLabel *lbXM00 = nullptr, *lbZFBL = nullptr, *lbDXJE = nullptr, *lbzhjje = nullptr, *lbjzje = nullptr, *lbHJJE = nullptr,
               *lbyhkje = nullptr, *lbGFZH = nullptr, *lbSFY0 = nullptr, *lbXM13 = nullptr, *lbXM14 = nullptr, *lbXM15 = nullptr;
        std::array<QLineEdit*, 18> edJE{};
        QPlainTextEdit* edMemo = nullptr;
    };
    std::array<Page, 11> pages;
    QLabel* Label1 = nullptr;
    QSpinBox* edFPZS00 = nullptr;
    QPushButton *btnAdd = nullptr, *btnDec = nullptr, *BtnPrint = nullptr, *btnPreview = nullptr, *BtnExit = nullptr;
    QTabWidget* PageControl = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusText = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makePage(int k);
    void countChanged(int n);
    void showModel(bool amounts);
    bool registerSplit();

    SplitInvoiceModel m_model;
    bool m_shown = false;
    bool m_filling = false;
};

} // namespace his::receipts
