/*
 * Copies one cost-list entry into the arguments of a stored procedure, which the caller creates
 * beforehand and runs afterwards.
 */
#include "PublicMedicalCost.h"

#include "platform/db/StoredProc.h"

using namespace Qt::StringLiterals;

namespace his::common {

void SetPublicMedicalCostArgs(db::StoredProc& proc, const PublicMedicalCostEntry& e)
{
    proc.set(u"AD_BRID00"_s, e.patientId);
    proc.set(u"AS_XM0000"_s, e.patientName.trimmed());
    proc.set(u"AD_JZDH00"_s, e.settlementNo);
    proc.set(u"AD_CZY000"_s, e.operatorId);
    proc.set(u"AS_CZYXM0"_s, e.operatorName);
    proc.set(u"AS_SXH000"_s, e.serial);
    proc.set(u"AS_JKDH00"_s, u"0"_s);
    proc.set(u"AS_GYZH00"_s, e.certificateNo);
    proc.set(u"AS_SFYJK0"_s, e.serialIsNew);
    // 0 means that the entry has no remaining settlement, and the argument is then not set at all;
    // -1 is passed on.
    if (e.remainingSettlementNo != 0)
        proc.set(u"ad_JZDHNEW"_s, e.remainingSettlementNo);
}

} // namespace his::common
