#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <utility>
#include <vector>

namespace his::db {
class Connection;
}

// The self-pay ratio of each invoice item for a fee class, insurance centre class and patient
// class (BM_TYJZBL); a row is known only by all six of its values.
namespace his::accounts {

struct CodeName {
    QString code, name;
};
std::vector<CodeName> RatioFeeClasses(db::Connection& db);   // classes 0 and 1 are never offered
std::vector<CodeName> RatioCentreClasses(db::Connection& db, const QString& feeClass);
std::vector<CodeName> RatioPatientClasses(db::Connection& db, const QString& feeClass, const QString& centre);
std::vector<CodeName> RatioInvoiceItems(db::Connection& db);

struct RatioRow {
    qint64 feeClass = 0;
    QString centre, patientClass;
    qint64 item = 0;
    Money ratio;
    QString flag;   // "1" outpatient, "2" inpatient, "3" both
    bool operator==(const RatioRow&) const = default;
};
std::vector<RatioRow> RatioRows(db::Connection& db, const QString& feeClass, const QString& centre, const QString& patientClass);

// The cached changes applied in one save: rows deleted and changed where all six old values
// match, new rows inserted. A failure rolls the whole back and throws.
void SaveRatioChanges(db::Connection& db, const std::vector<RatioRow>& removed,
                      const std::vector<std::pair<RatioRow, RatioRow>>& changed, const std::vector<RatioRow>& added);

} // namespace his::accounts
