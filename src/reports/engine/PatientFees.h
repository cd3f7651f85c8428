#pragma once

#include "ReportDescription.h"

#include <optional>

namespace his::db {
class Connection;
}

// "门诊病人费用报表": each patient's fees of a period (per patient, day or month) spread into the
// invoice or accounting items, from SP_SF_MZBRFY_TJ0000; a patient row can be sent to settlement.
namespace his::reports {

// The inputs the window adds: the operator edit's and the name edit's texts.
inline constexpr const char* PatientOperatorInput = "edCZY000";
inline constexpr const char* PatientNameInput = "edBRXM00";
// The grand-total row's patient number.
inline constexpr qint64 PatientFeeTotalRow = 9999999999;

const ReportDescription& patientFees();

// The patient a result row sends to settlement: none for the total or a blank record number, nor
// for a patient whose fee class is neither `cardlessClass` (XT_BRBYKFB) nor one of `classList`
// (SF_CKBRABLHJS, numbers separated by commas; anything else in it is left out).
struct SettlementPatient {
    enum class Kind { None, NotAllowed, Found };
    Kind kind = Kind::None;
    qint64 patientId = 0;
    QString recordNo;   // trimmed
};
SettlementPatient settlementPatient(db::Connection& db, const QString& recordNo, qint64 cardlessClass, const QString& classList);
// Whether the operator holds the settlement window's action (Action_FY_FYREG).
bool maySettle(db::Connection& db, const QString& systemCode, qint64 operatorId);

} // namespace his::reports
