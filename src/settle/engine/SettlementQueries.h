#pragma once

#include "SettlementAccount.h"
#include "interfaces/engine/InsuranceDiagnoses.h"
#include "platform/core/Ask.h"

#include <QString>
#include <QStringList>

namespace his::db {
class Connection;
}

// The settlement window's two plain requests to the insurance client: the visit's diagnoses
// after a settlement, and the item query of the patient's drug items.
namespace his::settle {

// What the requests name of the loaded account.
struct SettleInsuranceVisit {
    qint64 patientId = 0;
    qint64 accountType = 0;
    qint64 settlementNo = 0;
    QString settleRegNo, centreName, diseaseCode;
    QString insCardNo, insuranceId, ruralCoopFlag, insSerialNo;
    // A patient on a card of his own, outside the rural scheme: the insurance folder.
    bool ownCard() const;
};

// What the requests name of the account as loaded.
SettleInsuranceVisit InsuranceVisitOf(const SettlementAccount& a);

// SendDiagnosisRequest: the visit's diagnoses (LoadVisitDiagnoses) as "[mzzdxx]"; nothing is
// waited for. False when the request could not be saved (told).
bool SendDiagnosisRequest(Ask& ask, const SettleInsuranceVisit& visit, const interfaces::VisitDiagnoses& diagnoses);

// The item query's request: the rows the database prepares for the account become "[xmsfcx]".
struct ItemQueryRequest {
    bool written = false;
    int itemCount = 0;          // RequestItemCount
    qint64 runId = 0;           // InsuranceRunId
    QStringList lines;          // RequestLines
    QString message, detail;    // the procedure's refusal, for the error form
};
// The prepared rows only build the request: they are dropped once it is written.
ItemQueryRequest WriteSettlementItemQuery(db::Connection& db, Ask& ask, const SettleInsuranceVisit& visit);

} // namespace his::settle
