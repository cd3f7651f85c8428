#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <QString>
#include <functional>
#include <optional>

namespace his::db {
class Connection;
class SaveScope;
}

// The invoices of health-check units: a settled check-up bill paid and its invoice printed, or a
// printed invoice printed again by the operator who printed it.
namespace his::accounts {

enum class CheckupMode { Print, Reprint };

// FPJE00, BRBLH0, GHH000, FPBH00, BRXM00, CZYXM0, JZRQ00, JZSJ00, FPDYRQ, FPDYSJ, then BRID00,
// PJH000, JZDH00, BRZJE0, CZYBH0; by the card's patient or the unit's name (bound), or all.
db::ResultSet CheckupInvoiceRows(db::Connection& db, CheckupMode mode, const QString& cardNo, const QString& unitName);

// The payment dialog run inside the open save (joined to it): the first row's payment mode, or
// nothing when the cashier did not confirm.
using CheckupPayment = std::function<std::optional<QString>(db::SaveScope& save, qint64 documentNo, Money amount)>;

struct CheckupOutcome {
    bool done = false;
    QString formMessage, formDetail;   // the procedure's refusal
    QString caption, message;          // a refusal of the window
    qint64 invoiceId = 0, settlementNo = 0;
    QString serial;                    // FPBH00 of the invoice to print
};

// Asked, the print procedure, the payment (unless the unit's limit JZXE00 is 1) and the site's
// payment-mode rewrite in one save, committed once; a cancelled payment leaves nothing.
CheckupOutcome PrintCheckupInvoice(db::Connection& db, Ask& ask, const db::Row& row, const CheckupPayment& pay,
                                   qint64 operatorId, const QString& operatorName, const QString& siteId);
// Only the operator who printed it (compared as ids), asked, then the reprint procedure committed.
CheckupOutcome ReprintCheckupInvoice(db::Connection& db, Ask& ask, const db::Row& row, qint64 operatorId,
                                     const QString& operatorName);

} // namespace his::accounts
