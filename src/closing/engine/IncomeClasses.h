#pragma once

#include "platform/core/Money.h"
#include "reports/engine/ReportDescription.h"
#include "reports/engine/StatisticRun.h"

#include <QString>

namespace his::db {
class Connection;
}

// The income classification summary by cashier and item (SP_SF_SFYTJ0_MXSR00) and the income by
// patient class (SP_SF_MZBRLBSRTJB).
namespace his::closing {

const reports::ReportDescription& incomeClassSummary();
const reports::ReportDescription& incomeByPatientClass();

// The insurance centre class of a chosen patient class: the first match of its value and short
// name under the fee class (-1 any), else "-1".
QString patientCentreClass(db::Connection& db, const QString& feeClass, const QString& patientClass, const QString& patientClassText);
// The patient classes a fee class offers: "所有" (-1), then its BM_YBBRLB rows.
std::vector<reports::FilterEntry> patientClassesOf(db::Connection& db, const QString& feeClass);
// The grand total of a patient-class batch: XMHJ00 of its row "99", zero without one.
Money patientClassTotal(const reports::StatisticResult& result);
// The settled state of the radio buttons: 2 settled, 1 unsettled, 0 all; and its print texts.
int patientClassState(const reports::ReportInputs& in);
QString patientClassStateText(int state);     // " (未结算) ", " (已结算) " or ""
QString patientClassStateSuffix(int state);   // "--未结算", "--已结算" or ""

} // namespace his::closing
