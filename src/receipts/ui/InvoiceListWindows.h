#pragma once

#include "FPPrintWindow.h"

class QCheckBox;
class QPushButton;
class QTableView;
class QWidget;

namespace his::receipts {

// "自助结算发票打印": a self-service terminal's invoices printed the first time under the
// cashier's book, and the settlement statement reprinted with its print log.
class TfrmMZSF_Zzjsfpdy : public TfrmMZSF_FPPrint {
    Q_OBJECT
public:
    explicit TfrmMZSF_Zzjsfpdy(QWidget* parent = nullptr);
    void BtnPrintClick() override;
    void BitBtn2Click();

    QPushButton* BitBtn2;
    QCheckBox* CheckBox2;
    QWidget* Panel1;
    QTableView* DBGrid3;

protected:
    void listChanged() override;

private:
    widgets::RowsModel* m_log;
};

// "取消结算发票打印": the cancelled settlements, the chosen one printed as a cancelled-settlement
// invoice from its template. Writes nothing.
class TfrmMZSF_Qxjsfpdy : public TfrmMZSF_FPPrint {
    Q_OBJECT
public:
    explicit TfrmMZSF_Qxjsfpdy(QWidget* parent = nullptr);
    void BitBtn2Click();

    QPushButton* BitBtn2;
};

// "门诊病人发票证明打印": the certificate of an issued invoice with a positive total. Writes nothing.
class TfrmMZSF_FPZMPrint : public TfrmMZSF_FPPrint {
    Q_OBJECT
public:
    explicit TfrmMZSF_FPZMPrint(QWidget* parent = nullptr);
    void BtnPrintClick() override;
};

// The cancelled-settlement invoice of a settlement from "取消结算发票打印.fr3", previewed.
void PrintCancelledSettlementInvoice(QWidget* parent, qint64 settlementNo);
// The template day list of a settlement from "门诊发票日清单.fr3", previewed; false when the
// template is missing (told).
bool PrintTemplateDayList(QWidget* parent, qint64 patientId, qint64 settlementNo);

} // namespace his::receipts
