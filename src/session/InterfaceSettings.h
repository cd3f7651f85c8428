#pragma once

#include "ParameterKinds.h"

// The system parameters of XT_XTCS00 only the outside clients' links read; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_INTERFACES_PARAMETERS(X) \
    X("SF_LEDDISPJK", useLedDisplay, Trimmed, "N", 0) /* Y: LED fee display in use (folder from leddispjk.ini); received total is shown there */ \
    X("SF_SFCLYBJKDFS_BC", insSendMarkDailyLog, Trimmed, "N", 0) /* Y: also write each insurance request and reply to a daily text log */ \
    X("ZY_XNHFZXMC", zyXnhfzxmc, Trimmed, "N", 0) /* Y: rural-coop sub-centre name is looked up and used as insurance centre name */ \
    X("SF_TSBZ_SFMRSCJZTSBZ", tsbzSfmrscjztsbz, Text, "Y", 0) /* Y: special disease picker preselects the patient's latest recorded disease */ \
    X("SF_YBYJSQYLX", preSettleExcludedKinds, Trimmed, "-1", Cache) /* comma list of SFXNH0 kinds not offered insurance pre-settlement; -1 none */ \
    X("SF_SFQYSYJK", maternityInsMode, Upper, "0", Cache) /* maternity insurance: 0 never, 1 all insured, 2 non-rural, 3 rural, 4-5 by class */ \
    X("SF_SFQYDBZJK", singleDiseaseKeysMode, Upper, "N", Cache) /* disease keys by class: N no, Y all insured, M non-rural-coop, Q rural-coop */ \
    X("SF_SFKQPJXT", useEvaluationSystem, Upper, "N", Cache) /* Y: the patient evaluation system is on */

namespace his::session {

struct InterfaceSettings {
    HIS_INTERFACES_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const InterfaceSettings&) const = default;
};

} // namespace his::session
