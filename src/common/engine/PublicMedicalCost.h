#pragma once

#include <QString>

namespace his::db {
class StoredProc;
}

namespace his::common {

// One entry of a public-medical patient's cost list (SP_SF_GYBRFYBB_RZ0000), written by the
// charge of a lettered site and by a refund in the exchange-database installation.
struct PublicMedicalCostEntry {
    qint64 patientId = 0;
    QString patientName;
    qint64 settlementNo = 0;
    qint64 operatorId = 0;
    QString operatorName;
    QString serial;                 // the list's serial; "0" without one
    QString certificateNo;          // the medical certificate number
    QString serialIsNew;            // "1" when the serial was made for this entry
    qint64 remainingSettlementNo = 0;   // a refund's: the settlement of what remains, or -1
};

// The procedure's arguments from the entry.
void SetPublicMedicalCostArgs(db::StoredProc& proc, const PublicMedicalCostEntry& entry);

} // namespace his::common
