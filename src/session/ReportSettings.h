#pragma once

#include "ParameterKinds.h"

// The system parameters of XT_XTCS00 only the reports read; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_REPORTS_PARAMETERS(X) \
    X("SF_BBTJSFJQZDS", bbtjsfjqzds, Trimmed, "N", 0) /* N: income report also reads item columns 141-240; other values skip them */ \
    X("SF_MZRSRBBSFXSJZKYJ", mzrsrbbsfxsjzkyj, Trimmed, "N", 0) /* Y: outpatient income report shows the visit-card deposit (就诊卡押金) block */ \
    X("SF_YBJSRBBZJYS", ybjsrbbzjys, Trimmed, "N", 0) /* insurance settlement report: Y by visiting doctor and settle date, M settlement list */ \
    X("SF_CJFY", cjfy, Text, "Y", 0) /* Y: doctor workload statistic shows the average-fee (次均费用) columns */ \
    X("SF_GHFTC", ghftc, Flag, false, 0) /* Y: doctor workload statistic shows the commission (提成) column */ \
    X("ZY_SFBKGFBR", zySfbkgfbr, Trimmed, "-1", Cache) /* not -1: report shows and ticks 不包括公费病人信息; -1 hides it */

namespace his::session {

struct ReportSettings {
    HIS_REPORTS_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const ReportSettings&) const = default;
};

} // namespace his::session
