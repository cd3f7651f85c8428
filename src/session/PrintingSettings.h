#pragma once

#include "ParameterKinds.h"

// The system parameters of XT_XTCS00 only the print previews read; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_PRINTING_PARAMETERS(X) \
    X("SF_GHDSFTD", ghdsftd, Text, "Y", 0) /* Y: registration slip preview is set to overprint (套打) */ \
    X("SF_JKDSFTD", jkdsftd, Trimmed, "Y", 0) /* Y: hand-in sheet preview is set to overprint (套打) */ \
    X("SF_YJJDSFTD", yjjdsftd, Trimmed, "Y", 0) /* Y: deposit receipt preview is set to overprint (套打) */ \
    X("SF_YJJTKDSFTD", yjjtkdsftd, Trimmed, "Y", 0) /* Y: deposit refund slip preview is set to overprint (套打) */

namespace his::session {

struct PrintingSettings {
    HIS_PRINTING_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const PrintingSettings&) const = default;
};

} // namespace his::session
