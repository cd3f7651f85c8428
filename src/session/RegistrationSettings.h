#pragma once

#include "ParameterKinds.h"

// The system parameters of XT_XTCS00 only registration reads; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_REGISTRATION_PARAMETERS(X) \
    X("MZSF_YJJGHFB", depositRegFeeClasses, List, "", 0) /* comma list of fee classes that may pay registration from the deposit account */ \
    X("SF_GHLBBH", ghlbbh, Text, "-100000", 0) /* not -100000: registration uses the single fee item SF_GHXMBH; class and dept not required */ \
    X("SF_GHXMBH", ghxmbh, Text, "-1000", 0) /* fee item id of the fixed registration fee (used when SF_GHLBBH is set) */ \
    X("SF_GYBRDTGHXDCS", gybrdtghxdcs, Integer, 0, 0) /* daily registration limit of one public-medical patient (0 = no limit) */ \
    X("SF_XMYBZLFID", xmybzlfid, Id, 0, 0) /* id of the surcharge item left out for insured patients under item-level insurance checks */ \
    X("SF_GFBRSFKAZFGH", gfbrsfkazfgh, Text, "N", 0) /* Y: card patient's fee class may be changed; over-limit public patient may go on */ \
    X("SF_XJGHSK", xjghsk, Text, "N", 0) /* Y: a card may be issued together with the registration (补卡) */ \
    X("SF_BRGHDJDKYJJ", brghdjdkyjj, Trimmed, "N", 0) /* Y: card patients always pay registration from the deposit account */ \
    X("SF_YBGHFJF", ybghfjf, Text, "Y", 0) /* Y: insured registrations print slip and invoice; else name marked (医保) */ \
    X("SF_CKBRSYGHD", ckbrsyghd, Trimmed, "Y", Reset) /* Y: card-page registrations print a registration slip */ \
    X("SF_GHCZSBBGBF", ghczsbbgbf, Trimmed, "Y", 0) /* Y: record-book fee is charged by default on a first visit */ \
    X("SF_GHSSFSBLDGGH", ghssfsbldggh, Trimmed, "Y", Reset) /* N: registration hides the count and the record-book box */ \
    X("SF_SFQYAKYYGH", sfqyakyygh, Flag, false, 0) /* on: web appointments (网上预约) in use for registration */ \
    X("SF_GHCKSFTSZFCK", ghcksftszfck, Flag, true, 0) /* on: payment dialog follows a cash registration */ \
    X("SF_GHSYSXMSFYXWK", ghsysxmsfyxwk, FlagAsStored, true, Reset) /* on: registration doctor may be left empty; department from number table editable */ \
    X("SF_YSXDHGHKSSFYXXG", ysxdhghkssfyxxg, FlagAsStored, true, Reset) /* on: the department taken from a number table stays editable */

namespace his::session {

struct RegistrationSettings {
    HIS_REGISTRATION_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const RegistrationSettings&) const = default;
};

} // namespace his::session
