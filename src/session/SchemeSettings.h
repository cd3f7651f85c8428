#pragma once

#include "ParameterKinds.h"

// The system parameters of XT_XTCS00 only the scheme fee windows read; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_SCHEMES_PARAMETERS(X) \
    X("SF_PYYBSFSFJYYBDY", pyybsfsfjyybdy, Text, "N", 0) /* Y: Panyu employee windows check every line has an insurance item code */ \
    X("SF_PYJMYBSFSFJYYBDY", pyjmybsfsfjyybdy, Trimmed, "N", 0) /* Y: Panyu resident windows check every line has an insurance item code */ \
    X("SF_HFLJCYBJSDZDY", hfljcybjsdzdy, Text, "0", 0) /* print template id of the Panyu employees' settlement slip */ \
    X("SF_PYMTJSDZDY", pymtjsdzdy, Trimmed, "0", 0) /* print template id of the Panyu special-outpatient settlement slip */

namespace his::session {

struct SchemeSettings {
    HIS_SCHEMES_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const SchemeSettings&) const = default;
};

} // namespace his::session
