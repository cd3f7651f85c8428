#pragma once

#include "interfaces/engine/InsuranceCall.h"
#include "platform/core/Ask.h"
#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace his::db {
class Connection;
}

// Settled insured bills sent to the insurance client again: the prescribing doctors' credential
// numbers per item ("[mzxxbc]") and the visit's diagnoses ("[mzzdxx]"), for the bills of a period
// or exactly those of the check list the insurance centre returned.
namespace his::registration {

struct ReuploadFilter {
    QDate fromDate, toDate;
    QTime fromTime{0, 0, 1}, toTime{23, 59, 59};
    bool byImportedList = false;   // CBDRYBDJH: the operator's imported check list
    bool byRegistrationNo = true;  // RBMZLSH; false: RBYBDJH, by the insurer's document number
    QString cashierName;           // trimmed; empty: every cashier
    QString schemeName;            // empty: "全部"
    QString number;                // trimmed; empty: any
    qint64 operatorId = 0;
};

// The employee of that name (trimmed); -1 when none.
qint64 FindEmployeeIdByName(db::Connection& db, const QString& name);
// The bills of VW_SF_YSZJBC the filter selects, by settlement number.
db::ResultSet LoadSettlements(db::Connection& db, const ReuploadFilter& filter);

enum class UploadKind { Diagnoses, Credentials, Both };

// One bill's values as the requests name them (a row of LoadSettlements).
struct ReuploadBill {
    QString cardNo, personId, registrationNo, insuranceRegNo, insuranceDocNo, deptName, specialDisease;
    qint64 patientId = 0;
    qint64 settlementNo = 0;
};
ReuploadBill BillOfRow(const db::Row& row);

// What one bill's upload did.
struct BillUpload {
    bool credentialsSent = false;
    bool diagnosesSent = false;
    QString procedureMessage;   // SP_SF_MZSF00_YBJK00's refusal, which skips the credentials
    QStringList credentialLines, diagnosisLines;
};

// The credential request of a bill: the procedure stages its item lines (rolled back once read);
// with lines and no refusal the request is saved and the wait runs.
BillUpload UploadDoctorCredentials(db::Connection& db, Ask& ask, const ReuploadBill& bill,
                                   const interfaces::InsuranceWaitFn& wait);
// The diagnosis request of a bill: sent only when the visit has a first diagnosis.
BillUpload UploadVisitDiagnoses(db::Connection& db, Ask& ask, const ReuploadBill& bill, const QDate& fromDate,
                                const QDate& toDate, const interfaces::InsuranceWaitFn& wait);
// The bill by the chosen kind: credentials first when both.
BillUpload UploadBill(db::Connection& db, Ask& ask, UploadKind kind, const ReuploadBill& bill, const QDate& fromDate,
                      const QDate& toDate, const interfaces::InsuranceWaitFn& wait);

// The check list read into the operator's work rows.
struct CheckListImport {
    bool ok = false;
    QString caption, message;   // the box of a failure
    int rows = 0;               // rows imported
    QStringList rowErrors;      // rows left out, with the reason ("第3行: ...")
    std::optional<QDate> firstDate, lastDate;   // the period the list covers
};
// Reads the first sheet of the workbook (by column position, the first row being names), cuts
// every value to 50 characters, checks each row's settlement date, and replaces the operator's
// rows with the good ones in one save; nothing changes when the workbook cannot be read or the
// save fails.
CheckListImport ImportCheckList(db::Connection& db, const QString& path, qint64 operatorId);

} // namespace his::registration
