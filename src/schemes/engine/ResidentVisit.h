#pragma once

#include "interfaces/engine/ResidentBridge.h"
#include "platform/core/Ask.h"

#include <QString>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// The residents' scheme's check of a visit before its fee window opens: the bridge made ready,
// the insured resident confirmed (4002) and his approved special diseases listed (1001).
namespace his::schemes {

// Function positions of the residents' bridge table.
inline constexpr int ResFnDiseases = 2; // 1001
inline constexpr int ResFnPerson = 5;   // 4002

// The insured resident and his disease as the dispatcher left them when the window opened; a
// later dispatch for another patient does not change this window's.
struct ResidentVisitCopy {
    QString idCardNo, refNo, personCategory, medicalCategory, diseaseFlag, diseaseCode, diseaseApprovalNo;
    static ResidentVisitCopy fromSession();
};

struct ResidentPerson {
    QString idCardNo;
    interfaces::BridgeRow fields;                 // gBridgeDatasetFields: the resident's record
    QString summary;                              // the text the disease picker is shown with
    std::vector<interfaces::BridgeRow> diseases;  // the rows of 1001
    int diseaseColumns = 0;                       // the fields of each of them
};

// The resident's summary, in the record's column order, the coded fields as texts.
QString residentSummary(const interfaces::BridgeRow& person);

// The check for a registration whose identity number is `idCardNo` (asked when blank). Nothing
// when it stops; the refusals are told through `ask`. A resident counts as paying only in state
// "1" or "2" (a missing or unknown state does not). On success the session's insured values
// (identity, ZKBH, RYLB, category "12", disease flag "0") are set and the disease choice cleared.
std::optional<ResidentPerson> CheckResidentPerson(Ask& ask, db::Connection& db, const QString& idCardNo,
                                                  const QString& today);

} // namespace his::schemes
