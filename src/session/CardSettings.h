#pragma once

#include "ParameterKinds.h"

// The system parameters of XT_XTCS00 only the card desk reads; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_CARDS_PARAMETERS(X) \
    X("SF_COMMIT_READICK", commitReadick, Text, "N", 0) /* Y: IC card is read again before saving and must match the patient */ \
    X("SF_BRJKSFYXXDZ", brjksfyxxdz, Trimmed, "N", Reset) /* card issue required fields: Y full address, YN also phone, YNN occupation, long address */ \
    X("SF_NLXDYSBSFXTLXR", nlxdysbsfxtlxr, Flag, false, 0) /* Y: a child (14 or younger) needs a contact person at card issue */ \
    X("SF_SFSYYBYKT", sfsyybykt, Flag, true, Reset) /* on: insurance card is the visit card; no insert-card prompts */

namespace his::session {

struct CardSettings {
    HIS_CARDS_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const CardSettings&) const = default;
};

} // namespace his::session
