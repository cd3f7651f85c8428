#pragma once

namespace his::db {
class Connection;
}

namespace his::reports {

// The special patient groups' demo: four fee classes (职工家属 8931, 离休干部 8932, 外事诊疗 8933,
// 慈善救助 8934) that make a patient one of a group, a patient of each (SL810001 to SL810004) with settled
// bills of two items on every third day of this month and today, the retired cadre's doctor in
// charge, a health-care fund part on the retired cadre's settlements, and an in-house preparation
// (示例院内制剂) dispensed today by two doctors of two departments.
void seedPatientGroupDemoData(db::Connection& c);

} // namespace his::reports
