#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <array>

namespace his::db {
class Connection;
}

namespace his::invoice {

// The Guangzhou receipt (gRatioInv…): eighteen fee columns, printed by the receipt library.
struct GuangzhouReceipt {
    QString text1;            // caption of column 14
    QString text2;            // caption of column 15
    QString serialNo;
    QString date;
    QString patientLine;
    QString insuranceName;
    std::array<QString, 18> columns;
    QString text3;            // total in capitals
    QString total;            // personal payment
    QString difference;       // billed amount
    QString publicFeeNo;
    QString operatorName;
    QString summary;
    QString selfPayTotal;     // invoice total
    QString paidAmount;       // bank-card text
    QString remark;
    QString ratioLabel;
    QString refundInvoiceNo;
    qint64 selfPayRatio = 10000;   // ten-thousandths; 1.0 when none applies
};

// The new Guangzhou invoice (gInv…): four fee lines, printed from its template.
struct GuangzhouNewInvoice {
    QString medicineFee, consultFee, treatmentFee, otherFee;
    QString amountInWords, amountText;
    QString settlementNo, invoiceNo, patientId, patientName;
    QString cashierBadgeNo, cashierName, recordNo;
    QString cashPaid, selfPaid, payCategoryName, date, billedAmount, serialNo, spareText;
    QString paidAmount, selfPayDrugs, selfPayItems, selfPayTotal, payMethod;
    Money itemTotal;
    QString selfPayRatioText;
};

// The two records the Guangzhou print routines share for one invoice at a time.
GuangzhouReceipt& gRatioInv();
GuangzhouNewInvoice& gInv();
void resetGuangzhouRecords();

// Fills the Guangzhou records from the database; every loader starts its record afresh.
class GuangzhouInvoiceData {
public:
    explicit GuangzhouInvoiceData(db::Connection& db) : m_db(db) {}

    // The receipt of an invoice of a settlement; settlement 0 loads it by the invoice alone.
    void LoadGuangzhouInvoiceData(qint64 invoiceId, qint64 settlementNo);
    void LoadGuangzhouInvoiceDataById(qint64 invoiceId);
    void LoadGuangzhouNewInvoiceData(qint64 invoiceId);
    void LoadGuangzhouNewInvoiceView(const QString& settlementNo, const QString& invoiceId, const QString& patientId,
                                     const QString& reprintFlag, const QString& serial);
    static void ClearRatioInvoiceFields();

    // Column 1..20 of an invoice item (0: none); account item 31..34 (0: none).
    int FindInvoiceItemColumn(qint64 itemId) const;
    int FindAccountItemColumn(qint64 accountItemId) const;

    // The bank-card payments over a settlement and the chain of settlements it reverses.
    Money bankCardAmount(qint64 patientId, qint64 settlementNo);
    // The serial of the invoice of the settlement that this invoice's settlement reverses.
    QString reversedReceiptSerial(qint64 invoiceId);

private:
    void fillInvoiceColumns(bool byOrder);
    void fillAccountColumns();

    db::Connection& m_db;
    std::array<qint64, 21> m_invoiceColumns{};   // 1..20
    std::array<qint64, 35> m_accountColumns{};   // 31..34
};

// The 31 texts Print_MZFP takes after its buffer; `direct` (PrintInvoicesByFormat) puts three
// blanks before the personal payment.
std::array<QString, 31> PrintMzfpTexts(const GuangzhouReceipt& r, bool direct);

// The memos of the Guangzhou template invoice by the source ("N": the invoice's own record) and
// the copy count (above 1: copies of a split).
QMap<QString, QString> GuangzhouTemplateMemos(const GuangzhouNewInvoice& inv, const GuangzhouReceipt& receipt,
                                              const QString& source, int copyCount, const QString& settlementText);
inline constexpr auto GuangzhouTemplate = "琮溪中医院门诊发票.fr3";

} // namespace his::invoice
