#pragma once

#include "ReportDescription.h"

namespace his::reports {

// "医生电脑使用情况统计": per doctor, what he entered at his own station and what the charge
// desk entered for him (visits, prescriptions, treatment items, insured patients, patent medicines).
const ReportDescription& doctorComputerUse();

// "门诊医生工作量统计（芸二）": per doctor and registration class, the herbal-prescription share
// against the share required, the syndrome-differentiation fees and what he earns, by the old or
// the new rule.
const ReportDescription& tcmWorkload();
inline constexpr const char* NewRuleOption = "RB_NEW";
bool tcmNewRule(const ReportInputs& in);

// "医生预约情况表": the period's valid visits per registering department, doctor and appointment
// class, with doctor and department subtotals and the grand total.
const ReportDescription& doctorAppointments();
inline constexpr const char* SystemOption = "rbMZ";

} // namespace his::reports
