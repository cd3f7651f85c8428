#pragma once

#include <QStringList>

// The process-wide state of one logged-in workstation, and the one way back to its defaults.
namespace his::session {

// What the main window needs of the charging parameters, which load after the login: the
// charging subsystem hands it over through the main window's session loader.
struct SessionSettings {
    bool showToolbar = false;             // XSTBAR
    bool requireInsuranceFolder = false;  // XT_YBFSJK
    bool checkCurrentReceipt = false;     // SF_SFYXCKDQPJH and SF_PJWLYBNSY
    bool notifyAutoHandIn = false;        // MZSF_SFJSTXJKYCX
    QStringList warnings;                 // what the load found wrong, for the operator, in order
};

// Login values, Login.INI values, the parameter cache and the charging parameters back to their
// values before any start-up (a new login; every test).
void resetSession();

} // namespace his::session
