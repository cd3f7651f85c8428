#pragma once

#include "ParameterKinds.h"

// The system parameters of XT_XTCS00 only the shared look-ups and routines read; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_COMMON_PARAMETERS(X) \
    X("SF_QSJDYJJZELB", qsjdyjjzelb, Integer, 0, 0) /* non-zero: deposit totals count only positive payments */ \
    X("MZSF_SFJSTXJKYCX", mzsfSfjstxjkycx, Text, "N", 0) /* Y: at start-up notify the cashier of last night's automatic hand-in */ \
    X("SF_PJWLYBNSY", pjwlybnsy, Text, "N", 0) /* Y with SF_SFYXCKDQPJH: start-up current-receipt check for overprint receipt books */ \
    X("SF_SFYXCKDQPJH", sfyxckdqpjh, Text, "N", 0) /* Y with SF_PJWLYBNSY: start-up current-receipt check for overprint receipt books */ \
    X("SF_SFYDDYJ", sfyddyj, FlagAnyCase, false, Reset) /* Y: switch default printer to invoice printer for report-file receipts */

namespace his::session {

struct CommonSettings {
    HIS_COMMON_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const CommonSettings&) const = default;
};

} // namespace his::session
