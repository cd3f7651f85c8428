#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace his::db {
class Connection;
}

// Which open bills a settlement books. The rule belongs to the settlement's selection of open
// fees (the settle subsystem), which installs it here at registration; the settlement procedure
// asks it inside its save, after it has locked the patient's account.
namespace his::server {

struct OpenBillQuery {
    qint64 patientId = 0;
    qint64 accountType = 0;
    QString fromDate, toDate;   // "YYYYMMDD"
    QString registrationNo;     // "0": every registration
    QString diseaseName;        // as passed, blank-padded
    int diseaseMode = 0;
};

using OpenBillSelector = std::function<std::vector<qint64>(db::Connection&, const OpenBillQuery&)>;

// Without a selector the procedure books every open bill of the account class, period and
// registration.
void setOpenBillSelector(OpenBillSelector selector);

} // namespace his::server
