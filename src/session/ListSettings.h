#pragma once

#include "ParameterKinds.h"

// The lists and reports: periods, page sizes and split printing, the system parameters of XT_XTCS00 the report, hand-in and day-list windows share; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_LIST_PARAMETERS(X) \
    X("SF_EJBBCFHS", subReportSplitRows, Integer, 25, Reset) /* rows per page when a secondary report is split for printing */ \
    X("SF_EJBBCFLS", subReportSplitColumns, Integer, 0, Reset) /* columns per page when a secondary report is split for printing */ \
    X("SF_EJBBSFCF", subReportSplit, Text, "N", Reset) /* Y: secondary reports are split into pages (split print) */ \
    X("SF_MZSFJJBSJ", cashierHandoverTime, Trimmed, "", Reset|TimeDefault) /* cashier hand-over time of day (default: load time); presets hand-in cut-off */ \
    X("SF_PageHeigh", defaultPageHeight, Number, 270, 0) /* list page height used when the operator has no own page height */ \
    X("SF_PageWidth", defaultPageWidth, Number, 210, 0) /* list page width used when the operator has no own page width */ \
    X("SF_TJJSSJ", statEndTime, Text, "17:00:00", 0) /* default end time of statistics and list periods */ \
    X("SF_TJKSSJ", statStartTime, Text, "08:00:00", 0) /* default start time of statistics and list periods */ \
    X("SF_XEXMHZMXBZDY", quotaItemReportTemplate, Text, "0", 0) /* print template id of the quota-item summary details */ \
    X("SF_PRINTSCALE", paramPrintscale, Text, "Y", 0) /* Y: printed grid columns are scaled to fill the page width */ \
    X("SF_SFYXJSHBGS", paramSfyxjshbgs, Upper, "N", Cache) /* Y: hand-in report shows the 实交现金 formula check box, ticked */

namespace his::session {

struct ListSettings {
    HIS_LIST_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const ListSettings&) const = default;
};

} // namespace his::session
