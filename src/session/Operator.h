#pragma once

#include <QString>

namespace his::session {

// Who works at the desk, as a window hands it to the engines it calls (engines never read the
// login values themselves).
struct Operator {
    qint64 id = 0;          // YGBH00
    QString name;
    qint64 departmentId = 0;
    QString badgeNo;        // XKH000, the login name
};

// The logged-in operator of this workstation.
Operator loggedInOperator();

} // namespace his::session
