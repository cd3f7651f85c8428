#pragma once

#include "receipts/engine/SplitGuangzhouModel.h"

#include <QDialog>
#include <array>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace his::receipts {

// "广州门诊票据信息": the new Guangzhou invoice as its receipt, split into one to five new invoices
// printed through the Guangzhou template. The tabs live in GuangzhouSplitModel; the first preview
// or print of a new invoice registers the whole split in one save.
class TfrmMZSF_FP0000_CF0000_New : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_FP0000_CF0000_New(QWidget* parent = nullptr);

    Q_INVOKABLE void SetSettlementNo(const QString& v) { m_model.settlementNo = v; }
    Q_INVOKABLE void SetInvoiceId(const QString& v) { m_model.invoiceId = v; }
    Q_INVOKABLE void SetPatientId(const QString& v) { m_model.patientId = v; }
    Q_INVOKABLE void SetSplitMode(const QString& v) { m_model.splitMode = v; }
    Q_INVOKABLE void SetReprintFlag(const QString& v) { m_model.reprintFlag = v; }
    Q_INVOKABLE void SetInvoiceSerial(const QString& v) { m_model.invoiceSerial = v; }

    // PrintSplitInvoice with the print flag "Y" or "N"; false when it stopped at a refusal.
    bool PrintSplitInvoice(int k, const QString& printFlag);
    void BtnPrintClick();
    const GuangzhouSplitModel& model() const { return m_model; }

    struct Tab {
        QWidget* sheet = nullptr;
        QLineEdit *edFPH = nullptr, *edFPXH = nullptr, *edFPRQ = nullptr, *edxm = nullptr, *edjsfs = nullptr, *edzfbl = nullptr,
                  *edsfy = nullptr, *eddxje = nullptr, *edyhkje = nullptr;
        std::array<QLineEdit*, GzSplitFields> amounts{};
        QLabel* lbXM14 = nullptr;
        QDateEdit* DtFPRQ = nullptr;
    };
    std::array<Tab, 6> tabs;
    QLabel* Label1 = nullptr;
    QSpinBox* edFPZS00 = nullptr;
    QPushButton *btnAdd = nullptr, *btnDec = nullptr, *BtnPrint = nullptr, *btnPreview = nullptr, *BtnExit = nullptr;
    QTabWidget* PageControl = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeTab(int k);
    void showModel();
    bool registerSplit();

    GuangzhouSplitModel m_model;
    bool m_shown = false;
    bool m_filling = false;
};

} // namespace his::receipts
