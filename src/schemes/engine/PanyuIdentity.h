#pragma once

#include "interfaces/engine/EmployeeBridge.h"
#include "platform/core/Ask.h"
#include "platform/db/ResultSet.h"

#include <QString>
#include <vector>

namespace his::db {
class Connection;
}

// The Panyu special-outpatient searches' identity step: the scheme test and question, then the
// insured person and his approvals at the scheme's bridge, before the disease picker and the
// scheme's fee window.
namespace his::schemes {

enum class PanyuScheme { Residents, Employees };

inline const QString PanyuEmployeeSpecialVariant = QStringLiteral("番禺门特");
inline const QString PanyuEmployeeTherapyVariant = QStringLiteral("番禺放化疗检查");

struct PanyuSearchMember {
    PanyuScheme scheme = PanyuScheme::Residents;
    QString variant; // the employee dialog's InsuranceVariant
};

// The fee window the member opens: pyjmmt; pymtnew for "番禺门特", else pymt.
QString panyuFeeWindowClass(const PanyuSearchMember& member);

struct PanyuIdentity {
    QString idCardNo;
    interfaces::BridgeRow person;                // gBridgeDatasetFields
    QString summary;                             // residents: the picker's text
    std::vector<interfaces::BridgeRow> diseases; // the rows of 1001
    int diseaseColumns = 0;
};

enum class PanyuIdentityStep {
    NotThisScheme, // switch off or another scheme's patient: the closing message was shown
    Declined,      // the cashier said No, or the variant asks nothing: nothing opens
    Stopped,       // the bridge, the identity number, a refused state or a failed call
    Identified,    // the person and approvals are in `out`; the picker and the window follow
};

// The step for a listed registration `row` (its YBMC00, FBMC00 and BRZJBH). On Identified the
// scheme's process values hold the identity with the disease cleared (employees: medical category
// "22", disease flag "0").
PanyuIdentityStep CheckPanyuIdentity(Ask& ask, db::Connection& db, const PanyuSearchMember& member, const db::Row& row,
                                     const QString& today, PanyuIdentity& out);

} // namespace his::schemes
