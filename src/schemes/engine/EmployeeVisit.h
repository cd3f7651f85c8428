#pragma once

#include "charge/engine/FeeSchemePolicy.h"
#include "interfaces/engine/EmployeeBridge.h"
#include "platform/core/Ask.h"

#include <QString>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// The employee scheme's check of a visit before its fee window opens: the bridge made ready, the
// insured person confirmed (4002) and his special diseases listed (1001).
namespace his::schemes {

// Function positions of the employee bridge's table.
inline constexpr int EmpFnDiseases = 2;   // 1001
inline constexpr int EmpFnPerson = 5;     // 4002
inline constexpr int EmpFnWithdraw = 13;  // 2005
inline constexpr int EmpFnSettle = 31;    // 2018

struct EmployeePerson {
    QString idCardNo;
    interfaces::BridgeRow fields;            // gBridgeDatasetFields: the person's record
    QString summary;                         // the text the disease picker is shown with
    std::vector<interfaces::BridgeRow> diseases; // the rows of 1001
};

// What the employee scheme's quota-item window changes of the base fee entry.
charge::FeeSchemePolicy employeeFeePolicy();

// The person's summary, in the record's column order.
QString employeeSummary(const interfaces::BridgeRow& person);

// The check for a registration whose identity number is `idCardNo` (asked when blank). Nothing
// when it stops; the refusals are told through `ask`. On success the session's insured values
// (identity, ZKBH, RYLB, category "13", disease flag "0") are set and the disease choice cleared.
std::optional<EmployeePerson> CheckEmployeePerson(Ask& ask, db::Connection& db, const QString& idCardNo,
                                                  const QString& today);

} // namespace his::schemes
