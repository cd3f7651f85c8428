#pragma once

#include <QString>

// The Panyu residents' scheme values of the workstation: the bridge's ready flag and the insured
// resident the fee search dialog confirmed last. A fee window copies them when it opens; a later
// dispatch overwrites them.
namespace his::session {

struct ResidentInsurance {
    bool gResBridgeReady = false;
    QString gResInsIdCardNo;
    QString gResInsRefNo;          // ZKBH of the person check
    QString gResInsPersonCategory; // RYLB
    QString gResInsMedicalCategory;
    QString gResInsDiseaseFlag;
    QString gResInsDiseaseCode, gResInsDiseaseApprovalNo;
};

ResidentInsurance& residentInsurance();
void resetResidentInsurance();

} // namespace his::session
