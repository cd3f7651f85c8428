#pragma once

#include "ReportDescription.h"

namespace his::reports {

// "门诊挂号科室统计": registrations per day and department, with first and return visits.
const ReportDescription& registrationsByDepartment();

// "门诊挂号类别统计": registrations per department (and clerk, with "显示挂号医生") and class; with
// "按月份" the month's calendar of outpatient volume from the first of the from date's month.
const ReportDescription& registrationsByClass();

// "科室挂号数统计": each registering department's self-paying and insured registrations.
const ReportDescription& registrationsByFeeClass();

// "门诊医生部分工作量统计": the period's fee lines without drugs per ordering department and
// doctor, by accounting item of the chosen level, with each department's total and the grand total.
const ReportDescription& doctorWorkload();
inline constexpr const char* WorkloadLevelFilter = "ExpandComboBox1";

// "医生有效挂号统计": each seeing doctor's valid registrations by the kind of their class, of one
// registering department or all.
const ReportDescription& registrationsByDoctor();
inline constexpr const char* DoctorDepartmentFilter = "ECB_ksmc";

// The class window's options: the check boxes and what the monthly layout is titled.
inline constexpr const char* MonthlyOption = "chk_yf";
inline constexpr const char* ClerkOption = "CBXSGHY";
bool monthlyLayout(const ReportInputs& in);
QString monthlyTitle(const QDate& fromDate);

} // namespace his::reports
