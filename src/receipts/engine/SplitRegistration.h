#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

namespace his::receipts {

// What one new invoice of a split is registered with.
struct SplitInvoiceInput {
    std::array<Money, 18> columns{};   // the receipt's columns (split window of the receipt form)
};

// The split registered: the new invoices' ids and serials, in page order; or the procedure's
// refusal, after which nothing of the split stays.
struct SplitRegistration {
    std::vector<qint64> ids;
    std::vector<QString> serials;
    QString message, detail;
    bool ok() const { return message.isEmpty() && !ids.empty(); }
};

struct SplitRequest {
    qint64 sourceInvoiceId = 0;
    QString reprintFlag;        // "Y" reprint ("M" view only on the template form)
    bool checkup = false;       // a check-up unit's invoice (AS_SFTJFP)
    qint64 operatorId = 0;
    QString operatorName;
    qint64 selfPayRatio = 10000;   // ten-thousandths
};

// Every new invoice of a split registered in one save, committed together: a refusal of any one
// rolls all of them back. `invoices` gives the receipt form's column amounts
// (SP_SF_FPCF00_REG000); for the template form (SP_SF_FPCF00_REG000_NEW) pass only the count.
SplitRegistration RegisterColumnSplit(db::Connection& db, const SplitRequest& r, const std::vector<SplitInvoiceInput>& invoices);
SplitRegistration RegisterTemplateSplit(db::Connection& db, const SplitRequest& r, int count, bool even);

} // namespace his::receipts
