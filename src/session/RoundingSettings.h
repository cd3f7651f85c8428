#pragma once

#include "ParameterKinds.h"

// How money is rounded: the system parameters of XT_XTCS00 the charge, scheme, settlement and refund rules share; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_ROUNDING_PARAMETERS(X) \
    X("SF_SFCYSSWR", useRoundHalfUp, Trimmed, "N", 0) /* Y: money rounded half up (with SF_ZY_FFJJ, amount due raised to whole jiao) */ \
    X("SF_ZY_FFJJ", roundUpToJiao, Flag, false, Reset) /* on: cash due or change is raised to the next jiao instead of rounded */ \
    X("XT_JEQZ00", moneyRoundFormat, MoneyFormat, "0.00", 0) /* money unit: 角 rounds to 0.1 (0.0), otherwise 0.00 */ \
    X("YF_CFMXJE_CZFS", rxAmountRounding, SmallInteger, 0, RoundingMode) /* rounding mode of prescription line amounts (0 half up, 1 up) */ \
    X("YF_CFMXJE_SRWS", rxAmountDigits, SmallInteger, 2, 0) /* decimal places of prescription line amounts */ \
    X("SF_SSWUTSCL", paramSswutscl, Trimmed, "N", 0) /* Y: cash rows carry one decimal and change is rounded to 0.1 yuan */

namespace his::session {

struct RoundingSettings {
    HIS_ROUNDING_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const RoundingSettings&) const = default;
};

} // namespace his::session
