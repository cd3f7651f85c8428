#pragma once

#include "platform/db/ResultSet.h"
#include "platform/db/Value.h"

#include <QString>

namespace his::db {
class Connection;
}

// The special diseases pending on an insured patient's documents. A special disease is listed as
// code + "→" + name of BM_TSBZB0 for the patient's insurance centre class.
namespace his::interfaces {

// The special diseases on a patient's documents not yet settled: bill scope "1" the charged but
// unsettled bills of the dates (registrationNo then filters the outpatient number), otherwise the
// items not yet billed (of the registration when one is given). Columns BH0000 and MC0000.
struct PendingDiseaseFilter {
    QString billScope = QStringLiteral("0");
    QString registrationNo;
    QString fromDate, toDate;   // "YYYYMMDD", bill scope "1" only
    qint64 patientId = 0;
};
db::ResultSet PendingSpecialDiseases(db::Connection& db, const PendingDiseaseFilter& filter);
// The document rows behind them (a disease on two documents counts twice).
int CountPendingDiseaseDocuments(db::Connection& db, const PendingDiseaseFilter& filter);
// Their FROM and WHERE, the registration matched by its id when one is given, else by its number.
QString PendingDiseaseFrom(const PendingDiseaseFilter& filter, const QString& registrationId, db::Params& params);

// A patient or registration id kept as text; 0 when it is no number.
qint64 DiseaseIdOf(const QString& text);

// The code of a list entry: the text before the "→", trimmed.
QString DiseaseEntryCode(const QString& entry);

} // namespace his::interfaces
