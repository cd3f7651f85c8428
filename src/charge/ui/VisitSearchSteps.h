#pragma once

#include "platform/db/ResultSet.h"

#include <QString>

class QLineEdit;
class QWidget;

// The steps every visit search dialog takes alike, whatever window it then opens: the mode's
// caption, the invoice number of a refund, the card holder's correction, the card-holder check
// and the Enter walk through the number edits.
namespace his::charge {

// "查找门诊病人 -> ..." of a mode; empty for a mode the dialogs do not know.
QString visitSearchCaption(const QString& mode);

// The invoice number typed when refunding: the registration number of its bill. A bill charged
// without registration opens its refund window (`refundOpened`); an unknown invoice is said. The
// search goes on only with `registrationNo`. Throws the conversion error for a text that is no
// whole number.
struct InvoiceVisit {
    QString registrationNo;
    bool refundOpened = false;
};
InvoiceVisit lookUpInvoiceVisit(QWidget* parent, const QString& invoiceText);

// No visit found for a card when correcting: asked, then the card holder's correction window.
// True when it opened.
bool offerCardHolderCorrection(QWidget* parent, const QString& cardNo);

// The first listed visit's patient holds an account and a valid card the search was not made
// with: asked when charging, refused in agency and correction, let pass when refunding. True when
// the list stays.
bool acceptAccountCardHolder(QWidget* parent, const QString& mode, const db::Row& first, const QString& searchCardNo,
                             const QString& validCardNo);

// Enter in an empty number edit moves on: registration, record, invoice (when shown), registration.
void moveFromEmptyNumberEdit(QLineEdit* edit, QLineEdit* registration, QLineEdit* record, QLineEdit* invoice);

} // namespace his::charge
