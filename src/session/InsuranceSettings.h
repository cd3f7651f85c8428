#pragma once

#include "ParameterKinds.h"

#include <QString>
#include <array>

// The insurance rules of XT_XTCS00 that settlement, charging, registration and refunds share, with the reply keys the site configured; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ChargeParameterTable.h.
#define HIS_INSURANCE_PARAMETERS(X) \
    X("SF_SFCLYBJKDFS", sendMarkEnabled, Trimmed, "N", 0) /* Y: keep a send marker around insurance charges; unfinished send must be cleared first */ \
    X("SF_YBFYDJSFLJJS", settleImmediately, Flag, false, Reset) /* on: insured fees are settled at fee entry (no pre-settle button) */ \
    X("SF_YBJSSAZTSBZ", settleBySpecialDisease, Text, "Y", 0) /* Y: insurance settlement asks for the special disease (not with slip type 9) */ \
    X("SF_YBSFFSGHKSBM", sendRegDeptCode, Trimmed, "N", 0) /* Y: send the registration/doctor department code and doctor id to insurance client */ \
    X("SF_YBSFYXQF", allowArrears, Flag, false, Reset) /* on: insured patients may owe; allowed arrears reset after settlement */ \
    X("XT_YBJEQZ", moneyRoundFormat, MoneyFormat, "0.00", 0) /* insurance money unit: 角 gives 0.0, otherwise 0.00 */

namespace his::session {

struct InsuranceSettings {
    HIS_INSURANCE_PARAMETERS(HIS_DECLARE_PARAMETER)
    std::array<QString, 30> extraAmountKeys;  // reply key names of amounts 1..30 (index 0 is amount 1), from BM_YBBCLX
    std::array<QString, 8> extraTextKeys;     // reply key names of texts 1..8, from BM_YBBCLX
    QString documentPrinter;                  // the operator's SF_YBPrinterM: printer used for insurance documents

    bool operator==(const InsuranceSettings&) const = default;
};

} // namespace his::session
