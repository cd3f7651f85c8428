#pragma once

#include "ParameterKinds.h"

// How patients are found and identified: the system parameters of XT_XTCS00 the card, registration, fee, deposit and refund desks share (cards, record numbers, how long a registration holds); loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_PATIENT_PARAMETERS(X) \
    X("GHYXTS", registrationValidDays, Integer, 0, 0) /* days a registration stays valid for charging; search dialogs start that many days back */ \
    X("IC_SFDM", cardFeeItemId, Id, 0, Reset) /* charge item id of the card fee (its price is read at load); 0 = none, as is a fraction */ \
    X("SF_SFSYICK", useIcCard, Text, "N", 0) /* Y: IC cards are in use */ \
    X("SF_SFSYJZK", useVisitCard, Text, "Y", 0) /* Y: search windows open on the card page and read the card at once */ \
    X("XT_BRBYKFB", paramXtBrbykfb, Id, 0, Reset) /* fee class of cardless patients who may be found by record number and settled */ \
    X("XT_SGLRKH", allowManualCardNo, Text, "Y", 0) /* Y: card numbers may be typed by hand */ \
    X("XT_TJGHLB", checkupRegType, Text, "-1", 0) /* registration class of health check-ups (-1 none) */ \
    X("SF_CKBRABLHJS", paramCkbrablhjs, Trimmed, "0", 0) /* comma list of fee classes that may be found by record number and settled; 0 none */ \
    X("SF_BRXXDHHMDY8WKZ", phoneNumberCheck, Upper, "N", Cache) /* M or W: check phone numbers longer than 8 digits */

namespace his::session {

struct PatientSettings {
    HIS_PATIENT_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const PatientSettings&) const = default;
};

} // namespace his::session
