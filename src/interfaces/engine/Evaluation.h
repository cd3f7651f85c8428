#pragma once

#include <QString>
#include <optional>

namespace his::db {
class Connection;
}

// The evaluation record: after a counter operation has committed, one row handed to the
// evaluation system with the workstation's address, the patient, the operator and the operation.
namespace his::interfaces {

// Whether the evaluation system is on (SF_SFKQPJXT "Y") and the module of that code is switched
// on in its dictionary; no query while the system is off.
bool EvaluationEnabled(db::Connection& db, const QString& moduleCode);

// The refusal of the evaluation procedure, shown as the form "插入评价数据失败".
struct EvaluationFailure {
    QString message, detail;
};

// One evaluation row in its own save after the caller's commit; a refusal or an error rolls back
// that row alone. Nothing while the system is off.
std::optional<EvaluationFailure> SaveEvaluationRecord(db::Connection& db, const QString& address, const QString& operation,
                                                      qint64 patientId, qint64 operatorId, qint64 documentNo);

} // namespace his::interfaces
