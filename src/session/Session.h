#pragma once

#include <QStringList>
#include <functional>

namespace his::db {
class Connection;
}

// The process-wide state of one logged-in workstation, and the one way back to its defaults.
namespace his::session {

// What the main window needs of the charging parameters, which load after the login: the
// charging subsystem hands it over through the session loader it installs.
struct SessionSettings {
    bool showToolbar = false;             // XSTBAR
    bool requireInsuranceFolder = false;  // XT_YBFSJK
    bool checkCurrentReceipt = false;     // SF_SFYXCKDQPJH and SF_PJWLYBNSY
    bool notifyAutoHandIn = false;        // MZSF_SFJSTXJKYCX
    QStringList warnings;                 // what the load found wrong, for the operator, in order
};

// The load of the charging parameters after the login (the common subsystem installs it when it
// registers); without one the main window keeps the defaults above.
using SessionLoader = std::function<SessionSettings(db::Connection&)>;
void setSessionLoader(SessionLoader loader);
SessionSettings loadSessionSettings(db::Connection& c);

// Login values, Login.INI values, the parameter cache and the charging parameters back to their
// values before any start-up (a new login; every test).
void resetSession();

} // namespace his::session
