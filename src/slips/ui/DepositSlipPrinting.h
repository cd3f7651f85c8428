#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <QStringList>

// Printing a deposit receipt or refund slip from its thirteen texts: payment method, name, record
// number, amount, identity number, unit, bank, cheque number, document number, receipt serial,
// balance, card deposit, card flag. Failures of the print forms are reported to the operator;
// a blank amount prints nothing. A receipt's printed account balance leaves out the card fee the
// deposit has just set aside for a card change.
namespace his::slips {

void PrintDepositReceipt(const QStringList& texts, const Money& cardFeeAside = {});
void PrintDepositRefundSlip(const QStringList& texts);
void PreviewDepositReceipt(const QStringList& texts, const Money& cardFeeAside = {});
void PrintDepositReceiptDirect(const QStringList& texts, const Money& cardFeeAside = {});
void PreviewDepositRefundSlip(const QStringList& texts);
void PrintDepositRefundSlipDirect(const QStringList& texts);
// The receipt from the site's report file "门诊预缴金格式.fr3" in the workstation folder.
void PrintDepositReceiptFr3(const QString& documentNo, const QString& serial, const QString& name, const QString& recordNo,
                            const QString& mode);
// The patient's deposit balance on the invoice paper right after an invoice, printed at once;
// failures reach the caller.
void PrintDepositBalanceSlip(const QString& invoiceSerial, qint64 settlementNo, qint64 patientId);

} // namespace his::slips
