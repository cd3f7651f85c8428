#pragma once

#include <QString>

// The Panyu employee scheme's values of the workstation: the bridge's ready flag and the insured
// person the fee search dialog confirmed last. A fee window copies them when it opens; a later
// dispatch overwrites them.
namespace his::session {

struct EmployeeInsurance {
    bool gHisBridgeReady = false;
    QString gEmpInsIdCardNo;
    QString gEmpInsRefNo;          // ZKBH of the person check
    QString gEmpInsPersonCategory; // RYLB
    QString gEmpInsMedicalCategory;
    QString gEmpInsDiseaseFlag;
    QString gEmpInsDiseaseCode, gEmpInsDiseaseApprovalNo;
};

EmployeeInsurance& employeeInsurance();
void resetEmployeeInsurance();

} // namespace his::session
