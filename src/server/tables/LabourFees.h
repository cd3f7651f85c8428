#pragma once

#include "Fragment.h"

#include <QString>

namespace his::tables {

// What a department earns of outpatient treatments and function examinations: the executions of
// charged medical-technology orders (YJ_YWJJ00 a, YJ_YW0000 b, YJ_YWZXJL c, BM_YYSFXM e) and the
// fee lines charged to its orders (SF_FYMX00 a, BM_YYSFXM F, SF_BRFY00 I). The statistics and its
// drill-downs read the same rows through these texts, so a cell is the sum of its lines.
struct LabourFees {
    // Charge items by their outpatient invoice item (MZFPID).
    static QString treatmentItems() { return QStringLiteral("(12,13,14,16)"); }
    static QString examinationItems() { return QStringLiteral("(8,9,10,11)"); }

    // One execution's share of its order line: quantity x charge count x executions / ordered
    // quantity, rounded to 2 places; an order of quantity zero has no share (never divided by).
    static QString executedQuantity() { return QStringLiteral("ROUND(a.SL0000*a.SFCS00*c.ZXCS00/b.SL0000,2)"); }
    static QString executedAmount() { return QStringLiteral("ROUND(a.SL0000*a.JJJE00*a.SFCS00*c.ZXCS00/b.SL0000,2)"); }
    static QString executionJoins()
    {
        return QStringLiteral("YJ_YWJJ00 a JOIN YJ_YW0000 b ON a.YJDJH0 = b.YJDJH0 JOIN YJ_YWZXJL c ON b.YJDJH0 = c.YJDJH0 "
                              "JOIN BM_YYSFXM e ON a.SFXMID = e.SFXMID");
    }
    static QString chargedExecutions() { return QStringLiteral("b.SFDJH0 > 0 AND COALESCE(b.SL0000, 0) <> 0"); }

    static QString feeLineJoins()
    {
        return QStringLiteral("SF_FYMX00 a JOIN BM_YYSFXM F ON a.XMBH00 = F.SFXMID JOIN SF_BRFY00 I ON a.DJH000 = I.DJH000");
    }
};

} // namespace his::tables
